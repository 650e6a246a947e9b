#ifndef HvDfaMedatlasLayoutChecker_h
#define HvDfaMedatlasLayoutChecker_h

#include <string>
#include <string_view>
#include <vector>

#include "HvDatPhysicalParameterList.h"
#include "HvDfaMedatlasLayout.h"

class HvDfaMedatlasTimeSeriesLevelFile;

// The layout checker of a MEDATLAS time-series file: it walks the whole file, compares nearly
// every fixed field with its form in the layout tables and keeps one text per deviation, in the
// order found. The walk goes on after a deviation; only a line too short for a field read with
// check, an early end of the file or a failing service ends it with an error, and the
// deviations found until then stay.
//
// A deviation text is the line prefix (information text 10601 with the line number in place of
// "#LINENUMBER#"), the information text of the deviation's number and its argument.
class HvDfaMedatlasLayoutChecker
{
public:
  // Checks file, which must be open for reading at its first line, and registers the date and
  // time parameters whose labels and units it compares in parameters.
  HvDfaMedatlasLayoutChecker(HvDfaMedatlasTimeSeriesLevelFile& file, HvDatPhysicalParameterList& parameters);

  // The whole file, to its end.
  void CheckContent();
  const std::vector<std::string>& GetDeviations() const { return deviations; }
  // Appends the deviations to out, in order, and keeps none.
  void TakeDeviations(std::vector<std::string>& out);

  HvDfaMedatlasLayoutChecker(const HvDfaMedatlasLayoutChecker&) = delete;
  HvDfaMedatlasLayoutChecker& operator=(const HvDfaMedatlasLayoutChecker&) = delete;

private:
  // The steps of the walk, each with its own context message.
  void CheckFileHeader();
  void CheckSerieHeader(int& parameterCount, int& recordLineCount);
  void CheckSerieDatas(int parameterCount, int recordLineCount);
  void AddDeviation(int number, const std::string& argument);

  // The checks of the fields of the current line.
  void CheckStar();
  void CheckTag(const HvDfaTagAt& at);
  void CheckTaggedLine(const HvDfaTaggedLineLayout& layout);
  void CheckLetter(const HvDfaLetterAt& at, int number);
  void CheckDate(const HvDfaDateAt& at, int number);
  void CheckTime(unsigned int column);
  void CheckAngle(unsigned int column, const HvDfaAngleLayout& angle, int number);
  void CheckDateLine(const HvDfaDateLineLayout& layout);
  void CheckDepth(unsigned int column);
  void CheckFlags(const HvDfaFlagsAt& at, int firstNumber);
  void CheckRunOfFlags(std::string_view flags, int count, int number);
  void CheckDefaultValue();
  void CheckLabelAndUnit();

  HvDfaMedatlasTimeSeriesLevelFile& file;
  HvDatPhysicalParameterList& parameters;
  // The file header's reference, which every series line 1 repeats.
  std::string fileReference;
  std::vector<std::string> deviations;
};

#endif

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
  // Checks file, which must be open for reading at the line before the step's first line, and
  // registers in parameters the date and time parameters whose labels and units it compares.
  HvDfaMedatlasLayoutChecker(HvDfaMedatlasTimeSeriesLevelFile& file, HvDatPhysicalParameterList& parameters);

  // The steps of the walk over the file, in the file's order (the walk itself and the context
  // messages of the steps belong to the file class).
  // The file header; its file reference, which every series line 1 repeats.
  void CheckFileHeader(std::string& fileReference);
  // One series header; its parameter and data line counts.
  void CheckSerieHeader(int& parameterCount, int& recordLineCount, const std::string& fileReference);
  // The data lines of one series and its closing line.
  void CheckSerieDatas(int parameterCount, int recordLineCount);

  const std::vector<std::string>& GetDeviations() const { return deviations; }
  // Appends the deviations to out, in order, and keeps none.
  void TakeDeviations(std::vector<std::string>& out);

  HvDfaMedatlasLayoutChecker(const HvDfaMedatlasLayoutChecker&) = delete;
  HvDfaMedatlasLayoutChecker& operator=(const HvDfaMedatlasLayoutChecker&) = delete;

private:
  // One deviation of the current line, made by the file class.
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
  std::vector<std::string> deviations;
};

#endif

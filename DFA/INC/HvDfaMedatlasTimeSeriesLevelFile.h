#ifndef HvDfaMedatlasTimeSeriesLevelFile_h
#define HvDfaMedatlasTimeSeriesLevelFile_h

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "HvDatPhysicalParameterList.h"
#include "HvDatProfile.h"
#include "HvDatTechDataList.h"
#include "HvDatTechFileData.h"
#include "HvDfaAsciiLineFile.h"
#include "HvDfaMedatlasLayout.h"
#include "HvDfaProfileCollection.h"
#include "HvPltTime.h"

// A MEDATLAS time-series file: a file header, then one series per sensor level, each a header
// and one data line per time step.
//
// The reader turns the file header into the file's technical data and every data line into a
// leveled record of the profile of its date and time, so a profile gathers one record per
// series that has a value at that time. The reader allocates the profiles and records and
// never deletes them: whoever takes them with GetProfiles owns them.
//
// The layout check walks the file here, step by step; the checks of each step's lines are the
// job of HvDfaMedatlasLayoutChecker, which reads them with the reader's own line access.
class HvDfaMedatlasTimeSeriesLevelFile : public HvDfaAsciiLineFile
{
public:
  explicit HvDfaMedatlasTimeSeriesLevelFile(const std::string& fileName);
  ~HvDfaMedatlasTimeSeriesLevelFile() override;

  // Reading: the file must be open for reading at its first line.
  void ReadContent();
  void GetProfiles(std::vector<HvDatProfile*>& out) const;
  // The same profiles handed over without a copy of the list: the reader holds none after it.
  void TakeProfiles(std::vector<HvDatProfile*>& out);
  void GetTechFileData(HvDatTechFileData& out) const;

  void ReadFileHeader();
  void ReadSerieHeader(HvDatTechDataList& seriesData, int& parameterCount, int& recordLineCount);
  void ReadSerieDatas(const HvDatTechDataList& seriesData, int parameterCount, int recordLineCount, int level);
  // The first profile of that date and time, created with the quality and the series' position
  // when there is none.
  HvDatProfile* GetProfile(const HvPltTime& dateTime, char quality, const HvDatTechDataList& seriesData);

  // Layout check: the file must be open for reading at its first line. Appends one text per
  // deviation from the layout to the list, also those found before a failure.
  void CheckContent(std::vector<std::string>& deviations);

  // The steps of CheckContent, in the file's order; each appends its deviations to the list,
  // also those found before a failure.
  // The file header; fileReference becomes its file reference.
  void CheckFileHeader(std::vector<std::string>& deviations, std::string& fileReference);
  // One series header, whose line 1 must repeat fileReference; its parameter and data line counts.
  void CheckSerieHeader(std::vector<std::string>& deviations, int& parameterCount, int& recordLineCount,
                        const std::string& fileReference);
  // The data lines of one series and its closing line.
  void CheckSerieDatas(std::vector<std::string>& deviations, int parameterCount, int recordLineCount);
  // The text of a deviation of the current line: the line prefix, the information text of number
  // and the argument, appended to the list.
  void AddDeviation(std::vector<std::string>& deviations, int number, const std::string& argument) const;

private:
  // How the data lines of one series are read: the plan made once from its header, which notes
  // the parameters given a value as the lines are read.
  struct SeriesReadPlan;

  // A whole word (up to its end or a NUL byte in it) read as a finite real number.
  static bool ParseReal(std::string_view word, double& value);
  // Where the words of the date and time parameters stand among the series' codes.
  void FindDateTimeColumns(SeriesReadPlan& plan) const;
  // Fails on a value parameter that the series declares twice: on each data line the later column
  // would overwrite the earlier.
  void CheckNoParameterTwice(const SeriesReadPlan& plan) const;
  // One data line of a series: its record goes to the profile of its date and time.
  void ReadDataLine(SeriesReadPlan& plan, const HvDatTechDataList& seriesData, std::vector<std::string_view>& words);
  // A measure of a data line into its record: appended where the series' codes are distinct, else
  // in the place of one of its code.
  static void AddLineMeasure(const SeriesReadPlan& plan, HvDatRecord& record, const HvDatMeasure& measure);
  // After a series: the parameters it left without a value, unless an earlier one gave them one.
  void NoteParametersWithoutValue(const SeriesReadPlan& plan);
  // A warning for each parameter that no data line of the file gave a value: it gets no variable,
  // which the user would otherwise not notice.
  void WarnParametersWithoutValue() const;
  // A record of the series went into a profile that an earlier series made at another position,
  // which the profile keeps: the first one is noted, and the others counted.
  void NoteOtherPosition(const SeriesReadPlan& plan, const HvDatProfile& profile);
  // A warning for the records written at another series' position: the first series by its header
  // line, both positions, and the count.
  void WarnOtherPosition() const;
  // A DEPH value of a data line that the series' sensor depth replaces, as the depth of every
  // record of the series: the first one is noted, and the others counted.
  void NoteReplacedDepth(const SeriesReadPlan& plan, std::string_view word, char quality);
  // A warning for the DEPH values so replaced: the first by its line, with the sensor depth, and
  // the count.
  void WarnReplacedDepth() const;
  HvPltTime DataLineDateTime(const SeriesReadPlan& plan, const std::vector<std::string_view>& words) const;
  // The text of deviation number with its argument, for the line lineNumber.
  std::string DeviationText(int lineNumber, int number, const std::string& argument) const;
  // Runs one step of the layout check on a checker of this file; its deviations go to the list
  // also when the step fails.
  template <class Step>
  void RunCheckStep(std::vector<std::string>& deviations, Step&& step);

  // Walking the file, shared by the reader and the checker.
  friend class HvDfaMedatlasLayoutChecker;
  // Whether the first line that the last series header check read holds the "Data Type=" tag of
  // a series line 1 (true when it read none).
  bool serieLineFirst = true;
  // Non-zero when the next character of the file is that one (it is read and put back).
  int NextCharacterIs(char character);
  // Skips the blanks and line ends after a series' closing line.
  void SkipToNextSerie();
  // The parameter and data line counts of the current count line; counts that make no sense fail.
  void ReadCounts(int& parameterCount, int& recordLineCount);
  // A field of the current line without the blanks at its ends, read with check (a line too
  // short for it fails) or without (a line too short for it gives the empty text).
  std::string Field(const HvDfaField& at) const;
  std::string FieldNoCheck(const HvDfaField& at) const;
  // The words of a line: runs of blanks separate them.
  static void SplitWords(std::string_view line, std::vector<std::string_view>& words);
  // Whether the tag stands at its column of the current line, read without check.
  bool HoldsTag(const HvDfaTagAt& at) const;

  // The profiles and the file's technical data; its parameters are the date and time parameters,
  // registered by the layout check, which the reader does not use.
  HvDfaProfileCollection collection;
  // The parameters without a value so far, in the order of their first series (with its default
  // value and the line that declares them), and the codes that had one.
  struct ParameterWithoutValue
  {
    std::string code;
    std::string defaultValue;
    int line;
  };
  std::vector<ParameterWithoutValue> withoutValue;
  std::unordered_set<std::string> valuedCodes;
  // The records that joined a profile of another position, and what the warning says of the first.
  struct OtherPosition
  {
    std::uint64_t records = 0;
    std::string text;
  };
  OtherPosition otherPosition;
  // The DEPH values of data lines that the sensor depth replaced, and what the warning says of the
  // first.
  struct ReplacedDepth
  {
    std::uint64_t values = 0;
    std::string text;
  };
  ReplacedDepth replacedDepth;
};

#endif

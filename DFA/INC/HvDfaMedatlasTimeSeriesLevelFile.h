#ifndef HvDfaMedatlasTimeSeriesLevelFile_h
#define HvDfaMedatlasTimeSeriesLevelFile_h

#include <string>
#include <string_view>
#include <vector>

#include "HvDatPhysicalParameterList.h"
#include "HvDatProfile.h"
#include "HvDatTechDataList.h"
#include "HvDatTechFileData.h"
#include "HvDfaAsciiLineFile.h"
#include "HvDfaProfileIndex.h"
#include "HvDfaQualityFlagCheck.h"
#include "HvPltTime.h"

// Fixed texts of the MEDATLAS time-series layout: the tags that stand at fixed columns, the
// missing time of day, the quality ranking and the date and time parameters.
inline constexpr char HvDfa_k_starTag[] = "*";
inline constexpr char HvDfa_k_projectTag[] = "Project=";
inline constexpr char HvDfa_k_regionalArchivingTag[] = "Regional Archiving=";
inline constexpr char HvDfa_k_availabilityTag[] = "Availability=";
inline constexpr char HvDfa_k_dataTypeTag[] = "Data Type=";
inline constexpr char HvDfa_k_countTag[] = "n=";
inline constexpr char HvDfa_k_qualityControlTag[] = "QC=";
inline constexpr char HvDfa_k_commentTag[] = "COMMENT";
inline constexpr char HvDfa_k_dateTag[] = "DATE=";
inline constexpr char HvDfa_k_timeTag[] = "TIME=";
inline constexpr char HvDfa_k_latitudeTag[] = "LAT=";
inline constexpr char HvDfa_k_longitudeTag[] = "LON=";
inline constexpr char HvDfa_k_depthTag[] = "DEPTH=";
inline constexpr char HvDfa_k_nbParametersTag[] = "NB PARAMETERS=";
inline constexpr char HvDfa_k_recordLinesTag[] = "RECORD LINES=";
inline constexpr char HvDfa_k_defValueTag[] = "def.=";
inline constexpr char HvDfa_k_globalProfileQualityFlagTag[] = "GLOBAL PROFILE QUALITY FLAG=";
inline constexpr char HvDfa_k_globalParametersQcFlagsTag[] = "GLOBAL PARAMETERS QC FLAGS=";
inline constexpr char HvDfa_k_dcHistoryTag[] = "DC HISTORY=";
inline constexpr char HvDfa_k_dcHistoryOldTag[] = "DC HISTORY";
inline constexpr char HvDfa_k_dmHistoryTag[] = "DM HISTORY=";
inline constexpr char HvDfa_k_dmHistoryOldTag[] = "DM HISTORY";
inline constexpr char HvDfa_k_additionalInformationTag[] = "ADDITIONAL INFORMATION - TIME SERIES";
inline constexpr char HvDfa_k_edateTag[] = "EDATE=";
inline constexpr char HvDfa_k_etimeTag[] = "ETIME=";
inline constexpr char HvDfa_k_elatitudeTag[] = "ELAT=";
inline constexpr char HvDfa_k_elongitudeTag[] = "ELON=";
inline constexpr char HvDfa_k_edepthTag[] = "EDEPTH=";
inline constexpr char HvDfa_k_sendorDepthTag[] = "SENSOR DEPTH=";
inline constexpr char HvDfa_k_sendorDepthUnit[] = "(metre)";
inline constexpr char HvDfa_k_distanceToBottonTag[] = "DISTANCE TO BOTTOM=";
inline constexpr char HvDfa_k_distanceToBottonUnit[] = "(metre)";
inline constexpr char HvDfa_k_durationTag[] = "DURATION=";
inline constexpr char HvDfa_k_durationUnit[] = "(day)";
inline constexpr char HvDfa_k_samplingRateTag[] = "SAMPLING RATE=";
inline constexpr char HvDfa_k_samplingRateUnit[] = "(second)";
inline constexpr char HvDfa_k_magneticDeclinationTag[] = "MAGNETIC DECLINATION=";
inline constexpr char HvDfa_k_magneticDeclinationUnit[] = "(degree)";
inline constexpr char HvDfa_k_surfaceSamplesTag[] = "SURFACE SAMPLES=";
inline constexpr char HvDfa_k_eol[] = "\n";
// The time field of a DATE or EDATE line when the time of day is missing.
inline constexpr char HvDfa_k_missingTimeValue[] = "9999";
// Quality flags from best to worst, the data model's ranking (HvDatQualityRank).
inline constexpr const char* HvDfa_k_qualityOrder = HvApp_k_qualityOrder;
inline constexpr char HvDfa_k_ppYearGf3Code[] = "YEAR";
inline constexpr char HvDfa_k_ppYearLabel[] = "YEAR";
inline constexpr char HvDfa_k_ppYearUnit[] = "yyyy";
inline constexpr char HvDfa_k_ppMnthGf3Code[] = "MNTH";
inline constexpr char HvDfa_k_ppMnthLabel[] = "MONTH";
inline constexpr char HvDfa_k_ppMnthUnit[] = "mm";
inline constexpr char HvDfa_k_ppDayxGf3Code[] = "DAYX";
inline constexpr char HvDfa_k_ppDayxLabel[] = "DAY WITHIN MONTH";
inline constexpr char HvDfa_k_ppDayxUnit[] = "dd";
inline constexpr char HvDfa_k_ppTimeGf3Code[] = "TIME";
inline constexpr char HvDfa_k_ppTimeLabel[] = "TIME WITHIN DAY";
inline constexpr char HvDfa_k_ppTimeUnit[] = "hhmmss";

// An angle on a DATE or EDATE line: the hemisphere letter at its column, the degrees right
// after it, the minutes after a blank.
struct HvDfaAngleLayout
{
  char hemispheres[3];
  unsigned int degreeWidth;
  int maxDegrees;

  constexpr unsigned int DegreeColumn(unsigned int column) const { return column + 1; }
  constexpr unsigned int MinuteColumn(unsigned int column) const { return column + degreeWidth + 2; }
};
inline constexpr HvDfaAngleLayout HvDfa_k_latitudeLayout = {"NS", 2, 90};
inline constexpr HvDfaAngleLayout HvDfa_k_longitudeLayout = {"EW", 3, 180};

// A field of a DATE or EDATE line that follows its tag: the tag, its column, the field's column.
struct HvDfaTaggedField
{
  const char* tag;
  unsigned int tagColumn;
  unsigned int column;
};

// The DATE line and the EDATE line hold the same fields at other columns; the date tag stands
// at column 1, the day, month and year at dayColumn, dayColumn + 2 and dayColumn + 4.
struct HvDfaDateLineLayout
{
  const char* dateTag;
  unsigned int dayColumn;
  HvDfaTaggedField time;
  HvDfaTaggedField latitude;
  HvDfaTaggedField longitude;
  HvDfaTaggedField depth;
  unsigned int qualityTagColumn; // "QC="
  unsigned int flagsColumn;      // the four flags
};
inline constexpr HvDfaDateLineLayout HvDfa_k_dateLineLayout = {
    HvDfa_k_dateTag,  6, {HvDfa_k_timeTag, 15, 20}, {HvDfa_k_latitudeTag, 25, 29}, {HvDfa_k_longitudeTag, 39, 43},
    {HvDfa_k_depthTag, 54, 60}, 67, 70};
inline constexpr HvDfaDateLineLayout HvDfa_k_edateLineLayout = {
    HvDfa_k_edateTag, 7, {HvDfa_k_etimeTag, 16, 22}, {HvDfa_k_elatitudeTag, 27, 32}, {HvDfa_k_elongitudeTag, 42, 47},
    {HvDfa_k_edepthTag, 58, 65}, 72, 75};

// A MEDATLAS time-series file: a file header, then one series per sensor level, each a header
// and one data line per time step.
//
// The reader turns the file header into the file's technical data and every data line into a
// leveled record of the profile of its date and time, so a profile gathers one record per
// series that has a value at that time. The reader allocates the profiles and records and
// never deletes them: whoever takes them with GetProfiles owns them.
//
// The layout checker (its own source file, HvDfaMedatlasTimeSeriesLevelFileCheck.cpp) walks the
// whole file and appends one text per deviation from the layout to the caller's list; it stops
// with an error only on a line too short for a field it must read, an early end of the file or
// a failing service.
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

  // Layout check: the file must be open for reading at its first line.
  void CheckContent(std::vector<std::string>& deviations);
  void CheckFileHeader(std::vector<std::string>& deviations, std::string& fileReference);
  void CheckSerieHeader(std::vector<std::string>& deviations, int& parameterCount, int& recordLineCount,
                        const std::string& fileReference);
  void CheckSerieDatas(std::vector<std::string>& deviations, int parameterCount, int recordLineCount);
  void AddDeviation(std::vector<std::string>& deviations, int number, const std::string& argument) const;

private:
  // How the data lines of one series are read (the reader's own).
  struct SerieColumns;

  // A whole word (up to its end or a NUL byte in it) read as a finite real number.
  static bool ParseReal(std::string_view word, double& value);
  // Where the words of the date and time parameters stand among the series' codes.
  void FindDateTimeColumns(SerieColumns& columns) const;
  // One data line of a series: its record goes to the profile of its date and time.
  void ReadDataLine(const SerieColumns& columns, const HvDatTechDataList& seriesData,
                    std::vector<std::string_view>& words);
  HvPltTime DataLineDateTime(const SerieColumns& columns, const std::vector<std::string_view>& words) const;
  // Shared by the reader and the checker.
  int NextCharacterIs(char character);
  void SkipToNextSerie();
  void ReadCounts(int& parameterCount, int& recordLineCount);

  // The checks of single fields of the current line.
  void CheckStar(std::vector<std::string>& deviations);
  void CheckTag(std::vector<std::string>& deviations, unsigned int column, const std::string& tag, int check = 1);
  void CheckDate(std::vector<std::string>& deviations, unsigned int dayColumn, unsigned int monthColumn,
                 unsigned int yearColumn, int number);
  void CheckTime(std::vector<std::string>& deviations, unsigned int column);
  void CheckAngle(std::vector<std::string>& deviations, unsigned int column, const HvDfaAngleLayout& angle,
                  int number);
  void CheckDateLine(std::vector<std::string>& deviations, const HvDfaDateLineLayout& layout);
  void CheckDepth(std::vector<std::string>& deviations, unsigned int column);
  void CheckFlags(std::vector<std::string>& deviations, unsigned int column, unsigned int count);
  void CheckRunOfFlags(std::vector<std::string>& deviations, std::string_view flags, int count, int number);
  void CheckDefaultValue(std::vector<std::string>& deviations);
  void CheckLabelAndUnit(std::vector<std::string>& deviations);

  HvDatPhysicalParameterList physicalParameters;
  HvDatTechFileData techFileData;
  std::vector<HvDatProfile*> profiles;
  // The first profile of each date and time, so that a data line finds its profile without a walk
  // through the list.
  HvDfaProfileIndex profileIndex;
  // Warns of the first flag outside the digits of each parameter code.
  HvDfaQualityFlagCheck flagCheck;
};

#endif

#ifndef HvDfaMedatlasLayout_h
#define HvDfaMedatlasLayout_h

#include <string>

#include "HvDatProfile.h" // the quality ranking
#include "HvDfaAsciiLineFile.h"

// The layout of a MEDATLAS time-series file as the reader and the layout checker walk it: the
// tags that stand at fixed columns, the fixed texts, and one table per kind of header line with
// the 0-based columns of the fields that either of them reads (the data lines are read as words,
// not at columns). Blanks are stripped from both ends of every field before it is used or
// compared.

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

// ---------------------------------------------------------------------------------------------
// The pieces of a line

// A field: its column and its width (HvDfaAsciiLineFile::k_toEndOfLine: to the end of the line).
struct HvDfaField
{
  unsigned int column;
  unsigned int width;
};

// A tag that must stand at its column; its field is as wide as the tag. A tag read without
// check may lie past the end of a short line, which then lacks it.
struct HvDfaTagAt
{
  const char* tag;
  unsigned int column;
  bool withoutCheck = false;

  constexpr unsigned int Width() const { return static_cast<unsigned int>(std::char_traits<char>::length(tag)); }
};

// One letter out of a few at a column.
struct HvDfaLetterAt
{
  unsigned int column;
  const char* letters;
};

// Quality flags, one digit each, side by side from a column.
struct HvDfaFlagsAt
{
  unsigned int column;
  unsigned int count;
};

// A date written as day, month and year fields at their columns.
struct HvDfaDateAt
{
  static constexpr unsigned int k_dayWidth = 2;
  static constexpr unsigned int k_monthWidth = 2;
  static constexpr unsigned int k_yearWidth = 4;

  unsigned int day;
  unsigned int month;
  unsigned int year;
};

// An angle on a DATE or EDATE line: the hemisphere letter at its column, the degrees right
// after it, the minutes after a blank. Past its largest degrees a latitude is lost (no latitude
// lies beyond a pole), so its degrees and minutes are bounded together; a longitude wraps, so only
// its degrees are.
struct HvDfaAngleLayout
{
  static constexpr unsigned int k_minuteWidth = 5;

  char hemispheres[3];
  unsigned int degreeWidth;
  int maxDegrees;
  bool minutesBounded;

  constexpr unsigned int DegreeColumn(unsigned int column) const { return column + 1; }
  constexpr unsigned int MinuteColumn(unsigned int column) const { return column + degreeWidth + 2; }
};
inline constexpr HvDfaAngleLayout HvDfa_k_latitudeLayout = {"NS", 2, 90, true};
inline constexpr HvDfaAngleLayout HvDfa_k_longitudeLayout = {"EW", 3, 180, false};

// ---------------------------------------------------------------------------------------------
// The lines

// A line of tags: whether it begins with "*", its tags in the order they are checked (the
// first entry without a tag ends them) and the quality flags after them (none when the count
// is 0).
struct HvDfaTaggedLineLayout
{
  static constexpr int k_maxTags = 5;

  bool starred;
  HvDfaTagAt tags[k_maxTags];
  HvDfaFlagsAt flags;
};

// A line that begins with "*" and holds nothing else the layout fixes.
inline constexpr HvDfaTaggedLineLayout HvDfa_k_starLineLayout = {true, {}, {0, 0}};

// The file header: line 1 holds the file reference that every series repeats, then the cruise
// name, the ship code and the ship name; line 2 two dates; line 3 a country code and the
// institution; lines 4 and 5 the investigator, tags and the availability; then the data type
// lines (recognised by the first letter of their tag) and the COMMENT line of the comment block,
// whose text follows its tag.
struct HvDfaFileHeaderLayout
{
  HvDfaField fileReference; // line 1, after its "*"
  HvDfaField cruiseName;    // line 1
  HvDfaField shipCode;      // line 1
  HvDfaField shipName;      // line 1, to its end
  HvDfaDateAt firstDate;    // line 2
  HvDfaDateAt secondDate;   // line 2
  HvDfaField countryCode;   // line 3
  HvDfaField institution;   // line 3, to its end
  HvDfaField investigator;  // line 4
  HvDfaTaggedLineLayout projectLine;
  HvDfaTaggedLineLayout archivingLine;
  HvDfaLetterAt availability;
  HvDfaTaggedLineLayout dataTypeLine;
  HvDfaLetterAt qualityControlIndicator;
  HvDfaTaggedLineLayout commentLine;
  HvDfaField comment; // the COMMENT line, to its end
};
inline constexpr HvDfaFileHeaderLayout HvDfa_k_fileHeaderLayout = {
    {1, 13},
    {15, 32},
    {48, 4},
    {53, HvDfaAsciiLineFile::k_toEndOfLine},
    {0, 3, 6},
    {11, 14, 17},
    {0, 2},
    {3, HvDfaAsciiLineFile::k_toEndOfLine},
    {0, 40},
    {false, {{HvDfa_k_projectTag, 41}}, {0, 0}},
    {false, {{HvDfa_k_regionalArchivingTag, 0}, {HvDfa_k_availabilityTag, 41}}, {0, 0}},
    {54, "PLC"},
    {false, {{HvDfa_k_dataTypeTag, 0}, {HvDfa_k_countTag, 14}, {HvDfa_k_qualityControlTag, 21}}, {0, 0}},
    {24, "YN"},
    {false, {{HvDfa_k_commentTag, 0}}, {0, 0}},
    {7, HvDfaAsciiLineFile::k_toEndOfLine},
};

// A field of a DATE or EDATE line that follows its tag.
struct HvDfaTaggedField
{
  HvDfaTagAt tag;
  unsigned int column;
};

// The DATE line and the EDATE line hold the same fields at other columns: the date, the time
// of day (hours and minutes, or the missing time), the position, the depth and four flags.
struct HvDfaDateLineLayout
{
  static constexpr unsigned int k_timeWidth = 4;
  static constexpr unsigned int k_depthWidth = 6;

  HvDfaTagAt dateTag;
  HvDfaDateAt date;
  HvDfaTaggedField time;
  HvDfaTaggedField latitude;
  HvDfaTaggedField longitude;
  HvDfaTaggedField depth;
  HvDfaTagAt qualityControlTag;
  HvDfaFlagsAt flags;
};
// Each line: the date, time, latitude, longitude and depth tags with their fields, then the
// flags after their tag.
inline constexpr HvDfaDateLineLayout HvDfa_k_dateLineLayout = {{HvDfa_k_dateTag, 1},
                                                               {6, 8, 10},
                                                               {{HvDfa_k_timeTag, 15}, 20},
                                                               {{HvDfa_k_latitudeTag, 25}, 29},
                                                               {{HvDfa_k_longitudeTag, 39}, 43},
                                                               {{HvDfa_k_depthTag, 54}, 60},
                                                               {HvDfa_k_qualityControlTag, 67},
                                                               {70, 4}};
inline constexpr HvDfaDateLineLayout HvDfa_k_edateLineLayout = {{HvDfa_k_edateTag, 1},
                                                                {7, 9, 11},
                                                                {{HvDfa_k_etimeTag, 16}, 22},
                                                                {{HvDfa_k_elatitudeTag, 27}, 32},
                                                                {{HvDfa_k_elongitudeTag, 42}, 47},
                                                                {{HvDfa_k_edepthTag, 58}, 65},
                                                                {HvDfa_k_qualityControlTag, 72},
                                                                {75, 4}};

// The header of a series up to its EDATE line: series line 1 repeats the file reference; the
// count line gives the number of parameter lines and of data lines; each parameter line its
// code, label, unit and default value; the global quality line the profile's flag and, when the
// line goes on, one flag per parameter; five lines of history and comment follow, then the
// comment lines up to the ADDITIONAL INFORMATION line.
struct HvDfaSerieHeaderLayout
{
  HvDfaField fileReference; // series line 1, after its "*"
  HvDfaTagAt dataTypeTag;   // series line 1
  HvDfaTaggedLineLayout countLine;
  HvDfaField parameterCount;
  HvDfaField recordLineCount;
  HvDfaTaggedLineLayout parameterLine;
  HvDfaField code;
  HvDfaField label;
  HvDfaField unit; // in parentheses
  HvDfaField defaultValue;
  HvDfaTaggedLineLayout globalQualityLine;
  HvDfaFlagsAt profileFlag;
  HvDfaTagAt parameterFlagsTag; // the optional part of the line starts at its column
  unsigned int parameterFlagsColumn;
  HvDfaTaggedLineLayout historyLines[5]; // DC HISTORY, a line, DM HISTORY, a line, COMMENT
  HvDfaTagAt additionalInformationTag;
};
inline constexpr HvDfaSerieHeaderLayout HvDfa_k_serieHeaderLayout = {
    // series line 1
    {1, 13},
    {HvDfa_k_dataTypeTag, 20},
    // count line
    {true, {{HvDfa_k_nbParametersTag, 1}, {HvDfa_k_recordLinesTag, 18}}, {0, 0}},
    {15, 2},
    {31, 5},
    // parameter lines
    {true, {{HvDfa_k_defValueTag, 67}}, {0, 0}},
    {1, 4},
    {6, 30},
    {36, 30},
    {72, HvDfaAsciiLineFile::k_toEndOfLine},
    // global quality line
    {true, {{HvDfa_k_globalProfileQualityFlagTag, 1}}, {0, 0}},
    {29, 1},
    {HvDfa_k_globalParametersQcFlagsTag, 31},
    58,
    {{true, {{HvDfa_k_dcHistoryOldTag, 1}}, {0, 0}},
     HvDfa_k_starLineLayout,
     {true, {{HvDfa_k_dmHistoryOldTag, 1}}, {0, 0}},
     HvDfa_k_starLineLayout,
     {true, {{HvDfa_k_commentTag, 1}}, {0, 0}}},
    {HvDfa_k_additionalInformationTag, 1},
};

// The lines of a series header after its EDATE line, none of which begins with "*"; then
// further lines up to the SURFACE SAMPLES line.
inline constexpr HvDfaTaggedLineLayout HvDfa_k_sensorDepthLineLayout = {false,
                                                                        {{HvDfa_k_sendorDepthTag, 1},
                                                                         {HvDfa_k_sendorDepthUnit, 20},
                                                                         {HvDfa_k_distanceToBottonTag, 39},
                                                                         {HvDfa_k_distanceToBottonUnit, 64},
                                                                         {HvDfa_k_qualityControlTag, 72}},
                                                                        {75, 2}};
// The sensor depth in metres, which the reader takes.
inline constexpr HvDfaField HvDfa_k_sensorDepthField = {14, 6};
inline constexpr HvDfaTaggedLineLayout HvDfa_k_durationLineLayout = {
    false, {{HvDfa_k_durationTag, 1}, {HvDfa_k_durationUnit, 16}, {HvDfa_k_qualityControlTag, 72}}, {75, 1}};
inline constexpr HvDfaTaggedLineLayout HvDfa_k_samplingRateLineLayout = {
    false,
    {{HvDfa_k_samplingRateTag, 1},
     {HvDfa_k_samplingRateUnit, 21},
     {HvDfa_k_magneticDeclinationTag, 39},
     {HvDfa_k_magneticDeclinationUnit, 65, true}}, // may lie past the end of the line
    {0, 0}};
inline constexpr HvDfaTaggedLineLayout HvDfa_k_surfaceSamplesLineLayout = {
    true, {{HvDfa_k_surfaceSamplesTag, 1}}, {0, 0}};

#endif

#include "HvDfaMedatlasTimeSeriesLevelFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"
#include "HvDatPhysicalParameter.h"
#include "HvDatPosition.h"
#include "HvDatTechData.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaMedatlasTimeSeriesLevelFile", "1.4");
constexpr int k_system = HvStc_k_systemDataFile;
constexpr unsigned int k_toEnd = HvDfaAsciiLineFile::k_toEndOfLine;

// Keys of the file's technical data.
const char k_shipCodeKey[] = "SHIP_CODE";
const char k_institutionKey[] = "INSTITUTION";
const char k_investigatorKey[] = "INVESTIGATOR";
const char k_commentKey[] = "COMMENT";
// Keys of a series' header values.
const char k_serieParametersKey[] = "SERIE_PARAMETERS";
const char k_serieDefValuesKey[] = "SERIE_DEF_VALUES";
const char k_latitudeKey[] = "LATITUDE";
const char k_longitudeKey[] = "LONGITUDE";
const char k_depthKey[] = "DEPTH";
const char k_positionQcKey[] = "POSITION_QC";
const char k_depthQcKey[] = "DEPTH_QC";

// What replaces the line number in the prefix of a deviation text.
const char k_lineNumberMark[] = "#LINENUMBER#";

// The date and time parameters that the checker registers, in registration order.
struct DateTimeParameter
{
  const char* code;
  const char* label;
  const char* unit;
};
constexpr DateTimeParameter k_dateTimeParameters[] = {
    {HvDfa_k_ppYearGf3Code, HvDfa_k_ppYearLabel, HvDfa_k_ppYearUnit},
    {HvDfa_k_ppMnthGf3Code, HvDfa_k_ppMnthLabel, HvDfa_k_ppMnthUnit},
    {HvDfa_k_ppDayxGf3Code, HvDfa_k_ppDayxLabel, HvDfa_k_ppDayxUnit},
    {HvDfa_k_ppTimeGf3Code, HvDfa_k_ppTimeLabel, HvDfa_k_ppTimeUnit},
};

// The codes whose words give a data line's date and time, in the order in which their flags
// make the date-time quality; the reader finds them at these places of its index table.
constexpr const char* k_dateTimeCodes[] = {HvDfa_k_ppDayxGf3Code, HvDfa_k_ppMnthGf3Code, HvDfa_k_ppYearGf3Code,
                                           HvDfa_k_ppTimeGf3Code};
constexpr int k_day = 0;
constexpr int k_month = 1;
constexpr int k_year = 2;
constexpr int k_time = 3;
constexpr std::size_t k_dateTimeCount = 4;

// Reader failures of this unit.
constexpr int k_missingDateTimeParameter = 10630;
constexpr int k_badParameterCount = 10631;
constexpr int k_badRecordLineCount = 10632;
constexpr int k_shortDataLine = 10633;
constexpr int k_notANumber = 10634;
constexpr int k_badTimeOfDay = 10635;
constexpr int k_emptyField = 10636;
constexpr int k_beyondFloat = 10637;

// Deviations of the layout check (information texts).
constexpr int k_deviationPrefix = 10601;
constexpr int k_noStar = 10602;
constexpr int k_badFirstDate = 10603;
constexpr int k_badSecondDate = 10604;
constexpr int k_misplacedTag = 10605;
constexpr int k_badAvailability = 10606;
constexpr int k_badIndicator = 10607;
constexpr int k_otherFileReference = 10608;
constexpr int k_badDate = 10609;
constexpr int k_badTime = 10610;
constexpr int k_badLatitude = 10611;
constexpr int k_badLongitude = 10612;
constexpr int k_missingDepth = 10613;
constexpr int k_badFirstFlag = 10614; // 10614 to 10617: the first to the fourth flag
constexpr int k_badDefaultValue = 10618;
constexpr int k_otherLabel = 10620;
constexpr int k_otherUnit = 10621;
constexpr int k_badProfileFlag = 10622;
constexpr int k_badParameterFlag = 10623;
constexpr int k_badDataFlag = 10625;
constexpr int k_fewDataWords = 10626;

// Depth fields that stand for a missing depth.
constexpr int k_missingDepths[] = {9999, 99999};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The place of a flag in the quality ranking; a flag outside it (also NUL) ranks last.
std::size_t QualityRank(char flag)
{
  const std::string_view order(HvDfa_k_qualityOrder);
  const std::size_t place = order.find(flag);
  return place == std::string_view::npos ? order.size() : place;
}

// The first character of a one-character text; a text left empty has no flag.
char FirstCharacter(const std::string& text) { return text.empty() ? HvDat_k_undefinedChar : text[0]; }

// The text without the blanks at both ends.
std::string_view StripBlanks(std::string_view text)
{
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::string_view();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether a number read from the start of a word took the whole word: up to its end, or up to a
// NUL byte in it, which ends the word as it ends a text.
bool WholeWord(std::string_view word, std::size_t used) { return used == word.size() || word[used] == '\0'; }

// A whole word read as an integer within the range of int.
bool ParseInteger(std::string_view word, int& value)
{
  if (word.empty())
    return false;
  // Up to nine digits, as dates are written: strtol's value without its cost.
  if (word.size() <= 9)
  {
    int digits = 0;
    std::size_t at = 0;
    while (at < word.size() && IsDigit(word[at]))
      digits = digits * 10 + (word[at++] - '0');
    if (at == word.size())
    {
      value = digits;
      return true;
    }
  }
  // The word stands in its line, followed by a blank or the line's end, where strtol stops.
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(word.data(), &end, 10);
  const bool ok = end <= word.data() + word.size() && WholeWord(word, static_cast<std::size_t>(end - word.data())) &&
                  errno != ERANGE && number >= INT_MIN && number <= INT_MAX;
  errno = 0;
  value = static_cast<int>(number);
  return ok;
}

// A time of day written hhmmss begins with six digits (and is a number as a whole).
bool BeginsWithSixDigits(std::string_view word)
{
  for (std::size_t i = 0; i < 6; ++i)
    if (i >= word.size() || !IsDigit(word[i]))
      return false;
  return true;
}

int TwoDigits(std::string_view word, std::size_t at) { return (word[at] - '0') * 10 + (word[at + 1] - '0'); }
} // namespace

// An angle: the hemisphere letter at its column, the degrees right after it, the minutes after
// a blank.
struct HvDfaAngleLayout
{
  char hemispheres[3];
  unsigned int degreeWidth;
  int maxDegrees;
  int deviation;

  unsigned int DegreeColumn(unsigned int column) const { return column + 1; }
  unsigned int MinuteColumn(unsigned int column) const { return column + degreeWidth + 2; }
};

// The DATE line and the EDATE line hold the same fields at other columns; the day, month and
// year stand at dayColumn, dayColumn + 2 and dayColumn + 4, each tag at its own column.
struct HvDfaDateLineLayout
{
  const char* dateTag;
  unsigned int dayColumn;
  const char* timeTag;
  unsigned int timeTagColumn;
  unsigned int timeColumn;
  const char* latitudeTag;
  unsigned int latitudeTagColumn;
  unsigned int latitudeColumn;
  const char* longitudeTag;
  unsigned int longitudeTagColumn;
  unsigned int longitudeColumn;
  const char* depthTag;
  unsigned int depthTagColumn;
  unsigned int depthColumn;
  unsigned int qualityTagColumn;
  unsigned int flagsColumn;
};

namespace
{
constexpr HvDfaAngleLayout k_latitude = {"NS", 2, 90, k_badLatitude};
constexpr HvDfaAngleLayout k_longitude = {"EW", 3, 180, k_badLongitude};

// Tag and column of each field: date (the tag stands at column 1), time, latitude, longitude,
// depth, then the column of "QC=" and of the four flags.
constexpr HvDfaDateLineLayout k_dateLine = {HvDfa_k_dateTag,      6,      //
                                            HvDfa_k_timeTag,      15, 20, //
                                            HvDfa_k_latitudeTag,  25, 29, //
                                            HvDfa_k_longitudeTag, 39, 43, //
                                            HvDfa_k_depthTag,     54, 60, //
                                            67,                   70};
constexpr HvDfaDateLineLayout k_edateLine = {HvDfa_k_edateTag,      7,      //
                                             HvDfa_k_etimeTag,      16, 22, //
                                             HvDfa_k_elatitudeTag,  27, 32, //
                                             HvDfa_k_elongitudeTag, 42, 47, //
                                             HvDfa_k_edepthTag,     58, 65, //
                                             72,                    75};
// The position flags of the EDATE line: the second and third of its four flags.
constexpr unsigned int k_positionFlagColumns[] = {k_edateLine.flagsColumn + 1, k_edateLine.flagsColumn + 2};
} // namespace

HvDfaMedatlasTimeSeriesLevelFile::HvDfaMedatlasTimeSeriesLevelFile(const std::string& fileName)
    : HvDfaAsciiLineFile(fileName)
{
}

HvDfaMedatlasTimeSeriesLevelFile::~HvDfaMedatlasTimeSeriesLevelFile() = default;

void HvDfaMedatlasTimeSeriesLevelFile::GetProfiles(std::vector<HvDatProfile*>& out) const { out = profiles; }

void HvDfaMedatlasTimeSeriesLevelFile::GetTechFileData(HvDatTechFileData& out) const { out = techFileData; }

// ---------------------------------------------------------------------------------------------
// Shared by the reader and the checker

int HvDfaMedatlasTimeSeriesLevelFile::NextCharacterIs(char character)
{
  return !CheckEof() && peek() == character;
}

void HvDfaMedatlasTimeSeriesLevelFile::SkipToNextSerie()
{
  // Blanks and line ends (a carriage return belongs to the line end) between two series; the
  // end of the file sets the stream's end-of-file state, which ends the walk over the series.
  int c = get();
  while (c == ' ' || c == '\n' || c == '\r')
    c = get();
  if (c != traits_type::eof())
    unget();
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadCounts(int& parameterCount, int& recordLineCount)
{
  parameterCount = GetIntValue(15, 2);
  recordLineCount = GetIntValue(31, 5);
  // Counts that reach an index or a loop must make sense: at least one parameter (the flags
  // word follows the values), and no negative number of data lines.
  if (parameterCount < 1)
    k_unit.Fail(k_system, __LINE__, k_badParameterCount, LineComplement(HvStcTools_ToString(parameterCount, "%d")));
  if (recordLineCount < 0)
    k_unit.Fail(k_system, __LINE__, k_badRecordLineCount,
                LineComplement(HvStcTools_ToString(recordLineCount, "%d")));
}

// ---------------------------------------------------------------------------------------------
// Reader

bool HvDfaMedatlasTimeSeriesLevelFile::ParseReal(std::string_view word, double& value)
{
  if (word.empty())
    return false;
  std::size_t used = 0;
  bool outOfRange = false;
  value = ParseDouble(word, used, outOfRange);
  return used > 0 && WholeWord(word, used) && !outOfRange && std::isfinite(value);
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadContent()
{
  k_unit.Guard(k_system, __LINE__, 10600, [&] {
    techFileData = HvDatTechFileData();
    // The profiles of an earlier call belong to whoever took them.
    profiles.clear();
    profileIndex.Clear();
    ReadFileHeader();
    int level = 0;
    HvDatTechDataList seriesData;
    while (!eof())
    {
      int parameterCount = 0;
      int recordLineCount = 0;
      ReadSerieHeader(seriesData, parameterCount, recordLineCount);
      // A sensor at depth 0 starts the levels again.
      level = seriesData.GetTechData(k_depthKey).GetDoubleValue() == 0.0 ? 0 : level + 1;
      ReadSerieDatas(seriesData, parameterCount, recordLineCount, level);
      SkipToNextSerie();
    }
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadFileHeader()
{
  k_unit.Guard(k_system, __LINE__, 10602, [&] {
    ReadLine();
    GetStringValue(1, 13, 1);
    GetStringValue(15, 32, 1);
    techFileData.AddTechData(HvDatTechData(k_shipCodeKey, GetStringValue(48, 4, 1)));
    GetStringValue(53, k_toEnd, 1);

    ReadLine();

    ReadLine();
    GetStringValue(0, 2, 1);
    const std::string institution = GetStringValueNoCheck(3, k_toEnd, 1);
    if (!institution.empty())
      techFileData.AddTechData(HvDatTechData(k_institutionKey, institution));

    ReadLine();
    techFileData.AddTechData(HvDatTechData(k_investigatorKey, GetStringValue(0, 40, 1)));
    GetStringValueNoCheck(49, k_toEnd, 1);

    ReadLine();
    while (NextCharacterIs(HvDfa_k_dataTypeTag[0]))
      ReadLine();

    std::string comment;
    if (NextCharacterIs(HvDfa_k_commentTag[0]))
    {
      ReadLine();
      comment = GetStringValueNoCheck(7, k_toEnd, 1);
      while (!CheckEof() && peek() != HvDfa_k_starTag[0])
      {
        ReadLine();
        const std::string text = GetStringValueNoCheck(0, k_toEnd, 1);
        if (comment.empty())
          comment = text;
        else
          comment += '\n' + text;
      }
    }
    techFileData.AddTechData(HvDatTechData(k_commentKey, comment));
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadSerieHeader(HvDatTechDataList& seriesData, int& parameterCount,
                                                       int& recordLineCount)
{
  k_unit.Guard(k_system, __LINE__, 10603, [&] {
    seriesData = HvDatTechDataList();
    ReadLine(); // series line 1
    ReadLine(); // DATE line
    ReadLine();
    ReadCounts(parameterCount, recordLineCount);

    for (int i = 1; i <= parameterCount; ++i)
    {
      ReadLine();
      seriesData.AddTechData(HvDatTechData(k_serieParametersKey, GetStringValue(1, 4, 1), i));
      seriesData.AddTechData(HvDatTechData(k_serieDefValuesKey, GetStringValue(72, k_toEnd, 1), i));
    }

    // Global quality, DC HISTORY and its neighbour, DM HISTORY and its neighbour, COMMENT and
    // the line after it; then the comment runs to the ADDITIONAL INFORMATION line.
    for (int i = 0; i < 7; ++i)
      ReadLine();
    while (GetStringValueNoCheck(1, 36, 1) != HvDfa_k_additionalInformationTag)
      ReadLine();

    ReadLine(); // EDATE line
    // A blank letter or flag field has no character to take.
    auto character = [&](unsigned int column) {
      const std::string field = GetStringValue(column, 1, 1);
      if (field.empty())
        k_unit.Fail(k_system, __LINE__, k_emptyField, LineComplement(HvStcTools_ToString(int(column), "%d")));
      return field[0];
    };
    const unsigned int north = k_edateLine.latitudeColumn;
    const HvDatLatitude latitude(character(north), GetIntValue(k_latitude.DegreeColumn(north), k_latitude.degreeWidth),
                                 GetDoubleValue(k_latitude.MinuteColumn(north), 5), 1);
    const unsigned int east = k_edateLine.longitudeColumn;
    const HvDatLongitude longitude(character(east),
                                   GetIntValue(k_longitude.DegreeColumn(east), k_longitude.degreeWidth),
                                   GetDoubleValue(k_longitude.MinuteColumn(east), 5), 1);
    seriesData.AddTechData(HvDatTechData(k_latitudeKey, latitude.Get()));
    seriesData.AddTechData(HvDatTechData(k_longitudeKey, longitude.Get()));
    const char first = character(k_positionFlagColumns[0]);
    const char second = character(k_positionFlagColumns[1]);
    // The worse of the two; the second when they rank equal.
    const char positionQuality = QualityRank(first) > QualityRank(second) ? first : second;
    seriesData.AddTechData(HvDatTechData(k_positionQcKey, std::string(1, positionQuality)));

    ReadLine(); // SENSOR DEPTH line
    const double depth = GetDoubleValue(14, 6);
    // "nan" or "inf" would become the depth of every record of the series.
    if (!std::isfinite(depth))
      k_unit.Fail(k_system, __LINE__, k_notANumber, LineComplement(GetStringValue(14, 6, 1)));
    if (!FitsFloat(depth))
      k_unit.Fail(k_system, __LINE__, k_beyondFloat, LineComplement(GetStringValue(14, 6, 1)));
    seriesData.AddTechData(HvDatTechData(k_depthKey, depth));
    seriesData.AddTechData(HvDatTechData(k_depthQcKey, std::string(1, character(75))));

    ReadLine(); // DURATION line
    ReadLine(); // SAMPLING RATE line
    while (!CheckEof() && GetStringValueNoCheck(1, 16, 1) != HvDfa_k_surfaceSamplesTag)
      ReadLine();
    ReadLine();
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadSerieDatas(const HvDatTechDataList& seriesData, int parameterCount,
                                                      int recordLineCount, int level)
{
  k_unit.Guard(k_system, __LINE__, 10604, [&] {
    const std::size_t count = parameterCount > 0 ? static_cast<std::size_t>(parameterCount) : 0;
    std::vector<std::string> codes(count);
    std::vector<std::string> defaults(count);
    for (std::size_t k = 0; k < count; ++k)
    {
      const int i = static_cast<int>(k) + 1;
      codes[k] = seriesData.GetTechData(k_serieParametersKey, i).GetStringValue();
      defaults[k] = seriesData.GetTechData(k_serieDefValuesKey, i).GetStringValue();
    }
    const double depth = seriesData.GetTechData(k_depthKey).GetDoubleValue();
    const char depthQuality = FirstCharacter(seriesData.GetTechData(k_depthQcKey).GetStringValue());

    // Where the date and time words stand (first occurrence of each code); every parameter of
    // one of those codes, a repeated one too, belongs to the date and time and never becomes a
    // measure.
    std::size_t dateTimeIndex[k_dateTimeCount] = {};
    for (std::size_t j = 0; j < k_dateTimeCount; ++j)
    {
      std::size_t k = 0;
      while (k < count && codes[k] != k_dateTimeCodes[j])
        ++k;
      if (k == count)
        k_unit.Fail(k_system, __LINE__, k_missingDateTimeParameter, LineComplement(k_dateTimeCodes[j]));
      dateTimeIndex[j] = k;
    }
    std::vector<bool> isDateTime(count, false);
    for (std::size_t k = 0; k < count; ++k)
      isDateTime[k] = std::find(std::begin(k_dateTimeCodes), std::end(k_dateTimeCodes), codes[k]) !=
                      std::end(k_dateTimeCodes);
    // The measure codes, made once for the series; a record gets at most one measure per code
    // of a value parameter, and the depth.
    const std::vector<HvDatCode> measureCodes(codes.begin(), codes.end());
    const HvDatCode depthCode(HvDat_k_GF3Depth);
    std::vector<HvDatCode> recordCodes(1, depthCode);
    for (std::size_t k = 0; k < count; ++k)
      if (!isDateTime[k] && std::find(recordCodes.begin(), recordCodes.end(), measureCodes[k]) == recordCodes.end())
        recordCodes.push_back(measureCodes[k]);
    const int measureCount = static_cast<int>(recordCodes.size());

    ReadLine();
    std::vector<std::string_view> words;
    for (int line = 0; line < recordLineCount; ++line)
    {
      auto record = std::make_unique<HvDatLeveledRecord>();
      record->SetLevel(level);
      record->ReserveMeasures(measureCount);
      ReadLine();
      SplitViews(CurrentLine(), ' ', words, 1);
      // The values, then the flags word: a shorter line has no flags or misses values.
      if (words.size() < count + 1)
        k_unit.Fail(k_system, __LINE__, k_shortDataLine, LineComplement(CurrentLine()));
      const std::string_view flags = words.back();
      auto flagOf = [&](std::size_t k) { return k < flags.size() ? flags[k] : '\0'; };

      // A date or time word at its default value leaves the date and time undefined.
      bool missing = false;
      int dateFields[3] = {0, 0, 0};
      for (int j : {k_day, k_month, k_year})
      {
        const std::string_view word = words[dateTimeIndex[j]];
        if (word == defaults[dateTimeIndex[j]])
          missing = true;
        else if (!ParseInteger(word, dateFields[j]))
          k_unit.Fail(k_system, __LINE__, k_notANumber, LineComplement(std::string(word)));
      }
      const std::string_view timeWord = words[dateTimeIndex[k_time]];
      double ignored = 0.0;
      if (timeWord == defaults[dateTimeIndex[k_time]])
        missing = true;
      else if (!BeginsWithSixDigits(timeWord) || !ParseReal(timeWord, ignored))
        k_unit.Fail(k_system, __LINE__, k_badTimeOfDay, LineComplement(std::string(timeWord)));
      HvPltTime dateTime = HvDat_k_undefinedDateTime;
      const HvPltDate date(dateFields[k_day], dateFields[k_month], dateFields[k_year]);
      // An invalid date gives the undefined date and time as well.
      if (!missing && date.IsValid())
        dateTime = HvPltTime(date, TwoDigits(timeWord, 0), TwoDigits(timeWord, 2), TwoDigits(timeWord, 4));

      char quality = flagOf(dateTimeIndex[0]);
      for (std::size_t j = 1; j < k_dateTimeCount; ++j)
      {
        const char flag = flagOf(dateTimeIndex[j]);
        if (QualityRank(flag) > QualityRank(quality))
          quality = flag;
      }
      HvDatProfile* profile = GetProfile(dateTime, quality, seriesData);

      for (std::size_t k = 0; k < count; ++k)
      {
        if (isDateTime[k] || words[k] == defaults[k])
          continue;
        double value = 0.0;
        if (!ParseReal(words[k], value))
          k_unit.Fail(k_system, __LINE__, k_notANumber, LineComplement(std::string(words[k])));
        if (!FitsFloat(value))
          k_unit.Fail(k_system, __LINE__, k_beyondFloat, LineComplement(std::string(words[k])));
        record->AddMeasure(HvDatMeasure(measureCodes[k], value, flagOf(k)));
      }
      // A line without any value adds no record; its profile stays.
      if (record->GetMeasureCount() > 0)
      {
        record->AddMeasure(HvDatMeasure(depthCode, depth, depthQuality));
        profile->AddRecord(record.release());
      }
    }
    ReadLine(); // closing line of the series
  });
}

HvDatProfile* HvDfaMedatlasTimeSeriesLevelFile::GetProfile(const HvPltTime& dateTime, char quality,
                                                           const HvDatTechDataList& seriesData)
{
  return k_unit.Guard(k_system, __LINE__, 10609, [&] {
    if (HvDatProfile* found = profileIndex.Find(profiles, dateTime.Seconds()))
      return found;
    HvDatPosition position;
    position.SetLatitude(HvDatLatitude(seriesData.GetTechData(k_latitudeKey).GetDoubleValue(), 1));
    position.SetLongitude(HvDatLongitude(seriesData.GetTechData(k_longitudeKey).GetDoubleValue(), 1));
    position.SetQuality(FirstCharacter(seriesData.GetTechData(k_positionQcKey).GetStringValue()));
    auto profile = std::make_unique<HvDatProfile>();
    profile->SetDateTime(dateTime);
    profile->SetDateTimeQuality(quality);
    profile->SetPosition(position);
    profiles.push_back(profile.release());
    profileIndex.Added(profiles);
    return profiles.back();
  });
}

// ---------------------------------------------------------------------------------------------
// Layout checker

void HvDfaMedatlasTimeSeriesLevelFile::AddDeviation(std::vector<std::string>& deviations, int number,
                                                    const std::string& argument) const
{
  k_unit.Guard(k_system, __LINE__, 10608, [&] {
    std::string text = HvStcTools_ReplaceAll(HvStc_g_catManager.GetInfo(k_system, k_deviationPrefix),
                                             k_lineNumberMark,
                                             HvStcTools_ToString(GetCurrentLineNumber(), "%d"));
    text += HvStc_g_catManager.GetInfo(k_system, number);
    text += argument;
    deviations.push_back(text);
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckStar(std::vector<std::string>& deviations)
{
  if (GetStringValue(0, 1, 1) != HvDfa_k_starTag)
    AddDeviation(deviations, k_noStar, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckTag(std::vector<std::string>& deviations, unsigned int column,
                                                const std::string& tag, int check)
{
  const unsigned int width = static_cast<unsigned int>(tag.size());
  const std::string field = check == 1 ? GetStringValue(column, width, 1) : GetStringValueNoCheck(column, width, 1);
  if (field != tag)
    AddDeviation(deviations, k_misplacedTag, tag);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDate(std::vector<std::string>& deviations, unsigned int dayColumn,
                                                 unsigned int monthColumn, unsigned int yearColumn, int number)
{
  const HvPltDate date(GetIntValue(dayColumn, 2), GetIntValue(monthColumn, 2), GetIntValue(yearColumn, 4));
  if (!date.IsValid())
    AddDeviation(deviations, number, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckTime(std::vector<std::string>& deviations, unsigned int column)
{
  if (GetStringValue(column, 4, 1) == HvDfa_k_missingTimeValue)
    return;
  // Hours and minutes are added to the day as seconds without a limit to one day, so only a
  // negative sum gives no time of that day (25:75 passes).
  const long long seconds = GetIntValue(column, 2) * 3600LL + GetIntValue(column + 2, 2) * 60LL;
  if (seconds < 0)
    AddDeviation(deviations, k_badTime, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckAngle(std::vector<std::string>& deviations, unsigned int column,
                                                  const HvDfaAngleLayout& angle)
{
  const std::string hemisphere = GetStringValue(column, 1, 1);
  const int degrees = GetIntValue(angle.DegreeColumn(column), angle.degreeWidth);
  const double minutes = GetDoubleValue(angle.MinuteColumn(column), 5);
  const bool known = hemisphere.size() == 1 && (hemisphere[0] == angle.hemispheres[0] ||
                                                hemisphere[0] == angle.hemispheres[1]);
  // Written so that minutes that are not a number ("nan") fail too.
  if (!known || degrees < 0 || degrees > angle.maxDegrees || !(minutes >= 0.0 && minutes < 60.0))
    AddDeviation(deviations, angle.deviation, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDateLine(std::vector<std::string>& deviations,
                                                     const HvDfaDateLineLayout& layout)
{
  ReadLine();
  CheckStar(deviations);
  CheckTag(deviations, 1, layout.dateTag);
  CheckDate(deviations, layout.dayColumn, layout.dayColumn + 2, layout.dayColumn + 4, k_badDate);
  CheckTag(deviations, layout.timeTagColumn, layout.timeTag);
  CheckTime(deviations, layout.timeColumn);
  CheckTag(deviations, layout.latitudeTagColumn, layout.latitudeTag);
  CheckAngle(deviations, layout.latitudeColumn, k_latitude);
  CheckTag(deviations, layout.longitudeTagColumn, layout.longitudeTag);
  CheckAngle(deviations, layout.longitudeColumn, k_longitude);
  CheckTag(deviations, layout.depthTagColumn, layout.depthTag);
  CheckDepth(deviations, layout.depthColumn);
  CheckTag(deviations, layout.qualityTagColumn, HvDfa_k_qualityControlTag);
  CheckFlags(deviations, layout.flagsColumn, 4);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDepth(std::vector<std::string>& deviations, unsigned int column)
{
  const int depth = GetIntValue(column, 6);
  for (int missing : k_missingDepths)
    if (depth == missing)
      AddDeviation(deviations, k_missingDepth, GetStringValue(column, 6, 1));
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckFlags(std::vector<std::string>& deviations, unsigned int column,
                                                  unsigned int count)
{
  const std::string flags = GetStringValue(column, count, 1);
  for (unsigned int j = 0; j < count; ++j)
    if (j >= flags.size() || !IsDigit(flags[j]))
      AddDeviation(deviations, k_badFirstFlag + static_cast<int>(j), GetStringValue(column + j, 1, 1));
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckRunOfFlags(std::vector<std::string>& deviations, std::string_view flags,
                                                       int count, int number)
{
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j)
    if (j >= flags.size() || !IsDigit(flags[j]))
      AddDeviation(deviations, number, std::string(flags));
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDefaultValue(std::vector<std::string>& deviations)
{
  // Minus signs, nines, points, nines: -999.9, 9999, 99.99 and a blank field pass.
  const std::string field = GetStringValue(72, k_toEnd, 1);
  std::size_t at = 0;
  for (char c : {'-', '9', '.', '9'})
    while (at < field.size() && field[at] == c)
      ++at;
  if (at < field.size())
    AddDeviation(deviations, k_badDefaultValue, field);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckLabelAndUnit(std::vector<std::string>& deviations)
{
  const std::string code = GetStringValue(1, 4, 1);
  if (!physicalParameters.HasPhysicalParameterByGf3Code(code))
    return;
  const HvDatPhysicalParameter parameter = physicalParameters.GetPhysicalParameterByGf3Code(code);
  if (HvStcTools_ToUpper(GetStringValue(6, 30, 1)) != HvStcTools_ToUpper(parameter.GetLabel()))
    AddDeviation(deviations, k_otherLabel, code);
  // The unit stands in parentheses; a field too short to hold them has an empty unit.
  const std::string field = GetStringValue(36, 30, 1);
  std::string unit = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
  const std::size_t last = unit.find_last_not_of(' ');
  unit.erase(last == std::string::npos ? 0 : last + 1);
  if (HvStcTools_ToUpper(unit) != HvStcTools_ToUpper(parameter.GetUnit()))
    AddDeviation(deviations, k_otherUnit, code);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckContent(std::vector<std::string>& deviations)
{
  k_unit.Guard(k_system, __LINE__, 10601, [&] {
    for (const DateTimeParameter& known : k_dateTimeParameters)
    {
      HvDatPhysicalParameter parameter;
      parameter.SetCode(known.code);
      parameter.SetGf3Code(known.code);
      parameter.SetLabel(known.label);
      parameter.SetUnit(known.unit);
      physicalParameters.AddPhysicalParameter(parameter);
    }
    std::string fileReference;
    CheckFileHeader(deviations, fileReference);
    while (!eof())
    {
      int parameterCount = 0;
      int recordLineCount = 0;
      CheckSerieHeader(deviations, parameterCount, recordLineCount, fileReference);
      CheckSerieDatas(deviations, parameterCount, recordLineCount);
      SkipToNextSerie();
    }
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckFileHeader(std::vector<std::string>& deviations,
                                                       std::string& fileReference)
{
  k_unit.Guard(k_system, __LINE__, 10605, [&] {
    ReadLine();
    CheckStar(deviations);
    fileReference = GetStringValue(1, 13, 1);

    ReadLine();
    CheckDate(deviations, 0, 3, 6, k_badFirstDate);
    CheckDate(deviations, 11, 14, 17, k_badSecondDate);

    ReadLine();
    ReadLine();
    CheckTag(deviations, 41, HvDfa_k_projectTag);

    ReadLine();
    CheckTag(deviations, 0, HvDfa_k_regionalArchivingTag);
    CheckTag(deviations, 41, HvDfa_k_availabilityTag);
    const std::string availability = GetStringValue(54, 1, 1);
    if (availability != "P" && availability != "L" && availability != "C")
      AddDeviation(deviations, k_badAvailability, availability);

    while (NextCharacterIs(HvDfa_k_dataTypeTag[0]))
    {
      ReadLine();
      CheckTag(deviations, 0, HvDfa_k_dataTypeTag);
      CheckTag(deviations, 14, HvDfa_k_countTag);
      CheckTag(deviations, 21, HvDfa_k_qualityControlTag);
      const std::string indicator = GetStringValue(24, 1, 1);
      if (indicator != "Y" && indicator != "N")
        AddDeviation(deviations, k_badIndicator, indicator);
    }

    if (NextCharacterIs(HvDfa_k_commentTag[0]))
    {
      ReadLine();
      CheckTag(deviations, 0, HvDfa_k_commentTag);
      while (!CheckEof() && peek() != HvDfa_k_starTag[0])
        ReadLine();
    }
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieHeader(std::vector<std::string>& deviations, int& parameterCount,
                                                        int& recordLineCount, const std::string& fileReference)
{
  k_unit.Guard(k_system, __LINE__, 10606, [&] {
    ReadLine();
    CheckStar(deviations);
    if (GetStringValue(1, 13, 1) != fileReference)
      AddDeviation(deviations, k_otherFileReference, "");
    CheckTag(deviations, 20, HvDfa_k_dataTypeTag);

    CheckDateLine(deviations, k_dateLine);

    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_nbParametersTag);
    CheckTag(deviations, 18, HvDfa_k_recordLinesTag);
    ReadCounts(parameterCount, recordLineCount);

    for (int i = 0; i < parameterCount; ++i)
    {
      ReadLine();
      CheckStar(deviations);
      CheckTag(deviations, 67, HvDfa_k_defValueTag);
      CheckDefaultValue(deviations);
      CheckLabelAndUnit(deviations);
    }

    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_globalProfileQualityFlagTag);
    const std::string profileFlag = GetStringValue(29, 1, 1);
    if (profileFlag.empty() || !IsDigit(profileFlag[0]))
      AddDeviation(deviations, k_badProfileFlag, profileFlag);
    // The parameter flags are optional.
    if (!GetStringValueNoCheck(31, k_toEnd, 1).empty())
    {
      CheckTag(deviations, 31, HvDfa_k_globalParametersQcFlagsTag);
      CheckRunOfFlags(deviations, GetStringValue(58, static_cast<unsigned int>(parameterCount), 1), parameterCount,
                      k_badParameterFlag);
    }

    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_dcHistoryOldTag);
    ReadLine();
    CheckStar(deviations);
    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_dmHistoryOldTag);
    ReadLine();
    CheckStar(deviations);
    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_commentTag);

    while (!CheckEof() && GetStringValueNoCheck(1, 36, 1) != HvDfa_k_additionalInformationTag)
    {
      ReadLine();
      CheckStar(deviations);
    }
    CheckTag(deviations, 1, HvDfa_k_additionalInformationTag);

    CheckDateLine(deviations, k_edateLine);

    ReadLine();
    CheckTag(deviations, 1, HvDfa_k_sendorDepthTag);
    CheckTag(deviations, 20, HvDfa_k_sendorDepthUnit);
    CheckTag(deviations, 39, HvDfa_k_distanceToBottonTag);
    CheckTag(deviations, 64, HvDfa_k_distanceToBottonUnit);
    CheckTag(deviations, 72, HvDfa_k_qualityControlTag);
    CheckFlags(deviations, 75, 2);

    ReadLine();
    CheckTag(deviations, 1, HvDfa_k_durationTag);
    CheckTag(deviations, 16, HvDfa_k_durationUnit);
    CheckTag(deviations, 72, HvDfa_k_qualityControlTag);
    CheckFlags(deviations, 75, 1);

    ReadLine();
    CheckTag(deviations, 1, HvDfa_k_samplingRateTag);
    CheckTag(deviations, 21, HvDfa_k_samplingRateUnit);
    CheckTag(deviations, 39, HvDfa_k_magneticDeclinationTag);
    CheckTag(deviations, 65, HvDfa_k_magneticDeclinationUnit, 0);

    while (!CheckEof() && GetStringValueNoCheck(1, 16, 1) != HvDfa_k_surfaceSamplesTag)
    {
      ReadLine();
      CheckStar(deviations);
    }
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_surfaceSamplesTag);

    ReadLine();
    CheckStar(deviations);
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieDatas(std::vector<std::string>& deviations, int parameterCount,
                                                       int recordLineCount)
{
  k_unit.Guard(k_system, __LINE__, 10607, [&] {
    ReadLine();
    CheckStar(deviations);
    const std::size_t count = parameterCount > 0 ? static_cast<std::size_t>(parameterCount) : 0;
    std::vector<std::string_view> words;
    for (int line = 0; line < recordLineCount; ++line)
    {
      ReadLine();
      // Read with check: an empty data line ends the check.
      if (CurrentLine().empty())
        GetStringValue(0, k_toEnd, 1);
      const std::string_view text = StripBlanks(CurrentLine());
      const std::string_view flags = text.size() > count ? text.substr(text.size() - count) : text;
      CheckRunOfFlags(deviations, flags, parameterCount, k_badDataFlag);
      // The values, then the flags word.
      SplitViews(text, ' ', words, 1);
      if (words.size() < count + 1)
        AddDeviation(deviations, k_fewDataWords, HvStcTools_ToString(static_cast<int>(words.size()), "%d"));
    }
    ReadLine();
  });
}

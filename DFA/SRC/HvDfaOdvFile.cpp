#include "HvDfaOdvFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <memory>

#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"
#include "HvDatTechData.h"
#include "HvDfaErrorMsg.h"
#include "HvDfaInfoMsg.h"
#include "HvPltDate.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaOdvFile", "1.1");
constexpr int k_system = HvStc_k_systemDataFile;

constexpr char k_fieldSeparator = ';';
// The separator of other spreadsheet exports, which the reader does not take.
constexpr char k_tab = '\t';
constexpr char k_commentMark = '/';
constexpr char k_unitMark = '[';
// An exported spreadsheet's blanks: tabs, and the carriage returns of Windows line ends, too.
constexpr char k_blanks[] = " \t\r";
constexpr char k_shipCode[] = "SHIP_CODE";
// What a failure names for a position field that is no number.
constexpr char k_longitudeName[] = "longitude";
constexpr char k_latitudeName[] = "latitude";
constexpr char k_byteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t k_byteOrderMarkLength = 3;

// Fields of a data line, counted from 0.
constexpr std::size_t k_platformField = 0;
constexpr std::size_t k_longitudeField = 4;
constexpr std::size_t k_latitudeField = 5;
constexpr std::size_t k_dateTimeField = 9;
constexpr std::size_t k_dateTimeQualityField = 10;
constexpr std::size_t k_minFieldCount = k_dateTimeQualityField + 1;
// Parameter columns start at this title.
constexpr std::size_t k_firstParameterTitle = 11;
// How a title names a position column: its name before the unit begins so, whatever its case
// ("Latitude [degrees_north]", "LAT", "lon").
constexpr char k_latitudeTitle[] = "lat";
constexpr char k_longitudeTitle[] = "lon";
// Level position when no kept column is the level column (no parameter column stands at 0).
constexpr int k_noLevel = 0; // no-mutate: any position before the first parameter column

// The date-time field yyyy-mm-ddThh:mm:ss: each part at fixed characters (the separators are
// not examined).
struct DateTimePart
{
  std::size_t start;
  std::size_t length;
};
constexpr DateTimePart k_year{0, 4};
constexpr DateTimePart k_month{5, 2};
constexpr DateTimePart k_day{8, 2};
constexpr DateTimePart k_hour{11, 2};
constexpr DateTimePart k_minute{14, 2};
constexpr DateTimePart k_second{17, 2};
constexpr std::size_t k_dateTimeLength = 19;
// A profile's date and time as its lines write it, for the messages that name it.
constexpr char k_timeFormat[] = "%Y-%m-%dT%H:%M:%S";
// A fraction of a second may follow the seconds: ".999" (or ",999").
constexpr std::size_t k_fractionMark = k_dateTimeLength;

// The block of a parameter file that maps a column to a code: "temp { long_name {Temperature} }".
std::string LongNameBlock(const std::string& code, const std::string& longName)
{
  return code + " { long_name {" + longName + "} }";
}

// Names listed as the parameter file writes values: "{a} {b}", or "none".
std::string BracedList(const std::vector<std::string>& names)
{
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "{" : " {") + name + "}";
  return list.empty() ? "none" : list;
}

// Whether a column title's name (before the unit) begins with start, whatever its case.
bool TitleNames(const std::string& title, std::string_view start)
{
  const std::string name =
      HvStcTools_ToLower(std::string(HvStcTools_StripBlanks(title.substr(0, title.find(k_unitMark)))));
  return name.compare(0, start.size(), start) == 0;
}

// A missing field reads as an empty one: exports often drop trailing empty fields.
std::string_view FieldAt(const std::vector<std::string_view>& fields, std::size_t index)
{
  return index < fields.size() ? fields[index] : std::string_view();
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(k_blanks) == std::string_view::npos; }

// atoi of one part of the date-time field: leading white space, a sign, then digits.
int PartValue(std::string_view field, DateTimePart part)
{
  const std::string_view text = field.substr(part.start, part.length);
  // Digits only, as written by the format.
  int digits = 0;
  std::size_t d = 0;
  for (; d < text.size() && text[d] >= '0' && text[d] <= '9'; ++d)
    digits = digits * 10 + (text[d] - '0');
  if (d == text.size())
    return digits;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// A field without the blanks at its ends.
std::string_view Trimmed(std::string_view field) { return HvStcTools_StripBlanks(field, k_blanks); }

// An angle as a warning names it; nothing for an undefined one.
std::string AngleText(double angle)
{
  return angle != HvDat_k_undefinedDouble ? HvStcTools_ToString(angle, "%.9g") : std::string();
}

// Whether every station field of a data line (the fields before the parameter columns: platform,
// station, type, dates, position, bottom depth, the date-time and its flag) is empty: ODV's station
// export writes them on a station's first line only.
bool StationFieldsEmpty(const std::vector<std::string_view>& fields)
{
  for (std::size_t k = 0; k < k_minFieldCount; ++k)
    if (!IsBlank(FieldAt(fields, k)))
      return false;
  return true;
}

// The fraction of a second after the seconds of a date-time field, when one stands there; 0 and
// no digits when none does.
double Fraction(std::string_view field, std::string_view& digits)
{
  digits = std::string_view();
  if (field.size() <= k_fractionMark + 1 || (field[k_fractionMark] != '.' && field[k_fractionMark] != ','))
    return 0.0;
  std::size_t end = k_fractionMark + 1;
  while (end < field.size() && HvStcTools_IsDigit(field[end]))
    ++end;
  digits = field.substr(k_fractionMark + 1, end - k_fractionMark - 1);
  double fraction = 0.0;
  double unit = 0.1;
  for (char digit : digits)
  {
    fraction += (digit - '0') * unit;
    unit /= 10;
  }
  return fraction;
}

// Two angles of one kind differ when both are given and they are not the same.
bool Differ(double a, double b) { return a != HvDat_k_undefinedDouble && b != HvDat_k_undefinedDouble && a != b; }
} // namespace

// A number field with "," read as "."; the whole field must be the number (white space around
// it allowed).
HvDfaOdvFile::NumberField HvDfaOdvFile::ParseNumber(std::string_view field, double& value)
{
  // A field that begins with something else than a blank is not blank: no need to look further.
  if (field.empty() || (std::strchr(k_blanks, field[0]) != nullptr && IsBlank(field)))
    return NumberField::blank;
  const NumberField read = ParseWholeNumber(field, value);
  // A decimal comma stops that reading: the field is read again on a copy with a point, short
  // enough to stay on the stack.
  if (read != NumberField::other || field.find(',') == std::string_view::npos)
    return read;
  char shortText[64]; // no-mutate: a buffer size: a longer field is copied into a string
  std::string longText;
  char* copy = shortText;
  if (field.size() >= sizeof shortText)
  {
    longText.assign(field);
    copy = &longText[0];
  }
  else
    std::memcpy(shortText, field.data(), field.size());
  std::replace(copy, copy + field.size(), ',', '.');
  return ParseWholeNumber(std::string_view(copy, field.size()), value);
}

// The whole text read as a number (white space after it allowed); value untouched otherwise.
HvDfaOdvFile::NumberField HvDfaOdvFile::ParseWholeNumber(std::string_view text, double& value)
{
  std::size_t used = 0;    // no-mutate: ParseDouble sets it on every road
  bool outOfRange = false; // no-mutate: ParseDouble sets it on every road
  const double parsed = ParseDouble(text, used, outOfRange);
  if (used == 0)
    return NumberField::other;
  // Up to the text's end, not to a terminator: a NUL byte in the field is no end. White space in
  // strtod's sense, which it skips before the number: both ends of the field take the same set.
  while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used])))
    ++used;
  if (used != text.size())
    return NumberField::other;
  value = parsed;
  return NumberField::number;
}

HvDfaOdvFile::HvDfaOdvFile(const std::string& fileName) : HvDfaAsciiLineFile(fileName) {}

HvDfaOdvFile::~HvDfaOdvFile() = default;

void HvDfaOdvFile::ReadContent(const std::vector<std::string>& longNames, const std::vector<std::string>& codes)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOdvFailed, [&] {
    collection.Reset();
    platforms.clear(); // no-mutate: no number of this read points at the codes of an earlier one
    platformNumbers.clear();
    profilePlatforms.clear();
    comparePlatformAndPosition = true;
    beyondPoleReported = false;
    lineLikeFirst = LineLikeFirst();
    rounded = RoundedTimes();
    std::vector<KeptColumn> keptColumns;
    int levelPosition = k_noLevel;
    ReadFileHeader(longNames, codes, keptColumns, levelPosition);
    ReadDatas(keptColumns, levelPosition);
  });
}

void HvDfaOdvFile::TakeProfiles(std::vector<HvDatProfile*>& list) { collection.Take(list); }

void HvDfaOdvFile::SkipComments()
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_skipOdvCommentsFailed, [&] {
    // A byte-order mark at the very start of the file would hide the first comment mark.
    if (GetCurrentLineNumber() == 0 && tellg() == std::streampos(0))
    {
      char head[k_byteOrderMarkLength];
      read(head, sizeof head);
      if (gcount() != static_cast<std::streamsize>(sizeof head) || std::memcmp(head, k_byteOrderMark, sizeof head) != 0)
      {
        clear();
        seekg(0);
      }
    }
    for (;;)
    {
      const traits_type::int_type c = get();
      if (c == traits_type::eof())
        return;
      if (c != k_commentMark)
      {
        unget();
        return;
      }
      ReadLine();
    }
  });
}

void HvDfaOdvFile::ReadFileHeader(const std::vector<std::string>& longNames, const std::vector<std::string>& codes,
                                  std::vector<KeptColumn>& keptColumns, int& levelPosition)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOdvTitleFailed, [&] {
    SkipComments();
    // Nothing but comment lines, or nothing at all: a read of the title line would only say that
    // the file ended. A signal that ended the comments is told as such; a refused read leaves the
    // stream bad, not at its end, and the title line's read tells it.
    HvStcSignal::CheckPending();
    if (eof())
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_noTitleLine, FileName());
    ReadLine();
    titleLine = GetCurrentLineNumber();
    // Empty titles keep their places, so that a column's title and its data field share one
    // number; only an empty title after a final ";" is dropped.
    std::vector<std::string> titles;
    HvStcTools_Split(CurrentLine(), k_fieldSeparator, titles, 0);
    CheckTitles(titles);
    // A long name without a code cannot be kept (the two lists are meant to be parallel).
    const std::size_t configured = std::min(longNames.size(), codes.size());
    const auto configuredEnd = longNames.begin() + static_cast<std::ptrdiff_t>(configured);
    std::vector<std::string> columnNames; // of every parameter column, in title order
    std::vector<std::string> unknownNames;
    std::vector<std::string> titlesWithoutUnit;
    std::string levelTitle; // the title of the level column, kept or not
    for (std::size_t k = k_firstParameterTitle; k < titles.size(); ++k)
    {
      const std::size_t bracket = titles[k].find(k_unitMark);
      // A title without a unit is no parameter column.
      if (bracket == std::string::npos)
      {
        titlesWithoutUnit.emplace_back(HvStcTools_StripBlanks(titles[k]));
        continue;
      }
      // The name: the text before the unit, without blanks at either end.
      std::string name = ExtractStringValue(titles[k], 0, 0, static_cast<unsigned int>(bracket), 1);
      columnNames.push_back(name);
      if (name == levelColumn && levelTitle.empty())
        levelTitle = titles[k];
      const auto found = std::find(longNames.begin(), configuredEnd, name);
      if (found == configuredEnd)
      {
        unknownNames.push_back(std::move(name));
        continue;
      }
      const HvDatCode type(HvStcTools_ToUpper(codes[static_cast<std::size_t>(found - longNames.begin())]));
      // One parameter read from two columns (one title twice, or blocks whose names differ in case
      // only): on each line the later would overwrite the earlier.
      const auto same = std::find_if(keptColumns.begin(), keptColumns.end(),
                                     [&](const KeptColumn& kept) { return kept.type == type; });
      if (same != keptColumns.end())
        k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_parameterColumnTwice,
                    LineComplement(type.Text() + " : fields " + std::to_string(same->position) + " (" + same->name +
                                   ") and " + std::to_string(k) + " (" + name + ")"));
      if (name == levelColumn)
        levelPosition = static_cast<int>(k);
      // A file without quality columns: the next column's values are no flags of this one.
      const bool qualityNext = k + 1 >= titles.size() || titles[k + 1].find(k_unitMark) == std::string::npos;
      keptColumns.push_back(KeptColumn{static_cast<int>(k), std::move(name), type, qualityNext});
    }
    // An output of depths alone (the level column may be the one column kept) would lose every
    // value without a word: the run fails, naming what the parameter file gives and what the file
    // holds.
    if (std::all_of(keptColumns.begin(), keptColumns.end(),
                    [&](const KeptColumn& column) { return column.position == levelPosition; }))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_noConfiguredColumn,
                  TitleLineComplement(
                      "long_name values : " + BracedList(std::vector<std::string>(longNames.begin(), configuredEnd)) +
                      "; parameter columns : " + BracedList(columnNames)));
    for (const std::string& name : unknownNames)
      k_unit.WarnInfo(k_system, __LINE__, HvDfaInfoMsg::k_unknownColumnWarning, name);
    // A configured parameter that no column gives would be missing from the output unnoticed.
    for (std::size_t i = 0; i < configured; ++i)
    {
      // A column is read for the first block of its long_name only.
      const auto first = std::find(longNames.begin(), configuredEnd, longNames[i]);
      if (first != longNames.begin() + static_cast<std::ptrdiff_t>(i))
      {
        k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_longNameOfAnEarlierBlock,
                    LongNameBlock(codes[i], longNames[i]) +
                        "; earlier block : " + codes[static_cast<std::size_t>(first - longNames.begin())]);
        continue;
      }
      if (std::find(columnNames.begin(), columnNames.end(), longNames[i]) != columnNames.end())
        continue;
      const bool titleWithoutUnit =
          std::find(titlesWithoutUnit.begin(), titlesWithoutUnit.end(), longNames[i]) != titlesWithoutUnit.end();
      k_unit.Warn(k_system, __LINE__,
                  titleWithoutUnit ? HvDfaErrorMsg::k_longNameOfATitleWithoutUnit
                                   : HvDfaErrorMsg::k_longNameWithoutColumn,
                  LongNameBlock(codes[i], longNames[i]));
    }
    if (levelPosition == k_noLevel)
    {
      // The user has to know which block makes the level column read, or that the file has none.
      if (levelTitle.empty())
        k_unit.WarnInfo(k_system, __LINE__, HvDfaInfoMsg::k_levelColumnAbsentWarning, levelColumn);
      else
        k_unit.WarnInfo(k_system, __LINE__, HvDfaInfoMsg::k_noLevelColumnWarning,
                        LongNameBlock(HvStcTools_ToLower(HvDat_k_GF3Depth), levelColumn) + " for the title " +
                            levelTitle);
    }
  });
}

void HvDfaOdvFile::CheckTitles(const std::vector<std::string>& titles) const
{
  // Fewer fields than the fixed ones and a first parameter column: a line of tabs is a spreadsheet
  // exported with another separator, which would find no column at all.
  if (titles.size() <= k_firstParameterTitle && CurrentLine().find(k_tab) != std::string::npos)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_tabSeparatedTitles, TitleLine());
  // Fields are taken by position: titles that name the two position columns the other way round
  // would swap every position without a word. Titles that name neither are not judged.
  if (titles.size() > k_latitudeField && TitleNames(titles[k_longitudeField], k_latitudeTitle) &&
      TitleNames(titles[k_latitudeField], k_longitudeTitle))
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_latitudeBeforeLongitude,
                TitleLineComplement("field " + std::to_string(k_longitudeField) + " " + titles[k_longitudeField] +
                                    ", field " + std::to_string(k_latitudeField) + " " + titles[k_latitudeField]));
}

std::string HvDfaOdvFile::TitleLine() const { return FileName() + ", line " + std::to_string(titleLine); }

std::string HvDfaOdvFile::TitleLineComplement(const std::string& what) const { return TitleLine() + " : " + what; }

// What the data lines carry from one line to the next.
struct HvDfaOdvFile::LineCarry
{
  // The date and time of the last line that gave one, its flag, and how far it was rounded.
  HvPltTime dateTime = HvDat_k_undefinedDateTime;
  char quality = HvDat_k_undefinedChar;
  double offset = 0.0;
  // The last platform code, longitude and latitude given: ODV writes a station's metadata on its
  // first line only, and the lines after it leave those fields empty.
  std::string platform;
  double longitude = HvDat_k_undefinedDouble;
  double latitude = HvDat_k_undefinedDouble;
  // The level of the line in its profile, and whether the profile has had no value yet (set by
  // the first line's new profile before any read).
  int levelCounter = 0;   // no-mutate: set by the first line's new profile before any read
  bool firstValue = true; // no-mutate: set by the first line's new profile before any read
  // Held in single precision and compared in double precision, so a repeated level value that
  // a float cannot hold exactly counts as a new level each time.
  float lastLevel = 0.0f;
  // One measure for the whole read: the depth 0.0 added without a level column carries the
  // quality of the last measure built before it.
  HvDatMeasure measure;
  HvDatCode depthType{HvDat_k_GF3Depth};
  int measureCount = 0; // the most measures a record gets: one per code of the kept columns, and the depth
  // Whether the measures that a line adds have distinct codes (the depth once): each goes last into
  // its new record without a look for one of its code to replace.
  bool distinctCodes = false;
  std::vector<std::string_view> fields;
};

std::vector<HvDatCode> HvDfaOdvFile::LineCodes(const std::vector<KeptColumn>& keptColumns, int levelPosition,
                                               const HvDatCode& depthType)
{
  std::vector<HvDatCode> codes;
  for (const KeptColumn& column : keptColumns)
  {
    codes.push_back(column.type);
    if (column.position == levelPosition && column.type != depthType)
      codes.push_back(depthType);
  }
  if (levelPosition == k_noLevel)
    codes.push_back(depthType);
  return codes;
}

void HvDfaOdvFile::ReadDatas(std::vector<KeptColumn>& keptColumns, int levelPosition)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOdvDataFailed, [&] {
    LineCarry carry;
    // A record holds each code of a line's measures once.
    const std::vector<HvDatCode> lineCodes = LineCodes(keptColumns, levelPosition, carry.depthType);
    std::vector<HvDatCode> recordCodes;
    for (const HvDatCode& code : lineCodes)
      if (std::find(recordCodes.begin(), recordCodes.end(), code) == recordCodes.end())
        recordCodes.push_back(code);
    carry.measureCount = static_cast<int>(recordCodes.size()); // no-mutate: a capacity only
    carry.distinctCodes = recordCodes.size() == lineCodes.size();
    std::vector<std::string_view>& fields = carry.fields;
    bool firstLine = true;
    while (!eof())
    {
      ReadLine();
      const std::string& line = CurrentLine();
      // Blank lines (also those of a CRLF file) hold no data; after the title line they are
      // all a file without data lines may hold.
      if (IsBlank(line))
        continue;
      SplitViews(line, k_fieldSeparator, fields, 0);
      if (fields.size() < k_minFieldCount)
        FailLine(__LINE__, HvDfaErrorMsg::k_tooFewFields, HvStcTools_ToString(static_cast<int>(fields.size())));
      if (firstLine)
        collection.techFileData.AddTechData(HvDatTechData(k_shipCode, std::string(fields[k_platformField])));

      auto record = std::make_unique<HvDatLeveledRecord>();
      record->ReserveMeasures(carry.measureCount); // no-mutate: a capacity only
      record->SetLine(GetCurrentLineNumber());
      double longitude = HvDat_k_undefinedDouble;
      double latitude = HvDat_k_undefinedDouble;
      const std::string_view platform = ReadLineStation(carry, longitude, latitude);
      const HvPltTime dateTime = ReadLineDateTime(carry);
      HvDatProfile* const profile = LineProfile(carry, dateTime, platform, longitude, latitude);
      ReadLineMeasures(carry, keptColumns, levelPosition, *record);
      profile->AddRecord(record.release());
      firstLine = false;
      SkipBlanks(); // no-mutate: only saves the reads of blank lines, which are skipped anyway
    }
    WarnColumnsWithoutValue(keptColumns);
    WarnRoundedTimes();
  });
}

std::string_view HvDfaOdvFile::ReadLineStation(LineCarry& carry, double& longitude, double& latitude)
{
  const std::vector<std::string_view>& fields = carry.fields;
  // An empty platform code, longitude or latitude is the one of the lines above (before any, a
  // blank code and undefined angles). Mostly the code of the line before: compared first, as the
  // cheaper test.
  if (fields[k_platformField] != carry.platform && !IsBlank(fields[k_platformField]))
    carry.platform.assign(fields[k_platformField]);
  longitude = carry.longitude;
  latitude = carry.latitude;
  if (ReadNumber(fields[k_longitudeField], HvDfaErrorMsg::k_positionNotNumber, k_longitudeName, longitude))
    carry.longitude = longitude;
  if (ReadNumber(fields[k_latitudeField], HvDfaErrorMsg::k_positionNotNumber, k_latitudeName, latitude))
    carry.latitude = latitude;
  return carry.platform.empty() ? fields[k_platformField] : std::string_view(carry.platform);
}

HvPltTime HvDfaOdvFile::ReadLineDateTime(LineCarry& carry)
{
  const std::vector<std::string_view>& fields = carry.fields;
  const std::string_view dateTimeText = fields[k_dateTimeField];
  // Mostly a date, which starts with a digit: no need to look for blanks.
  if ((!dateTimeText.empty() && HvStcTools_IsDigit(dateTimeText[0])) || !IsBlank(dateTimeText))
  {
    if (dateTimeText.size() < k_dateTimeLength)
      FailLine(__LINE__, HvDfaErrorMsg::k_shortDateTime, std::string(dateTimeText));
    // An impossible date gives the invalid time, the undefined date-time; hours, minutes and
    // seconds are added as they stand.
    const HvPltDate date(PartValue(dateTimeText, k_day), PartValue(dateTimeText, k_month),
                         PartValue(dateTimeText, k_year));
    carry.offset = 0.0;
    // A fraction of a second may follow the seconds.
    const int rounding = dateTimeText.size() > k_fractionMark ? RoundedSecond(dateTimeText, carry.offset) : 0;
    carry.dateTime = HvPltTime(date, PartValue(dateTimeText, k_hour), PartValue(dateTimeText, k_minute),
                               PartValue(dateTimeText, k_second) + rounding);
    const std::string_view dateTimeQuality = fields[k_dateTimeQualityField];
    if (dateTimeQuality.empty())
      FailLine(__LINE__, HvDfaErrorMsg::k_noDateTimeQuality, std::string(dateTimeText));
    carry.quality = dateTimeQuality[0];
  }
  // A line that gives its station but no date and time has none: its profile is left out of the
  // output, as any undated one. A line without any station field (a station's later line) has the
  // date and time of the line above.
  else if (!StationFieldsEmpty(fields))
  {
    carry.dateTime = HvDat_k_undefinedDateTime;
    carry.quality = HvDat_k_undefinedChar;
    carry.offset = 0.0;
  }
  return carry.dateTime;
}

HvDatProfile* HvDfaOdvFile::LineProfile(LineCarry& carry, const HvPltTime& dateTime, std::string_view platform,
                                        double longitude, double latitude)
{
  const std::string_view dateTimeText = carry.fields[k_dateTimeField];
  const std::size_t found = collection.FindIndex(dateTime);
  if (found != HvDfaProfileIndex::k_none)
  {
    HvDatProfile* const profile = collection.Profiles()[found];
    // Undated lines are left out of the output wherever they stand: nothing to name of them.
    if (comparePlatformAndPosition && dateTime != HvDat_k_undefinedDateTime &&
        !lineLikeFirst.Is(found, platform, longitude, latitude))
      CheckPlatformAndPosition(found, platform, longitude, latitude);
    // Another time than the profile's, made the same by rounding to the second.
    if (carry.offset != (found < rounded.offsets.size() ? rounded.offsets[found] : 0.0))
      NoteRoundedTimeJoined(*profile, dateTimeText);
    return profile;
  }
  // The position of a line counts only for the profile that it creates.
  HvDatPosition position;
  position.SetLongitude(HvDatLongitude(longitude, 1));
  const HvDatLatitude positionLatitude(latitude, 1);
  position.SetLatitude(positionLatitude);
  // The position takes a latitude beyond a pole as none at all: say so, or it is lost unseen.
  if (!beyondPoleReported && latitude != HvDat_k_undefinedDouble && positionLatitude.IsBad())
  {
    beyondPoleReported = true;
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_latitudeBeyondPole, LineComplement(AngleText(latitude)));
  }
  int newProfile = 0;
  HvDatProfile* const profile = GetProfile(dateTime, carry.quality, position, carry.levelCounter, newProfile);
  if (newProfile == 1)
  {
    carry.firstValue = true;
    carry.lastLevel = 0.0f;
  }
  if (rounded.count > 0)
    rounded.offsets.push_back(carry.offset);
  if (comparePlatformAndPosition)
  {
    NoteFirstLinePlatform(platform);
    lineLikeFirst.Set(collection.Profiles().size() - 1, platform, longitude, latitude);
  }
  return profile;
}

void HvDfaOdvFile::ReadLineMeasures(LineCarry& carry, std::vector<KeptColumn>& keptColumns, int levelPosition,
                                    HvDatLeveledRecord& record)
{
  const std::vector<std::string_view>& fields = carry.fields;
  HvDatMeasure& measure = carry.measure;
  for (KeptColumn& column : keptColumns)
  {
    const std::size_t k = static_cast<std::size_t>(column.position);
    // A missing or empty quality leaves the value with the undefined quality.
    const std::string_view qualityField = column.qualityNext ? FieldAt(fields, k + 1) : std::string_view();
    const char quality = qualityField.empty() ? HvDat_k_undefinedChar : qualityField[0];
    double value = 0.0;
    // An empty value skips the column on this line.
    if (!ReadNumber(FieldAt(fields, k), HvDfaErrorMsg::k_valueNotNumber, column.name, value))
      continue;
    if (!FitsFloat(value))
      FailLine(__LINE__, HvDfaErrorMsg::k_valueBeyondFloat, column.name + " : " + std::string(FieldAt(fields, k)));
    column.valued = true;
    const bool isLevel = column.position == levelPosition;
    // The profile's first value starts its levels; each other level value that differs from the
    // last one is the next level.
    if (isLevel && !carry.firstValue)
    {
      if (value != static_cast<double>(carry.lastLevel))
        ++carry.levelCounter;
      carry.lastLevel = static_cast<float>(value);
    }
    record.SetLevel(carry.levelCounter);
    measure.SetType(column.type);
    measure.SetValue(value);
    measure.SetQuality(quality);
    collection.flagCheck.Check(column.type, quality, GetCurrentLineNumber());
    AddLineMeasure(carry, record);
    if (isLevel)
    {
      collection.flagCheck.Check(carry.depthType, quality, GetCurrentLineNumber());
      // A level column of the depth's code is the depth itself: added again, it would only take
      // the place it has.
      if (column.type != carry.depthType)
      {
        measure.SetType(carry.depthType);
        AddLineMeasure(carry, record);
      }
    }
    carry.firstValue = false;
  }
  if (levelPosition == k_noLevel)
  {
    measure.SetType(carry.depthType);
    measure.SetValue(0.0);
    collection.flagCheck.Check(carry.depthType, measure.GetQuality(), GetCurrentLineNumber());
    AddLineMeasure(carry, record);
  }
}

void HvDfaOdvFile::AddLineMeasure(const LineCarry& carry, HvDatLeveledRecord& record)
{
  if (carry.distinctCodes)
    record.AppendMeasure(carry.measure);
  else
    record.AddMeasure(carry.measure);
}

int HvDfaOdvFile::RoundedSecond(std::string_view text, double& offset)
{
  std::string_view digits;
  const double fraction = Fraction(text, digits);
  // The time holds whole seconds: to the nearest one, half a second up.
  const int up = !digits.empty() && digits[0] >= '5' ? 1 : 0;
  offset = fraction - up;
  if (fraction > 0.0)
  {
    if (++rounded.count == 1)
    {
      rounded.first = LineComplement(std::string(text));
      // Profiles made before the first fraction lie on their second.
      rounded.offsets.assign(collection.Profiles().size(), 0.0);
    }
  }
  return up;
}

void HvDfaOdvFile::NoteRoundedTimeJoined(const HvDatProfile& profile, std::string_view text)
{
  if (rounded.merged++ > 0)
    return;
  // Every line adds a record: the profile's first record is its first line's.
  const int first = static_cast<const HvDatLeveledRecord*>(profile.GetRecord(0))->GetLine();
  rounded.join = "line " + HvStcTools_ToString(GetCurrentLineNumber(), "%d") + " : " + std::string(text) + "; line " +
                 HvStcTools_ToString(first, "%d") + ", the first of " +
                 HvDfaProfileCollection::DateTimeText(profile.GetDateTime());
}

void HvDfaOdvFile::WarnRoundedTimes() const
{
  const auto count = HvDfaProfileCollection::CountText;
  if (rounded.count > 0)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_timeRounded,
                rounded.first + "; times rounded : " + count(rounded.count));
  if (rounded.merged > 0)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_roundedTimesMerged,
                rounded.join + " (lines : " + count(rounded.merged) + ")");
}

void HvDfaOdvFile::WarnColumnsWithoutValue(const std::vector<KeptColumn>& keptColumns) const
{
  // A file without data lines fails for that: it has no column to name.
  if (collection.Profiles().empty())
    return;
  for (const KeptColumn& column : keptColumns)
    if (!column.valued)
      k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_columnWithoutValue,
                  column.type.Text() + ", column " + column.name + " (line : " + HvStcTools_ToString(titleLine, "%d") +
                      ")");
}

HvDatProfile* HvDfaOdvFile::GetProfile(const HvPltTime& dateTime, char quality, const HvDatPosition& position,
                                       int& levelCounter, int& newProfile)
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getOdvProfileFailed, [&] {
    bool added = false;
    HvDatProfile* const profile = collection.FindOrAdd(
        dateTime, quality, [&] { return position; }, added);
    if (added)
    {
      levelCounter = 0;
      newProfile = 1;
    }
    return profile;
  });
}

void HvDfaOdvFile::NoteFirstLinePlatform(std::string_view platform)
{
  if (platforms.empty() || platform != lastPlatformField)
  {
    const std::string_view code = Trimmed(platform);
    const auto known = platformNumbers.emplace(std::string(code), static_cast<std::uint32_t>(platforms.size()));
    if (known.second)
      platforms.emplace_back(code);
    lastPlatformField.assign(platform);
    lastPlatformNumber = known.first->second;
  }
  const std::uint32_t number = lastPlatformNumber;
  // Profiles of the first code need no number of their own until another code comes.
  if (number != 0 && profilePlatforms.empty())
    profilePlatforms.assign(collection.Profiles().size() - 1, 0);
  if (!profilePlatforms.empty())
    profilePlatforms.push_back(number);
}

void HvDfaOdvFile::CheckPlatformAndPosition(std::size_t found, std::string_view platform, double longitude,
                                            double latitude)
{
  const std::string& first = platforms[found < profilePlatforms.size() ? profilePlatforms[found] : 0];
  const std::string_view code = Trimmed(platform);
  const HvDatPosition position = collection.Profiles()[found]->GetPosition();
  const double firstLongitude = position.GetLongitude().Get();
  const double firstLatitude = position.GetLatitude().Get();
  // As the profile's own position was made from its first line.
  const double lineLongitude = HvDatLongitude(longitude, 1).Get();
  const double lineLatitude = HvDatLatitude(latitude, 1).Get();
  const bool otherPlatform = !code.empty() && !first.empty() && code != first;
  if (!otherPlatform && !Differ(lineLongitude, firstLongitude) && !Differ(lineLatitude, firstLatitude))
  {
    lineLikeFirst.Set(found, platform, longitude, latitude);
    return;
  }
  comparePlatformAndPosition = false;
  k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_otherSourceMerged,
              LineComplement(std::string(code) + ", " + AngleText(lineLongitude) + ", " + AngleText(lineLatitude)) +
                  "; first line of " + HvStcTools_ToString(collection.Profiles()[found]->GetDateTime(), k_timeFormat) +
                  " : " + first + ", " + AngleText(firstLongitude) + ", " + AngleText(firstLatitude));
}

void HvDfaOdvFile::SkipBlanks()
{
  // Through the stream's buffer: the next character is looked at without being taken.
  std::streambuf* const buffer = rdbuf();
  traits_type::int_type c = traits_type::eof();
  try
  {
    c = buffer->sgetc();
    while (c == ' ' || c == '\n')
      c = buffer->snextc();
  }
  catch (const std::ios_base::failure& failure)
  {
    // The file's buffer throws when the system refuses a read; the stream's own reads turn that
    // into the bad state.
    setstate(std::ios::badbit);
    FailOnReadError(failure.code().value());
  }
  // The end of the file, as a read of one more character would have met it.
  if (c == traits_type::eof())
    // no-mutate below: only saves the read of a blank end, which is skipped anyway
    setstate(std::ios::eofbit | std::ios::failbit); // no-mutate: see above
}

bool HvDfaOdvFile::ReadNumber(std::string_view field, int number, std::string_view column, double& value) const
{
  // A field that is a number from its first character to its last, as most are, is read at once;
  // the others (blank, with white space or a decimal comma, no number) take the whole road.
  std::size_t used = 0;    // no-mutate: ParseDouble sets it whenever the field is not empty
  bool outOfRange = false; // no-mutate: not read here, the value is judged itself
  const double read = field.empty() ? 0.0 : ParseDouble(field, used, outOfRange);
  NumberField kind = NumberField::number;
  if (used != field.size() || field.empty())
    kind = ParseNumber(field, value);
  else
    value = read;
  switch (kind)
  {
  case NumberField::blank:
    return false;
  case NumberField::number:
    // "nan" and "inf" read as numbers, but neither is a measure or a position.
    if (std::isfinite(value))
      return true;
    break;
  case NumberField::other:
    break;
  }
  FailLine(__LINE__, number, std::string(column) + " : " + std::string(field));
}

void HvDfaOdvFile::FailLine(int sourceLine, int number, const std::string& detail) const
{
  k_unit.Fail(k_system, sourceLine, number, LineComplement(detail));
}

// The layout checker of the MEDATLAS time-series file: it walks the whole file, compares nearly
// every fixed field with its expected form and appends one text per deviation to the caller's
// list. Only a line too short for a field read with check, an early end of the file or a failing
// service ends the walk with an error.

#include "HvDfaMedatlasTimeSeriesLevelFile.h"

#include <string>
#include <string_view>
#include <vector>

#include "HvDatPhysicalParameter.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
// Each method below runs its body as a lambda through Guard on this unit, passing the data-file
// system, the source line and a number from 10601 to 10608.
const HvStcUnit k_unit("HvDfaMedatlasTimeSeriesLevelFile", "1.4");
constexpr int k_system = HvStc_k_systemDataFile;
// Passed as a width, it reads a field from its column to the end of the line.
constexpr unsigned int k_toEnd = HvDfaAsciiLineFile::k_toEndOfLine;

// What replaces the line number in the prefix of a deviation text.
const char k_lineNumberMark[] = "#LINENUMBER#";

// The date and time parameters that the checker registers, in registration order.
struct DateTimeParameter
{
  // Used both as the parameter's code and as its GF3 code, so CheckLabelAndUnit can find it by GF3
  // code.
  const char* code;
  const char* label;
  const char* unit;
};
// These four are registered before any header line is read, so parameter lines that carry one of
// these codes get their label and unit compared.
constexpr DateTimeParameter k_dateTimeParameters[] = {
    {HvDfa_k_ppYearGf3Code, HvDfa_k_ppYearLabel, HvDfa_k_ppYearUnit},
    {HvDfa_k_ppMnthGf3Code, HvDfa_k_ppMnthLabel, HvDfa_k_ppMnthUnit},
    {HvDfa_k_ppDayxGf3Code, HvDfa_k_ppDayxLabel, HvDfa_k_ppDayxUnit},
    {HvDfa_k_ppTimeGf3Code, HvDfa_k_ppTimeLabel, HvDfa_k_ppTimeUnit},
};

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
// Sent with the parameter code as argument, as is k_otherUnit.
constexpr int k_otherLabel = 10620;
constexpr int k_otherUnit = 10621;
constexpr int k_badProfileFlag = 10622;
constexpr int k_badParameterFlag = 10623;
constexpr int k_badDataFlag = 10625;
constexpr int k_fewDataWords = 10626;

// Depth fields that stand for a missing depth.
constexpr int k_missingDepths[] = {9999, 99999};

} // namespace

// Registers the date and time parameters, checks the file header once, then checks each series in
// turn until the end of the file. Each series is its header, its data lines, and whatever
// SkipToNextSerie passes over. The file reference read from the first header line is compared with
// the reference on every series' first line.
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
      // Both restart at zero for each series. CheckSerieHeader fills them from the counts line,
      // and CheckSerieDatas uses them as its loop bounds.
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
    // Each date has day, month and year at offsets 0, 3 and 6 from its first column, so the second
    // date starts at column 11.
    CheckDate(deviations, 11, 14, 17, k_badSecondDate);

    ReadLine();
    ReadLine();
    CheckTag(deviations, 41, HvDfa_k_projectTag);

    ReadLine();
    CheckTag(deviations, 0, HvDfa_k_regionalArchivingTag);
    CheckTag(deviations, 41, HvDfa_k_availabilityTag);
    const std::string availability = GetStringValue(54, 1, 1);
    // Any other letter, or a blank, adds one deviation with the read value appended.
    if (availability != "P" && availability != "L" && availability != "C")
      AddDeviation(deviations, k_badAvailability, availability);

    // Only the first character of the next line is looked at, without reading it. A line that
    // starts with that character but holds another tag is still consumed and reported as a
    // misplaced tag.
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
      // The end test comes before peek, and the loop stops in front of a star line, so the next
      // series header's ReadLine reads that star line.
      while (!CheckEof() && peek() != HvDfa_k_starTag[0])
        ReadLine();
    }
  });
}

// The checker walks the series header line by line. It checks the reference and date line, then
// reads the counts, then one line per parameter. Next come the quality line, five history and
// comment lines, and free lines up to the additional-information tag. After those it checks the
// second date line and three sensor lines, then skips free lines up to the surface-samples tag.
void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieHeader(std::vector<std::string>& deviations, int& parameterCount,
                                                        int& recordLineCount, const std::string& fileReference)
{
  k_unit.Guard(k_system, __LINE__, 10606, [&] {
    ReadLine();
    CheckStar(deviations);
    // The deviation carries no argument, so the text does not show either reference.
    if (GetStringValue(1, 13, 1) != fileReference)
      AddDeviation(deviations, k_otherFileReference, "");
    CheckTag(deviations, 20, HvDfa_k_dataTypeTag);

    CheckDateLine(deviations, HvDfa_k_dateLineLayout);

    ReadLine();
    CheckStar(deviations);
    CheckTag(deviations, 1, HvDfa_k_nbParametersTag);
    CheckTag(deviations, 18, HvDfa_k_recordLinesTag);
    ReadCounts(parameterCount, recordLineCount);

    // A zero or negative count reads no parameter lines.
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
    // Only the first character is tested, so a blank or letter there is reported with the field
    // appended.
    if (profileFlag.empty() || !HvStcTools_IsDigit(profileFlag[0]))
      AddDeviation(deviations, k_badProfileFlag, profileFlag);
    // The parameter flags are optional.
    if (!GetStringValueNoCheck(31, k_toEnd, 1).empty())
    {
      // The QC tag and flags are checked only when anything follows column 31. The flags start at
      // column 58, one character per parameter.
      CheckTag(deviations, 31, HvDfa_k_globalParametersQcFlagsTag);
      CheckRunOfFlags(deviations, GetStringValue(58, static_cast<unsigned int>(parameterCount), 1), parameterCount,
                      k_badParameterFlag);
    }

    // Five star lines follow. The first, third and fifth each carry a tag; the second and fourth
    // get only the star check.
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

    // The current line is tested before reading, without check, so short free lines do not end the
    // walk.
    while (!CheckEof() && GetStringValueNoCheck(1, 36, 1) != HvDfa_k_additionalInformationTag)
    {
      ReadLine();
      CheckStar(deviations);
    }
    // This can only fail when the loop above stopped at the end of the file.
    CheckTag(deviations, 1, HvDfa_k_additionalInformationTag);

    CheckDateLine(deviations, HvDfa_k_edateLineLayout);

    ReadLine();
    CheckTag(deviations, 1, HvDfa_k_sendorDepthTag);
    CheckTag(deviations, 20, HvDfa_k_sendorDepthUnit);
    CheckTag(deviations, 39, HvDfa_k_distanceToBottonTag);
    CheckTag(deviations, 64, HvDfa_k_distanceToBottonUnit);
    CheckTag(deviations, 72, HvDfa_k_qualityControlTag);
    // The two flags are reported under the first and second flag numbers, 10614 and 10615.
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
    // The last argument 0 reads this field without check, so a line too short to hold the
    // declination unit does not end the walk.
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

// The checker reads one star line and then recordLineCount data lines. It reads one more line
// after them, which it does not check.
void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieDatas(std::vector<std::string>& deviations, int parameterCount,
                                                       int recordLineCount)
{
  k_unit.Guard(k_system, __LINE__, 10607, [&] {
    ReadLine();
    CheckStar(deviations);
    // A negative parameter count is clamped to zero, so no flags are expected and one word is
    // enough.
    const std::size_t count = parameterCount > 0 ? static_cast<std::size_t>(parameterCount) : 0;
    std::vector<std::string_view> words;
    for (int line = 0; line < recordLineCount; ++line)
    {
      ReadLine();
      // Read with check: an empty data line ends the check.
      if (CurrentLine().empty())
        GetStringValue(0, k_toEnd, 1);
      const std::string_view text = HvStcTools_StripBlanks(CurrentLine());
      // The flags are the last count characters of the stripped line. For count 2 and "12.5 3.4
      // 11", the flags are "11". A line no longer than count is checked whole.
      const std::string_view flags = text.size() > count ? text.substr(text.size() - count) : text;
      CheckRunOfFlags(deviations, flags, parameterCount, k_badDataFlag);
      // The values, then the flags word.
      SplitViews(text, ' ', words, 1);
      // count values plus one flags word are needed. For count 2, "12.5 11" splits into 2 words,
      // which is fewer than 3, so the deviation carries "2".
      if (words.size() < count + 1)
        AddDeviation(deviations, k_fewDataWords, HvStcTools_ToString(static_cast<int>(words.size()), "%d"));
    }
    ReadLine();
  });
}

// The text is built from the catalogue prefix, with every #LINENUMBER# mark replaced by the
// current line number, then the catalogue text for number, then the argument.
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
  // The field is read with check at column 0, width 1, so an empty line ends the walk here.
  if (GetStringValue(0, 1, 1) != HvDfa_k_starTag)
    AddDeviation(deviations, k_noStar, "");
}

// A check of 1 reads the field with check; any other value reads it without. The width is the
// tag's length, and the deviation carries the expected tag.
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
  // Day and month are two digits wide, and the year is four.
  const HvPltDate date(GetIntValue(dayColumn, 2), GetIntValue(monthColumn, 2), GetIntValue(yearColumn, 4));
  if (!date.IsValid())
    AddDeviation(deviations, number, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckTime(std::vector<std::string>& deviations, unsigned int column)
{
  // The field is four characters: the hours at column, the minutes at column + 2.
  if (GetStringValue(column, 4, 1) == HvDfa_k_missingTimeValue)
    return;
  // Hours and minutes are added to the day as seconds without a limit to one day, so only a
  // negative sum gives no time of that day (25:75 passes).
  const long long seconds = GetIntValue(column, 2) * 3600LL + GetIntValue(column + 2, 2) * 60LL;
  if (seconds < 0)
    AddDeviation(deviations, k_badTime, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckAngle(std::vector<std::string>& deviations, unsigned int column,
                                                  const HvDfaAngleLayout& angle, int number)
{
  const std::string hemisphere = GetStringValue(column, 1, 1);
  const int degrees = GetIntValue(angle.DegreeColumn(column), angle.degreeWidth);
  const double minutes = GetDoubleValue(angle.MinuteColumn(column), 5);
  const bool known = hemisphere.size() == 1 && (hemisphere[0] == angle.hemispheres[0] ||
                                                hemisphere[0] == angle.hemispheres[1]);
  // Written so that minutes that are not a number ("nan") fail too.
  if (!known || degrees < 0 || degrees > angle.maxDegrees || !(minutes >= 0.0 && minutes < 60.0))
    AddDeviation(deviations, number, "");
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDateLine(std::vector<std::string>& deviations,
                                                     const HvDfaDateLineLayout& layout)
{
  ReadLine();
  CheckStar(deviations);
  CheckTag(deviations, 1, layout.dateTag);
  // The date is contiguous: for dayColumn 10, the month is at 12 and the year at 14.
  CheckDate(deviations, layout.dayColumn, layout.dayColumn + 2, layout.dayColumn + 4, k_badDate);
  CheckTag(deviations, layout.time.tagColumn, layout.time.tag);
  CheckTime(deviations, layout.time.column);
  CheckTag(deviations, layout.latitude.tagColumn, layout.latitude.tag);
  CheckAngle(deviations, layout.latitude.column, HvDfa_k_latitudeLayout, k_badLatitude);
  CheckTag(deviations, layout.longitude.tagColumn, layout.longitude.tag);
  CheckAngle(deviations, layout.longitude.column, HvDfa_k_longitudeLayout, k_badLongitude);
  CheckTag(deviations, layout.depth.tagColumn, layout.depth.tag);
  CheckDepth(deviations, layout.depth.column);
  CheckTag(deviations, layout.qualityTagColumn, HvDfa_k_qualityControlTag);
  CheckFlags(deviations, layout.flagsColumn, 4);
}

// Only the values 9999 and 99999 are reported, with the raw six-character field. Every other
// depth, a negative one included, passes.
void HvDfaMedatlasTimeSeriesLevelFile::CheckDepth(std::vector<std::string>& deviations, unsigned int column)
{
  const int depth = GetIntValue(column, 6);
  for (int missing : k_missingDepths)
    if (depth == missing)
      AddDeviation(deviations, k_missingDepth, GetStringValue(column, 6, 1));
}

// Each bad position adds its own deviation, numbered from k_badFirstFlag. For "1A2 " at column 75
// with count 4, positions 1 and 3 give 10615 and 10617, each with that single character.
void HvDfaMedatlasTimeSeriesLevelFile::CheckFlags(std::vector<std::string>& deviations, unsigned int column,
                                                  unsigned int count)
{
  const std::string flags = GetStringValue(column, count, 1);
  for (unsigned int j = 0; j < count; ++j)
    if (j >= flags.size() || !HvStcTools_IsDigit(flags[j]))
      AddDeviation(deviations, k_badFirstFlag + static_cast<int>(j), GetStringValue(column + j, 1, 1));
}

// Each bad or missing position adds one deviation carrying the whole run. For count 3 and "1a",
// positions 1 and 2 both fail, giving two deviations with "1a".
void HvDfaMedatlasTimeSeriesLevelFile::CheckRunOfFlags(std::vector<std::string>& deviations, std::string_view flags,
                                                       int count, int number)
{
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j)
    if (j >= flags.size() || !HvStcTools_IsDigit(flags[j]))
      AddDeviation(deviations, number, std::string(flags));
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckDefaultValue(std::vector<std::string>& deviations)
{
  // Minus signs, nines, points, nines: -999.9, 9999, 99.99 and a blank field pass.
  const std::string field = GetStringValue(72, k_toEnd, 1);
  // The field is scanned for a run of minus signs, then nines, then points, then nines. It passes
  // only if these runs consume it all. For "9.5", the scan stops at '5', so the deviation carries
  // "9.5".
  std::size_t at = 0;
  for (char c : {'-', '9', '.', '9'})
    while (at < field.size() && field[at] == c)
      ++at;
  if (at < field.size())
    AddDeviation(deviations, k_badDefaultValue, field);
}

// Only codes already registered are compared, such as the four date and time codes. An unknown
// code is skipped without a deviation. Label and unit are compared without regard to case.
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
  // The first and last characters, meant to be the parentheses, are dropped, and then trailing
  // blanks. For "(m)", the unit is "m".
  std::string unit = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
  const std::size_t last = unit.find_last_not_of(' ');
  unit.erase(last == std::string::npos ? 0 : last + 1);
  if (HvStcTools_ToUpper(unit) != HvStcTools_ToUpper(parameter.GetUnit()))
    AddDeviation(deviations, k_otherUnit, code);
}

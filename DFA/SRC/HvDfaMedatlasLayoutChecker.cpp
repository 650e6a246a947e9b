#include "HvDfaMedatlasLayoutChecker.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "HvDatPhysicalParameter.h"
#include "HvDfaInfoMsg.h"
#include "HvDfaMedatlasTimeSeriesLevelFile.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcTools.h"

namespace
{
constexpr unsigned int k_toEnd = HvDfaAsciiLineFile::k_toEndOfLine;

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

// Seconds of an hour and of a minute of a time field.
constexpr long long k_secondsPerHour = 3600;
// Only the sign of the time's seconds counts, and two characters of minutes (-9 to 99) never
// outweigh an hour: a factor a little off makes no difference.
constexpr long long k_secondsPerMinute = 60; // no-mutate: only the sign of the sum counts

// Depth fields that stand for a missing depth.
constexpr int k_missingDepths[] = {9999, 99999};

const HvDfaFileHeaderLayout& k_fileHeader = HvDfa_k_fileHeaderLayout;
const HvDfaSerieHeaderLayout& k_serieHeader = HvDfa_k_serieHeaderLayout;
} // namespace

HvDfaMedatlasLayoutChecker::HvDfaMedatlasLayoutChecker(HvDfaMedatlasTimeSeriesLevelFile& file,
                                                       HvDatPhysicalParameterList& parameters)
    : file(file), parameters(parameters)
{
  // Registered by every checker, so that a series header checked on its own compares the labels
  // and units as the whole walk does; adding replaces, so the list keeps four entries.
  for (const DateTimeParameter& known : k_dateTimeParameters)
  {
    HvDatPhysicalParameter parameter;
    parameter.SetCode(known.code);
    parameter.SetGf3Code(known.code);
    parameter.SetLabel(known.label);
    parameter.SetUnit(known.unit);
    parameters.AddPhysicalParameter(parameter);
  }
}

void HvDfaMedatlasLayoutChecker::TakeDeviations(std::vector<std::string>& out)
{
  out.insert(out.end(), std::make_move_iterator(deviations.begin()), std::make_move_iterator(deviations.end()));
  deviations.clear();
}

void HvDfaMedatlasLayoutChecker::CheckFileHeader(std::string& fileReference)
{
  file.ReadLine();
  CheckStar();
  fileReference = file.Field(k_fileHeader.fileReference);

  file.ReadLine();
  CheckDate(k_fileHeader.firstDate, HvDfaInfoMsg::k_badFirstDate);
  CheckDate(k_fileHeader.secondDate, HvDfaInfoMsg::k_badSecondDate);

  file.ReadLine();
  file.ReadLine();
  CheckTaggedLine(k_fileHeader.projectLine);

  file.ReadLine();
  CheckTaggedLine(k_fileHeader.archivingLine);
  CheckLetter(k_fileHeader.availability, HvDfaInfoMsg::k_badAvailability);

  while (file.NextCharacterIs(HvDfa_k_dataTypeTag[0]))
  {
    file.ReadLine();
    CheckTaggedLine(k_fileHeader.dataTypeLine);
    CheckLetter(k_fileHeader.qualityControlIndicator, HvDfaInfoMsg::k_badIndicator);
  }

  if (file.NextCharacterIs(HvDfa_k_commentTag[0]))
  {
    file.ReadLine();
    CheckTaggedLine(k_fileHeader.commentLine);
    while (!file.CheckEof() && file.peek() != HvDfa_k_starTag[0])
      file.ReadLine();
  }
}

void HvDfaMedatlasLayoutChecker::CheckSerieHeader(int& parameterCount, int& recordLineCount,
                                                  const std::string& fileReference)
{
  file.ReadLine();
  file.serieLineFirst = file.HoldsTag(k_serieHeader.dataTypeTag);
  CheckStar();
  if (file.Field(k_serieHeader.fileReference) != fileReference)
    AddDeviation(HvDfaInfoMsg::k_otherFileReference, "");
  CheckTag(k_serieHeader.dataTypeTag);

  CheckDateLine(HvDfa_k_dateLineLayout);

  file.ReadLine();
  CheckTaggedLine(k_serieHeader.countLine);
  file.ReadCounts(parameterCount, recordLineCount);

  for (int i = 0; i < parameterCount; ++i)
  {
    file.ReadLine();
    CheckTaggedLine(k_serieHeader.parameterLine);
    CheckDefaultValue();
    CheckLabelAndUnit();
  }

  file.ReadLine();
  CheckTaggedLine(k_serieHeader.globalQualityLine);
  CheckFlags(k_serieHeader.profileFlag, HvDfaInfoMsg::k_badProfileFlag);
  // The parameter flags are optional.
  if (!file.FieldNoCheck({k_serieHeader.parameterFlagsTag.column, k_toEnd}).empty())
  {
    CheckTag(k_serieHeader.parameterFlagsTag);
    CheckRunOfFlags(file.Field({k_serieHeader.parameterFlagsColumn, static_cast<unsigned int>(parameterCount)}),
                    parameterCount, HvDfaInfoMsg::k_badParameterFlag);
  }

  for (const HvDfaTaggedLineLayout& line : k_serieHeader.historyLines)
  {
    file.ReadLine();
    CheckTaggedLine(line);
  }

  // The comment lines run to the ADDITIONAL INFORMATION line.
  while (!file.CheckEof() && !file.HoldsTag(k_serieHeader.additionalInformationTag))
  {
    file.ReadLine();
    CheckStar();
  }
  CheckTag(k_serieHeader.additionalInformationTag);

  CheckDateLine(HvDfa_k_edateLineLayout);

  for (const HvDfaTaggedLineLayout* line :
       {&HvDfa_k_sensorDepthLineLayout, &HvDfa_k_durationLineLayout, &HvDfa_k_samplingRateLineLayout})
  {
    file.ReadLine();
    CheckTaggedLine(*line);
  }

  // Further lines up to the SURFACE SAMPLES line.
  const HvDfaTagAt& surfaceSamples = HvDfa_k_surfaceSamplesLineLayout.tags[0];
  while (!file.CheckEof() && !file.HoldsTag(surfaceSamples))
  {
    file.ReadLine();
    CheckStar();
  }
  CheckTaggedLine(HvDfa_k_surfaceSamplesLineLayout);

  file.ReadLine();
  CheckStar();
}

void HvDfaMedatlasLayoutChecker::CheckSerieDatas(int parameterCount, int recordLineCount)
{
  file.ReadLine();
  CheckStar();
  // At least one: the count line of the series header was refused otherwise.
  const std::size_t count = static_cast<std::size_t>(parameterCount);
  std::vector<std::string_view> words;
  for (int line = 0; line < recordLineCount; ++line)
  {
    file.ReadLine();
    // Read with check: an empty data line ends the check.
    if (file.CurrentLine().empty())
      file.Field({0, k_toEnd});
    const std::string_view text = HvStcTools_StripBlanks(file.CurrentLine());
    const std::string_view flags = text.size() > count ? text.substr(text.size() - count) : text;
    CheckRunOfFlags(flags, parameterCount, HvDfaInfoMsg::k_badDataFlag);
    // The values, then the flags word.
    HvDfaMedatlasTimeSeriesLevelFile::SplitWords(text, words);
    if (words.size() < count + 1)
      AddDeviation(HvDfaInfoMsg::k_fewDataWords, HvStcTools_ToString(static_cast<int>(words.size()), "%d"));
  }
  file.ReadLine();
}

void HvDfaMedatlasLayoutChecker::AddDeviation(int number, const std::string& argument)
{
  file.AddDeviation(deviations, number, argument);
}

void HvDfaMedatlasLayoutChecker::CheckStar()
{
  if (file.Field({0, 1}) != HvDfa_k_starTag)
    AddDeviation(HvDfaInfoMsg::k_noStar, "");
}

void HvDfaMedatlasLayoutChecker::CheckTag(const HvDfaTagAt& at)
{
  const HvDfaField field = {at.column, at.Width()};
  if ((at.withoutCheck ? file.FieldNoCheck(field) : file.Field(field)) != at.tag)
    AddDeviation(HvDfaInfoMsg::k_misplacedTag, at.tag);
}

void HvDfaMedatlasLayoutChecker::CheckTaggedLine(const HvDfaTaggedLineLayout& layout)
{
  if (layout.starred)
    CheckStar();
  for (const HvDfaTagAt& at : layout.tags)
  {
    // The first entry without a tag ends the line's tags.
    if (at.tag == nullptr)
      break;
    CheckTag(at);
  }
  if (layout.flags.count > 0)
    CheckFlags(layout.flags, HvDfaInfoMsg::k_badFirstFlag);
}

void HvDfaMedatlasLayoutChecker::CheckLetter(const HvDfaLetterAt& at, int number)
{
  const std::string field = file.Field({at.column, 1});
  if (field.size() != 1 || std::string_view(at.letters).find(field[0]) == std::string_view::npos)
    AddDeviation(number, field);
}

void HvDfaMedatlasLayoutChecker::CheckDate(const HvDfaDateAt& at, int number)
{
  const HvPltDate date(file.GetIntValue(at.day, HvDfaDateAt::k_dayWidth),
                       file.GetIntValue(at.month, HvDfaDateAt::k_monthWidth),
                       file.GetIntValue(at.year, HvDfaDateAt::k_yearWidth));
  if (!date.IsValid())
    AddDeviation(number, "");
}

void HvDfaMedatlasLayoutChecker::CheckTime(unsigned int column)
{
  if (file.Field({column, HvDfaDateLineLayout::k_timeWidth}) == HvDfa_k_missingTimeValue)
    return;
  // Hours and minutes are added to the day as seconds without a limit to one day, so only a
  // negative sum gives no time of that day (25:75 passes).
  const long long hours = file.GetIntValue(column, 2);
  const long long minutes = file.GetIntValue(column + 2, 2);
  if (hours * k_secondsPerHour + minutes * k_secondsPerMinute < 0)
    AddDeviation(HvDfaInfoMsg::k_badTime, "");
}

void HvDfaMedatlasLayoutChecker::CheckAngle(unsigned int column, const HvDfaAngleLayout& angle, int number)
{
  const std::string hemisphere = file.Field({column, 1});
  const int degrees = file.GetIntValue(angle.DegreeColumn(column), angle.degreeWidth);
  const double minutes = file.GetDoubleValue(angle.MinuteColumn(column), HvDfaAngleLayout::k_minuteWidth);
  const bool known =
      hemisphere.size() == 1 && (hemisphere[0] == angle.hemispheres[0] || hemisphere[0] == angle.hemispheres[1]);
  // N90 30.00 lies beyond the pole, and the reader would make it no latitude; E180 30.00 wraps to
  // W179 30.00 and loses nothing.
  const double bounded = angle.minutesBounded ? degrees + minutes / 60.0 : degrees;
  // Written so that minutes that are not a number ("nan") fail too.
  if (!known || degrees < 0 || !(minutes >= 0.0 && minutes < 60.0) || bounded > angle.maxDegrees)
    AddDeviation(number, "");
}

void HvDfaMedatlasLayoutChecker::CheckDateLine(const HvDfaDateLineLayout& layout)
{
  file.ReadLine();
  CheckStar();
  CheckTag(layout.dateTag);
  CheckDate(layout.date, HvDfaInfoMsg::k_badDate);
  CheckTag(layout.time.tag);
  CheckTime(layout.time.column);
  CheckTag(layout.latitude.tag);
  CheckAngle(layout.latitude.column, HvDfa_k_latitudeLayout, HvDfaInfoMsg::k_badLatitude);
  CheckTag(layout.longitude.tag);
  CheckAngle(layout.longitude.column, HvDfa_k_longitudeLayout, HvDfaInfoMsg::k_badLongitude);
  CheckTag(layout.depth.tag);
  CheckDepth(layout.depth.column);
  CheckTag(layout.qualityControlTag);
  CheckFlags(layout.flags, HvDfaInfoMsg::k_badFirstFlag);
}

void HvDfaMedatlasLayoutChecker::CheckDepth(unsigned int column)
{
  const int depth = file.GetIntValue(column, HvDfaDateLineLayout::k_depthWidth);
  for (int missing : k_missingDepths)
    if (depth == missing)
      AddDeviation(HvDfaInfoMsg::k_missingDepth, file.Field({column, HvDfaDateLineLayout::k_depthWidth}));
}

// The texts of a run of flags follow one another from the first flag's, so each of the four
// flags of a line has its own text.
static_assert(HvDfaInfoMsg::k_badFourthFlag == HvDfaInfoMsg::k_badFirstFlag + 3 &&
              HvDfaInfoMsg::k_badThirdFlag == HvDfaInfoMsg::k_badFirstFlag + 2 &&
              HvDfaInfoMsg::k_badSecondFlag == HvDfaInfoMsg::k_badFirstFlag + 1);

void HvDfaMedatlasLayoutChecker::CheckFlags(const HvDfaFlagsAt& at, int firstNumber)
{
  const std::string flags = file.Field({at.column, at.count});
  for (unsigned int j = 0; j < at.count; ++j)
    if (j >= flags.size() || !HvStcTools_IsDigit(flags[j]))
      AddDeviation(firstNumber + static_cast<int>(j), file.Field({at.column + j, 1}));
}

void HvDfaMedatlasLayoutChecker::CheckRunOfFlags(std::string_view flags, int count, int number)
{
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j)
    if (j >= flags.size() || !HvStcTools_IsDigit(flags[j]))
      AddDeviation(number, std::string(flags));
}

void HvDfaMedatlasLayoutChecker::CheckDefaultValue()
{
  // Minus signs, nines, points, nines: -999.9, 9999, 99.99 and a blank field pass.
  const HvDfaField& at = k_serieHeader.defaultValue;
  const std::string field = file.Field(at);
  std::size_t position = 0;
  for (char c : {'-', '9', '.', '9'})
    while (position < field.size() && field[position] == c)
      ++position;
  if (position < field.size())
    AddDeviation(HvDfaInfoMsg::k_badDefaultValue, field);
}

void HvDfaMedatlasLayoutChecker::CheckLabelAndUnit()
{
  const std::string code = file.Field(k_serieHeader.code);
  if (!parameters.HasPhysicalParameterByGf3Code(code))
    return;
  const HvDatPhysicalParameter parameter = parameters.GetPhysicalParameterByGf3Code(code);
  if (HvStcTools_ToUpper(file.Field(k_serieHeader.label)) != HvStcTools_ToUpper(parameter.GetLabel()))
    AddDeviation(HvDfaInfoMsg::k_otherLabel, code);
  // The unit stands in parentheses; a field too short to hold them has an empty unit.
  const std::string field = file.Field(k_serieHeader.unit);
  std::string unit = field;
  if (!unit.empty())
    unit.erase(0, 1);
  if (!unit.empty())
    unit.pop_back();
  unit.resize(HvStcTools_StripTrailingBlanks(unit).size());
  if (HvStcTools_ToUpper(unit) != HvStcTools_ToUpper(parameter.GetUnit()))
    AddDeviation(HvDfaInfoMsg::k_otherUnit, code);
}

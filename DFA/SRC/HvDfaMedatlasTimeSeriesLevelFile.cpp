// The reader of the MEDATLAS time-series file: the file header becomes the file's technical data
// and every data line of every series a leveled record of the profile of its date and time.

#include "HvDfaMedatlasTimeSeriesLevelFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

#include "HvDatCode.h"
#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"
#include "HvDatPosition.h"
#include "HvDatTechData.h"
#include "HvDfaErrorMsg.h"
#include "HvDfaInfoMsg.h"
#include "HvDfaMedatlasLayoutChecker.h"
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
const char k_serieParametersLineKey[] = "SERIE_PARAMETERS_LINE"; // the line of the first parameter
const char k_serieLineKey[] = "SERIE_LINE";                      // the series' first header line
const char k_latitudeKey[] = "LATITUDE";
const char k_longitudeKey[] = "LONGITUDE";
const char k_depthKey[] = "DEPTH";
const char k_positionQcKey[] = "POSITION_QC";
const char k_depthQcKey[] = "DEPTH_QC";

// The codes whose words give a data line's date and time, in the order in which their flags
// make the date-time quality; a series' columns find them at these places.
constexpr const char* k_dateTimeCodes[] = {HvDfa_k_ppDayxGf3Code, HvDfa_k_ppMnthGf3Code, HvDfa_k_ppYearGf3Code,
                                           HvDfa_k_ppTimeGf3Code};
constexpr int k_day = 0;
constexpr int k_month = 1;
constexpr int k_year = 2;
constexpr int k_time = 3;
constexpr std::size_t k_dateTimeCount = std::size(k_dateTimeCodes);

// What stands for the line number in the layout check's prefix of every deviation text.
const char k_lineNumberMark[] = "#LINENUMBER#";

// The position flags of the EDATE line: the second and third of its four flags.
constexpr unsigned int k_positionFlagColumns[] = {HvDfa_k_edateLineLayout.flags.column + 1,
                                                  HvDfa_k_edateLineLayout.flags.column + 2};

// A flag kept as a one-character text, and the flag of such a text (a text left empty has no
// flag).
std::string FlagText(char flag)
{
  return std::string(1, flag); // no-mutate: only the first character is ever taken
}
char FirstCharacter(const std::string& text) { return text.empty() ? HvDat_k_undefinedChar : text[0]; }

// Whether a number read from the start of a word took the whole word: up to its end, or up to a
// NUL byte in it, which ends the word as it ends a text.
bool WholeWord(std::string_view word, std::size_t used) { return used == word.size() || word[used] == '\0'; }

// A whole word read as an integer within the range of int.
bool ParseInteger(std::string_view word, int& value)
{
  if (word.empty())
    return false; // no-mutate: the words of a line are never empty
  // The word stands in its line, followed by a blank or the line's end, where strtol stops.
  char* end = nullptr;
  errno = 0; // no-mutate: only ERANGE is looked at after the call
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
    if (i >= word.size() || !HvStcTools_IsDigit(word[i]))
      return false;
  return true;
}

int TwoDigits(std::string_view word, std::size_t at) { return (word[at] - '0') * 10 + (word[at + 1] - '0'); }

// A line number for a message; 0 stands for a line not known.
std::string LineText(int line) { return line > 0 ? std::to_string(line) : "unknown"; }
} // namespace

// The read plan of a series: what its data lines are read with, taken once from its header values.
struct HvDfaMedatlasTimeSeriesLevelFile::SeriesReadPlan
{
  // Of each parameter in order: its code, its default value and its code as a measure type.
  std::vector<std::string> codes;
  std::vector<std::string> defaults;
  std::vector<HvDatCode> measureCodes;
  // The line that declares the first parameter (the others follow it; 0 when the series values
  // came without it), and whether each parameter had a value on some data line.
  int firstParameterLine = 0;
  std::vector<bool> valued;
  // Where the words of DAYX, MNTH, YEAR and TIME stand (the first parameter of each code), and
  // whether a parameter belongs to the date and time, a repeated one too: it never becomes a
  // measure.
  std::size_t dateTime[k_dateTimeCount] = {};
  std::vector<bool> isDateTime;
  // The depth measure of every record of the series, and how many measures a record may hold.
  double depth = 0.0;
  char depthQuality = HvDat_k_undefinedChar;
  HvDatCode depthCode{HvDat_k_GF3Depth};
  int measureCount = 0; // no-mutate: set for each series before any read
  // Whether the measures of a line have distinct codes, none of them empty nor the depth's: each
  // goes last into its new record without a look for one of its code to replace.
  bool distinctCodes = false;
  int level = 0; // no-mutate: set for each series before any read
  // The series' position as a profile that it makes holds it, and its first header line.
  double latitude = HvDat_k_undefinedDouble;
  double longitude = HvDat_k_undefinedDouble;
  int headerLine = 0;

  // The measure codes, made once for the series, and the measure count.
  void MakeMeasureCodes();
  // The line that declares parameter k, 0 when it is not known.
  int DeclaringLine(std::size_t k) const
  {
    return firstParameterLine > 0 ? firstParameterLine + static_cast<int>(k) : 0;
  }
};

HvDfaMedatlasTimeSeriesLevelFile::HvDfaMedatlasTimeSeriesLevelFile(const std::string& fileName)
    : HvDfaAsciiLineFile(fileName)
{
}

HvDfaMedatlasTimeSeriesLevelFile::~HvDfaMedatlasTimeSeriesLevelFile() = default;

void HvDfaMedatlasTimeSeriesLevelFile::GetProfiles(std::vector<HvDatProfile*>& out) const
{
  out = collection.Profiles();
}

void HvDfaMedatlasTimeSeriesLevelFile::TakeProfiles(std::vector<HvDatProfile*>& out) { collection.Take(out); }

void HvDfaMedatlasTimeSeriesLevelFile::GetTechFileData(HvDatTechFileData& out) const { out = collection.techFileData; }

// ---------------------------------------------------------------------------------------------
// Layout check: the walk over the file and its steps, whose lines HvDfaMedatlasLayoutChecker checks

void HvDfaMedatlasTimeSeriesLevelFile::CheckContent(std::vector<std::string>& deviations)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_checkMedatlasFailed, [&] {
    const std::size_t first = deviations.size();
    // A first line without its "*" that ends in a failure is most likely another format. The
    // look must leave an empty file as it was, so that its first line is read (and found empty).
    const int firstCharacter = peek();
    clear(rdstate() & ~std::ios::eofbit);
    const bool foreign = firstCharacter != traits_type::eof() && firstCharacter != HvDfa_k_starTag[0];
    try
    {
      std::string fileReference;
      CheckFileHeader(deviations, fileReference);
      int recordLineCount = -1; // of the series before; none before the first
      while (!eof())
      {
        const std::size_t serieFirst = deviations.size();
        const int serieLine = GetCurrentLineNumber() + 1;
        // A series with more or fewer data lines than its count leaves the walk elsewhere than
        // on the next series line 1, and the walk fails a few lines on; the header check tells
        // whether the line it reads first is a series line 1.
        serieLineFirst = true;
        const bool afterSerie = recordLineCount >= 0;
        const int countBefore = recordLineCount;
        try
        {
          int parameterCount = 0; // no-mutate: set by CheckSerieHeader before any read
          CheckSerieHeader(deviations, parameterCount, recordLineCount, fileReference);
          // The file ends before the series' data lines and its closing line: the read of the
          // line after the last one fails, or gives an empty line and the end of the file.
          auto cutShort = [&](int lastLine) {
            deviations.push_back(
                DeviationText(lastLine, HvDfaInfoMsg::k_serieCutShort, HvStcTools_ToString(recordLineCount, "%d")));
          };
          try
          {
            CheckSerieDatas(deviations, parameterCount, recordLineCount);
          }
          catch (HvStc_e_Error)
          {
            if (eof())
              cutShort(GetCurrentLineNumber());
            throw;
          }
          if (eof() && CurrentLine().empty())
            cutShort(GetCurrentLineNumber() - 1);
        }
        catch (HvStc_e_Error)
        {
          if (afterSerie && !serieLineFirst)
            deviations.insert(
                deviations.begin() + static_cast<std::ptrdiff_t>(serieFirst),
                DeviationText(serieLine, HvDfaInfoMsg::k_serieLineExpected, HvStcTools_ToString(countBefore, "%d")));
          throw;
        }
        SkipToNextSerie();
      }
    }
    catch (HvStc_e_Error)
    {
      if (foreign)
        deviations.insert(deviations.begin() + static_cast<std::ptrdiff_t>(first),
                          DeviationText(1, HvDfaInfoMsg::k_noMedatlasHeader, ""));
      throw;
    }
  });
}

template <class Step>
void HvDfaMedatlasTimeSeriesLevelFile::RunCheckStep(std::vector<std::string>& deviations, Step&& step)
{
  HvDfaMedatlasLayoutChecker checker(*this, collection.physicalParameters);
  try
  {
    step(checker);
  }
  catch (HvStc_e_Error)
  {
    // The deviations found before the failure are the caller's as well.
    checker.TakeDeviations(deviations);
    throw;
  }
  checker.TakeDeviations(deviations);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckFileHeader(std::vector<std::string>& deviations, std::string& fileReference)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_checkFileHeaderFailed, [&] {
    RunCheckStep(deviations, [&](HvDfaMedatlasLayoutChecker& checker) { checker.CheckFileHeader(fileReference); });
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieHeader(std::vector<std::string>& deviations, int& parameterCount,
                                                        int& recordLineCount, const std::string& fileReference)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_checkSeriesHeaderFailed, [&] {
    RunCheckStep(deviations, [&](HvDfaMedatlasLayoutChecker& checker) {
      checker.CheckSerieHeader(parameterCount, recordLineCount, fileReference);
    });
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckSerieDatas(std::vector<std::string>& deviations, int parameterCount,
                                                       int recordLineCount)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_checkSeriesDataFailed, [&] {
    RunCheckStep(deviations, [&](HvDfaMedatlasLayoutChecker& checker) {
      checker.CheckSerieDatas(parameterCount, recordLineCount);
    });
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::AddDeviation(std::vector<std::string>& deviations, int number,
                                                    const std::string& argument) const
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_addDeviationFailed,
               [&] { deviations.push_back(DeviationText(GetCurrentLineNumber(), number, argument)); });
}

std::string HvDfaMedatlasTimeSeriesLevelFile::DeviationText(int lineNumber, int number,
                                                            const std::string& argument) const
{
  std::string text = HvStcTools_ReplaceAll(HvStc_g_catManager.GetInfo(k_system, HvDfaInfoMsg::k_deviationPrefix),
                                           k_lineNumberMark, HvStcTools_ToString(lineNumber, "%d"));
  text += HvStc_g_catManager.GetInfo(k_system, number);
  text += argument;
  return text;
}

// ---------------------------------------------------------------------------------------------
// Shared by the reader and the checker

int HvDfaMedatlasTimeSeriesLevelFile::NextCharacterIs(char character) { return !CheckEof() && peek() == character; }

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
  const HvDfaSerieHeaderLayout& layout = HvDfa_k_serieHeaderLayout;
  parameterCount = GetIntValue(layout.parameterCount.column, layout.parameterCount.width);
  recordLineCount = GetIntValue(layout.recordLineCount.column, layout.recordLineCount.width);
  // Counts that reach an index or a loop must make sense: at least one parameter (the flags
  // word follows the values), and no negative number of data lines.
  if (parameterCount < 1)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_badParameterCount,
                LineComplement(HvStcTools_ToString(parameterCount, "%d")));
  if (recordLineCount < 0)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_badRecordLineCount,
                LineComplement(HvStcTools_ToString(recordLineCount, "%d")));
}

void HvDfaMedatlasTimeSeriesLevelFile::SplitWords(std::string_view line, std::vector<std::string_view>& words)
{
  constexpr int skipEmpty = 1; // no-mutate: every number but 0 drops the empty pieces
  SplitViews(line, ' ', words, skipEmpty);
}

std::string HvDfaMedatlasTimeSeriesLevelFile::Field(const HvDfaField& at) const
{
  return GetStringValue(at.column, at.width, 1);
}

std::string HvDfaMedatlasTimeSeriesLevelFile::FieldNoCheck(const HvDfaField& at) const
{
  return GetStringValueNoCheck(at.column, at.width, 1);
}

bool HvDfaMedatlasTimeSeriesLevelFile::HoldsTag(const HvDfaTagAt& at) const
{
  return FieldNoCheck({at.column, at.Width()}) == at.tag;
}

// ---------------------------------------------------------------------------------------------
// Reader

bool HvDfaMedatlasTimeSeriesLevelFile::ParseReal(std::string_view word, double& value)
{
  if (word.empty())
    return false;          // no-mutate: the words of a line are never empty
  std::size_t used = 0;    // no-mutate: ParseDouble sets it on every road
  bool outOfRange = false; // no-mutate: ParseDouble sets it on every road
  value = ParseDouble(word, used, outOfRange);
  return used > 0 && WholeWord(word, used) && !outOfRange && std::isfinite(value);
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadContent()
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readMedatlasFailed, [&] {
    collection.Reset();
    withoutValue.clear();
    valuedCodes.clear();
    otherPosition = OtherPosition();
    replacedDepth = ReplacedDepth();
    ReadFileHeader();
    int level = 0;
    HvDatTechDataList seriesData;
    while (!eof())
    {
      int parameterCount = 0;  // no-mutate: set by ReadSerieHeader before any read
      int recordLineCount = 0; // no-mutate: set by ReadSerieHeader before any read
      ReadSerieHeader(seriesData, parameterCount, recordLineCount);
      // A sensor at depth 0 starts the levels again.
      level = seriesData.GetTechData(k_depthKey).GetDoubleValue() == 0.0 ? 0 : level + 1;
      ReadSerieDatas(seriesData, parameterCount, recordLineCount, level);
      SkipToNextSerie();
    }
    WarnOtherPosition();
    WarnReplacedDepth();
    WarnParametersWithoutValue();
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadFileHeader()
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readMedatlasHeaderFailed, [&] {
    const HvDfaFileHeaderLayout& layout = HvDfa_k_fileHeaderLayout;
    ReadLine();
    // The fields before and after the ship code are not kept, but the line must hold them.
    Field(layout.fileReference);
    Field(layout.cruiseName);
    collection.techFileData.AddTechData(HvDatTechData(k_shipCodeKey, Field(layout.shipCode)));
    Field(layout.shipName);

    ReadLine();

    ReadLine();
    Field(layout.countryCode); // not kept, but the line must hold it
    const std::string institution = FieldNoCheck(layout.institution);
    if (!institution.empty())
      collection.techFileData.AddTechData(HvDatTechData(k_institutionKey, institution));

    ReadLine();
    // The project after the investigator is not kept.
    collection.techFileData.AddTechData(HvDatTechData(k_investigatorKey, Field(layout.investigator)));

    ReadLine();
    while (NextCharacterIs(HvDfa_k_dataTypeTag[0]))
      ReadLine();

    std::string comment;
    if (NextCharacterIs(HvDfa_k_commentTag[0]))
    {
      ReadLine();
      comment = FieldNoCheck(layout.comment);
      while (!CheckEof() && peek() != HvDfa_k_starTag[0])
      {
        ReadLine();
        const std::string text = FieldNoCheck({0, k_toEnd});
        if (comment.empty())
          comment = text;
        else
          comment += '\n' + text;
      }
    }
    collection.techFileData.AddTechData(HvDatTechData(k_commentKey, comment));
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadSerieHeader(HvDatTechDataList& seriesData, int& parameterCount,
                                                       int& recordLineCount)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readSeriesHeaderFailed, [&] {
    seriesData = HvDatTechDataList();
    ReadLine(); // series line 1
    seriesData.AddTechData(HvDatTechData(k_serieLineKey, GetCurrentLineNumber()));
    ReadLine(); // DATE line
    ReadLine();
    ReadCounts(parameterCount, recordLineCount);

    const HvDfaSerieHeaderLayout& layout = HvDfa_k_serieHeaderLayout;
    seriesData.AddTechData(HvDatTechData(k_serieParametersLineKey, GetCurrentLineNumber() + 1));
    for (int i = 1; i <= parameterCount; ++i)
    {
      ReadLine();
      seriesData.AddTechData(HvDatTechData(k_serieParametersKey, Field(layout.code), i));
      seriesData.AddTechData(HvDatTechData(k_serieDefValuesKey, Field(layout.defaultValue), i));
    }

    // Global quality, DC HISTORY and its neighbour, DM HISTORY and its neighbour, COMMENT and
    // the line after it; then the comment runs to the ADDITIONAL INFORMATION line.
    for (int i = 0; i < 7; ++i)
      ReadLine();
    while (!HoldsTag(layout.additionalInformationTag))
      ReadLine();

    ReadLine(); // EDATE line
    // A blank letter or flag field has no character to take.
    auto character = [&](unsigned int column) {
      const std::string field = Field({column, 1});
      if (field.empty())
        k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_emptyField,
                    LineComplement(HvStcTools_ToString(int(column), "%d")));
      return field[0];
    };
    const HvDfaAngleLayout& lat = HvDfa_k_latitudeLayout;
    const unsigned int north = HvDfa_k_edateLineLayout.latitude.column;
    const HvDatLatitude latitude(character(north), GetIntValue(lat.DegreeColumn(north), lat.degreeWidth),
                                 GetDoubleValue(lat.MinuteColumn(north), lat.k_minuteWidth), HvDat_e_normalizeOn);
    const HvDfaAngleLayout& lon = HvDfa_k_longitudeLayout;
    const unsigned int east = HvDfa_k_edateLineLayout.longitude.column;
    const HvDatLongitude longitude(character(east), GetIntValue(lon.DegreeColumn(east), lon.degreeWidth),
                                   GetDoubleValue(lon.MinuteColumn(east), lon.k_minuteWidth), HvDat_e_normalizeOn);
    seriesData.AddTechData(HvDatTechData(k_latitudeKey, latitude.Get()));
    seriesData.AddTechData(HvDatTechData(k_longitudeKey, longitude.Get()));
    const char first = character(k_positionFlagColumns[0]);
    const char second = character(k_positionFlagColumns[1]);
    // The worse of the two; the second when they rank equal.
    const char positionQuality = HvDatQualityRank(first) > HvDatQualityRank(second) ? first : second;
    seriesData.AddTechData(HvDatTechData(k_positionQcKey, FlagText(positionQuality)));

    ReadLine(); // SENSOR DEPTH line
    const HvDfaField& depthField = HvDfa_k_sensorDepthField;
    const double depth = GetDoubleValue(depthField.column, depthField.width);
    // "nan" or "inf" would become the depth of every record of the series.
    if (!std::isfinite(depth))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_notANumber, LineComplement(Field(depthField)));
    if (!FitsFloat(depth))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_beyondFloat, LineComplement(Field(depthField)));
    seriesData.AddTechData(HvDatTechData(k_depthKey, depth));
    // The first of the sensor depth's flags.
    seriesData.AddTechData(
        HvDatTechData(k_depthQcKey, FlagText(character(HvDfa_k_sensorDepthLineLayout.flags.column))));

    ReadLine(); // DURATION line
    ReadLine(); // SAMPLING RATE line
    while (!CheckEof() && !HoldsTag(HvDfa_k_surfaceSamplesLineLayout.tags[0]))
      ReadLine();
    ReadLine();
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadSerieDatas(const HvDatTechDataList& seriesData, int parameterCount,
                                                      int recordLineCount, int level)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readSeriesDataFailed, [&] {
    SeriesReadPlan plan;
    for (int i = 1; i <= parameterCount; ++i)
    {
      plan.codes.push_back(seriesData.GetTechData(k_serieParametersKey, i).GetStringValue());
      plan.defaults.push_back(seriesData.GetTechData(k_serieDefValuesKey, i).GetStringValue());
    }
    plan.depth = seriesData.GetTechData(k_depthKey).GetDoubleValue();
    plan.depthQuality = FirstCharacter(seriesData.GetTechData(k_depthQcKey).GetStringValue());
    plan.level = level;
    // Series values made by hand rather than by ReadSerieHeader do not say where the series and its
    // parameters stand: their lines are then unknown.
    if (seriesData.HasTechData(k_serieParametersLineKey))
      plan.firstParameterLine = seriesData.GetTechData(k_serieParametersLineKey).GetIntValue();
    if (seriesData.HasTechData(k_serieLineKey))
      plan.headerLine = seriesData.GetTechData(k_serieLineKey).GetIntValue();
    plan.latitude = HvDatLatitude(seriesData.GetTechData(k_latitudeKey).GetDoubleValue(), HvDat_e_normalizeOn).Get();
    plan.longitude = HvDatLongitude(seriesData.GetTechData(k_longitudeKey).GetDoubleValue(), HvDat_e_normalizeOn).Get();
    plan.valued.assign(plan.codes.size(), false);
    FindDateTimeColumns(plan);
    CheckNoParameterTwice(plan);
    plan.MakeMeasureCodes();

    ReadLine();
    std::vector<std::string_view> words;
    for (int line = 0; line < recordLineCount; ++line)
      ReadDataLine(plan, seriesData, words);
    ReadLine(); // closing line of the series
    NoteParametersWithoutValue(plan);
  });
}

void HvDfaMedatlasTimeSeriesLevelFile::NoteParametersWithoutValue(const SeriesReadPlan& plan)
{
  for (std::size_t k = 0; k < plan.codes.size(); ++k)
  {
    if (plan.isDateTime[k])
      continue;
    const std::string& code = plan.codes[k];
    const auto unvalued = std::find_if(withoutValue.begin(), withoutValue.end(),
                                       [&](const ParameterWithoutValue& p) { return p.code == code; });
    if (plan.valued[k])
    {
      valuedCodes.insert(code);
      if (unvalued != withoutValue.end())
        withoutValue.erase(unvalued);
    }
    // Named by the first series that declares it.
    else if (unvalued == withoutValue.end() && valuedCodes.count(code) == 0)
    {
      withoutValue.push_back({code, plan.defaults[k], plan.DeclaringLine(k)});
    }
  }
}

void HvDfaMedatlasTimeSeriesLevelFile::NoteOtherPosition(const SeriesReadPlan& plan, const HvDatProfile& profile)
{
  if (otherPosition.records++ > 0)
    return;
  const auto angles = [](double latitude, double longitude) {
    const auto text = [](double angle) {
      return angle == HvDat_k_undefinedDouble ? std::string("none") : HvStcTools_ToString(angle, "%.9g");
    };
    return "latitude " + text(latitude) + ", longitude " + text(longitude);
  };
  const HvPltTime dateTime = profile.GetDateTime();
  otherPosition.text = "line " + LineText(plan.headerLine) + " : " + angles(plan.latitude, plan.longitude) + "; " +
                       HvDfaProfileCollection::DateTimeText(dateTime) + " : " +
                       angles(profile.GetLatitudeValue(), profile.GetLongitudeValue());
}

void HvDfaMedatlasTimeSeriesLevelFile::NoteReplacedDepth(const SeriesReadPlan& plan, std::string_view word,
                                                         char quality)
{
  if (replacedDepth.values++ > 0)
    return;
  const auto flag = [](char c) { return std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "none"; };
  replacedDepth.text = LineComplement(std::string(word) + ", flag " + flag(quality)) + "; sensor depth " +
                       HvStcTools_ToString(plan.depth, "%g") + ", flag " + flag(plan.depthQuality);
}

void HvDfaMedatlasTimeSeriesLevelFile::WarnReplacedDepth() const
{
  if (replacedDepth.values > 0)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_lineDepthReplaced,
                replacedDepth.text + " (values replaced : " + HvDfaProfileCollection::CountText(replacedDepth.values) +
                    ")");
}

void HvDfaMedatlasTimeSeriesLevelFile::WarnOtherPosition() const
{
  if (otherPosition.records > 0)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_seriesOfAnotherPosition,
                otherPosition.text + " (records : " + HvDfaProfileCollection::CountText(otherPosition.records) + ")");
}

void HvDfaMedatlasTimeSeriesLevelFile::WarnParametersWithoutValue() const
{
  for (const ParameterWithoutValue& parameter : withoutValue)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_parameterWithoutValue,
                parameter.code + ", default value " + parameter.defaultValue + " (line : " + LineText(parameter.line) +
                    ")");
}

void HvDfaMedatlasTimeSeriesLevelFile::FindDateTimeColumns(SeriesReadPlan& plan) const
{
  const std::vector<std::string>& codes = plan.codes;
  for (std::size_t j = 0; j < k_dateTimeCount; ++j)
  {
    const auto found = std::find(codes.begin(), codes.end(), k_dateTimeCodes[j]);
    // Without one of them no line of the series has a date and time.
    if (found == codes.end())
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_missingDateTimeParameter, LineComplement(k_dateTimeCodes[j]));
    plan.dateTime[j] = static_cast<std::size_t>(found - codes.begin());
  }
  plan.isDateTime.assign(codes.size(), false); // no-mutate: every entry is set right after
  for (std::size_t k = 0; k < codes.size(); ++k)
    plan.isDateTime[k] =
        std::find(std::begin(k_dateTimeCodes), std::end(k_dateTimeCodes), codes[k]) != std::end(k_dateTimeCodes);
}

void HvDfaMedatlasTimeSeriesLevelFile::CheckNoParameterTwice(const SeriesReadPlan& plan) const
{
  const std::vector<std::string>& codes = plan.codes;
  for (auto code = codes.begin(); code != codes.end(); ++code)
  {
    // Date and time parameters may repeat: only the first of each code is read.
    const auto earlier = std::find(codes.begin(), code, *code);
    if (earlier == code || plan.isDateTime[static_cast<std::size_t>(code - codes.begin())])
      continue;
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_parameterDeclaredTwice,
                *code + " : lines " + LineText(plan.DeclaringLine(static_cast<std::size_t>(earlier - codes.begin()))) +
                    " and " + LineText(plan.DeclaringLine(static_cast<std::size_t>(code - codes.begin()))));
  }
}

void HvDfaMedatlasTimeSeriesLevelFile::SeriesReadPlan::MakeMeasureCodes()
{
  measureCodes = std::vector<HvDatCode>(codes.begin(), codes.end());
  // A record holds at most one measure per value parameter (fewer when a code repeats) and the
  // depth: the capacity of every record of the series.
  const auto valueParameters = std::count(isDateTime.begin(), isDateTime.end(), false); // no-mutate: a capacity only
  measureCount = static_cast<int>(valueParameters) + 1;                                 // no-mutate: a capacity only
  // A value parameter's code is never repeated (CheckNoParameterTwice comes first): the codes are
  // distinct unless one is empty or the depth's.
  distinctCodes = true;
  for (std::size_t k = 0; k < codes.size(); ++k)
    if (!isDateTime[k] && (measureCodes[k].IsEmpty() || measureCodes[k] == depthCode))
      distinctCodes = false;
}

void HvDfaMedatlasTimeSeriesLevelFile::ReadDataLine(SeriesReadPlan& plan, const HvDatTechDataList& seriesData,
                                                    std::vector<std::string_view>& words)
{
  auto record = std::make_unique<HvDatLeveledRecord>();
  record->SetLevel(plan.level);
  record->ReserveMeasures(plan.measureCount); // no-mutate: a capacity only
  ReadLine();
  record->SetLine(GetCurrentLineNumber());
  SplitWords(CurrentLine(), words);
  // The values, then the flags word: a shorter line has no flags or misses values.
  const std::size_t count = plan.codes.size();
  if (words.size() < count + 1)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_shortDataLine, LineComplement(CurrentLine()));
  const std::string_view flags = words.back();
  // A flags word shorter than the parameters has no flag (NUL) for the last ones.
  auto flagOf = [&](std::size_t k) { return k < flags.size() ? flags[k] : '\0'; };

  const HvPltTime dateTime = DataLineDateTime(plan, words);
  char quality = flagOf(plan.dateTime[0]);
  for (std::size_t j = 1; j < k_dateTimeCount; ++j)
  {
    const char flag = flagOf(plan.dateTime[j]);
    if (HvDatQualityRank(flag) > HvDatQualityRank(quality))
      quality = flag;
  }
  HvDatProfile* profile = GetProfile(dateTime, quality, seriesData);

  for (std::size_t k = 0; k < count; ++k)
  {
    if (plan.isDateTime[k] || words[k] == plan.defaults[k])
      continue;
    double value = 0.0;
    if (!ParseReal(words[k], value))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_notANumber, LineComplement(std::string(words[k])));
    if (!FitsFloat(value))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_beyondFloat, LineComplement(std::string(words[k])));
    collection.flagCheck.Check(plan.measureCodes[k], flagOf(k), GetCurrentLineNumber());
    plan.valued[k] = true;
    // Only a series whose codes are not all distinct may give DEPH on its lines (distinctCodes).
    if (!plan.distinctCodes && plan.measureCodes[k] == plan.depthCode && dateTime != HvDat_k_undefinedDateTime &&
        (value != plan.depth || flagOf(k) != plan.depthQuality))
      NoteReplacedDepth(plan, words[k], flagOf(k));
    AddLineMeasure(plan, *record, HvDatMeasure(plan.measureCodes[k], value, flagOf(k)));
  }
  // A line without any value adds no record; its profile stays.
  if (record->GetMeasureCount() > 0)
  {
    AddLineMeasure(plan, *record, HvDatMeasure(plan.depthCode, plan.depth, plan.depthQuality));
    profile->AddRecord(record.release());
    // A profile that an earlier series made at another position keeps that position. Undated
    // records are left out of the output wherever they stand: nothing to name of them.
    if ((profile->GetLatitudeValue() != plan.latitude || profile->GetLongitudeValue() != plan.longitude) &&
        dateTime != HvDat_k_undefinedDateTime)
      NoteOtherPosition(plan, *profile);
  }
}

void HvDfaMedatlasTimeSeriesLevelFile::AddLineMeasure(const SeriesReadPlan& plan, HvDatRecord& record,
                                                      const HvDatMeasure& measure)
{
  if (plan.distinctCodes)
    record.AppendMeasure(measure);
  else
    record.AddMeasure(measure);
}

HvPltTime HvDfaMedatlasTimeSeriesLevelFile::DataLineDateTime(const SeriesReadPlan& plan,
                                                             const std::vector<std::string_view>& words) const
{
  // A date or time word at its default value leaves the date and time undefined.
  bool missing = false;
  int dateFields[3] = {0, 0, 0};
  for (int j : {k_day, k_month, k_year})
  {
    const std::size_t k = plan.dateTime[j];
    if (words[k] == plan.defaults[k])
      missing = true; // no-mutate: a date field left at 0 gives no time either (day 0, month 0, year 1900)
    else if (!ParseInteger(words[k], dateFields[j]))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_notANumber, LineComplement(std::string(words[k])));
  }
  const std::size_t time = plan.dateTime[k_time];
  const std::string_view timeWord = words[time];
  double ignored = 0.0;
  if (timeWord == plan.defaults[time])
    missing = true;
  else if (!BeginsWithSixDigits(timeWord) || !ParseReal(timeWord, ignored))
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_badTimeOfDay, LineComplement(std::string(timeWord)));
  const HvPltDate date(dateFields[k_day], dateFields[k_month], dateFields[k_year]);
  // An invalid date gives the undefined date and time as well.
  if (missing || !date.IsValid())
    return HvDat_k_undefinedDateTime;
  return HvPltTime(date, TwoDigits(timeWord, 0), TwoDigits(timeWord, 2), TwoDigits(timeWord, 4));
}

HvDatProfile* HvDfaMedatlasTimeSeriesLevelFile::GetProfile(const HvPltTime& dateTime, char quality,
                                                           const HvDatTechDataList& seriesData)
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getProfileOfDateFailed, [&] {
    // The series' position is looked up for a new profile only.
    const auto seriesPosition = [&] {
      HvDatPosition position;
      position.SetLatitude(HvDatLatitude(seriesData.GetTechData(k_latitudeKey).GetDoubleValue(), HvDat_e_normalizeOn));
      position.SetLongitude(
          HvDatLongitude(seriesData.GetTechData(k_longitudeKey).GetDoubleValue(), HvDat_e_normalizeOn));
      position.SetQuality(FirstCharacter(seriesData.GetTechData(k_positionQcKey).GetStringValue()));
      return position;
    };
    bool added = false;
    return collection.FindOrAdd(dateTime, quality, seriesPosition, added);
  });
}

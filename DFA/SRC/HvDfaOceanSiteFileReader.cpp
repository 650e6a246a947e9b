// The read side of the OceanSITES file: the platform, the institution, the number of profiles, the
// parameter variables selected by their standard names, and one profile per TIME index.
//
// Besides the files of this system's writer it reads OceanSITES files that name their coordinates
// in lower case, count levels with a LEVEL dimension, hold the depth in a DEPH variable, carry a
// DIRECTION variable or write their global attribute names in upper case.
//
// Every cell is read only where it lies within its variable's dimensions, and a cell that holds
// its variable's fill value (the _FillValue attribute, else the library's default for the type)
// is missing: it never becomes data, a quality or a date.

#include "HvDfaOceanSiteFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <netcdf.h>

#include "HvDatAttribute.h"
#include "HvDatDefs.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatPosition.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaOceanSiteFile", "1.7");
constexpr int k_system = HvStc_k_systemDataFile;

// Information texts: a standard name that the caller's table lacks (report warning), a value
// outside its valid range (collected for the caller).
constexpr int k_unlistedStandardNameInfo = 10801;
constexpr int k_outOfRangeInfo = 10804;

// The TIME value of a profile without date and time.
constexpr double k_missingTime = 999999.0;
// The coordinate value of a missing latitude or longitude.
constexpr float k_missingCoordinate = 99999.0f;
// Parameter values are kept to this step.
constexpr double k_valueStep = 1e-05;
// A quality byte plus this code is the quality character ("0" to "9" for 0 to 9).
constexpr int k_qualityOffset = '0';

// Dimension, variable and attribute names.
constexpr char k_direction[] = "DIRECTION";
constexpr char k_fillValue[] = "_FillValue";
constexpr char k_validMin[] = "valid_min";
constexpr char k_validMax[] = "valid_max";
constexpr char k_institution[] = "institution";
// The names that may hold one thing, in the order in which they are looked for.
constexpr const char* k_latitudeNames[] = {"LATITUDE", "latitude"};
constexpr const char* k_longitudeNames[] = {"LONGITUDE", "longitude"};
constexpr const char* k_levelDimensions[] = {"DEPTH", "LEVEL"};
constexpr const char* k_depthVariables[] = {"DEPTH", "DEPH"};
constexpr const char* k_platformCodeAttributes[] = {"wmo_platform_code", "WMO_PLATFORM_CODE"};
constexpr const char* k_oceanSitesCodeAttributes[] = {"platform_code", "PLATFORM_CODE"};

// The platform attribute holding the OceanSITES platform code, and the profile attribute holding
// the direction, with the direction of a profile that has none.
constexpr char k_oceanSitesCodeAttribute[] = "PLATFORM_OCEANSITES_CODE";
constexpr char k_directionAttribute[] = "DIRECTION_CODE";
constexpr char k_unknownDirection = 'U';

// Standard names of the coordinates, which a caller's table need not hold.
constexpr const char* k_coordinateStandardNames[] = {"time", "longitude", "latitude", ""};

// The first of the names for which the test holds; the empty text when none does.
template <class Test, size_t N>
std::string FirstOf(const char* const (&names)[N], Test test)
{
  for (const char* name : names)
    if (test(name))
      return name;
  return std::string();
}

// The text of the first global attribute of the names that the file has, blanks stripped at both
// ends; false when it has none of them.
template <size_t N>
bool GlobalText(const HvDfaNetCdfFile& file, const char* const (&names)[N], std::string& text)
{
  const std::string name = FirstOf(names, [&](const char* n) { return file.CheckAttNameExistence(n) != 0; });
  if (name.empty())
    return false;
  std::string value;
  file.GetAttValue(name, value);
  text = HvStcTools_StripBlanks(value);
  return true;
}

// Position of the text in the list; -1 when it is not there.
long Find(const std::vector<std::string>& list, const std::string& text)
{
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k] == text)
      return static_cast<long>(k);
  return -1; // no-mutate: any negative position is none
}

// Entry k of a caller's list of values; undefined where the list is shorter.
double Entry(const std::vector<double>& list, size_t k)
{
  return k < list.size() ? list[k] : HvDat_k_undefinedDouble;
}

// A variable attribute read as float and widened; undefined when the variable lacks it.
double FloatAttribute(const HvDfaNetCdfFile& file, const std::string& var, const std::string& name)
{
  if (file.CheckVarAttNameExistence(var, name) == 0)
    return HvDat_k_undefinedDouble;
  float value = 0.0f;
  file.GetVarAttValue(var, name, value);
  return value;
}

// True when the cell of an existing variable at (i0, i1) lies within the variable's dimensions:
// each index that the variable uses (one per dimension, -1 ending them) below that dimension's
// length. The layer takes the first indices of a variable with fewer dimensions and starts the
// remaining dimensions of a variable with more at 0.
bool HoldsCell(const HvDfaNetCdfFile& file, const std::string& var, long i0, long i1)
{
  const long indices[] = {i0, i1};
  const int used = std::min(file.GetNumberOfVarDims(var), 2);
  for (int d = 0; d < used && indices[d] != -1; ++d)
    if (indices[d] < 0 || indices[d] >= file.GetVarDimSize(var, d))
      return false;
  return true;
}

// The value of the cells of an existing variable where nothing was written: its _FillValue
// attribute, else the library's default fill value for its type.
double FillValue(const HvDfaNetCdfFile& file, const std::string& var)
{
  const double own = FloatAttribute(file, var, k_fillValue);
  if (own != HvDat_k_undefinedDouble)
    return own;
  switch (file.FindVariable(var).Type())
  {
  case NC_BYTE:
    return NC_FILL_BYTE;
  case NC_CHAR:
    return NC_FILL_CHAR;
  case NC_SHORT:
    return NC_FILL_SHORT;
  case NC_INT:
    return NC_FILL_INT;
  case NC_FLOAT:
    return NC_FILL_FLOAT;
  case NC_DOUBLE:
    return NC_FILL_DOUBLE;
  default:
    return HvDat_k_undefinedDouble;
  }
}

// One cell read as float. False when the cell lies outside the variable or holds no float value
// (not a number, infinite, beyond the float range). A variable that does not exist is reported
// by the layer (103).
bool ReadFloat(HvDfaNetCdfFile& file, const std::string& var, long i0, long i1, float& value)
{
  if (file.CheckVarNameExistence(var) != 0 && !HoldsCell(file, var, i0, i1))
    return false;
  // Read as double, so that a value beyond the float range is refused here, not by the library.
  double raw = 0.0;
  file.GetValue(var, raw, i0, i1, -1, -1);
  if (!std::isfinite(raw) || std::fabs(raw) > FLT_MAX)
    return false;
  value = static_cast<float>(raw);
  return true;
}

// A cell of a float variable that stands: read, and not the variable's fill value. fill is the
// fill value of var (FillValue), compared as a float.
bool ReadStandingFloat(HvDfaNetCdfFile& file, const std::string& var, double fill, long i0, long i1,
                       float& value)
{
  return ReadFloat(file, var, i0, i1, value) && value != static_cast<float>(fill);
}

// The quality character of a cell of an existing quality variable: the byte plus 48, kept to 8
// bits; undefined for a cell outside the variable or holding the variable's fill value.
char ReadQuality(HvDfaNetCdfFile& file, const std::string& var, long i0, long i1)
{
  if (!HoldsCell(file, var, i0, i1))
    return HvDat_k_undefinedChar;
  unsigned char byte = 0;
  file.GetValue(var, byte, i0, i1, -1, -1);
  // A netCDF byte is signed, as its fill value is.
  if (static_cast<signed char>(byte) == FillValue(file, var))
    return HvDat_k_undefinedChar;
  return static_cast<char>(static_cast<unsigned char>(byte + k_qualityOffset));
}

// The angle of a coordinate cell: the first of the variables that exists, at the profile's index;
// undefined when none exists, or the cell is missing, fill-valued or holds 99999.
template <class Angle, size_t N>
Angle ReadCoordinate(HvDfaNetCdfFile& file, const char* const (&names)[N], long i)
{
  const std::string var = FirstOf(names, [&](const char* n) { return file.CheckVarNameExistence(n) != 0; });
  float value = 0.0f;
  if (var.empty() || !ReadStandingFloat(file, var, FillValue(file, var), i, -1, value) ||
      value == k_missingCoordinate)
    return Angle(HvDat_e_normalizeOn);
  return Angle(static_cast<double>(value), 1);
}

void ReadDateTime(HvDfaNetCdfFile& file, long i, HvDatProfile& profile)
{
  double days = 0.0;
  file.GetValue(HvDfa_k_time, days, i, -1, -1, -1);
  const double fill = FillValue(file, HvDfa_k_time);
  // 999999 and the fill value mark a missing date; a value beyond the date-time class gives the
  // undefined date-time through the conversion.
  if (days == k_missingTime || days == fill)
    profile.SetDateTime(HvDat_k_undefinedDateTime);
  else
    profile.SetDateTime(HvStcTools_ToDate(days, HvPltTime(HvPltDate(1, 1, HvDfa_k_referenceYear))));
  if (file.CheckVarNameExistence(HvDfa_k_timeQc) != 0)
    profile.SetDateTimeQuality(ReadQuality(file, HvDfa_k_timeQc, i, -1));
}

void ReadPosition(HvDfaNetCdfFile& file, long i, HvDatProfile& profile)
{
  HvDatPosition position;
  position.SetLatitude(ReadCoordinate<HvDatLatitude>(file, k_latitudeNames, i));
  position.SetLongitude(ReadCoordinate<HvDatLongitude>(file, k_longitudeNames, i));
  if (file.CheckVarNameExistence(HvDfa_k_positionQc) != 0)
    position.SetQuality(ReadQuality(file, HvDfa_k_positionQc, i, -1));
  profile.SetPosition(position);
}

void ReadDirection(HvDfaNetCdfFile& file, long i, HvDatProfile& profile)
{
  char direction = k_unknownDirection;
  if (file.CheckVarNameExistence(k_direction) != 0 && HoldsCell(file, k_direction, i, -1))
  {
    char cell = ' ';
    file.GetValue(k_direction, cell, i, -1, -1, -1);
    // A blank, or a cell never written, gives no direction.
    if (cell != ' ' && static_cast<double>(cell) != FillValue(file, k_direction))
      direction = cell;
  }
  profile.AddAttribute(HvDatAttribute(k_directionAttribute, std::string(1, direction)));
}

// A parameter variable as GetProfile reads it.
struct Column
{
  const HvDfaOceanSiteFile::VariableDescription* variable = nullptr;
  bool fromDepth = false; // its values come from the depth variable
  double ownFill = HvDat_k_undefinedDouble; // the fill value of the variable read
  std::string quality; // its quality variable; empty when there is none
};

// The depth variable and the indices of its cells: the level index alone for a depth variable of
// one dimension, after the TIME index for one of more.
struct DepthAxis
{
  std::string name; // empty when the file has neither DEPTH nor DEPH
  std::string quality;
  double fill = HvDat_k_undefinedDouble;
  bool perProfile = false; // no-mutate: set again before any read

  long First(long i, long j) const { return perProfile ? i : j; }
  long Second(long j) const { return perProfile ? j : -1; }
};
} // namespace

// ---- Global information

int HvDfaOceanSiteFile::GetNumberOfProfiles()
{
  return k_unit.Guard(k_system, __LINE__, 6603, [&] {
    // A file without a TIME dimension holds no profile.
    if (CheckDimNameExistence(HvDfa_k_time) == 0)
      return 0;
    return static_cast<int>(GetDimSize(HvDfa_k_time));
  });
}

void HvDfaOceanSiteFile::GetPlatform(HvDatPlatform& platform)
{
  k_unit.Guard(k_system, __LINE__, 6602, [&] {
    platform = HvDatPlatform();
    std::string code;
    GlobalText(*this, k_platformCodeAttributes, code);
    platform.SetCode(code);
    std::string oceanSitesCode;
    if (GlobalText(*this, k_oceanSitesCodeAttributes, oceanSitesCode))
      platform.AddAttribute(HvDatAttribute(k_oceanSitesCodeAttribute, oceanSitesCode));
  });
}

void HvDfaOceanSiteFile::GetInstitution(std::string& institution)
{
  k_unit.Guard(k_system, __LINE__, 6613, [&] {
    const char* const names[] = {k_institution};
    institution.clear();
    GlobalText(*this, names, institution);
  });
}

// ---- Variables

void HvDfaOceanSiteFile::GetVariables(const std::vector<std::string>& standardNames,
                                      const std::vector<std::string>& codes, std::vector<VariableDescription>& variables,
                                      std::vector<std::string>& unlistedNames)
{
  k_unit.Guard(k_system, __LINE__, 6601, [&] {
    std::vector<std::string> selected;
    const int count = GetNumberOfVars();
    for (int k = 0; k < count; ++k)
    {
      const std::string var = GetVarName(k);
      if (CheckVarAttNameExistence(var, HvDfa_k_standardName) == 0)
        continue;
      std::string standardName;
      GetVarAttValue(var, HvDfa_k_standardName, standardName);
      const long n = Find(standardNames, standardName);
      if (n >= 0)
      {
        // The first variable of a standard name is the one read.
        if (Find(selected, standardName) >= 0)
          continue;
        selected.push_back(standardName);
        VariableDescription variable;
        variable.name = var;
        variable.standardName = standardName;
        // A standard name without a code in the table gives no measure.
        if (static_cast<size_t>(n) < codes.size())
          variable.code = codes[static_cast<size_t>(n)];
        variable.fillValue = FloatAttribute(*this, var, k_fillValue);
        variable.validMin = FloatAttribute(*this, var, k_validMin);
        variable.validMax = FloatAttribute(*this, var, k_validMax);
        variables.push_back(variable);
        continue;
      }
      bool coordinate = false;
      for (const char* name : k_coordinateStandardNames)
        coordinate = coordinate || standardName == name;
      if (coordinate)
        continue;
      HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, k_unlistedStandardNameInfo) + standardName);
      unlistedNames.push_back(standardName);
    }
  });
}

void HvDfaOceanSiteFile::GetVariables(std::vector<std::string>& standardNames, std::vector<std::string>& codes,
                                      std::vector<std::string>& names, std::vector<std::string>& unlistedNames,
                                      std::vector<double>& fillValues, std::vector<double>& validMins,
                                      std::vector<double>& validMaxs)
{
  std::vector<VariableDescription> variables;
  GetVariables(standardNames, codes, variables, unlistedNames);
  for (const VariableDescription& variable : variables)
  {
    names.push_back(variable.name);
    fillValues.push_back(variable.fillValue);
    validMins.push_back(variable.validMin);
    validMaxs.push_back(variable.validMax);
  }
}

// ---- Profiles

std::vector<HvDfaOceanSiteFile::VariableDescription>
HvDfaOceanSiteFile::Describe(const std::vector<std::string>& names, const std::vector<std::string>& codes,
                             const std::vector<std::string>& standardNames, const std::vector<double>& fillValues,
                             const std::vector<double>& validMins, const std::vector<double>& validMaxs) const
{
  std::vector<VariableDescription> variables;
  for (size_t k = 0; k < names.size(); ++k)
  {
    VariableDescription variable;
    variable.name = names[k];
    // A variable that the file lacks is reported at its first read.
    if (CheckVarNameExistence(variable.name) != 0)
    {
      // A variable without a standard name, or with one that has no code in the table, is not read.
      if (CheckVarAttNameExistence(variable.name, HvDfa_k_standardName) == 0)
        continue;
      GetVarAttValue(variable.name, HvDfa_k_standardName, variable.standardName);
      const long n = Find(standardNames, variable.standardName);
      if (n < 0 || static_cast<size_t>(n) >= codes.size())
        continue;
      variable.code = codes[static_cast<size_t>(n)];
    }
    variable.fillValue = Entry(fillValues, k);
    variable.validMin = Entry(validMins, k);
    variable.validMax = Entry(validMaxs, k);
    variables.push_back(variable);
  }
  return variables;
}

void HvDfaOceanSiteFile::GetProfile(int index, const std::vector<VariableDescription>& variables,
                                    std::vector<std::string>& warnings, HvDatProfile& profile)
{
  k_unit.Guard(k_system, __LINE__, 6602, [&] { ReadProfile(index, variables, warnings, profile); });
}

void HvDfaOceanSiteFile::GetProfile(int index, std::vector<std::string>& names, std::vector<std::string>& codes,
                                    std::vector<std::string>& standardNames, std::vector<double>& fillValues,
                                    std::vector<double>& validMins, std::vector<double>& validMaxs,
                                    std::vector<std::string>& warnings, HvDatProfile& profile)
{
  k_unit.Guard(k_system, __LINE__, 6602, [&] {
    ReadProfile(index, Describe(names, codes, standardNames, fillValues, validMins, validMaxs), warnings, profile);
  });
}

void HvDfaOceanSiteFile::ReadProfile(long i, const std::vector<VariableDescription>& variables,
                                     std::vector<std::string>& warnings, HvDatProfile& profile)
{
  // The TIME index comes from the caller: it must name a profile of the file (-1 would stand
  // for no index, so for the first cell).
  if (i < 0 || (CheckVarNameExistence(HvDfa_k_time) != 0 && !HoldsCell(*this, HvDfa_k_time, i, -1)))
    k_unit.Fail(k_system, __LINE__, 6614, HvStcTools_ToString(static_cast<int>(i)));
  ReadDateTime(*this, i, profile);
  ReadPosition(*this, i, profile);
  ReadDirection(*this, i, profile);

  const std::string levelDim = FirstOf(k_levelDimensions, [&](const char* n) { return CheckDimNameExistence(n) != 0; });
  const long levelCount = levelDim.empty() ? 0 : GetDimSize(levelDim);
  DepthAxis depth;
  depth.name = FirstOf(k_depthVariables, [&](const char* n) { return CheckVarNameExistence(n) != 0; });
  // The levels count from 0 when the first depth is 0, else from 1. Without a depth variable
  // this read reports the missing variable.
  float firstDepth = 0.0f;
  const bool hasFirstDepth = ReadFloat(*this, depth.name, 0, -1, firstDepth);
  const int firstLevel = hasFirstDepth && firstDepth == 0.0f ? 0 : 1;
  depth.fill = FillValue(*this, depth.name);
  depth.perProfile = GetNumberOfVarDims(depth.name) > 1;
  if (CheckVarNameExistence(depth.name + HvDfa_k_qcSuffix) != 0)
    depth.quality = depth.name + HvDfa_k_qcSuffix;

  std::vector<Column> columns;
  for (const VariableDescription& variable : variables)
  {
    Column column;
    column.variable = &variable;
    // A variable that the file lacks is reported at its first read; one without a code gives no
    // measure.
    if (CheckVarNameExistence(variable.name) != 0)
    {
      if (variable.code.empty())
        continue;
      column.fromDepth = variable.code == HvDat_k_ppDepth;
      column.ownFill = column.fromDepth ? depth.fill : FillValue(*this, variable.name);
      column.quality = column.fromDepth ? depth.quality : std::string();
      if (!column.fromDepth && CheckVarNameExistence(variable.name + HvDfa_k_qcSuffix) != 0)
        column.quality = variable.name + HvDfa_k_qcSuffix;
    }
    columns.push_back(column);
  }

  std::string outOfRangeText;
  for (long j = 0; j < levelCount; ++j)
  {
    std::unique_ptr<HvDatLeveledRecord> record(new HvDatLeveledRecord());
    record->SetLevel(static_cast<int>(j) + firstLevel);
    for (const Column& column : columns)
    {
      const VariableDescription& variable = *column.variable;
      const long first = column.fromDepth ? depth.First(i, j) : i;
      const long second = column.fromDepth ? depth.Second(j) : j;
      float raw = 0.0f;
      const std::string& source = column.fromDepth ? depth.name : variable.name;
      // A missing or fill-valued cell is no value and is not range-checked.
      if (!ReadStandingFloat(*this, source, column.ownFill, first, second, raw) ||
          static_cast<double>(raw) == variable.fillValue)
        continue;
      if (variable.validMin != HvDat_k_undefinedDouble && variable.validMax != HvDat_k_undefinedDouble &&
          (raw < variable.validMin || raw > variable.validMax))
      {
        if (outOfRangeText.empty())
          outOfRangeText = HvStc_g_catManager.GetInfo(k_system, k_outOfRangeInfo);
        const std::string warning = outOfRangeText + variable.standardName;
        if (Find(warnings, warning) < 0)
          warnings.push_back(warning);
        continue;
      }
      HvDatMeasure measure(variable.code, HvStcTools_Round(raw, k_valueStep), HvDat_k_undefinedChar);
      if (!column.quality.empty())
        measure.SetQuality(ReadQuality(*this, column.quality, first, second));
      record->AddMeasure(measure);
    }
    // A level without any value gives no record.
    if (record->GetMeasureCount() > 0)
      profile.AddRecord(record.release());
  }
}

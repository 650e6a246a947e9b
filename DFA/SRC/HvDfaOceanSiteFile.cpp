#include "HvDfaOceanSiteFile.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLeveledRecord.h"
#include "HvDatTechData.h"
#include "HvStcCatManager.h"
#include "HvStcDirectory.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaOceanSiteFile", "1.7");
constexpr int k_system = HvStc_k_systemDataFile;

// Information texts of the two report warnings.
constexpr int k_depthAxisDroppedInfo = 10802;
constexpr int k_noStandardNameInfo = 10803;

const std::string HvDfa_k_dateTimeFormat = "%Y-%m-%dT%H:%M:%SZ";
constexpr int HvDfa_k_referenceYear = 1950;

// Dimension and coordinate variable names.
constexpr char k_time[] = "TIME";
constexpr char k_depth[] = "DEPTH";
constexpr char k_latitude[] = "LATITUDE";
constexpr char k_longitude[] = "LONGITUDE";
constexpr char k_position[] = "POSITION";
constexpr char k_timeQc[] = "TIME_QC";
constexpr char k_depthQc[] = "DEPTH_QC";
constexpr char k_positionQc[] = "POSITION_QC";
constexpr char k_qcSuffix[] = "_QC";
constexpr char k_dmSuffix[] = "_DM";
// The only processing mode written: real time.
constexpr char k_realTimeMode = 'R';

// A fixed attribute of a variable.
struct FixedAttribute
{
  enum Kind
  {
    e_text,
    e_byte,
    e_char
  };
  const char* name;
  Kind kind;
  const char* text;
  int number;
};
using Att = FixedAttribute;

// A coordinate variable. Its attributes, in order: long_name, standard_name, units, positive
// (when given), valid_min and valid_max (doubles, also on the float coordinates), QC_indicator
// and QC_procedure (int 1), uncertainty and comment (a blank), axis, reference (when given).
struct Coordinate
{
  const char* name;
  HvDfa_e_ncType type;
  const char* dim;
  const char* longName;
  const char* standardName;
  const char* units;
  const char* positive;
  double validMin;
  double validMax;
  const char* axis;
  const char* reference;
};
constexpr Coordinate k_timeAxis = {k_time, HvDfa_e_ncDouble, k_time, "time", "time",
                                   "days since 1950-01-01T00:00:00Z", nullptr, 0, 90000, "T", nullptr};
constexpr Coordinate k_depthAxis = {k_depth, HvDfa_e_ncFloat, k_depth, "Depth of each measurement", "depth",
                                    "meters", "down", 0, 12000, "Z", "sea_level"};
constexpr Coordinate k_latitudeAxis = {k_latitude, HvDfa_e_ncFloat, k_latitude, "Latitude of each location",
                                       "latitude", "degrees_north", nullptr, -90, 90, "Y", nullptr};
constexpr Coordinate k_longitudeAxis = {k_longitude, HvDfa_e_ncFloat, k_longitude, "Longitude of each location",
                                        "longitude", "degrees_east", nullptr, -180, 180, "X", nullptr};
constexpr int k_qcIndicator = 1;
constexpr int k_qcProcedure = 1;
constexpr char k_blank[] = " ";

// Every quality variable. The fill value is the byte 0x80 (-128 as netCDF reads it); the flag
// values list nine values (no 6) against ten meanings, as the format has them.
constexpr FixedAttribute k_qualityAttributes[] = {
    {"long_name", Att::e_text, "quality flag", 0},
    {"conventions", Att::e_text, "OceanSites reference table 2", 0},
    {"_FillValue", Att::e_byte, nullptr, 0x80},
    {"valid_min", Att::e_byte, nullptr, 0},
    {"valid_max", Att::e_byte, nullptr, 9},
    {"flag_values", Att::e_text, "0, 1, 2, 3, 4, 5, 7, 8, 9", 0},
    {"flag_meanings", Att::e_text,
     "no_qc_performed good_data probably_good_data bad_data_that_are_potentially_correctable bad_data "
     "value_changed not_used nominal_value interpolated_value missing_value",
     0},
};

// Every processing-mode variable.
constexpr FixedAttribute k_modeAttributes[] = {
    {"long_name", Att::e_text, "method of data processing", 0},
    {"conventions", Att::e_text, "OceanSITES reference table 5", 0},
    {"flag_values", Att::e_text, "R, P, D, M", 0},
    {"flag_meanings", Att::e_text, "realtime post-recovery delayed-mode mixed", 0},
    {"_FillValue", Att::e_char, nullptr, ' '},
};

// The attributes of a parameter variable taken from the configuration, in the file's order, with
// the conversion of the configured text.
struct ConfiguredAttribute
{
  enum Kind
  {
    e_text,  // unchanged
    e_float, // atof, to float
    e_byte   // atoi, low 8 bits
  };
  const char* name;
  Kind kind;
};
using Conf = ConfiguredAttribute;
constexpr char k_standardName[] = "standard_name";
constexpr ConfiguredAttribute k_parameterAttributes[] = {
    {"long_name", Conf::e_text},      {k_standardName, Conf::e_text},        {"units", Conf::e_text},
    {"_FillValue", Conf::e_float},    {"QC_procedure", Conf::e_byte},        {"valid_min", Conf::e_float},
    {"valid_max", Conf::e_float},     {"comment", Conf::e_text},             {"sensor_depth", Conf::e_float},
    {"sensor_mount", Conf::e_text},   {"sensor_orientation", Conf::e_text},  {"ancillary_variables", Conf::e_text},
    {"uncertainty", Conf::e_float},   {"accuracy", Conf::e_float},           {"precision", Conf::e_float},
    {"resolution", Conf::e_float},    {"cell_methods", Conf::e_text},        {"DM_indicator", Conf::e_text},
};

// Computed global attributes.
constexpr char k_dateUpdate[] = "date_update";
constexpr char k_history[] = "history";
constexpr char k_id[] = "id";
constexpr char k_latMin[] = "geospatial_lat_min";
constexpr char k_latMax[] = "geospatial_lat_max";
constexpr char k_lonMin[] = "geospatial_lon_min";
constexpr char k_lonMax[] = "geospatial_lon_max";
constexpr char k_verticalMin[] = "geospatial_vertical_min";
constexpr char k_verticalMax[] = "geospatial_vertical_max";
constexpr char k_timeStart[] = "time_coverage_start";
constexpr char k_timeEnd[] = "time_coverage_end";
constexpr char k_creation[] = " : Creation";
constexpr char k_boundFormat[] = "%g";
// The value of a computed attribute that has no value.
constexpr char k_noValue[] = " ";

// The global attributes, in the file's order.
constexpr const char* k_globalAttributes[] = {
    "data_type",         "format_version",
    "platform_code",     k_dateUpdate,
    "institution",       "site_code",
    "wmo_platform_code", "source",
    k_history,           "data_mode",
    "quality_control_indicator", "quality_index",
    "references",        "comment",
    "conventions",       "netcdf_version",
    "title",             "summary",
    "naming_authority",  k_id,
    "cdm_data_type",     "area",
    k_latMin,            k_latMax,
    k_lonMin,            k_lonMax,
    k_verticalMin,       k_verticalMax,
    k_timeStart,         k_timeEnd,
    "institution_references", "contact",
    "author",            "data_assembly_center",
    "pi_name",           "distribution_statement",
    "citation",          "update_interval",
    "qc_manual",
};

// A quality character as a netCDF byte: its code minus 48, kept to 8 bits ("0" to "9" give 0 to 9).
unsigned char QualityByte(char quality) { return static_cast<unsigned char>(quality - '0'); }

// Bound rule: an undefined value changes nothing; an undefined bound takes any defined value.
void UpdateBounds(double value, double& minimum, double& maximum)
{
  if (value == HvDat_k_undefinedDouble)
    return;
  if (minimum == HvDat_k_undefinedDouble || minimum > value)
    minimum = value;
  if (maximum == HvDat_k_undefinedDouble || maximum < value)
    maximum = value;
}

// The value of a record's measure of that code; undefined when it has none.
double MeasureValue(const HvDatRecord& record, const std::string& code)
{
  return record.HasMeasure(code) ? record.GetMeasure(code).GetValue() : HvDat_k_undefinedDouble;
}

// The depth of a record: its DEPH measure with that measure's quality, or the undefined markers.
HvDatMeasure RecordDepth(const HvDatRecord& record)
{
  static const std::string depthCode = HvDat_k_GF3Depth;
  if (record.HasMeasure(depthCode))
    return record.GetMeasure(depthCode);
  return HvDatMeasure();
}

std::string BoundText(double value)
{
  return value != HvDat_k_undefinedDouble ? HvStcTools_ToString(value, k_boundFormat) : k_noValue;
}

std::string DateText(const HvPltTime& time)
{
  return time.IsValid() ? HvStcTools_ToString(time, HvDfa_k_dateTimeFormat) : k_noValue;
}
} // namespace

HvDfaOceanSiteFile::HvDfaOceanSiteFile() = default;

HvDfaOceanSiteFile::~HvDfaOceanSiteFile() = default;

void HvDfaOceanSiteFile::Open(const std::string& name, const std::string& mode)
{
  k_unit.Guard(k_system, __LINE__, 6600, [&] {
    ForgetVariables();
    HvDfaNetCdfFile::Open(name, mode);
    fileName = name;
  });
}

void HvDfaOceanSiteFile::ForgetVariables()
{
  coordinates = Coordinates();
  columns.clear();
  depthIndex.clear();
}

// ---- Definition

void HvDfaOceanSiteFile::Init(const std::vector<HvDatProfile*>& profiles)
{
  k_unit.Guard(k_system, __LINE__, 6603, [&] {
    ForgetVariables();
    HvPltTime first;
    HvPltTime last;
    double lonMin = HvDat_k_undefinedDouble;
    double lonMax = HvDat_k_undefinedDouble;
    double latMin = HvDat_k_undefinedDouble;
    double latMax = HvDat_k_undefinedDouble;
    double verticalMin = HvDat_k_undefinedDouble;
    double verticalMax = HvDat_k_undefinedDouble;
    int levelCount = 0;
    ComputeDistinctDimensionsFromProfiles(profiles, first, last, lonMin, lonMax, latMin, latMax, verticalMin,
                                          verticalMax, levelCount);
    std::vector<double> depths;
    std::vector<char> qualities;
    if (std::find(gf3Codes.begin(), gf3Codes.end(), HvDat_k_GF3Depth) != gf3Codes.end())
      ComputeDistinctDepthFromProfiles(profiles, levelCount, depths, qualities);
    InitDimensions(static_cast<int>(profiles.size()), levelCount);
    InitVariables(depths, qualities);
    ComputeDynamicAttributes(first, last, lonMin, lonMax, latMin, latMax, verticalMin, verticalMax);
    InitAttributes();
    // With a depth axis, each record's cells go to the index of its own depth.
    for (size_t k = 0; k < depths.size(); ++k)
      depthIndex.emplace(depths[k], static_cast<long>(k));
  });
}

void HvDfaOceanSiteFile::ComputeDistinctDimensionsFromProfiles(const std::vector<HvDatProfile*>& profiles,
                                                               HvPltTime& first, HvPltTime& last, double& lonMin,
                                                               double& lonMax, double& latMin, double& latMax,
                                                               double& verticalMin, double& verticalMax,
                                                               int& levelCount)
{
  k_unit.Guard(k_system, __LINE__, 6604, [&] {
    first = HvDat_k_undefinedDateTime;
    last = HvDat_k_undefinedDateTime;
    lonMin = lonMax = latMin = latMax = HvDat_k_undefinedDouble;
    verticalMin = verticalMax = HvDat_k_undefinedDouble;
    levelCount = 0;
    // An empty list has nothing to scan: every result stays undefined.
    if (profiles.empty())
      return;
    const HvDatPosition start = profiles.front()->GetPosition();
    first = last = profiles.front()->GetDateTime();
    lonMin = lonMax = start.GetLongitude().Get();
    latMin = latMax = start.GetLatitude().Get();

    const std::string pressure = HvDat_k_GF3Pressure;
    const std::string depth = HvDat_k_GF3Depth;
    std::unordered_set<std::string> known(gf3Codes.begin(), gf3Codes.end());
    for (const HvDatProfile* profile : profiles)
    {
      for (const std::string& code : profile->GetAllMeasureTypes())
      {
        if (!known.insert(code).second)
          continue;
        // The vertical codes stand first, the one found later before the other.
        if (code == pressure || code == depth)
          gf3Codes.insert(gf3Codes.begin(), code);
        else
          gf3Codes.push_back(code);
      }
      const HvPltTime dateTime = profile->GetDateTime();
      if (dateTime < first)
        first = dateTime;
      if (dateTime > last)
        last = dateTime;
      const HvDatPosition position = profile->GetPosition();
      UpdateBounds(position.GetLongitude().Get(), lonMin, lonMax);
      UpdateBounds(position.GetLatitude().Get(), latMin, latMax);
      const int count = profile->GetRecordCount();
      levelCount = std::max(levelCount, count);
      for (int j = 0; j < count; ++j)
      {
        // The DEPH measure when there is one, even with an undefined value, else PRES.
        const HvDatRecord& record = *profile->GetRecord(j);
        const std::string& vertical = record.HasMeasure(depth) ? depth : pressure;
        UpdateBounds(MeasureValue(record, vertical), verticalMin, verticalMax);
      }
    }
  });
}

void HvDfaOceanSiteFile::ComputeDistinctDepthFromProfiles(const std::vector<HvDatProfile*>& profiles, int levelCount,
                                                          std::vector<double>& depths, std::vector<char>& qualities)
{
  k_unit.Guard(k_system, __LINE__, 6605, [&] {
    std::unordered_set<int> levels;
    // Exact comparison; the undefined depth counts as one depth.
    std::unordered_set<double> seen(depths.begin(), depths.end());
    for (const HvDatProfile* profile : profiles)
      for (int j = 0; j < profile->GetRecordCount(); ++j)
      {
        const HvDatRecord* record = profile->GetRecord(j);
        const auto* leveled = dynamic_cast<const HvDatLeveledRecord*>(record);
        levels.insert(leveled != nullptr ? leveled->GetLevel() : HvDat_k_undefinedInt);
        const HvDatMeasure depth = RecordDepth(*record);
        if (seen.insert(depth.GetValue()).second)
        {
          depths.push_back(depth.GetValue());
          qualities.push_back(depth.GetQuality());
        }
      }
    if (depths.size() == static_cast<size_t>(levelCount) && levels.size() == static_cast<size_t>(levelCount))
      return;
    HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, k_depthAxisDroppedInfo));
    depths.clear();
    qualities.clear();
  });
}

void HvDfaOceanSiteFile::InitDimensions(int profileCount, int levelCount)
{
  k_unit.Guard(k_system, __LINE__, 6608, [&] {
    AddDim(k_time, 0);
    // A size of 0 would make another unlimited dimension: no levels (or no profiles) give 1.
    AddDim(k_depth, levelCount > 0 ? levelCount : 1);
    const long positions = profileCount > 0 ? profileCount : 1;
    AddDim(k_latitude, positions);
    AddDim(k_longitude, positions);
    AddDim(k_position, positions);
  });
}

namespace
{
void AddFixedAttributes(HvDfaNetCdfFile& file, const std::string& var, const FixedAttribute* begin,
                        const FixedAttribute* end)
{
  for (const FixedAttribute* att = begin; att != end; ++att)
  {
    switch (att->kind)
    {
    case Att::e_text:
      file.AddVarAtt(var, att->name, std::string(att->text));
      break;
    case Att::e_byte:
      file.AddVarAtt(var, att->name, static_cast<unsigned char>(att->number));
      break;
    case Att::e_char:
      file.AddVarAtt(var, att->name, static_cast<char>(att->number));
      break;
    }
  }
}

template <size_t N>
void AddFixedAttributes(HvDfaNetCdfFile& file, const std::string& var, const FixedAttribute (&table)[N])
{
  AddFixedAttributes(file, var, table, table + N);
}

void DefineCoordinate(HvDfaNetCdfFile& file, const Coordinate& axis)
{
  file.AddVar(axis.name, axis.type, axis.dim);
  file.AddVarAtt(axis.name, "long_name", std::string(axis.longName));
  file.AddVarAtt(axis.name, "standard_name", std::string(axis.standardName));
  file.AddVarAtt(axis.name, "units", std::string(axis.units));
  if (axis.positive != nullptr)
    file.AddVarAtt(axis.name, "positive", std::string(axis.positive));
  file.AddVarAtt(axis.name, "valid_min", axis.validMin);
  file.AddVarAtt(axis.name, "valid_max", axis.validMax);
  file.AddVarAtt(axis.name, "QC_indicator", k_qcIndicator);
  file.AddVarAtt(axis.name, "QC_procedure", k_qcProcedure);
  file.AddVarAtt(axis.name, "uncertainty", std::string(k_blank));
  file.AddVarAtt(axis.name, "comment", std::string(k_blank));
  file.AddVarAtt(axis.name, "axis", std::string(axis.axis));
  if (axis.reference != nullptr)
    file.AddVarAtt(axis.name, "reference", std::string(axis.reference));
}
} // namespace

void HvDfaOceanSiteFile::InitVariables(std::vector<double>& depths, std::vector<char>& qualities)
{
  k_unit.Guard(k_system, __LINE__, 6609, [&] {
    DefineCoordinate(*this, k_timeAxis);
    AddVar(k_timeQc, HvDfa_e_ncByte, k_time);
    AddFixedAttributes(*this, k_timeQc, k_qualityAttributes);
    DefineCoordinate(*this, k_depthAxis);
    AddVar(k_depthQc, HvDfa_e_ncByte, k_depth);
    AddFixedAttributes(*this, k_depthQc, k_qualityAttributes);

    for (size_t k = 0; k < depths.size(); ++k)
    {
      const long index = static_cast<long>(k);
      if (depths[k] != HvDat_k_undefinedDouble)
        PutValue(k_depth, static_cast<float>(depths[k]), index, -1, -1, -1);
      if (k < qualities.size() && qualities[k] != HvDat_k_undefinedChar)
        PutValue(k_depthQc, QualityByte(qualities[k]), index, -1, -1, -1);
    }

    DefineCoordinate(*this, k_latitudeAxis);
    DefineCoordinate(*this, k_longitudeAxis);
    AddVar(k_positionQc, HvDfa_e_ncByte, k_position);
    AddFixedAttributes(*this, k_positionQc, k_qualityAttributes);

    for (const std::string& code : gf3Codes)
      DefineParameter(code);
  });
}

void HvDfaOceanSiteFile::DefineParameter(const std::string& code)
{
  // A code may not take the name of a variable already defined (TIME, DEPTH, LATITUDE, ...).
  if (CheckVarNameExistence(code) != 0)
    k_unit.Fail(k_system, __LINE__, 6610, code);
  AddVar(code, HvDfa_e_ncFloat, k_time, k_depth);
  const std::string lower = HvStcTools_ToLower(code);
  const std::string prefix = lower + ".";
  for (const ConfiguredAttribute& att : k_parameterAttributes)
  {
    const std::string key = prefix + att.name;
    if (config.HasTechData(key) == 0)
    {
      // A missing standard name is written empty, with a report warning.
      if (att.name == k_standardName)
      {
        HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, k_noStandardNameInfo) + lower);
        AddVarAtt(code, att.name, std::string());
      }
      continue;
    }
    const std::string text = config.GetTechData(key).GetStringValue();
    switch (att.kind)
    {
    case Conf::e_text:
      AddVarAtt(code, att.name, text);
      break;
    case Conf::e_float:
      AddVarAtt(code, att.name, static_cast<float>(std::atof(text.c_str())));
      break;
    case Conf::e_byte:
      // atoi kept to its low 8 bits; strtol gives the same bits and no overflow of an int.
      AddVarAtt(code, att.name, static_cast<unsigned char>(std::strtol(text.c_str(), nullptr, 10)));
      break;
    }
  }
  AddVar(code + k_qcSuffix, HvDfa_e_ncByte, k_time, k_depth);
  AddFixedAttributes(*this, code + k_qcSuffix, k_qualityAttributes);
  AddVar(code + k_dmSuffix, HvDfa_e_ncChar, k_time, k_depth);
  AddFixedAttributes(*this, code + k_dmSuffix, k_modeAttributes);
}

void HvDfaOceanSiteFile::ComputeDynamicAttributes(HvPltTime& first, HvPltTime& last, double& lonMin, double& lonMax,
                                                  double& latMin, double& latMax, double& verticalMin,
                                                  double& verticalMax)
{
  k_unit.Guard(k_system, __LINE__, 6611, [&] {
    const std::string now = HvStcTools_ToString(HvPltTime::Now(), HvDfa_k_dateTimeFormat);
    std::vector<std::string> pieces;
    HvStcTools_Split(HvStcDirectory::GetName(fileName), '.', pieces, 0);
    // A name with nothing after its last "/" gives the empty id.
    const std::string id = pieces.empty() ? std::string() : pieces.front();
    const std::pair<const char*, std::string> computed[] = {
        {k_dateUpdate, now},
        {k_history, now + k_creation},
        {k_id, id},
        {k_latMin, BoundText(latMin)},
        {k_latMax, BoundText(latMax)},
        {k_lonMin, BoundText(lonMin)},
        {k_lonMax, BoundText(lonMax)},
        {k_verticalMin, BoundText(verticalMin)},
        {k_verticalMax, BoundText(verticalMax)},
        {k_timeStart, DateText(first)},
        {k_timeEnd, DateText(last)},
    };
    for (const auto& entry : computed)
      config.AddTechData(HvDatTechData(entry.first, entry.second));
  });
}

void HvDfaOceanSiteFile::InitAttributes()
{
  k_unit.Guard(k_system, __LINE__, 6612, [&] {
    for (const char* name : k_globalAttributes)
      if (config.HasTechData(name) != 0)
        AddAtt(name, config.GetTechData(name).GetStringValue());
  });
}

// ---- Data

const HvDfaOceanSiteFile::Coordinates& HvDfaOceanSiteFile::GetCoordinates()
{
  if (!coordinates.resolved)
  {
    coordinates.time = FindVariable(k_time);
    coordinates.timeQuality = FindVariable(k_timeQc);
    coordinates.latitude = FindVariable(k_latitude);
    coordinates.longitude = FindVariable(k_longitude);
    coordinates.positionQuality = FindVariable(k_positionQc);
    coordinates.reference = HvPltTime(HvPltDate(1, 1, HvDfa_k_referenceYear));
    coordinates.resolved = true;
  }
  return coordinates;
}

const HvDfaOceanSiteFile::Columns& HvDfaOceanSiteFile::GetColumns(const std::string& code)
{
  const auto found = columns.find(code);
  if (found != columns.end())
    return found->second;
  Columns resolved;
  resolved.value = FindVariable(code);
  if (!resolved.value.IsValid())
    k_unit.Fail(k_system, __LINE__, 6607, code);
  resolved.quality = FindVariable(code + k_qcSuffix);
  resolved.mode = FindVariable(code + k_dmSuffix);
  return columns.emplace(code, resolved).first->second;
}

long HvDfaOceanSiteFile::DepthIndex(const HvDatRecord& record, long position) const
{
  if (depthIndex.empty())
    return position;
  const auto found = depthIndex.find(RecordDepth(record).GetValue());
  // A depth outside the axis (a profile that was not scanned) keeps its position.
  return found != depthIndex.end() ? found->second : position;
}

void HvDfaOceanSiteFile::SetProfile(const HvDatProfile& profile, int index)
{
  k_unit.Guard(k_system, __LINE__, 6606, [&] {
    const Coordinates& axes = GetCoordinates();
    const long i = index;
    // Through the variable found once; by name when the file lacks it, so the layer reports it.
    const auto put = [&](const Variable& var, const char* name, auto value) {
      if (var.IsValid())
        PutValue(var, value, i, -1, -1, -1);
      else
        PutValue(name, value, i, -1, -1, -1);
    };
    const HvPltTime dateTime = profile.GetDateTime();
    if (dateTime != HvDat_k_undefinedDateTime)
    {
      const double days = HvStcTools_ToJuld(dateTime, axes.reference);
      if (axes.time.IsValid())
        PutValue(axes.time, days, i, -1, -1);
      else
        PutValue(k_time, days, i, -1, -1);
      const char quality = profile.GetDateTimeQuality();
      if (quality != HvDat_k_undefinedChar)
        put(axes.timeQuality, k_timeQc, QualityByte(quality));
    }
    const HvDatPosition position = profile.GetPosition();
    const double latitude = position.GetLatitude().Get();
    const double longitude = position.GetLongitude().Get();
    if (latitude != HvDat_k_undefinedDouble && longitude != HvDat_k_undefinedDouble)
    {
      put(axes.latitude, k_latitude, static_cast<float>(latitude));
      put(axes.longitude, k_longitude, static_cast<float>(longitude));
      if (position.GetQuality() != HvDat_k_undefinedChar)
        put(axes.positionQuality, k_positionQc, QualityByte(position.GetQuality()));
    }
    for (int j = 0; j < profile.GetRecordCount(); ++j)
    {
      const HvDatRecord& record = *profile.GetRecord(j);
      const long level = DepthIndex(record, j);
      for (int k = 0; k < record.GetMeasureCount(); ++k)
      {
        const HvDatMeasure measure = record.GetMeasure(k);
        const Columns& target = GetColumns(measure.Type());
        if (measure.GetValue() != HvDat_k_undefinedDouble)
          PutValue(target.value, static_cast<float>(measure.GetValue()), i, level, -1, -1);
        if (measure.GetQuality() != HvDat_k_undefinedChar && target.quality.IsValid())
          PutValue(target.quality, QualityByte(measure.GetQuality()), i, level, -1, -1);
        if (target.mode.IsValid())
          PutValue(target.mode, k_realTimeMode, i, level, -1, -1);
      }
    }
  });
}

#include "HvDfaOceanSiteFile.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <netcdf.h>
#include <string>
#include <type_traits>
#include <vector>

#include "HvDatAttribute.h"
#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatPosition.h"
#include "HvDatTechData.h"
#include "HvDfaErrorMsg.h"
#include "HvDfaInfoMsg.h"
#include "HvDfaOceanSiteScan.h"
#include "HvDfaOceanSiteSize.h"
#include "HvDfaProfileCollection.h"
#include "HvDfaQualityFlagCheck.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcDirectory.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaOceanSiteFile", "1.7");
constexpr int k_system = HvStc_k_systemDataFile;

const std::string HvDfa_k_dateTimeFormat = "%Y-%m-%dT%H:%M:%SZ";

// Dimension and coordinate variable names.
constexpr char k_depth[] = "DEPTH";
// The second dimension of a file whose depths make no axis: a record's place in its profile. With
// no DEPTH dimension nor variable, no tool can take it for a depth (a DEPTH coordinate without
// values would be selected by value all the same).
constexpr char k_level[] = "LEVEL";
constexpr char k_latitude[] = "LATITUDE";
constexpr char k_longitude[] = "LONGITUDE";
constexpr char k_position[] = "POSITION";
constexpr char k_depthQc[] = "DEPTH_QC";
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
    e_char,
    e_bytes // `number` bytes from `bytes`
  };
  const char* name;
  Kind kind;
  const char* text;
  int number = 0;
  const unsigned char* bytes = nullptr;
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
constexpr Coordinate k_timeAxis = {
    HvDfa_k_time, HvDfa_e_ncDouble, HvDfa_k_time, "time", "time", "days since 1950-01-01T00:00:00Z", nullptr, 0, 90000,
    "T",          nullptr};
constexpr Coordinate k_depthAxis = {
    k_depth, HvDfa_e_ncFloat, k_depth, "Depth of each measurement", "depth", "meters", "down", 0, 12000,
    "Z",     "sea_level"};
constexpr Coordinate k_latitudeAxis = {
    k_latitude, HvDfa_e_ncFloat, k_latitude, "Latitude of each location", "latitude", "degrees_north", nullptr, -90, 90,
    "Y",        nullptr};
constexpr Coordinate k_longitudeAxis = {k_longitude, HvDfa_e_ncFloat,
                                        k_longitude, "Longitude of each location",
                                        "longitude", "degrees_east",
                                        nullptr,     -180,
                                        180,         "X",
                                        nullptr};
constexpr int k_qcIndicator = 1;
constexpr int k_qcProcedure = 1;
constexpr char k_blank[] = " ";

// The quality flags, one per meaning of flag_meanings, in the type of the quality variables: a
// flag-aware reader pairs the n-th value with the n-th meaning.
constexpr unsigned char k_qualityFlags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Every quality variable. The fill value is the byte 0x80 (-128 as netCDF reads it).
constexpr FixedAttribute k_qualityAttributes[] = {
    {"long_name", Att::e_text, "quality flag"},
    {"conventions", Att::e_text, "OceanSites reference table 2"},
    {"_FillValue", Att::e_byte, nullptr, HvDfa_k_qualityFill},
    {"valid_min", Att::e_byte, nullptr, 0},
    {"valid_max", Att::e_byte, nullptr, 9},
    {"flag_values", Att::e_bytes, nullptr, static_cast<int>(std::size(k_qualityFlags)), k_qualityFlags},
    {"flag_meanings", Att::e_text,
     "no_qc_performed good_data probably_good_data bad_data_that_are_potentially_correctable bad_data "
     "value_changed not_used nominal_value interpolated_value missing_value"},
};

// Every processing-mode variable.
constexpr FixedAttribute k_modeAttributes[] = {
    {"long_name", Att::e_text, "method of data processing"},
    {"conventions", Att::e_text, "OceanSITES reference table 5"},
    {"flag_values", Att::e_text, "R, P, D, M"},
    {"flag_meanings", Att::e_text, "realtime post-recovery delayed-mode mixed"},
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
constexpr ConfiguredAttribute k_parameterAttributes[] = {
    {"long_name", Conf::e_text},
    {HvDfa_k_standardName, Conf::e_text},
    {"units", Conf::e_text},
    {HvDfa_k_fillValue, Conf::e_float},
    {"QC_procedure", Conf::e_byte},
    {HvDfa_k_validMin, Conf::e_float},
    {HvDfa_k_validMax, Conf::e_float},
    {"comment", Conf::e_text},
    {"sensor_depth", Conf::e_float},
    {"sensor_mount", Conf::e_text},
    {"sensor_orientation", Conf::e_text},
    {"ancillary_variables", Conf::e_text},
    {"uncertainty", Conf::e_float},
    {"accuracy", Conf::e_float},
    {"precision", Conf::e_float},
    {"resolution", Conf::e_float},
    {"cell_methods", Conf::e_text},
    {"DM_indicator", Conf::e_text},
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
    "data_type",
    "format_version",
    "platform_code",
    k_dateUpdate,
    "institution",
    "site_code",
    "wmo_platform_code",
    "source",
    k_history,
    "data_mode",
    "quality_control_indicator",
    "quality_index",
    "references",
    "comment",
    "conventions",
    "netcdf_version",
    "title",
    "summary",
    "naming_authority",
    k_id,
    "cdm_data_type",
    "area",
    k_latMin,
    k_latMax,
    k_lonMin,
    k_lonMax,
    k_verticalMin,
    k_verticalMax,
    k_timeStart,
    k_timeEnd,
    "institution_references",
    "contact",
    "author",
    "data_assembly_center",
    "pi_name",
    "distribution_statement",
    "citation",
    "update_interval",
    "qc_manual",
};

// The global attributes that every OceanSITES file must carry and that only the parameter file
// gives (date_update is computed).
constexpr const char* k_requiredGlobalAttributes[] = {"data_type", "format_version", "platform_code", "site_code",
                                                      "data_mode"};

// A quality character as a netCDF byte: its code minus 48, kept to 8 bits ("0" to "9" give 0 to 9).
unsigned char QualityByte(char quality) { return static_cast<unsigned char>(quality - '0'); }
// Whether a quality is written: a flag never set, or the NUL of a missing flag character, leaves
// the quality variable's fill value, which every reader takes as no flag.
bool WritesQuality(char quality) { return quality != HvDat_k_undefinedChar && quality != HvDfa_k_noFlag; }

// A record's line as a warning names it.
std::string LineText(const HvDatRecord* record)
{
  const auto* leveled = dynamic_cast<const HvDatLeveledRecord*>(record);
  const int line = leveled != nullptr ? leveled->GetLine() : 0;
  if (line == 0)
    return "line unknown";
  return "line " + HvDatLeveledRecord::LineNumberText(line);
}
// The line of a record as records are put in input order: records without a known line come last.
int SortLine(const HvDatRecord* record)
{
  const auto* leveled = dynamic_cast<const HvDatLeveledRecord*>(record);
  const int line = leveled != nullptr ? leveled->GetLine() : 0;
  return line > 0 ? line : std::numeric_limits<int>::max();
}
// The record that stands first in the input: the smallest known line.
template <class T, class Record>
const T& FirstByLine(const std::vector<T>& items, Record record)
{
  return *std::min_element(items.begin(), items.end(),
                           [&](const T& a, const T& b) { return SortLine(record(a)) < SortLine(record(b)); });
}
// The measures of a record, as "TEMP 12.5, PSAL 38.1".
std::string MeasuresText(const HvDatRecord& record)
{
  std::string text;
  for (const HvDatMeasure& measure : record.Measures())
  {
    if (!text.empty())
      text += ", ";
    text += measure.Type() + " " +
            (measure.GetValue() == HvDat_k_undefinedDouble ? std::string("no value")
                                                           : HvStcTools_ToString(measure.GetValue(), "%g"));
  }
  return text;
}

// A bound as text: the shortest text that reads back to the bound as the file stores it, a float
// (coordinates, DEPH and PRES are float variables), so that the bounds hold every stored value;
// six significant digits could leave out a longitude of 178.4535 with a maximum of 178.453. A
// text that "%g" gives and that reads back already is kept as it is.
std::string BoundText(double value)
{
  if (value == HvDat_k_undefinedDouble)
    return k_noValue;
  const std::string plain = HvStcTools_ToString(value, k_boundFormat);
  // Beyond the range of a float (or not a number) no float holds the value: its plain text.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
    return plain;
  const float stored = static_cast<float>(value);
  const auto readsBack = [stored](const char* text) { return std::strtof(text, nullptr) == stored; };
  if (readsBack(plain.c_str()))
    return plain;
  char text[32]; // no-mutate: a capacity only
  // Nine significant digits give any float back.
  for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits)
  {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(stored));
    if (readsBack(text))
      break;
  }
  return text;
}

// A code that the netCDF library takes as the name of its variables (the code and the code with
// a suffix): the library's rule (a letter, digit or underscore first; then no "/" and no control
// character; no blank at the end; fewer than NC_MAX_NAME characters, the most that the library's
// variable objects hold), kept to ASCII so that no normalisation of Unicode comes into it. A code
// from an input or parameter file that breaks it would make the library stop the process.
bool IsVariableName(const std::string& name)
{
  if (name.empty() || name.back() == ' ' || name.size() + std::strlen(HvDfa_k_qcSuffix) >= NC_MAX_NAME)
    return false;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (!std::isalnum(first) && first != '_')
    return false;
  for (char c : name)
  {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || c == '/')
      return false;
  }
  return true;
}

std::string DateText(const HvPltTime& time)
{
  return time.IsValid() ? HvStcTools_ToString(time, HvDfa_k_dateTimeFormat) : k_noValue;
}
} // namespace

HvDfaOceanSiteFile::HvDfaOceanSiteFile() = default;

// The values still held reach the file before the base destructor closes it.
HvDfaOceanSiteFile::~HvDfaOceanSiteFile() { WriteHeldValues(); }

void HvDfaOceanSiteFile::Open(const std::string& name, const std::string& mode) { Open(name, mode, name); }

void HvDfaOceanSiteFile::Open(const std::string& name, const std::string& mode, const std::string& shown)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_openOceanSitesFailed, [&] {
    ForgetVariables();
    HvDfaNetCdfFile::Open(name, mode, shown);
    fileName = name;
    openedName = name;
  });
}

void HvDfaOceanSiteFile::ForgetVariables()
{
  // What SetProfile holds reaches the file, which then fills its new records itself again.
  WriteHeldValues();
  coordinates = Coordinates();
  columns.clear();
  depthIndex.clear();
  leftOut.clear();
  lastDepthIndex.clear();
  levelsByPlace = false;
  fileRows.reset();
}

// ---- Definition

void HvDfaOceanSiteFile::Init(const std::vector<HvDatProfile*>& profiles)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_defineOceanSitesFailed, [&] {
    ForgetVariables();
    HvDfaOceanSiteScan::Result scan = Scan(profiles);
    // With a depth axis DEPTH has one index per depth, else one per record of the fullest profile.
    const int depthCount = scan.axis.depths.empty() ? scan.levelCount : static_cast<int>(scan.axis.depths.size());
    // Nothing is defined yet: a file that a small input would blow up, or that the disk cannot
    // hold, is refused before it takes any room.
    const HvDfaOceanSiteSize size(profiles.size(), static_cast<std::uint64_t>(depthCount), gf3Codes.size());
    size.CheckGrid(scan.valueCount);
    size.CheckFreeSpace(openedName, fileName);
    WarnDatesOutsideTimeRange(profiles, scan);
    WarnDepthsOutsideRange(profiles, scan.vertical);
    PlaceByDepthAxis(scan.axis, 0);
    WarnValuesOutsideValidRange(profiles);
    InitDimensions(static_cast<int>(profiles.size()), depthCount);
    InitVariables(scan.axis.depths, scan.axis.qualities);
    ComputeDynamicAttributes(scan.first, scan.last, scan.longitude.min, scan.longitude.max, scan.latitude.min,
                             scan.latitude.max, scan.vertical.min, scan.vertical.max);
    InitAttributes();
  });
}

void HvDfaOceanSiteFile::PlaceByDepthAxis(const HvDfaOceanSiteScan::Axis& axis, long firstIndex)
{
  depthIndex.clear();
  leftOut.clear();
  lastDepthIndex.clear();
  levelsByPlace = axis.fallback != HvDfaOceanSiteScan::Fallback::none;
  axisLevelCount = axis.levelCount;
  // With a depth axis, each record's cells go to the index of its own depth.
  for (size_t k = 0; k < axis.depths.size(); ++k)
    depthIndex.emplace(axis.depths[k], firstIndex + static_cast<long>(k));
  for (const HvDfaOceanSiteScan::Repeat& repeat : axis.repeats)
    leftOut.insert(repeat.record);
  leftOut.insert(axis.undepthed.begin(), axis.undepthed.end());
}

void HvDfaOceanSiteFile::PlaceByRecordPlace(int levelCount)
{
  k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_depthAxisByRecordPlace,
              HvStcTools_ToString(static_cast<int>(depthIndex.size())) + " depths, DEPTH of size " +
                  HvStcTools_ToString(levelCount));
  depthIndex.clear();
  leftOut.clear();
  lastDepthIndex.clear();
  levelsByPlace = true;
}

void HvDfaOceanSiteFile::WarnDepthsOutsideRange(const std::vector<HvDatProfile*>& profiles,
                                                const HvDfaOceanSiteScan::Range& vertical)
{
  // The scan's bounds tell at once whether any value lies outside; only then are the records looked at.
  const auto outside = [](double depth) {
    return depth != HvDat_k_undefinedDouble && (depth < k_depthAxis.validMin || depth > k_depthAxis.validMax);
  };
  if (!outside(vertical.min) && !outside(vertical.max))
    return;
  std::vector<std::pair<const HvDatRecord*, double>> found;
  for (const HvDatProfile* profile : profiles)
    for (int j = 0; j < profile->GetRecordCount(); ++j)
      if (const HvDatMeasure* depth = HvDfaOceanSiteScan::DepthMeasure(*profile->GetRecord(j)))
        if (outside(depth->GetValue()))
          found.emplace_back(profile->GetRecord(j), depth->GetValue());
  // Pressures alone beyond the range: no depth to name.
  if (found.empty())
    return;
  const auto& first = FirstByLine(found, [](const auto& item) { return item.first; });
  k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_depthOutsideRange,
              HvStcTools_ToString(first.second, "%g") + " (" + LineText(first.first) +
                  "; values outside : " + HvDfaProfileCollection::CountText(found.size()) + ")");
}

namespace
{
// The valid range that the configuration gives a parameter, as its float attributes hold it; a
// bound that is not given holds nothing back.
struct ValidRange
{
  bool configured = false;
  float min = -std::numeric_limits<float>::infinity();
  float max = std::numeric_limits<float>::infinity();
  std::string text; // "valid_min -2, valid_max 40"
  // The values outside it: their count, and the first by line with its record.
  std::uint64_t count = 0;
  const HvDatRecord* first = nullptr;
  double firstValue = 0.0;

  bool Outside(double value) const
  {
    const float stored = static_cast<float>(value);
    return stored < min || stored > max;
  }
};
} // namespace

// Once per file: kept out of the inlining that the per-value path of SetProfile needs (cold).
[[gnu::cold]] void HvDfaOceanSiteFile::WarnValuesOutsideValidRange(const std::vector<HvDatProfile*>& profiles) const
{
  // The ranges, by code number, of the parameters that the configuration gives one.
  std::vector<ValidRange> ranges;
  for (const std::string& code : gf3Codes)
  {
    const std::string prefix = HvStcTools_ToLower(code) + ".";
    ValidRange range;
    const std::pair<const char*, float*> bounds[] = {{HvDfa_k_validMin, &range.min}, {HvDfa_k_validMax, &range.max}};
    for (const auto& bound : bounds)
    {
      const std::string key = prefix + bound.first;
      if (config.HasTechData(key) == 0)
        continue;
      // As the attribute is written: atof, to float.
      *bound.second = static_cast<float>(std::atof(config.GetTechData(key).GetStringValue().c_str()));
      range.text += (range.configured ? ", " : "") + std::string(bound.first) + " " +
                    HvStcTools_ToString(static_cast<double>(*bound.second), "%g");
      range.configured = true;
    }
    if (!range.configured)
      continue;
    const HvDatCode measureCode(code);
    const std::size_t number = static_cast<std::size_t>(measureCode.Number());
    if (number >= ranges.size())
      ranges.resize(number + 1);
    ranges[number] = range;
  }
  // Without a configured range no value is masked: the values need no look.
  if (ranges.empty())
    return;
  for (const HvDatProfile* profile : profiles)
    for (int j = 0; j < profile->GetRecordCount(); ++j)
    {
      const HvDatRecord* record = profile->GetRecord(j);
      // A record that the depth axis leaves out is not written: its own warning names it.
      if (!leftOut.empty() && leftOut.count(record) != 0)
        continue;
      for (const HvDatMeasure& measure : record->Measures())
      {
        const std::size_t number = static_cast<std::size_t>(measure.Code().Number());
        if (number >= ranges.size() || !ranges[number].configured)
          continue;
        ValidRange& range = ranges[number];
        const double value = measure.GetValue();
        if (value == HvDat_k_undefinedDouble || !range.Outside(value))
          continue;
        ++range.count;
        if (range.first == nullptr || SortLine(record) < SortLine(range.first))
        {
          range.first = record;
          range.firstValue = value;
        }
      }
    }
  // Each parameter in the order of its variable.
  for (const std::string& code : gf3Codes)
  {
    const std::size_t number = static_cast<std::size_t>(HvDatCode(code).Number());
    if (number >= ranges.size() || ranges[number].count == 0)
      continue;
    const ValidRange& range = ranges[number];
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_valueOutsideValidRange,
                code + ", " + range.text + " : " + HvStcTools_ToString(range.firstValue, "%.9g") + " (" +
                    LineText(range.first) + "; values outside : " + HvDfaProfileCollection::CountText(range.count) +
                    ")");
  }
}

void HvDfaOceanSiteFile::WarnDatesOutsideTimeRange(const std::vector<HvDatProfile*>& profiles,
                                                   const HvDfaOceanSiteScan::Result& scan) const
{
  const HvPltTime reference(HvPltDate(1, 1, HvDfa_k_referenceYear));
  // The scan's earliest and latest dated profiles tell at once whether any date lies outside; only
  // then are the profiles looked at.
  const auto inside = [&](const HvPltTime& dateTime) {
    const double days = HvStcTools_ToJuld(dateTime, reference);
    return days >= k_timeAxis.validMin && days <= k_timeAxis.validMax;
  };
  if (scan.firstDated == HvDat_k_undefinedDateTime || (inside(scan.firstDated) && inside(scan.lastDated)))
    return;
  // The earliest and the latest dated profile, with the number of profiles on each side of the range.
  HvPltTime earliest;
  HvPltTime latest;
  int before = 0;
  int after = 0;
  for (const HvDatProfile* profile : profiles)
  {
    const HvPltTime dateTime = profile->GetDateTime();
    // An undated profile writes no TIME.
    if (dateTime == HvDat_k_undefinedDateTime)
      continue;
    const double days = HvStcTools_ToJuld(dateTime, reference);
    if (days < k_timeAxis.validMin)
    {
      ++before;
      if (before == 1 || dateTime < earliest)
        earliest = dateTime;
    }
    else if (days > k_timeAxis.validMax)
    {
      ++after;
      if (after == 1 || dateTime > latest)
        latest = dateTime;
    }
  }
  // Readers that honour valid_min and valid_max mask such a TIME; the attributes stay as they are.
  const auto warn = [](int line, const HvPltTime& date, int count) {
    k_unit.Warn(k_system, line, HvDfaErrorMsg::k_dateOutsideTimeRange,
                DateText(date) + " (profiles : " + HvStcTools_ToString(count, "%d") + ")");
  };
  if (before > 0)
    warn(__LINE__, earliest, before);
  if (after > 0)
    warn(__LINE__, latest, after);
}

HvDfaOceanSiteScan::Result HvDfaOceanSiteFile::Scan(const std::vector<HvDatProfile*>& profiles)
{
  // The scan cannot fail: its context message is never sent.
  const HvDfaOceanSiteScan::Result scan = k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_scanDimensionsFailed,
                                                       [&] { return HvDfaOceanSiteScan::Scan(profiles, gf3Codes); });
  // The warnings of the depth axis, as ComputeDistinctDepthFromProfiles gives them.
  // no-mutate below: a context message never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_buildDepthAxisFailed, [&] { // no-mutate: see above
    WarnAxisFallback(scan.axis);
    WarnLeftOut(scan.axis);
  });
  return scan;
}

void HvDfaOceanSiteFile::WarnAxisFallback(const HvDfaOceanSiteScan::Axis& axis)
{
  using Fallback = HvDfaOceanSiteScan::Fallback;
  if (axis.fallback == Fallback::manyDepths)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_noDepthAxis,
                HvDfaProfileCollection::CountText(axis.profileCount) + " profiles x " +
                    HvDfaProfileCollection::CountText(axis.distinctDepths) + " distinct depths for " +
                    HvDfaProfileCollection::CountText(axis.recordCount) + " records, more than " +
                    HvDfaProfileCollection::CountText(HvDfaOceanSiteScan::k_cellsPerRecord) +
                    " cells a record, and more than " +
                    HvDfaProfileCollection::CountText(HvDfaOceanSiteScan::k_depthsPerLevel) +
                    " depths for each of the " + HvStcTools_ToString(axis.levelCount, "%d") +
                    " records of the fullest profile");
  else if (axis.fallback == Fallback::sharedDepths)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_noDepthAxis,
                HvDfaProfileCollection::CountText(axis.sharedCount) + " of " +
                    HvDfaProfileCollection::CountText(axis.recordCount) +
                    " records share a depth with an earlier record of their date and time");
  else if (axis.fallback == Fallback::missingDepths)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_noDepthAxis,
                HvDfaProfileCollection::CountText(axis.undepthedCount) + " of " +
                    HvDfaProfileCollection::CountText(axis.recordCount) + " records have values but no depth");
}

void HvDfaOceanSiteFile::WarnLeftOut(const HvDfaOceanSiteScan::Axis& axis)
{
  if (!axis.undepthed.empty())
  {
    const HvDatRecord* first = FirstByLine(axis.undepthed, [](const HvDatRecord* record) { return record; });
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_recordWithoutDepth,
                LineText(first) + " (records left out : " + HvDfaProfileCollection::CountText(axis.undepthed.size()) +
                    ")");
  }
  // The exact repeats and those with other values, each kind named by its first line.
  for (const bool exact : {true, false})
  {
    std::vector<HvDfaOceanSiteScan::Repeat> kind;
    std::copy_if(axis.repeats.begin(), axis.repeats.end(), std::back_inserter(kind),
                 [exact](const HvDfaOceanSiteScan::Repeat& repeat) { return repeat.exact == exact; });
    if (kind.empty())
      continue;
    const HvDfaOceanSiteScan::Repeat& first =
        FirstByLine(kind, [](const HvDfaOceanSiteScan::Repeat& repeat) { return repeat.record; });
    const std::string where = DateText(first.profile->GetDateTime()) + ", depth " +
                              HvStcTools_ToString(HvDfaOceanSiteScan::RecordDepth(*first.record), "%g");
    const std::string count = "; records left out : " + HvDfaProfileCollection::CountText(kind.size());
    if (exact)
      k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_repeatedLine,
                  LineText(first.record) + ", the same as " + LineText(first.first) + " (" + where + ")" + count);
    else
      k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_repeatedDepth,
                  LineText(first.record) + " : " + MeasuresText(*first.record) + " (" + where + "); kept, " +
                      LineText(first.first) + " : " + MeasuresText(*first.first) + count);
  }
}

void HvDfaOceanSiteFile::ComputeDistinctDimensionsFromProfiles(const std::vector<HvDatProfile*>& profiles,
                                                               HvPltTime& first, HvPltTime& last, double& lonMin,
                                                               double& lonMax, double& latMin, double& latMax,
                                                               double& verticalMin, double& verticalMax,
                                                               int& levelCount)
{
  // The scan cannot fail: its context message is never sent.
  // no-mutate below: a context message never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_scanDimensionsFailed, [&] { // no-mutate: see above
    const HvDfaOceanSiteScan::Result scan = HvDfaOceanSiteScan::Extent(profiles, gf3Codes);
    first = scan.first;
    last = scan.last;
    lonMin = scan.longitude.min;
    lonMax = scan.longitude.max;
    latMin = scan.latitude.min;
    latMax = scan.latitude.max;
    verticalMin = scan.vertical.min;
    verticalMax = scan.vertical.max;
    levelCount = scan.levelCount;
  });
}

void HvDfaOceanSiteFile::ComputeDistinctDepthFromProfiles(const std::vector<HvDatProfile*>& profiles, int levelCount,
                                                          std::vector<double>& depths, std::vector<char>& qualities)
{
  // no-mutate below: a context message never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_buildDepthAxisFailed, [&] { // no-mutate: see above
    const HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::MakeAxis(profiles, levelCount);
    // SetProfile then places the records as Init would.
    PlaceByDepthAxis(axis, static_cast<long>(depths.size()));
    depths.insert(depths.end(), axis.depths.begin(), axis.depths.end());
    qualities.insert(qualities.end(), axis.qualities.begin(), axis.qualities.end());
    WarnAxisFallback(axis);
    WarnLeftOut(axis);
  });
}

void HvDfaOceanSiteFile::InitDimensions(int profileCount, int levelCount)
{
  fileRows.reset(); // the levels change: a read after this reads them again
  // The definitions report their failures through the library's error mode, never by the error
  // exception: this context message is never sent.
  // no-mutate below: a context message never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_defineDimensionsFailed, [&] { // no-mutate: see above
    // A size short of the axis's depths that holds each record's place (the record count of the
    // fullest profile, as the steps give it): the places are kept rather than the depths lost.
    // Shorter still, neither fits, which InitVariables tells (6647).
    if (!levelsByPlace && static_cast<long>(depthIndex.size()) > levelCount && levelCount >= axisLevelCount)
      PlaceByRecordPlace(levelCount);
    AddDim(HvDfa_k_time, 0);
    // A size of 0 would make another unlimited dimension: no levels (or no profiles) give 1.
    AddDim(LevelDimension(), levelCount > 0 ? levelCount : 1);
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
    case Att::e_bytes:
      file.AddVarAtt(var, att->name, std::vector<unsigned char>(att->bytes, att->bytes + att->number));
      break;
    }
  }
}

// One value of a variable of the DEPTH axis, which has that one dimension.
template <class T>
void PutAxisValue(HvDfaNetCdfFile& file, const char* var, T value, long index)
{
  file.PutValue(var, value, index, -1, -1, -1); // no-mutate: a variable of one dimension never reads the other indices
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
  fileRows.reset(); // the depths change: a read after this reads them again
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_defineVariablesFailed, [&] {
    DefineCoordinate(*this, k_timeAxis);
    AddVar(HvDfa_k_timeQc, HvDfa_e_ncByte, HvDfa_k_time);
    AddFixedAttributes(*this, HvDfa_k_timeQc, k_qualityAttributes);
    // Depths that make no axis have no DEPTH: the DEPH variable gives each value's depth.
    if (!levelsByPlace)
      DefineDepthAxis(depths, qualities);

    DefineCoordinate(*this, k_latitudeAxis);
    DefineCoordinate(*this, k_longitudeAxis);
    AddVar(HvDfa_k_positionQc, HvDfa_e_ncByte, k_position);
    AddFixedAttributes(*this, HvDfa_k_positionQc, k_qualityAttributes);

    for (const std::string& code : gf3Codes)
      DefineParameter(code);
  });
}

void HvDfaOceanSiteFile::DefineDepthAxis(const std::vector<double>& depths, const std::vector<char>& qualities)
{
  DefineCoordinate(*this, k_depthAxis);
  AddVar(k_depthQc, HvDfa_e_ncByte, k_depth);
  AddFixedAttributes(*this, k_depthQc, k_qualityAttributes);

  // More depths than DEPTH holds: a caller of the steps gave InitDimensions a size short of the
  // axis's depths and of the fullest profile's records (one that holds those records keeps their
  // places instead).
  const long depthSize = GetDimSize(k_depth);
  if (static_cast<long>(depths.size()) > depthSize)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_depthAxisBeyondDimension,
                HvStcTools_ToString(static_cast<int>(depths.size())) + " depths, DEPTH of size " +
                    HvStcTools_ToString(static_cast<int>(depthSize)));
  for (size_t k = 0; k < depths.size(); ++k)
  {
    const long index = static_cast<long>(k);
    if (depths[k] != HvDat_k_undefinedDouble)
      PutAxisValue(*this, k_depth, static_cast<float>(depths[k]), index);
    if (k < qualities.size() && WritesQuality(qualities[k]))
      PutAxisValue(*this, k_depthQc, QualityByte(qualities[k]), index);
  }
}

const char* HvDfaOceanSiteFile::LevelDimension() const { return levelsByPlace ? k_level : k_depth; }

void HvDfaOceanSiteFile::DefineParameter(const std::string& code)
{
  if (!IsVariableName(code))
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_codeNotAVariableName, code);
  // A code may not take the name of a variable already defined (TIME, DEPTH, LATITUDE, ...).
  if (CheckVarNameExistence(code) != 0)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_codeNamesExistingVariable, code);
  AddVar(code, HvDfa_e_ncFloat, HvDfa_k_time, LevelDimension());
  const std::string lower = HvStcTools_ToLower(code);
  const std::string prefix = lower + ".";
  for (const ConfiguredAttribute& att : k_parameterAttributes)
  {
    const std::string key = prefix + att.name;
    if (config.HasTechData(key) == 0)
    {
      // A missing standard name is written empty, with a report warning.
      if (att.name == HvDfa_k_standardName)
      {
        k_unit.WarnInfo(k_system, __LINE__, HvDfaInfoMsg::k_noStandardName, lower);
        AddVarAtt(code, att.name, std::string());
      }
      // The empty cells hold the library's default fill: declared, readers mask it instead of
      // taking it for a value.
      else if (std::strcmp(att.name, HvDfa_k_fillValue) == 0)
      {
        k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_noFillValue, lower);
        AddVarAtt(code, att.name, static_cast<float>(NC_FILL_FLOAT));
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
  AddVar(code + HvDfa_k_qcSuffix, HvDfa_e_ncByte, HvDfa_k_time, LevelDimension());
  AddFixedAttributes(*this, code + HvDfa_k_qcSuffix, k_qualityAttributes);
  AddVar(code + k_dmSuffix, HvDfa_e_ncChar, HvDfa_k_time, LevelDimension());
  AddFixedAttributes(*this, code + k_dmSuffix, k_modeAttributes);
}

std::vector<std::string> HvDfaOceanSiteFile::ParameterAttributeNames()
{
  std::vector<std::string> names;
  for (const ConfiguredAttribute& att : k_parameterAttributes)
    names.emplace_back(att.name);
  return names;
}

void HvDfaOceanSiteFile::ComputeDynamicAttributes(HvPltTime& first, HvPltTime& last, double& lonMin, double& lonMax,
                                                  double& latMin, double& latMax, double& verticalMin,
                                                  double& verticalMax)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_computeGlobalAttributesFailed, [&] {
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
  // Each attribute is there (HasTechData) and its definition reports a failure through the
  // library's error mode: this context message is never sent.
  // no-mutate below: a context message never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_writeGlobalAttributesFailed, [&] { // no-mutate: see above
    for (const char* name : k_globalAttributes)
      if (config.HasTechData(name) != 0)
        AddAtt(name, config.GetTechData(name).GetStringValue());
    std::string missing;
    for (const char* name : k_requiredGlobalAttributes)
      if (config.HasTechData(name) == 0)
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
      k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_missingGlobalAttributes, missing);
  });
}

// ---- Data

HvDfaTimeRowBuffer& HvDfaOceanSiteFile::Cells()
{
  if (cells != nullptr)
    return *cells;
  cells = std::make_unique<HvDfaTimeRowBuffer>(*this);
  // Every variable that SetProfile writes is named before its first cell, so that the windows
  // hold them all from the start.
  coordinates.time = cells->Column(HvDfa_k_time);
  coordinates.timeQuality = cells->Column(HvDfa_k_timeQc);
  coordinates.latitude = cells->Column(k_latitude);
  coordinates.longitude = cells->Column(k_longitude);
  coordinates.positionQuality = cells->Column(HvDfa_k_positionQc);
  coordinates.reference = HvPltTime(HvPltDate(1, 1, HvDfa_k_referenceYear));
  for (const std::string& code : gf3Codes)
    // A code without its variable is reported when a measure of it is written.
    if (FindVariable(code).IsValid())
      NameColumns(HvDatCode(code));
  return *cells;
}

void HvDfaOceanSiteFile::ResolveRow(HvDfaTimeRowBuffer& writer, Columns& columns)
{
  long width = 0;
  long qualityWidth = 0;
  long modeWidth = 0;
  columns.valuePlace = writer.Place<float>(columns.value, width);
  // A missing quality or mode variable takes no cell, so stands in with the value's width.
  const bool noQuality = columns.quality == k_noColumn;
  const bool noMode = columns.mode == k_noColumn;
  columns.qualityPlace = noQuality ? -1 : writer.Place<unsigned char>(columns.quality, qualityWidth);
  columns.modePlace = noMode ? -1 : writer.Place<char>(columns.mode, modeWidth);
  const bool held =
      columns.valuePlace >= 0 && (noQuality || columns.qualityPlace >= 0) && (noMode || columns.modePlace >= 0);
  const bool oneWidth = (noQuality || qualityWidth == width) && (noMode || modeWidth == width);
  columns.width = held && oneWidth ? width : 0;
}

const HvDfaOceanSiteFile::Columns& HvDfaOceanSiteFile::NameColumns(const HvDatCode& code)
{
  const size_t number = static_cast<size_t>(code.Number());
  HvDfaTimeRowBuffer& writer = Cells();
  Columns resolved;
  resolved.code = code;
  resolved.value = writer.Column(code.Text());
  if (!writer.Exists(resolved.value))
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_noVariableForCode, code.Text());
  const int quality = writer.Column(code.Text() + HvDfa_k_qcSuffix);
  const int mode = writer.Column(code.Text() + k_dmSuffix);
  // A missing quality or mode variable is not written.
  resolved.quality = writer.Exists(quality) ? quality : k_noColumn;
  resolved.mode = writer.Exists(mode) ? mode : k_noColumn;
  ResolveRow(writer, resolved);
  if (number >= columns.size())
    columns.resize(number + 1);
  columns[number] = resolved;
  return columns[number];
}

long HvDfaOceanSiteFile::DepthIndex(const HvDatRecord& record, long position)
{
  if (depthIndex.empty())
    return position;
  const double depth = HvDfaOceanSiteScan::RecordDepth(record);
  // The record at the same position of the profile before mostly has the same depth.
  const size_t slot = static_cast<size_t>(position);
  if (slot < lastDepthIndex.size() && lastDepthIndex[slot].first == depth)
    return lastDepthIndex[slot].second;
  const auto found = depthIndex.find(depth);
  // A depth outside the axis (a profile that was not scanned) keeps its position.
  const long index = found != depthIndex.end() ? found->second : position;
  if (slot >= lastDepthIndex.size())
    // no-mutate below: an empty slot's index is never read, its NaN equals no depth
    lastDepthIndex.resize(slot + 1, {std::numeric_limits<double>::quiet_NaN(), 0}); // no-mutate: see above
  lastDepthIndex[slot] = {depth, index};
  return index;
}

void HvDfaOceanSiteFile::WriteHeldValues()
{
  // The file closes, or is defined again: its levels are read again.
  fileRows.reset();
  if (cells == nullptr)
    return;
  cells->Write();
  cells.reset();
}

void HvDfaOceanSiteFile::SetMeasure(HvDfaTimeRowBuffer& writer, const HvDatMeasure& measure, long i, long level)
{
  const Columns& target = GetColumns(measure.Code());
  const double value = measure.GetValue();
  const char quality = measure.GetQuality();
  if (value != HvDat_k_undefinedDouble)
    writer.Put(target.value, i, level, static_cast<float>(value));
  if (WritesQuality(quality) && target.quality != k_noColumn)
    writer.Put(target.quality, i, level, QualityByte(quality));
  if (target.mode != k_noColumn)
    writer.Put(target.mode, i, level, k_realTimeMode);
}

void HvDfaOceanSiteFile::SetMeasure(HvDfaTimeRowBuffer& writer, const HvDatMeasure& measure, long i, long level,
                                    long& row, bool& touched)
{
  const Columns& target = GetColumns(measure.Code());
  // A cell that the row cannot take (a level outside the window's width, a column not held along
  // TIME, a window that does not hold i) goes through the writer, which checks it whole.
  if (row < 0 || level < 0 || level >= target.width)
  {
    SetMeasure(writer, measure, i, level);
    row = writer.RowOf(i);
    touched = false;
    return;
  }
  const double value = measure.GetValue();
  const char quality = measure.GetQuality();
  const bool writesValue = value != HvDat_k_undefinedDouble;
  const bool writesQuality = WritesQuality(quality) && target.quality != k_noColumn;
  if (!touched && (writesValue || writesQuality || target.mode != k_noColumn))
  {
    writer.TouchRow(i);
    touched = true;
  }
  if (writesValue)
    writer.PutInRow(target.valuePlace, row, level, static_cast<float>(value));
  if (writesQuality)
    writer.PutInRow(target.qualityPlace, row, level, QualityByte(quality));
  if (target.mode != k_noColumn)
    writer.PutInRow(target.modePlace, row, level, k_realTimeMode);
}

void HvDfaOceanSiteFile::SetProfile(const HvDatProfile& profile, int index)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_writeProfileFailed, [&] {
    HvDfaTimeRowBuffer& writer = Cells();
    const Coordinates& axes = coordinates;
    const long i = index;
    // A variable of one dimension: no second index.
    constexpr long single = -1;
    const HvPltTime dateTime = profile.GetDateTime();
    if (dateTime != HvDat_k_undefinedDateTime)
    {
      writer.Put(axes.time, i, single, HvStcTools_ToJuld(dateTime, axes.reference));
      const char quality = profile.GetDateTimeQuality();
      if (WritesQuality(quality))
        writer.Put(axes.timeQuality, i, single, QualityByte(quality));
    }
    const double latitude = profile.GetLatitudeValue();
    const double longitude = profile.GetLongitudeValue();
    if (latitude != HvDat_k_undefinedDouble && longitude != HvDat_k_undefinedDouble)
    {
      writer.Put(axes.latitude, i, single, static_cast<float>(latitude));
      writer.Put(axes.longitude, i, single, static_cast<float>(longitude));
      const char positionQuality = profile.GetPositionQuality();
      if (WritesQuality(positionQuality))
        writer.Put(axes.positionQuality, i, single, QualityByte(positionQuality));
    }
    // The window is checked once for the profile's measures, again only after a cell that goes
    // through the writer.
    long row = writer.RowOf(i);
    bool touched = false;
    const HvDatProfile::RecordList& records = profile.Records();
    for (size_t j = 0; j < records.size(); ++j)
    {
      const HvDatRecord& record = *records[j];
      // Left out where the depth axis has no place for it (told by the scan's warnings).
      if (!leftOut.empty() && leftOut.count(&record) != 0)
        continue;
      const long level = DepthIndex(record, static_cast<long>(j));
      for (const HvDatMeasure& measure : record.Measures())
        SetMeasure(writer, measure, i, level, row, touched);
    }
  });
}

// ---------------------------------------------------------------------------------------------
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

namespace
{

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

// Entry k of a caller's list of values; undefined where the list is shorter.
double Entry(const std::vector<double>& list, size_t k) { return k < list.size() ? list[k] : HvDat_k_undefinedDouble; }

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
  const double own = FloatAttribute(file, var, HvDfa_k_fillValue);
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

// The quality character of a quality byte: the byte plus 48, kept to 8 bits; undefined for the
// variable's fill value.
char QualityCharacter(unsigned char byte, double fill)
{
  // A netCDF byte is signed, as its fill value is.
  if (static_cast<signed char>(byte) == fill)
    return HvDat_k_undefinedChar;
  return static_cast<char>(static_cast<unsigned char>(byte + k_qualityOffset));
}

// The quality character of a cell of an existing quality variable; undefined for a cell outside
// the variable.
char ReadQuality(HvDfaNetCdfFile& file, const std::string& var, long i0, long i1)
{
  if (!HoldsCell(file, var, i0, i1))
    return HvDat_k_undefinedChar;
  unsigned char byte = 0;
  file.GetValue(var, byte, i0, i1, -1, -1);
  return QualityCharacter(byte, FillValue(file, var));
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

// Whether the library converts every cell of a variable of that type to T without an error:
// numbers to double, bytes to unsigned char.
template <class T>
bool ConvertsWhole(int type)
{
  if constexpr (std::is_same_v<T, double>)
    return type != NC_CHAR;
  else
    return type == NC_BYTE || type == NC_UBYTE;
}

// The cells of one variable along a profile's levels: cell j is (i, j) of a variable of two or
// more dimensions, or (j) of a variable read by level alone (i -1).
//
// Cells that run along the variable's level dimension (its second, or its only one when read by
// level) come in one block read, where no cell can fail its conversion: read cell by cell, the
// library reloads its buffer between a record's cells and the depth variable's near the file's
// start. Any other row is read cell by cell when a cell is asked for, as GetValue addresses it:
// a cell that fails does so where it stands, and a variable that the file lacks is reported there
// (103).
template <class T>
class Row
{
public:
  void Read(HvDfaNetCdfFile& file, const std::string& var, long index, long count)
  {
    source = &file;
    name = var;
    i = index;
    cells.assign(static_cast<size_t>(count), T());
    held.assign(static_cast<size_t>(count), 0);
    const bool byLevel = i == -1;
    exists = file.CheckVarNameExistence(var) != 0;
    const int dims = exists ? file.GetNumberOfVarDims(var) : -1;
    whole = count > 0 && (byLevel ? dims == 1 : dims >= 2 && dims <= HvDfaNetCdfCore::k_maxDims) &&
            ConvertsWhole<T>(file.FindVariable(var).Type());
    // A TIME index beyond the variable's records holds no cell.
    if (!whole || (!byLevel && i >= file.GetVarDimSize(var, 0)))
      return;
    const long n = std::min(count, file.GetVarDimSize(var, byLevel ? 0 : 1));
    if (n <= 0)
      return;
    if (byLevel)
      file.GetValues(var, cells.data(), n, -1, -1, -1, 0, -1, -1, -1);
    else
      file.GetValues(var, cells.data(), 1, n, 1, 1, i, 0, 0, 0);
    std::fill(held.begin(), held.begin() + n, 1);
  }
  // Cell j; false where the variable holds none.
  bool Get(long j, T& value)
  {
    if (whole)
    {
      // Past the cells read: past the variable.
      if (static_cast<size_t>(j) >= cells.size())
        return false;
      value = cells[static_cast<size_t>(j)];
      return held[static_cast<size_t>(j)] != 0;
    }
    const long first = i == -1 ? j : i;
    const long second = i == -1 ? -1 : j;
    if (exists && !HoldsCell(*source, name, first, second))
      return false;
    source->GetValue(name, value, first, second, -1, -1);
    return true;
  }

private:
  HvDfaNetCdfFile* source = nullptr;
  std::string name;
  long i = -1;
  bool exists = false;
  bool whole = false; // read in one block
  std::vector<T> cells;
  std::vector<char> held;
};

// Cell j of a row of values as a float: false where the row holds no cell, or a cell without a
// float value (not a number, infinite, beyond the float range), or the fill value `fill` (compared
// as a float).
bool StandingFloat(Row<double>& row, long j, double fill, float& value)
{
  double raw = 0.0;
  if (!row.Get(j, raw))
    return false;
  if (!std::isfinite(raw) || std::fabs(raw) > FLT_MAX)
    return false;
  value = static_cast<float>(raw);
  return value != static_cast<float>(fill);
}

// The values and, where it exists, the quality variable of one variable along a profile's levels.
struct LevelCells
{
  std::string name;
  std::string quality; // empty when there is none
  double fill = HvDat_k_undefinedDouble;
  double qualityFill = HvDat_k_undefinedDouble;
  Row<double> values;
  Row<unsigned char> qualities;

  // The name's fill value and quality variable (name + "_QC", when it exists).
  void Describe(HvDfaNetCdfFile& file, const std::string& var, bool withQuality)
  {
    name = var;
    fill = FillValue(file, var);
    if (withQuality && file.CheckVarNameExistence(var + HvDfa_k_qcSuffix) != 0)
    {
      quality = var + HvDfa_k_qcSuffix;
      qualityFill = FillValue(file, quality);
    }
  }
  void Read(HvDfaNetCdfFile& file, long i, long count)
  {
    values.Read(file, name, i, count);
    if (!quality.empty())
      qualities.Read(file, quality, i, count);
  }
  // The quality character of level j: the byte plus 48, kept to 8 bits; undefined without a
  // quality variable, or for a cell outside it or holding its fill value.
  char Quality(long j)
  {
    unsigned char byte = 0;
    return quality.empty() || !qualities.Get(j, byte) ? HvDat_k_undefinedChar : QualityCharacter(byte, qualityFill);
  }
};

// A depth variable: the level index alone addresses a depth variable of one dimension, the TIME
// index and the level one of more.
struct DepthCells : LevelCells
{
  bool perProfile = false; // no-mutate: set again before any read

  // The variable's fill value, quality variable and shape; nothing when the file lacks it.
  void Describe(HvDfaNetCdfFile& file, const std::string& var)
  {
    if (file.CheckVarNameExistence(var) == 0)
      return;
    LevelCells::Describe(file, var, true);
    perProfile = file.GetNumberOfVarDims(var) > 1;
  }
  // The depths of profile i: those of a depth variable by level are read once, with the levels.
  void Read(HvDfaNetCdfFile& file, long i, long count)
  {
    if (perProfile)
      LevelCells::Read(file, i, count);
  }
  void ReadByLevel(HvDfaNetCdfFile& file, long count)
  {
    if (!name.empty() && !perProfile)
      LevelCells::Read(file, -1, count);
  }
};

// A variable of the profiles' positions (LATITUDE, LONGITUDE, POSITION_QC): its cells by profile,
// read as T.
template <class T>
struct ProfileCells
{
  std::string name; // empty when the file has none of the variable's names
  double fill = HvDat_k_undefinedDouble;
  Row<T> cells;

  // The first of the names that the file has.
  template <size_t N>
  void Read(HvDfaNetCdfFile& file, const char* const (&names)[N])
  {
    name = FirstOf(names, [&](const char* n) { return file.CheckVarNameExistence(n) != 0; });
    if (name.empty())
      return;
    fill = FillValue(file, name);
    cells.Read(file, name, -1, file.GetNumberOfVarDims(name) >= 1 ? file.GetVarDimSize(name, 0) : 0);
  }
  // The angle at profile i: undefined without the variable, or for a missing or fill-valued cell
  // or one that holds 99999.
  template <class Angle>
  Angle AngleAt(long i)
  {
    float value = 0.0f;
    if (name.empty() || !StandingFloat(cells, i, fill, value) || value == k_missingCoordinate)
      return Angle(HvDat_e_normalizeOn);
    return Angle(static_cast<double>(value), 1);
  }
  char QualityAt(long i)
  {
    unsigned char byte = 0;
    return name.empty() || !cells.Get(i, byte) ? HvDat_k_undefinedChar : QualityCharacter(byte, fill);
  }
};

// A parameter variable as GetProfile reads it.
struct Column
{
  const HvDfaOceanSiteFile::VariableDescription* variable = nullptr;
  bool fromDepth = false; // its values come from the depth variable
  LevelCells own;         // its own cells; unread for a column from the depth variable
};
} // namespace

// What every profile's read takes from the file alike: read once after Open, and again after Init
// or Close.
struct HvDfaOceanSiteFile::FileRows
{
  // The positions, by profile: read whole, as the cells of one profile's position lie apart from its
  // record's, before the records.
  bool positionsRead = false;
  ProfileCells<double> latitude;
  ProfileCells<double> longitude;
  ProfileCells<unsigned char> positionQuality;
  // The levels.
  bool levelsRead = false;
  long count = 0;
  int first = 1; // the level of index 0
  DepthCells depth;
  // Where a DEPTH axis holds no depth (a file whose depths made no axis, before such files lost
  // their DEPTH), each value's own depth in DEPH stands in.
  DepthCells ownDepth;
};

// ---- Global information

int HvDfaOceanSiteFile::GetNumberOfProfiles()
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_defineOceanSitesFailed, [&] {
    // A file without a TIME dimension holds no profile.
    if (CheckDimNameExistence(HvDfa_k_time) == 0)
      return 0;
    return static_cast<int>(GetDimSize(HvDfa_k_time));
  });
}

void HvDfaOceanSiteFile::GetPlatform(HvDatPlatform& platform)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOceanSitesFailed, [&] {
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
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readInstitutionFailed, [&] {
    const char* const names[] = {k_institution};
    institution.clear();
    GlobalText(*this, names, institution);
  });
}

// ---- Variables

void HvDfaOceanSiteFile::GetVariables(const std::vector<std::string>& standardNames,
                                      const std::vector<std::string>& codes,
                                      std::vector<VariableDescription>& variables,
                                      std::vector<std::string>& unlistedNames)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_selectVariablesFailed, [&] {
    std::vector<std::string> selected;
    const int count = GetNumberOfVars();
    for (int k = 0; k < count; ++k)
    {
      const std::string var = GetVarName(k);
      if (CheckVarAttNameExistence(var, HvDfa_k_standardName) == 0)
        continue;
      std::string standardName;
      GetVarAttValue(var, HvDfa_k_standardName, standardName);
      const int n = HvStcTools_PlaceIn(standardNames, standardName);
      if (n >= 0)
      {
        // The first variable of a standard name is the one read.
        if (HvStcTools_PlaceIn(selected, standardName) >= 0)
          continue;
        selected.push_back(standardName);
        VariableDescription variable;
        variable.name = var;
        variable.standardName = standardName;
        // A standard name without a code in the table gives no measure.
        if (static_cast<size_t>(n) < codes.size())
          variable.code = codes[static_cast<size_t>(n)];
        variable.fillValue = FloatAttribute(*this, var, HvDfa_k_fillValue);
        variable.validMin = FloatAttribute(*this, var, HvDfa_k_validMin);
        variable.validMax = FloatAttribute(*this, var, HvDfa_k_validMax);
        variables.push_back(variable);
        continue;
      }
      bool coordinate = false;
      for (const char* name : k_coordinateStandardNames)
        coordinate = coordinate || standardName == name;
      if (coordinate)
        continue;
      HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, HvDfaInfoMsg::k_unlistedStandardName) +
                                standardName);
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
      const int n = HvStcTools_PlaceIn(standardNames, variable.standardName);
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
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOceanSitesFailed,
               [&] { ReadProfile(index, variables, warnings, profile); });
}

void HvDfaOceanSiteFile::GetProfile(int index, std::vector<std::string>& names, std::vector<std::string>& codes,
                                    std::vector<std::string>& standardNames, std::vector<double>& fillValues,
                                    std::vector<double>& validMins, std::vector<double>& validMaxs,
                                    std::vector<std::string>& warnings, HvDatProfile& profile)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readOceanSitesFailed, [&] {
    ReadProfile(index, Describe(names, codes, standardNames, fillValues, validMins, validMaxs), warnings, profile);
  });
}

HvDfaOceanSiteFile::FileRows& HvDfaOceanSiteFile::Rows()
{
  if (!fileRows)
    fileRows.reset(new FileRows());
  return *fileRows;
}

HvDfaOceanSiteFile::FileRows& HvDfaOceanSiteFile::ReadPositions()
{
  FileRows& rows = Rows();
  if (rows.positionsRead)
    return rows;
  const char* const positionQuality[] = {HvDfa_k_positionQc};
  rows.latitude.Read(*this, k_latitudeNames);
  rows.longitude.Read(*this, k_longitudeNames);
  rows.positionQuality.Read(*this, positionQuality);
  rows.positionsRead = true;
  return rows;
}

HvDfaOceanSiteFile::FileRows& HvDfaOceanSiteFile::ReadLevels()
{
  FileRows& rows = Rows();
  if (rows.levelsRead)
    return rows;
  const std::string levelDim = FirstOf(k_levelDimensions, [&](const char* n) { return CheckDimNameExistence(n) != 0; });
  rows.count = levelDim.empty() ? 0 : GetDimSize(levelDim);
  const std::string depthName = FirstOf(k_depthVariables, [&](const char* n) { return CheckVarNameExistence(n) != 0; });
  // The levels count from 0 when the first depth is 0, else from 1. Without a depth variable
  // this read reports the missing variable, at each profile's read.
  float firstDepth = 0.0f;
  const bool hasFirstDepth = ReadFloat(*this, depthName, 0, -1, firstDepth);
  rows.first = hasFirstDepth && firstDepth == 0.0f ? 0 : 1;
  rows.depth.Describe(*this, depthName);
  if (depthName == k_depthVariables[0])
    rows.ownDepth.Describe(*this, k_depthVariables[1]);
  rows.depth.ReadByLevel(*this, rows.count);
  rows.ownDepth.ReadByLevel(*this, rows.count);
  rows.levelsRead = true;
  return rows;
}

// The read side, never called by a conversion: kept out of the inlining that the per-value path
// of SetProfile needs (cold), which the compiler spends across the whole unit.
[[gnu::cold]] void HvDfaOceanSiteFile::ReadProfile(long i, const std::vector<VariableDescription>& variables,
                                                   std::vector<std::string>& warnings, HvDatProfile& profile)
{
  // The TIME index comes from the caller: it must name a profile of the file (-1 would stand
  // for no index, so for the first cell).
  if (i < 0 || (CheckVarNameExistence(HvDfa_k_time) != 0 && !HoldsCell(*this, HvDfa_k_time, i, -1)))
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_timeIndexOutside, HvStcTools_ToString(static_cast<int>(i)));
  ReadDateTime(*this, i, profile);
  // The position from the rows of the file's positions.
  FileRows& positions = ReadPositions();
  HvDatPosition position;
  position.SetLatitude(positions.latitude.AngleAt<HvDatLatitude>(i));
  position.SetLongitude(positions.longitude.AngleAt<HvDatLongitude>(i));
  if (!positions.positionQuality.name.empty())
    position.SetQuality(positions.positionQuality.QualityAt(i));
  profile.SetPosition(position);
  ReadDirection(*this, i, profile);

  const FileRows& levels = ReadLevels();
  DepthCells depth = levels.depth;
  DepthCells ownDepth = levels.ownDepth;
  depth.Read(*this, i, levels.count);
  ownDepth.Read(*this, i, levels.count);

  std::vector<Column> columns;
  for (const VariableDescription& variable : variables)
  {
    Column column;
    column.variable = &variable;
    // A variable that the file lacks is reported at its read; one without a code gives no measure.
    if (CheckVarNameExistence(variable.name) != 0)
    {
      if (variable.code.empty())
        continue;
      column.fromDepth = variable.code == HvDat_k_ppDepth;
      if (!column.fromDepth)
        column.own.Describe(*this, variable.name, true);
    }
    else
      column.own.name = variable.name;
    if (!column.fromDepth)
      column.own.Read(*this, i, levels.count);
    columns.push_back(std::move(column));
  }

  std::string outOfRangeText;
  for (long j = 0; j < levels.count; ++j)
  {
    std::unique_ptr<HvDatLeveledRecord> record(new HvDatLeveledRecord());
    record->SetLevel(static_cast<int>(j) + levels.first);
    const std::string* missingDepth = nullptr; // the standard name of a depth asked for and not found
    for (Column& column : columns)
    {
      const VariableDescription& variable = *column.variable;
      LevelCells* source = column.fromDepth ? &depth : &column.own;
      float raw = 0.0f;
      // A missing or fill-valued cell is no value and is not range-checked.
      bool standing =
          StandingFloat(source->values, j, source->fill, raw) && static_cast<double>(raw) != variable.fillValue;
      if (!standing && column.fromDepth && !ownDepth.name.empty())
      {
        source = &ownDepth;
        standing = StandingFloat(source->values, j, source->fill, raw);
      }
      if (!standing)
      {
        if (column.fromDepth)
          missingDepth = &variable.standardName;
        continue;
      }
      if (variable.validMin != HvDat_k_undefinedDouble && variable.validMax != HvDat_k_undefinedDouble &&
          (raw < variable.validMin || raw > variable.validMax))
      {
        if (outOfRangeText.empty())
          outOfRangeText = HvStc_g_catManager.GetInfo(k_system, HvDfaInfoMsg::k_outOfRange);
        const std::string warning = outOfRangeText + variable.standardName;
        if (HvStcTools_PlaceIn(warnings, warning) < 0)
          warnings.push_back(warning);
        continue;
      }
      record->AddMeasure(HvDatMeasure(variable.code, HvStcTools_Round(raw, k_valueStep), source->Quality(j)));
    }
    // Values whose depth the file does not give: the caller learns that they come back without one.
    if (missingDepth != nullptr && record->GetMeasureCount() > 0)
    {
      const std::string warning = HvStc_g_catManager.GetInfo(k_system, HvDfaInfoMsg::k_depthMissing) + *missingDepth;
      if (HvStcTools_PlaceIn(warnings, warning) < 0)
        warnings.push_back(warning);
    }
    // A level without any value gives no record.
    if (record->GetMeasureCount() > 0)
      profile.AddRecord(record.release());
  }
}

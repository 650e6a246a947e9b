#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <netcdf.h>

#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLeveledRecord.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatPlatform.h"
#include "HvDatProfile.h"
#include "HvDatTechData.h"
#include "HvDatTechDataList.h"
#include "HvDfaOceanSiteFile.h"
#include "HvDfaTestNcDump.h"
#include "HvPltDate.h"
#include "HvPltTime.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Texts = std::vector<std::string>;
using Numbers = std::vector<int>;
using Values = std::vector<double>;

constexpr char k_none = HvDat_k_undefinedChar;
constexpr double k_undefined = HvDat_k_undefinedDouble;

std::string Info(int number) { return HvStc_g_catManager.GetInfo(HvStc_k_systemDataFile, number); }

HvPltTime Time(int day, int month, int year, int hour = 0, int minute = 0, int second = 0)
{
  return HvPltTime(HvPltDate(day, month, year), hour, minute, second);
}

HvDatPosition Position(double latitude, double longitude, char quality)
{
  return HvDatPosition(HvDatLatitude(latitude), HvDatLongitude(longitude), k_none, k_none, quality, k_none);
}

// Profiles owned by a test, their records destroyed with them.
class Profiles
{
public:
  Profiles() = default;
  Profiles(const Profiles&) = delete;
  ~Profiles()
  {
    for (HvDatProfile* profile : list)
    {
      profile->DeleteAllRecords();
      delete profile;
    }
  }
  HvDatProfile& Add(const HvPltTime& time, char timeQuality, const HvDatPosition& position)
  {
    list.push_back(new HvDatProfile());
    list.back()->SetDateTime(time);
    list.back()->SetDateTimeQuality(timeQuality);
    list.back()->SetPosition(position);
    return *list.back();
  }
  HvDatProfile& New() { return Add(HvPltTime(), k_none, HvDatPosition()); }
  std::vector<HvDatProfile*> list;
};

void AddRecord(HvDatProfile& profile, int level, const std::vector<HvDatMeasure>& measures)
{
  auto* record = new HvDatLeveledRecord();
  record->SetLevel(level);
  for (const HvDatMeasure& measure : measures)
    record->AddMeasure(measure);
  profile.AddRecord(record);
}

void SetDirection(HvDatProfile& profile, const std::string& direction)
{
  profile.AddAttribute(HvDatAttribute("DIRECTION_CODE", direction));
}

// The read profile against the expected one: date and time, its quality, position, attributes,
// and the records in order with their levels and measures (values within float precision).
void ExpectProfile(const HvDatProfile& expected, const HvDatProfile& read, const std::string& where)
{
  SCOPED_TRACE(where);
  EXPECT_EQ(read.GetDateTime().Seconds(), expected.GetDateTime().Seconds());
  EXPECT_EQ(read.GetDateTimeQuality(), expected.GetDateTimeQuality());
  EXPECT_EQ(read.GetPosition().GetLatitude().Get(), expected.GetPosition().GetLatitude().Get());
  EXPECT_EQ(read.GetPosition().GetLongitude().Get(), expected.GetPosition().GetLongitude().Get());
  EXPECT_TRUE(read.GetPosition() == expected.GetPosition());
  ASSERT_EQ(read.GetAttributeCount(), expected.GetAttributeCount());
  for (int k = 0; k < expected.GetAttributeCount(); ++k)
  {
    const HvDatAttribute attribute = expected.GetAttribute(k);
    ASSERT_TRUE(read.HasAttribute(attribute.GetName())) << attribute.GetName();
    EXPECT_EQ(read.GetAttribute(attribute.GetName()).GetStringValue(), attribute.GetStringValue());
  }
  ASSERT_EQ(read.GetRecordCount(), expected.GetRecordCount());
  for (int j = 0; j < expected.GetRecordCount(); ++j)
  {
    SCOPED_TRACE("record " + std::to_string(j));
    const auto& want = dynamic_cast<const HvDatLeveledRecord&>(*expected.GetRecord(j));
    const auto* got = dynamic_cast<const HvDatLeveledRecord*>(read.GetRecord(j));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetLevel(), want.GetLevel());
    ASSERT_EQ(got->GetMeasureCount(), want.GetMeasureCount());
    for (int k = 0; k < want.GetMeasureCount(); ++k)
    {
      const HvDatMeasure measure = want.GetMeasure(k);
      ASSERT_TRUE(got->HasMeasure(measure.GetType())) << measure.GetType();
      const HvDatMeasure found = got->GetMeasure(measure.GetType());
      EXPECT_NEAR(found.GetValue(), measure.GetValue(), 1e-9 * std::fabs(measure.GetValue()) + 1e-12)
          << measure.GetType();
      EXPECT_EQ(found.GetQuality(), measure.GetQuality()) << measure.GetType();
    }
  }
}

// Everything a caller reads from one file: the global information, the selected variables and
// every profile with its own list of range warnings.
struct Reading
{
  int count = -1;
  HvDatPlatform platform;
  std::string institution;
  Texts names;
  Texts unlisted;
  Values fills;
  Values mins;
  Values maxs;
  Profiles profiles;
  std::vector<Texts> warnings;
  std::string report;
  std::string errors;

  Texts ReportWarnings() const
  {
    Texts found;
    const std::regex warning("<warning>([^<]*)</warning>");
    for (std::sregex_iterator it(report.begin(), report.end(), warning), end; it != end; ++it)
      found.push_back((*it)[1]);
    return found;
  }
};

// The table of the tests: standard names and the codes their measures get.
const Texts k_standardNames = {"sea_water_temperature", "sea_water_practical_salinity", "depth"};
const Texts k_codes = {"TEMP", "PSAL", HvDat_k_ppDepth};

void Read(Reading& result, const std::string& path, Texts standardNames = k_standardNames, Texts codes = k_codes)
{
  const HvTest::Output output = HvTest::Capture([&] {
    HvStc_g_report.Begin("function", "comment", HvPltTime());
    HvDfaOceanSiteFile file;
    try
    {
      file.Open(path, HvDfa_k_read);
      result.count = file.GetNumberOfProfiles();
      file.GetPlatform(result.platform);
      file.GetInstitution(result.institution);
      file.GetVariables(standardNames, codes, result.names, result.unlisted, result.fills, result.mins, result.maxs);
      for (int i = 0; i < result.count; ++i)
      {
        result.warnings.emplace_back();
        file.GetProfile(i, result.names, codes, standardNames, result.fills, result.mins, result.maxs,
                        result.warnings.back(), result.profiles.New());
      }
      file.Close();
    }
    catch (HvStc_e_Error)
    {
      ADD_FAILURE() << "reading failed";
    }
    HvStc_g_report.Reset();
  });
  result.report = output.out;
  result.errors = output.err;

  // The same file through the list of variable descriptions: the same variables with the codes of
  // their standard names, the same profiles and range warnings.
  HvTest::Capture([&] {
    HvStc_g_report.Begin("function", "comment", HvPltTime());
    HvDfaOceanSiteFile file;
    try
    {
      file.Open(path, HvDfa_k_read);
      std::vector<HvDfaOceanSiteFile::VariableDescription> variables;
      Texts unlisted;
      file.GetVariables(standardNames, codes, variables, unlisted);
      EXPECT_EQ(unlisted, result.unlisted);
      ASSERT_EQ(variables.size(), result.names.size());
      for (size_t k = 0; k < variables.size(); ++k)
      {
        const HvDfaOceanSiteFile::VariableDescription& variable = variables[k];
        EXPECT_EQ(variable.name, result.names[k]);
        EXPECT_EQ(variable.fillValue, result.fills[k]);
        EXPECT_EQ(variable.validMin, result.mins[k]);
        EXPECT_EQ(variable.validMax, result.maxs[k]);
        const auto n = std::find(standardNames.begin(), standardNames.end(), variable.standardName);
        ASSERT_NE(n, standardNames.end()) << variable.standardName;
        const size_t position = static_cast<size_t>(n - standardNames.begin());
        EXPECT_EQ(variable.code, position < codes.size() ? codes[position] : "") << variable.name;
      }
      for (int i = 0; i < result.count; ++i)
      {
        HvDatProfile profile;
        Texts warnings;
        file.GetProfile(i, variables, warnings, profile);
        ExpectProfile(*result.profiles.list[static_cast<size_t>(i)], profile, "described " + std::to_string(i));
        EXPECT_EQ(warnings, result.warnings[static_cast<size_t>(i)]);
        profile.DeleteAllRecords();
      }
      file.Close();
    }
    catch (HvStc_e_Error)
    {
      ADD_FAILURE() << "reading through the descriptions failed";
    }
    HvStc_g_report.Reset();
  });
}

// A platform as the reader builds it; oceanSitesCode null: without the attribute.
HvDatPlatform Platform(const std::string& code, const char* oceanSitesCode)
{
  HvDatPlatform platform;
  platform.SetCode(code);
  if (oceanSitesCode != nullptr)
    platform.AddAttribute(HvDatAttribute("PLATFORM_OCEANSITES_CODE", std::string(oceanSitesCode)));
  return platform;
}

// The variables that GetVariables selected, with their fill values and valid ranges.
void ExpectVariables(const Reading& reading, const Texts& names, const Values& fills, const Values& mins,
                     const Values& maxs)
{
  EXPECT_EQ(reading.names, names);
  EXPECT_EQ(reading.fills, fills);
  EXPECT_EQ(reading.mins, mins);
  EXPECT_EQ(reading.maxs, maxs);
}

// A file written by the system's writer: its configuration gives temp and psal a standard name
// and psal a valid range, deph none (unless `extra` gives it one), and each parameter a fill value.
// What the writing sent on the error stream: without `extra`, warning 10803 for deph alone.
std::string Write(const std::string& path, const std::vector<HvDatProfile*>& profiles,
                  const std::vector<std::pair<std::string, std::string>>& extra = {})
{
  HvDatTechDataList config;
  config.AddTechData(HvDatTechData("temp.standard_name", std::string("sea_water_temperature")));
  config.AddTechData(HvDatTechData("psal.standard_name", std::string("sea_water_practical_salinity")));
  config.AddTechData(HvDatTechData("psal._FillValue", std::string("99999")));
  config.AddTechData(HvDatTechData("psal.valid_min", std::string("0")));
  config.AddTechData(HvDatTechData("psal.valid_max", std::string("40")));
  config.AddTechData(HvDatTechData("wmo_platform_code", std::string("6101234")));
  config.AddTechData(HvDatTechData("institution", std::string("EXAMPLE INSTITUTE")));
  config.AddTechData(HvDatTechData("platform_code", std::string("LION")));
  // The format's required attributes and a fill value for each parameter: a writing without warnings.
  for (const char* name : {"data_type", "format_version", "site_code", "data_mode"})
    config.AddTechData(HvDatTechData(name, std::string("x")));
  config.AddTechData(HvDatTechData("temp._FillValue", std::string("99999")));
  config.AddTechData(HvDatTechData("deph._FillValue", std::string("99999")));
  for (const auto& entry : extra)
    config.AddTechData(HvDatTechData(entry.first, entry.second));
  const HvTest::Output output = HvTest::Capture([&] {
    HvStc_g_report.Begin("function", "comment", HvPltTime());
    HvDfaOceanSiteFile file;
    try
    {
      file.Open(path, HvDfa_k_replace);
      file.SetConfig(config);
      file.Init(profiles);
      for (size_t i = 0; i < profiles.size(); ++i)
        file.SetProfile(*profiles[i], static_cast<int>(i));
      file.Close();
    }
    catch (HvStc_e_Error)
    {
      ADD_FAILURE() << "writing failed";
    }
    HvStc_g_report.Reset();
  });
  return output.err;
}

// A netCDF file built with the library itself, in layouts that the system's writer does not
// make. Attributes of a variable take the variable's type; values are converted by the library.
class NcBuilder
{
public:
  explicit NcBuilder(const std::string& path) { Check(nc_create(path.c_str(), NC_CLOBBER, &id)); }
  NcBuilder(const NcBuilder&) = delete;
  ~NcBuilder() { Close(); }

  void Dim(const std::string& name, size_t size)
  {
    int dim = 0;
    Check(nc_def_dim(id, name.c_str(), size, &dim));
  }
  void Var(const std::string& name, nc_type type, const Texts& dims)
  {
    std::vector<int> ids;
    for (const std::string& dim : dims)
    {
      ids.push_back(0);
      Check(nc_inq_dimid(id, dim.c_str(), &ids.back()));
    }
    int var = 0;
    Check(nc_def_var(id, name.c_str(), type, static_cast<int>(ids.size()), ids.data(), &var));
  }
  // A text attribute; a global one when var is empty.
  void Att(const std::string& var, const std::string& name, const std::string& text)
  {
    Check(nc_put_att_text(id, VarId(var), name.c_str(), text.size(), text.c_str()));
  }
  void Att(const std::string& var, const std::string& name, double value)
  {
    nc_type type = NC_NAT;
    Check(nc_inq_vartype(id, VarId(var), &type));
    Check(nc_put_att_double(id, VarId(var), name.c_str(), type, 1, &value));
  }
  void Put(const std::string& var, std::vector<size_t> index, double value)
  {
    Data();
    Check(nc_put_var1_double(id, VarId(var), index.data(), &value));
  }
  void PutChar(const std::string& var, size_t index, char value)
  {
    Data();
    Check(nc_put_var1_text(id, VarId(var), &index, &value));
  }
  void Close()
  {
    if (id >= 0)
      Check(nc_close(id));
    id = -1;
  }

private:
  static void Check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }
  int VarId(const std::string& var)
  {
    int found = NC_GLOBAL;
    if (!var.empty())
      Check(nc_inq_varid(id, var.c_str(), &found));
    return found;
  }
  void Data()
  {
    if (defining)
      Check(nc_enddef(id));
    defining = false;
  }
  int id = -1;
  bool defining = true;
};

class HvDfaOceanSiteFileReaderTest : public HvTest::NetCdfTest
{
protected:
  // Two dated profiles of five records at the depths 10 to 50 (levels 1 to 5), and an undated one
  // without position whose third record holds nothing but its depth. depthCode is the code of the
  // depth measure: DEPH as written, 9 as read back through the standard name depth, empty as read
  // without it (the third record of the undated profile then has no value, so no record). Read
  // back, every profile has the direction U.
  void Series(Profiles& profiles, const std::string& depthCode, bool read)
  {
    const auto depthAt = [&](int k) {
      std::vector<HvDatMeasure> measures;
      if (!depthCode.empty())
        measures.emplace_back(depthCode, 10.0 * (k + 1), '1');
      return measures;
    };
    const double temperatures[2][5] = {{13.25, 13.5, 12.75, 12.5, 12.125}, {14.0, 13.875, 13.0, 12.0, 11.5}};
    const HvPltTime times[2] = {Time(17, 11, 2009, 6, 30), Time(17, 11, 2009, 7, 30)};
    for (int p = 0; p < 2; ++p)
    {
      HvDatProfile& profile = profiles.Add(times[p], '1', Position(43.25 + p, 7.5 - p, '2'));
      for (int k = 0; k < 5; ++k)
      {
        std::vector<HvDatMeasure> measures = depthAt(k);
        measures.emplace_back("TEMP", temperatures[p][k], '1');
        measures.emplace_back("PSAL", 38.5 + 0.25 * k, k == 2 ? '4' : '2');
        AddRecord(profile, k + 1, measures);
      }
    }
    profiles.New();
    for (int k = 0; k < 5; ++k)
    {
      std::vector<HvDatMeasure> measures = depthAt(k);
      if (k != 2)
        measures.emplace_back("TEMP", 9.5, '3');
      if (!measures.empty())
        AddRecord(*profiles.list.back(), k + 1, measures);
    }
    if (read)
      for (HvDatProfile* profile : profiles.list)
        SetDirection(*profile, "U");
  }

  HvTest::TempDir dir;
};

// ---- Files of the system's writer

TEST_F(HvDfaOceanSiteFileReaderTest, WrittenProfilesReadBackEqual)
{
  Profiles written;
  Series(written, HvDat_k_GF3Depth, false);
  const std::string path = dir.File("OS_LION_2009.nc");
  EXPECT_EQ(HvTest::MessageNumbers(Write(path, written.list)), Numbers{10803});

  Reading reading;
  Read(reading, path);
  EXPECT_EQ(reading.errors, "");
  EXPECT_EQ(reading.count, 3);
  EXPECT_TRUE(reading.platform == Platform("6101234", "LION"));
  EXPECT_EQ(reading.institution, "EXAMPLE INSTITUTE");
  // DEPTH is the first variable of the standard name depth, DEPH (written with an empty standard
  // name) is skipped; TIME, LATITUDE and LONGITUDE need no entry in the table.
  ExpectVariables(reading, {"DEPTH", "TEMP", "PSAL"}, {k_undefined, 99999, 99999}, {0, k_undefined, 0},
                  {12000, k_undefined, 40});
  EXPECT_TRUE(reading.unlisted.empty());
  EXPECT_TRUE(reading.ReportWarnings().empty());

  // The depth comes back as the measure 9 of the depth axis, levels from 1 as the first depth is
  // not 0; the undated profile and its missing position stay undefined, never the fill values.
  Profiles expected;
  Series(expected, HvDat_k_ppDepth, true);
  ASSERT_EQ(reading.profiles.list.size(), 3u);
  for (size_t p = 0; p < 3; ++p)
  {
    ExpectProfile(*expected.list[p], *reading.profiles.list[p], "profile " + std::to_string(p));
    EXPECT_TRUE(reading.warnings[p].empty());
  }
}

TEST_F(HvDfaOceanSiteFileReaderTest, WrittenFileReadWithoutDepthInTheTable)
{
  Profiles written;
  Series(written, HvDat_k_GF3Depth, false);
  const std::string path = dir.File("series.nc");
  EXPECT_EQ(HvTest::MessageNumbers(Write(path, written.list)), Numbers{10803});

  Reading reading;
  Read(reading, path, {"sea_water_temperature", "sea_water_practical_salinity"}, {"TEMP", "PSAL"});
  EXPECT_EQ(reading.errors, "");
  ExpectVariables(reading, {"TEMP", "PSAL"}, {99999, 99999}, {k_undefined, 0}, {k_undefined, 40});
  EXPECT_EQ(reading.unlisted, (Texts{"depth"}));
  EXPECT_EQ(reading.ReportWarnings(), (Texts{Info(10801) + "depth"}));

  // TEMP has no _FillValue: the cells the writer left hold the library's fill value, which is
  // no temperature; a level with no value at all gives no record.
  Profiles expected;
  Series(expected, "", true);
  ASSERT_EQ(reading.profiles.list.size(), 3u);
  for (size_t p = 0; p < 3; ++p)
    ExpectProfile(*expected.list[p], *reading.profiles.list[p], "profile " + std::to_string(p));

  // A standard name of the table without a code: its variable is selected but gives no measure.
  Reading noCode;
  Read(noCode, path, {"sea_water_temperature", "sea_water_practical_salinity"}, {"TEMP"});
  EXPECT_EQ(noCode.names, (Texts{"TEMP", "PSAL"}));
  ASSERT_EQ(noCode.profiles.list.size(), 3u);
  for (const HvDatProfile* profile : noCode.profiles.list)
    for (int j = 0; j < profile->GetRecordCount(); ++j)
      EXPECT_FALSE(profile->GetRecord(j)->HasMeasure("PSAL")) << j;
}

// ---- Files of other writers

// Four profiles over a LEVEL dimension of 3, with lower-case coordinates, a DEPH depth variable
// starting at 0, a DIRECTION variable, fill values, out-of-range values and a parameter over a
// shorter dimension.
void ForeignFile(const std::string& path)
{
  NcBuilder nc(path);
  nc.Dim("TIME", NC_UNLIMITED);
  nc.Dim("LEVEL", 3);
  nc.Dim("SHORT", 2);
  nc.Var("TIME", NC_DOUBLE, {"TIME"});
  nc.Att("TIME", "standard_name", "time");
  nc.Att("TIME", "_FillValue", 99999);
  nc.Var("TIME_QC", NC_BYTE, {"TIME"});
  nc.Att("TIME_QC", "_FillValue", -128);
  nc.Var("latitude", NC_FLOAT, {"TIME"});
  nc.Att("latitude", "standard_name", "latitude");
  nc.Var("longitude", NC_FLOAT, {"TIME"});
  nc.Att("longitude", "standard_name", "longitude");
  nc.Var("POSITION_QC", NC_BYTE, {"TIME"});
  nc.Var("DIRECTION", NC_CHAR, {"TIME"});
  nc.Var("DEPH", NC_FLOAT, {"LEVEL"});
  nc.Att("DEPH", "standard_name", "depth");
  nc.Var("DEPH_QC", NC_BYTE, {"LEVEL"});
  nc.Att("DEPH_QC", "_FillValue", -128);
  nc.Var("TEMP", NC_FLOAT, {"TIME", "LEVEL"});
  nc.Att("TEMP", "standard_name", "sea_water_temperature");
  nc.Att("TEMP", "_FillValue", 99999);
  nc.Att("TEMP", "valid_min", 0);
  nc.Att("TEMP", "valid_max", 40);
  nc.Var("TEMP_QC", NC_BYTE, {"TIME", "LEVEL"});
  nc.Att("TEMP_QC", "_FillValue", -128);
  nc.Var("TEMP2", NC_FLOAT, {"TIME", "LEVEL"});
  nc.Att("TEMP2", "standard_name", "sea_water_temperature");
  nc.Var("CNDC", NC_FLOAT, {"TIME", "LEVEL"});
  nc.Att("CNDC", "standard_name", "sea_water_electrical_conductivity");
  nc.Var("NOSTD", NC_FLOAT, {"TIME", "LEVEL"});
  nc.Var("PSAL", NC_DOUBLE, {"TIME", "SHORT"});
  nc.Att("PSAL", "standard_name", "sea_water_practical_salinity");
  nc.Att("", "WMO_PLATFORM_CODE", " AB12 ");
  nc.Att("", "platform_code", "XY9");
  nc.Att("", "institution", "  EXAMPLE INSTITUTE ");

  // Profile 2 is written nowhere but in PSAL, so every other cell of it holds a fill value (for
  // TIME 99999, a date in 2223 if it were one).
  const double times[] = {1.5, 999999, 1e300};
  for (size_t i : {0, 1, 3})
    nc.Put("TIME", {i}, times[i == 3 ? 2 : i]);
  nc.Put("TIME_QC", {0}, 1);
  nc.Put("TIME_QC", {3}, 9);
  const double latitudes[] = {43.5, 99999, 0, -12.25};
  const double longitudes[] = {7.25, 8, 0, 190};
  for (size_t i : {0, 1, 3})
  {
    nc.Put("latitude", {i}, latitudes[i]);
    nc.Put("longitude", {i}, longitudes[i]);
  }
  nc.Put("POSITION_QC", {0}, 9);
  nc.PutChar("DIRECTION", 0, 'D');
  nc.PutChar("DIRECTION", 1, ' ');
  nc.PutChar("DIRECTION", 3, 'A');
  for (size_t j = 0; j < 3; ++j)
    nc.Put("DEPH", {j}, 5.0 * j);
  nc.Put("DEPH_QC", {0}, 1);
  nc.Put("DEPH_QC", {1}, 2);
  const double temperatures[4][3] = {{12.3456789, 45.2, 45.2}, {99999, 20, 3.5}, {0, 0, 0}, {1, 2, 3}};
  for (size_t i : {0, 1, 3})
    for (size_t j = 0; j < 3; ++j)
    {
      nc.Put("TEMP", {i, j}, temperatures[i][j]);
      nc.Put("TEMP2", {i, j}, 7);
      nc.Put("CNDC", {i, j}, 4.5);
    }
  nc.Put("TEMP_QC", {0, 0}, 1);
  nc.Put("TEMP_QC", {0, 1}, 4);
  nc.Put("TEMP_QC", {1, 2}, 2);
  nc.Put("PSAL", {0, 0}, 38.5);
  nc.Put("PSAL", {0, 1}, 38.25);
  nc.Put("PSAL", {2, 1}, 37.75);
  // Values no float holds: no measure.
  nc.Put("PSAL", {3, 0}, 1e300);
  nc.Put("PSAL", {3, 1}, std::nan(""));
}

TEST_F(HvDfaOceanSiteFileReaderTest, ForeignLayoutFillValuesAndRanges)
{
  const std::string path = dir.File("foreign.nc");
  ForeignFile(path);
  Reading reading;
  Read(reading, path);
  EXPECT_EQ(reading.errors, "");
  EXPECT_EQ(reading.count, 4);

  EXPECT_TRUE(reading.platform == Platform("AB12", "XY9"));
  EXPECT_EQ(reading.institution, "EXAMPLE INSTITUTE");

  // TEMP2 repeats the standard name of TEMP, NOSTD has none, CNDC is not in the table.
  ExpectVariables(reading, {"DEPH", "TEMP", "PSAL"}, {k_undefined, 99999, k_undefined}, {k_undefined, 0, k_undefined},
                  {k_undefined, 40, k_undefined});
  EXPECT_EQ(reading.unlisted, (Texts{"sea_water_electrical_conductivity"}));
  EXPECT_EQ(reading.ReportWarnings(), (Texts{Info(10801) + "sea_water_electrical_conductivity"}));

  const std::string depth = HvDat_k_ppDepth;
  Profiles expected;
  // TIME 1.5, qualities from the bytes, two values of TEMP out of range (one warning), the first
  // depth 0 numbering the levels from 0, PSAL read no further than its own dimension.
  HvDatProfile& first = expected.Add(Time(2, 1, 1950, 12), '1', Position(43.5, 7.25, '9'));
  SetDirection(first, "D");
  AddRecord(first, 0,
            {HvDatMeasure(depth, 0, '1'), HvDatMeasure("TEMP", HvStcTools_Round(12.3456789f, 1e-05), '1'),
             HvDatMeasure("PSAL", 38.5, k_none)});
  AddRecord(first, 1, {HvDatMeasure(depth, 5, '2'), HvDatMeasure("PSAL", 38.25, k_none)});
  AddRecord(first, 2, {HvDatMeasure(depth, 10, k_none)});
  // TIME 999999, a fill-valued TIME_QC and POSITION_QC, LATITUDE 99999, a blank direction; the
  // TEMP cell holding the fill value 99999 is no value and no range warning.
  HvDatProfile& second = expected.Add(HvDat_k_undefinedDateTime, k_none, Position(k_undefined, 8, k_none));
  SetDirection(second, "U");
  AddRecord(second, 0, {HvDatMeasure(depth, 0, '1')});
  AddRecord(second, 1, {HvDatMeasure(depth, 5, '2'), HvDatMeasure("TEMP", 20, k_none)});
  AddRecord(second, 2, {HvDatMeasure(depth, 10, k_none), HvDatMeasure("TEMP", 3.5, '2')});
  // Nothing written: every cell at its fill value, but the depths and PSAL.
  HvDatProfile& third = expected.Add(HvDat_k_undefinedDateTime, k_none, HvDatPosition());
  SetDirection(third, "U");
  AddRecord(third, 0, {HvDatMeasure(depth, 0, '1')});
  AddRecord(third, 1, {HvDatMeasure(depth, 5, '2'), HvDatMeasure("PSAL", 37.75, k_none)});
  AddRecord(third, 2, {HvDatMeasure(depth, 10, k_none)});
  // TIME beyond any date, a longitude normalised, the depth qualities at the level index while the
  // TIME index is beyond the LEVEL dimension.
  HvDatProfile& fourth = expected.Add(HvDat_k_undefinedDateTime, '9', Position(-12.25, -170, k_none));
  SetDirection(fourth, "A");
  AddRecord(fourth, 0, {HvDatMeasure(depth, 0, '1'), HvDatMeasure("TEMP", 1, k_none)});
  AddRecord(fourth, 1, {HvDatMeasure(depth, 5, '2'), HvDatMeasure("TEMP", 2, k_none)});
  AddRecord(fourth, 2, {HvDatMeasure(depth, 10, k_none), HvDatMeasure("TEMP", 3, k_none)});

  ASSERT_EQ(reading.profiles.list.size(), 4u);
  for (size_t p = 0; p < 4; ++p)
    ExpectProfile(*expected.list[p], *reading.profiles.list[p], "profile " + std::to_string(p));
  EXPECT_EQ(reading.warnings[0], (Texts{Info(10804) + "sea_water_temperature"}));
  for (size_t p = 1; p < 4; ++p)
    EXPECT_TRUE(reading.warnings[p].empty()) << p;
  EXPECT_NEAR(reading.profiles.list[0]->GetRecord(0)->GetMeasure("TEMP").GetValue(), 12.34568, 1e-12);
}

TEST_F(HvDfaOceanSiteFileReaderTest, PlatformAndInstitutionFromGlobalAttributes)
{
  struct Case
  {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string code;
    const char* oceanSitesCode; // null: no attribute
    std::string institution;
  };
  const Case cases[] = {
      {{}, "", nullptr, ""},
      {{{"WMO_PLATFORM_CODE", "UPPER"}, {"wmo_platform_code", " lower "}, {"PLATFORM_CODE", "P2"}}, "lower", "P2", ""},
      {{{"platform_code", ""}, {"PLATFORM_CODE", "P2"}, {"institution", "   "}}, "", "", ""},
  };
  for (const Case& c : cases)
  {
    const std::string path = dir.File("globals.nc");
    {
      NcBuilder nc(path);
      for (const auto& attribute : c.attributes)
        nc.Att("", attribute.first, attribute.second);
    }
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_read);
    HvDatPlatform platform;
    platform.SetCode("old");
    file.GetPlatform(platform);
    EXPECT_TRUE(platform == Platform(c.code, c.oceanSitesCode)) << c.code;
    std::string institution = "old";
    file.GetInstitution(institution);
    EXPECT_EQ(institution, c.institution);
    // No TIME dimension: no profile.
    EXPECT_EQ(file.GetNumberOfProfiles(), 0);
    file.Close();
  }
}

// The first variable of the file is looked at like any other; a warning that cannot reach the
// run report (none begun) fails the selection.
TEST_F(HvDfaOceanSiteFileReaderTest, EveryVariableIsLookedAtAndAWarningNeedsTheReport)
{
  const std::string path = dir.File("first.nc");
  {
    NcBuilder nc(path);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Var("TEMP", NC_FLOAT, {"TIME"});
    nc.Att("TEMP", "standard_name", "sea_water_temperature");
    nc.Var("CNDC", NC_FLOAT, {"TIME"});
    nc.Att("CNDC", "standard_name", "sea_water_electrical_conductivity");
  }
  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_read);
  std::vector<HvDfaOceanSiteFile::VariableDescription> variables;
  Texts unlisted;
  const Numbers numbers =
      HvTest::FailureMessages([&] { file.GetVariables(k_standardNames, k_codes, variables, unlisted); });
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back(), 6601);
  ASSERT_EQ(variables.size(), 1u);
  EXPECT_EQ(variables[0].name, "TEMP");
  EXPECT_EQ(variables[0].code, "TEMP");
  // A failure through the descriptions: its context.
  HvDatProfile profile;
  Texts warnings;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.GetProfile(-1, variables, warnings, profile); }), Numbers({6614, 6602}));
}

// A depth variable of TIME and level: each profile's depths are its own.
TEST_F(HvDfaOceanSiteFileReaderTest, DepthsOfEachProfile)
{
  const std::string path = dir.File("depths.nc");
  {
    NcBuilder nc(path);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Dim("LEVEL", 2);
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Var("DEPH", NC_FLOAT, {"TIME", "LEVEL"});
    nc.Att("DEPH", "standard_name", "depth");
    nc.Put("TIME", {0}, 1.5);
    nc.Put("TIME", {1}, 2.5);
    const double depths[2][2] = {{0, 5}, {7, 9}};
    for (size_t i = 0; i < 2; ++i)
      for (size_t j = 0; j < 2; ++j)
        nc.Put("DEPH", {i, j}, depths[i][j]);
  }
  Reading reading;
  Read(reading, path, {"depth"}, {HvDat_k_ppDepth});
  ASSERT_EQ(reading.profiles.list.size(), 2u);
  const double expected[2][2] = {{0, 5}, {7, 9}};
  for (size_t i = 0; i < 2; ++i)
  {
    const HvDatProfile& profile = *reading.profiles.list[i];
    ASSERT_EQ(profile.GetRecordCount(), 2) << i;
    for (int j = 0; j < 2; ++j)
    {
      EXPECT_NEAR(profile.GetRecord(j)->GetMeasure(HvDat_k_ppDepth).GetValue(), expected[i][j], 1e-9) << i << " " << j;
      // The depth variable's first value, 0, numbers the levels from 0.
      EXPECT_EQ(dynamic_cast<const HvDatLeveledRecord&>(*profile.GetRecord(j)).GetLevel(), j) << i << " " << j;
    }
  }

  // Without a DEPTH or LEVEL dimension, profiles have no records.
  const std::string noLevels = dir.File("no_levels.nc");
  {
    NcBuilder nc(noLevels);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Var("DEPH", NC_FLOAT, {"TIME"});
    nc.Var("TEMP", NC_FLOAT, {"TIME"});
    nc.Att("TEMP", "standard_name", "sea_water_temperature");
    nc.Put("TIME", {0}, 1.5);
    nc.Put("DEPH", {0}, 0);
    nc.Put("TEMP", {0}, 12);
  }
  Reading flat;
  Read(flat, noLevels);
  ASSERT_EQ(flat.profiles.list.size(), 1u);
  EXPECT_EQ(flat.profiles.list[0]->GetRecordCount(), 0);
}

// The positions, levels and depths read with a file's first profile belong to that file: one
// object that reads another file after Close, or after an Open without Close, reads that file's.
TEST_F(HvDfaOceanSiteFileReaderTest, LevelsOfEachFileOpened)
{
  const auto make = [&](const std::string& name, const std::vector<double>& depths) {
    const std::string path = dir.File(name);
    NcBuilder nc(path);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Dim("DEPTH", depths.size());
    nc.Dim("LATITUDE", 1);
    nc.Var("LATITUDE", NC_FLOAT, {"LATITUDE"});
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Var("DEPTH", NC_FLOAT, {"DEPTH"});
    nc.Att("DEPTH", "standard_name", "depth");
    nc.Var("TEMP", NC_FLOAT, {"TIME", "DEPTH"});
    nc.Att("TEMP", "standard_name", "sea_water_temperature");
    nc.Put("TIME", {0}, 1.5);
    nc.Put("TIME", {1}, 2.5);
    nc.Put("LATITUDE", {0}, depths.back());
    for (size_t j = 0; j < depths.size(); ++j)
    {
      nc.Put("DEPTH", {j}, depths[j]);
      nc.Put("TEMP", {0, j}, 10 + static_cast<double>(j));
    }
    return path;
  };
  const std::string shallow = make("shallow.nc", {0, 5});
  const std::string deep = make("deep.nc", {10, 20, 30});
  struct Expected
  {
    std::string path;
    std::vector<double> depths;
    int firstLevel;
  };
  const Expected files[] = {{shallow, {0, 5}, 0}, {deep, {10, 20, 30}, 1}, {shallow, {0, 5}, 0}};
  Texts standardNames = {"depth", "sea_water_temperature"};
  Texts codes = {HvDat_k_ppDepth, HvDat_k_GF3Temperature};
  HvDfaOceanSiteFile file;
  for (size_t f = 0; f < 3; ++f)
  {
    SCOPED_TRACE(files[f].path);
    file.Open(files[f].path, HvDfa_k_read);
    Texts names = {"DEPTH", "TEMP"};
    Values none;
    Texts warnings;
    Profiles read;
    file.GetProfile(0, names, codes, standardNames, none, none, none, warnings, read.New());
    // A profile past the positions has none.
    file.GetProfile(1, names, codes, standardNames, none, none, none, warnings, read.New());
    EXPECT_EQ(read.list[1]->GetLatitudeValue(), HvDat_k_undefinedDouble);
    // The second file is closed before the third opens; the first is not.
    if (f == 1)
      file.Close();
    const HvDatProfile& profile = *read.list[0];
    EXPECT_EQ(profile.GetLatitudeValue(), files[f].depths.back());
    ASSERT_EQ(profile.GetRecordCount(), static_cast<int>(files[f].depths.size()));
    for (int j = 0; j < profile.GetRecordCount(); ++j)
    {
      const auto& record = dynamic_cast<const HvDatLeveledRecord&>(*profile.GetRecord(j));
      EXPECT_EQ(record.GetLevel(), j + files[f].firstLevel);
      EXPECT_NEAR(record.GetMeasure(HvDat_k_ppDepth).GetValue(), files[f].depths[static_cast<size_t>(j)], 1e-9);
      EXPECT_NEAR(record.GetMeasure(HvDat_k_GF3Temperature).GetValue(), 10 + j, 1e-9);
    }
  }
}

// A quality variable of another type than bytes is read cell by cell, and only where a value
// stands: a quality beyond a byte where no value stands fails nothing.
TEST_F(HvDfaOceanSiteFileReaderTest, QualitiesOfAnotherTypeReadWhereAValueStands)
{
  const std::string path = dir.File("float_qc.nc");
  {
    NcBuilder nc(path);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Dim("DEPTH", 2);
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Var("DEPTH", NC_FLOAT, {"DEPTH"});
    nc.Var("TEMP", NC_FLOAT, {"TIME", "DEPTH"});
    nc.Att("TEMP", "standard_name", "sea_water_temperature");
    nc.Att("TEMP", "_FillValue", 99999);
    nc.Var("TEMP_QC", NC_FLOAT, {"TIME", "DEPTH"});
    nc.Put("TIME", {0}, 1.5);
    nc.Put("DEPTH", {0}, 10);
    nc.Put("DEPTH", {1}, 20);
    nc.Put("TEMP", {0, 0}, 12);
    nc.Put("TEMP", {0, 1}, 99999);
    nc.Put("TEMP_QC", {0, 0}, 1);
    nc.Put("TEMP_QC", {0, 1}, 300);
  }
  Reading reading;
  Read(reading, path);
  EXPECT_EQ(reading.errors, "");
  ASSERT_EQ(reading.profiles.list.size(), 1u);
  const HvDatProfile& profile = *reading.profiles.list[0];
  ASSERT_EQ(profile.GetRecordCount(), 1);
  EXPECT_EQ(profile.GetRecord(0)->GetMeasure("TEMP").GetQuality(), '1');
}

// Files whose depths make no axis give each record its depth back from DEPH: the writer's, with
// LEVEL for DEPTH, and those of its earlier layout, whose DEPTH holds only fill values. Values
// whose depth neither holds come back without one, and the caller is told.
TEST_F(HvDfaOceanSiteFileReaderTest, RecordsOfFilesWithoutDepthAxisKeepTheirDepths)
{
  // The writer's: a depth per profile of one record, too many for an axis.
  const std::string written = dir.File("per_line.nc");
  Profiles profiles;
  for (int p = 0; p < 25; ++p)
    AddRecord(profiles.Add(Time(1, 6, 2006, 0, p), '1', Position(42.5, 4.5, '1')), 1,
              {{HvDat_k_GF3Depth, 100.0 + p, '1'}, {"TEMP", 13.0 + p / 100.0, '2'}});
  EXPECT_EQ(HvTest::MessageNumbers(Write(written, profiles.list, {{"deph.standard_name", "depth"}})), Numbers{6640});
  ASSERT_EQ(HvTest::NcDump("-h", written).find("DEPTH"), std::string::npos);

  // The earlier layout: DEPTH of two places without values, DEPH and TEMP over TIME x DEPTH; the
  // second record of the second profile has a temperature and no DEPH.
  const std::string earlier = dir.File("earlier.nc");
  {
    NcBuilder nc(earlier);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Dim("DEPTH", 2);
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Var("DEPTH", NC_FLOAT, {"DEPTH"});
    nc.Att("DEPTH", "standard_name", "depth");
    nc.Var("DEPTH_QC", NC_BYTE, {"DEPTH"});
    nc.Var("DEPH", NC_FLOAT, {"TIME", "DEPTH"});
    nc.Att("DEPH", "standard_name", "depth");
    nc.Var("DEPH_QC", NC_BYTE, {"TIME", "DEPTH"});
    nc.Var("TEMP", NC_FLOAT, {"TIME", "DEPTH"});
    nc.Att("TEMP", "standard_name", "sea_water_temperature");
    for (size_t i = 0; i < 2; ++i)
    {
      nc.Put("TIME", {i}, 20605.0 + static_cast<double>(i));
      for (size_t j = 0; j < 2; ++j)
      {
        if (i == 0 || j == 0)
        {
          nc.Put("DEPH", {i, j}, 20.5 + static_cast<double>(10 * i + j));
          nc.Put("DEPH_QC", {i, j}, 1 + static_cast<double>(j));
        }
        nc.Put("TEMP", {i, j}, 12.0 + static_cast<double>(i + j));
      }
    }
  }
  const struct
  {
    const char* what;
    std::string path;
    std::vector<std::vector<std::pair<double, char>>> depths; // by profile, record by record; NaN: none
    Texts warnings;                                           // of every profile together
  } cases[] = {
      {"LEVEL and DEPH", written, {}, {}},
      {"DEPTH without values, and DEPH",
       earlier,
       {{{20.5, '1'}, {21.5, '2'}}, {{30.5, '1'}, {std::nan(""), k_none}}},
       {Info(10805) + "depth"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Reading reading;
    Read(reading, c.path, {"sea_water_temperature", "depth"}, {"TEMP", HvDat_k_ppDepth});
    EXPECT_EQ(reading.errors, "");
    std::vector<std::vector<std::pair<double, char>>> depths = c.depths;
    if (depths.empty())
      for (int p = 0; p < 25; ++p)
        depths.push_back({{100.0 + p, '1'}});
    ASSERT_EQ(reading.profiles.list.size(), depths.size());
    Texts warnings;
    for (size_t i = 0; i < depths.size(); ++i)
    {
      const HvDatProfile& profile = *reading.profiles.list[i];
      ASSERT_EQ(profile.GetRecordCount(), static_cast<int>(depths[i].size())) << i;
      for (size_t j = 0; j < depths[i].size(); ++j)
      {
        const HvDatRecord& record = *profile.GetRecord(static_cast<int>(j));
        EXPECT_TRUE(record.HasMeasure("TEMP")) << i << " " << j;
        const bool hasDepth = !std::isnan(depths[i][j].first);
        ASSERT_EQ(record.HasMeasure(HvDat_k_ppDepth), hasDepth) << i << " " << j;
        if (!hasDepth)
          continue;
        EXPECT_NEAR(record.GetMeasure(HvDat_k_ppDepth).GetValue(), depths[i][j].first, 1e-9) << i << " " << j;
        EXPECT_EQ(record.GetMeasure(HvDat_k_ppDepth).GetQuality(), depths[i][j].second) << i << " " << j;
      }
      for (const std::string& warning : reading.warnings[i])
        warnings.push_back(warning);
    }
    EXPECT_EQ(warnings, c.warnings);
  }
}

// ---- Failures

TEST_F(HvDfaOceanSiteFileReaderTest, MissingVariablesAndIndicesOutsideTheFile)
{
  // No TIME dimension: no profile.
  const std::string noDimension = dir.File("no_dimension.nc");
  {
    NcBuilder nc(noDimension);
    nc.Dim("LEVEL", 2);
  }
  {
    HvDfaOceanSiteFile file;
    file.Open(noDimension, HvDfa_k_read);
    EXPECT_EQ(file.GetNumberOfProfiles(), 0);
  }
  const std::string noTime = dir.File("no_time.nc");
  {
    NcBuilder nc(noTime);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Var("LATITUDE", NC_FLOAT, {"TIME"});
    nc.Put("LATITUDE", {0}, 10);
  }
  // Dated, without levels and without a depth variable.
  const std::string noDepth = dir.File("no_depth.nc");
  {
    NcBuilder nc(noDepth);
    nc.Dim("TIME", NC_UNLIMITED);
    nc.Var("TIME", NC_DOUBLE, {"TIME"});
    nc.Put("TIME", {0}, 1.5);
  }
  const std::string foreign = dir.File("foreign.nc");
  ForeignFile(foreign);

  Texts codes = k_codes;
  Texts standardNames = k_standardNames;
  Values noValues;
  Texts warnings;
  const auto read = [&](const std::string& path, int index, Texts names, HvDatProfile& profile, Texts* texts) {
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_read);
    return HvTest::FailureMessages(
        [&] { file.GetProfile(index, names, codes, standardNames, noValues, noValues, noValues, warnings, profile); },
        texts);
  };
  struct Case
  {
    std::string path;
    int index;
    Texts names;
    Numbers numbers;
    std::string firstText;
  };
  const Case cases[] = {
      {noTime, 0, {}, {103, 104, 6602}, "No NetCDF variable of that name : TIME"},
      {noDepth, 0, {}, {103, 104, 6602}, "No NetCDF variable of that name : "},
      {foreign, 0, {"TEMP", "NOPE"}, {103, 104, 6602}, "No NetCDF variable of that name : NOPE"},
      {foreign, 4, {}, {6614, 6602}, "TIME index outside the OceanSITES file : 4"},
      {foreign, -1, {}, {6614, 6602}, "TIME index outside the OceanSITES file : -1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path + " " + std::to_string(c.index));
    HvDatProfile profile;
    Texts texts;
    EXPECT_EQ(read(c.path, c.index, c.names, profile, &texts), c.numbers);
    if (!c.firstText.empty())
    {
      EXPECT_EQ(texts.at(0), c.firstText);
    }
    EXPECT_EQ(profile.GetRecordCount(), 0);
  }

  // What was read before the failure stays on the profile.
  HvDatProfile profile;
  read(noDepth, 0, {}, profile, nullptr);
  EXPECT_EQ(profile.GetDateTime(), Time(2, 1, 1950, 12));
  EXPECT_EQ(profile.GetAttribute("DIRECTION_CODE").GetStringValue(), "U");
}
} // namespace

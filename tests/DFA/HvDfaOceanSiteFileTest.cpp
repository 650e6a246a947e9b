#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatProfile.h"
#include "HvDatTechData.h"
#include "HvDatTechDataList.h"
#include "HvDfaOceanSiteFile.h"
#include "HvDfaTestNcDump.h"
#include "HvDfaTestProfiles.h"
#include "HvPltDate.h"
#include "HvPltTime.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;
constexpr double U = HvDat_k_undefinedDouble;
constexpr char Q = HvDat_k_undefinedChar;

using HvDfaTest::Measure;
using HvDfaTest::Profiles;

HvDatTechDataList Config(const std::vector<std::pair<std::string, std::string>>& entries)
{
  HvDatTechDataList list;
  for (const auto& entry : entries)
    list.AddTechData(HvDatTechData(entry.first, entry.second));
  return list;
}

// The warnings that a run added to the report (printed on standard output).
Texts AllWarnings(const std::string& out)
{
  Texts warnings;
  const std::regex warning("<warning>(.*)</warning>");
  for (std::sregex_iterator it(out.begin(), out.end(), warning), end; it != end; ++it)
    warnings.push_back((*it)[1]);
  return warnings;
}

// The same without those of an unconfigured fill value and of missing global attributes, which
// the small configurations here mostly leave out (tested on their own).
Texts Warnings(const std::string& out)
{
  const std::string noFill = HvStc_g_catManager.GetError(6, 6645);
  const std::string noGlobals = HvStc_g_catManager.GetError(6, 6646);
  Texts warnings;
  for (const std::string& warning : AllWarnings(out))
    if (warning.compare(0, noFill.size(), noFill) != 0 && warning.compare(0, noGlobals.size(), noGlobals) != 0)
      warnings.push_back(warning);
  return warnings;
}

class HvDfaOceanSiteFileTest : public HvTest::NetCdfTest
{
protected:
  void SetUp() override
  {
    NetCdfTest::SetUp();
    HvStc_g_report.Initialize(reports.Path(), "test");
    HvTest::Capture([] { HvStc_g_report.Begin("f", "c", HvPltTime::Now()); });
  }

  // Writes the profiles as the converter does.
  void WriteFile(const Profiles& profiles, const HvDatTechDataList& config = HvDatTechDataList())
  {
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_replace);
    file.SetConfig(config);
    file.Init(profiles.List());
    for (size_t i = 0; i < profiles.List().size(); ++i)
      file.SetProfile(*profiles.List()[i], static_cast<int>(i));
    file.GetGf3Codes(codes);
    file.GetConfig(written);
    file.Close();
  }
  // The same; returns what the writing printed.
  HvTest::Output Write(const Profiles& profiles, const HvDatTechDataList& config = HvDatTechDataList())
  {
    return HvTest::Capture([&] { WriteFile(profiles, config); });
  }

  std::string Global(const std::string& name) const
  {
    return written.HasTechData(name) ? written.GetTechData(name).GetStringValue() : "<none>";
  }
  void ExpectGlobals(const std::vector<std::pair<std::string, std::string>>& expected) const
  {
    for (const auto& entry : expected)
      EXPECT_EQ(Global(entry.first), entry.second) << entry.first;
  }

  HvTest::TempDir dir;
  HvTest::TempDir reports;
  const std::string path = dir.File("OS_SITE_2009.nc");
  std::vector<std::string> codes;
  HvDatTechDataList written;
};

// The whole header of a file: dimensions, every variable with its type, dimensions and
// attributes in order, the configured parameter attributes and the global attributes.
TEST_F(HvDfaOceanSiteFileTest, LayoutOfTheFile)
{
  Profiles profiles;
  HvDatProfile& p = profiles.Add(HvPltTime(HvPltDate(2, 1, 1950), 12), '1', 43.25, 7.5, '1');
  profiles.AddRecord(p, 1, {{"TEMP", 13.5, '1'}});
  profiles.AddRecord(p, 2, {{"TEMP", 13.0, '1'}});
  const HvDatTechDataList config = Config({
      {"temp.long_name", "sea temperature"},
      {"temp.units", "degree_Celsius"},
      {"temp._FillValue", "99999"},
      {"temp.QC_procedure", "300"},
      {"temp.valid_min", "abc"},
      {"temp.DM_indicator", "R"},
      {"data_type", "OceanSITES time-series data"},
      {"date_update", "configured"},
      {"unknown_attribute", "ignored"},
      {"institution", "EXAMPLE INSTITUTE"},
  });
  HvDatTechDataList withLevel = config;
  withLevel.AddTechData(HvDatTechData("temp.comment", std::string("at level 2"), 2)); // not found
  const HvTest::Output output = Write(profiles, withLevel);
  EXPECT_EQ(Warnings(output.out), Texts({"No standard_name configured for the parameter : temp"}));
  EXPECT_EQ(codes, Texts({"TEMP"}));

  // The update date is the time of writing.
  const std::string header = HvTest::WithoutWriteTimes(HvTest::NcDump("-h", path));
  const std::string expected = std::string() +
                               "netcdf OS_SITE_2009 {\n"
                               "dimensions:\n"
                               "\tTIME = UNLIMITED ; // (1 currently)\n"
                               "\tDEPTH = 2 ;\n"
                               "\tLATITUDE = 1 ;\n"
                               "\tLONGITUDE = 1 ;\n"
                               "\tPOSITION = 1 ;\n"
                               "variables:\n" +
                               HvTest::CoordinateVariables() +
                               "\tfloat TEMP(TIME, DEPTH) ;\n"
                               "\t\tTEMP:long_name = \"sea temperature\" ;\n"
                               "\t\tTEMP:standard_name = \"\" ;\n"
                               "\t\tTEMP:units = \"degree_Celsius\" ;\n"
                               "\t\tTEMP:_FillValue = 99999.f ;\n"
                               "\t\tTEMP:QC_procedure = 44b ;\n"
                               "\t\tTEMP:valid_min = 0.f ;\n"
                               "\t\tTEMP:DM_indicator = \"R\" ;\n"
                               "\tbyte TEMP_QC(TIME, DEPTH) ;\n" +
                               HvTest::QualityAttributes("TEMP_QC") + "\tchar TEMP_DM(TIME, DEPTH) ;\n" +
                               HvTest::ModeAttributes("TEMP_DM") +
                               "\n"
                               "// global attributes:\n"
                               "\t\t:data_type = \"OceanSITES time-series data\" ;\n"
                               "\t\t:date_update = \"<now>\" ;\n"
                               "\t\t:institution = \"EXAMPLE INSTITUTE\" ;\n"
                               "\t\t:history = \"<now> : Creation\" ;\n"
                               "\t\t:id = \"OS_SITE_2009\" ;\n"
                               "\t\t:geospatial_lat_min = \"43.25\" ;\n"
                               "\t\t:geospatial_lat_max = \"43.25\" ;\n"
                               "\t\t:geospatial_lon_min = \"7.5\" ;\n"
                               "\t\t:geospatial_lon_max = \"7.5\" ;\n"
                               "\t\t:geospatial_vertical_min = \" \" ;\n"
                               "\t\t:geospatial_vertical_max = \" \" ;\n"
                               "\t\t:time_coverage_start = \"1950-01-02T12:00:00Z\" ;\n"
                               "\t\t:time_coverage_end = \"1950-01-02T12:00:00Z\" ;\n"
                               "}\n";
  EXPECT_EQ(header, expected);
  EXPECT_EQ(Global("date_update") + " : Creation", Global("history"));
  EXPECT_NE(Global("date_update"), "configured");
}
// The cells of each profile: coordinates, quality bytes (code minus 48), processing modes, and
// fill values wherever nothing was written.
TEST_F(HvDfaOceanSiteFileTest, CellsWrittenPerProfile)
{
  Profiles profiles;
  HvDatProfile& p0 = profiles.Add(HvPltTime(HvPltDate(2, 1, 1950), 12), '1', 43.25, 7.5, '2');
  profiles.AddRecord(p0, 1, {{"TEMP", 13.5, '1'}, {"PSAL", 38.25, '\0'}});
  profiles.AddRecord(p0, 2, {{"TEMP", U, '4'}});
  // Latitude without longitude: no coordinate written, but the latitude counts for the bounds.
  HvDatProfile& p1 = profiles.Add(HvPltTime(HvPltDate(31, 12, 1949)), Q, 10, U, '1');
  profiles.AddRecord(p1, 1, {{"PSAL", 38.0, Q}});
  // Nothing to write at all: TIME ends before it, the position dimensions do not.
  profiles.Add();
  const HvTest::Output output = Write(profiles);
  // A date before 1950 lies outside TIME's valid range: a warning, and TIME as it is.
  EXPECT_EQ(Warnings(output.out), Texts({HvStc_g_catManager.GetError(6, 6615) + "1949-12-31T00:00:00Z (profiles : 1)",
                                         "No standard_name configured for the parameter : temp",
                                         "No standard_name configured for the parameter : psal"}));
  EXPECT_EQ(codes, Texts({"TEMP", "PSAL"}));

  struct Case
  {
    const char* var;
    const char* values;
  };
  const Case cases[] = {
      {"TIME", "1.5, -1"},           {"TIME_QC", "1, _"},        {"LATITUDE", "43.25, _, _"},
      {"LONGITUDE", "7.5, _, _"},    {"POSITION_QC", "2, _, _"}, {"DEPTH", "_, _"},
      {"TEMP", "13.5, _, _, _"},     {"TEMP_QC", "1, 4, _, _"},  {"TEMP_DM", "\"RR\", \"  \""},
      {"PSAL", "38.25, _, 38, _"},   {"PSAL_QC", "_, _, _, _"}, // a missing flag character (NUL) is no flag
      {"PSAL_DM", "\"R \", \"R \""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HvTest::NcDumpData(path, c.var), c.values) << c.var;

  // The undated profile holds the earliest possible date.
  ExpectGlobals({{"geospatial_lat_min", "10"},
                 {"geospatial_lat_max", "43.25"},
                 {"geospatial_lon_min", "7.5"},
                 {"geospatial_vertical_min", " "},
                 {"time_coverage_start", " "},
                 {"time_coverage_end", "1950-01-02T12:00:00Z"}});
}

TEST_F(HvDfaOceanSiteFileTest, VerticalCodesComeFirst)
{
  struct Case
  {
    std::vector<std::vector<const char*>> profiles; // the measure codes of one record per profile
    Texts codes;
  };
  const Case cases[] = {
      {{{"TEMP", "PSAL", "DEPH"}, {"PRES", "TEMP"}}, {"PRES", "DEPH", "TEMP", "PSAL"}},
      {{{"PRES", "TEMP"}, {"PSAL", "DEPH"}}, {"DEPH", "PRES", "TEMP", "PSAL"}},
      {{{"35", "TEMP"}, {"temp", "35"}}, {"35", "TEMP", "temp"}},
  };
  for (const Case& c : cases)
  {
    Profiles profiles;
    for (const auto& measures : c.profiles)
    {
      HvDatProfile& profile = profiles.Add();
      std::vector<Measure> record;
      for (const char* code : measures)
        record.push_back({code, 1.0, '1'});
      profiles.AddRecord(profile, 1, record);
    }
    Write(profiles);
    EXPECT_EQ(codes, c.codes);
  }
}

// With a depth axis, each record's cells go to the index of its own depth.
TEST_F(HvDfaOceanSiteFileTest, DepthAxisKept)
{
  Profiles profiles;
  profiles.AddAtDepths({10, 20, 30, 40, 50}, 1, '1');
  HvDatProfile& gap = profiles.Add();
  for (int level : {1, 2, 4, 5})
    profiles.AddRecord(gap, level, {{"DEPH", level * 10.0, '2'}, {"TEMP", level * 1.0, '1'}});
  const HvTest::Output output = Write(profiles, Config({{"deph.standard_name", "depth"}, {"temp.standard_name", "t"}}));
  EXPECT_EQ(Warnings(output.out), Texts());
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 20, 30, 40, 50");
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH_QC"), "1, 1, 1, 1, 1"); // the first occurrence's
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "1, 2, 3, 4, 5, 1, 2, _, 4, 5");
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPH_QC"), "1, 1, 1, 1, 1, 2, 2, _, 2, 2");
  ExpectGlobals({{"geospatial_vertical_min", "10"}, {"geospatial_vertical_max", "50"}});
}

// Sensors listed out of depth order, one of them starting later: DEPTH increases, each depth
// with its own quality, and every record's cells stand in the column of its own depth.
TEST_F(HvDfaOceanSiteFileTest, DepthAxisInIncreasingOrder)
{
  Profiles profiles;
  HvDatProfile& late = profiles.Add(HvPltTime(HvPltDate(1, 2, 2009)));
  profiles.AddRecord(late, 1, {{"DEPH", 100, '1'}, {"TEMP", 10, '1'}});
  profiles.AddRecord(late, 3, {{"DEPH", 500, '3'}, {"TEMP", 50, '1'}});
  HvDatProfile& all = profiles.Add(HvPltTime(HvPltDate(2, 2, 2009)));
  profiles.AddRecord(all, 1, {{"DEPH", 100, '1'}, {"TEMP", 10, '1'}});
  profiles.AddRecord(all, 2, {{"DEPH", 20, '2'}, {"TEMP", 2, '1'}});
  profiles.AddRecord(all, 3, {{"DEPH", 500, '3'}, {"TEMP", 50, '1'}});
  EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out), Texts());
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "20, 100, 500");
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH_QC"), "2, 1, 3");
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPH"), "_, 100, 500, 20, 100, 500");
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "_, 10, 50, 2, 10, 50");
}

// TIME's valid range, 0 to 90000 days from 1950-01-01: the earliest date before it and the latest
// after it are named, with how many profiles lie on that side; TIME keeps every date as it is.
TEST_F(HvDfaOceanSiteFileTest, DatesOutsideTheValidRangeOfTimeAreNamed)
{
  const std::string warning = HvStc_g_catManager.GetError(6, 6615);
  struct Case
  {
    std::vector<HvPltTime> dates; // the undefined one writes no TIME and is no date
    Texts warnings;
  };
  const Case cases[] = {
      {{HvPltTime(HvPltDate(1, 1, 1950)), HvPltTime(HvPltDate(30, 5, 2196)), HvPltTime()}, {}},
      {{HvPltTime(HvPltDate(1, 1, 2000)), HvPltTime(HvPltDate(31, 12, 1949), 23, 59, 59),
        HvPltTime(HvPltDate(1, 1, 1930))},
       {warning + "1930-01-01T00:00:00Z (profiles : 2)"}},
      {{HvPltTime(HvPltDate(30, 5, 2196), 0, 0, 1), HvPltTime(HvPltDate(1, 6, 1949)), HvPltTime(HvPltDate(1, 1, 2500)),
        HvPltTime(HvPltDate(1, 1, 2300))},
       {warning + "1949-06-01T00:00:00Z (profiles : 1)", warning + "2500-01-01T00:00:00Z (profiles : 3)"}},
  };
  for (const Case& c : cases)
  {
    Profiles profiles;
    for (const HvPltTime& date : c.dates)
      profiles.Add(date);
    const HvTest::Output output = Write(profiles, Config({{"data_type", "d"},
                                                          {"format_version", "1.1"},
                                                          {"platform_code", "P"},
                                                          {"site_code", "S"},
                                                          {"data_mode", "R"}}));
    EXPECT_EQ(Warnings(output.out), c.warnings);
    // Also in the log (here the error stream), with its number.
    EXPECT_EQ(HvTest::MessageNumbers(output.err), std::vector<int>(c.warnings.size(), 6615)) << output.err;
  }
  EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "90000.0000115741, -214, 200884, 127835");
}

// Records of one position in the profile that move between depths from profile to profile, and
// back: each record's cells still go to the index of its own depth.
TEST_F(HvDfaOceanSiteFileTest, DepthIndexFollowsEachRecordAcrossProfiles)
{
  Profiles profiles;
  profiles.AddAtDepths({10, 20, 30});
  for (int repeat = 0; repeat < 2; ++repeat)
  {
    HvDatProfile& turned = profiles.Add();
    profiles.AddRecord(turned, 3, {{"DEPH", 30, '1'}, {"TEMP", 3, '1'}});
    profiles.AddRecord(turned, 1, {{"DEPH", 10, '1'}, {"TEMP", 1, '1'}});
  }
  HvDatProfile& middle = profiles.Add();
  profiles.AddRecord(middle, 2, {{"DEPH", 20, '1'}, {"TEMP", 2, '1'}});
  profiles.AddAtDepths({10, 20, 30});
  EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out), Texts());
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 20, 30");
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "1, 2, 3, 1, _, 3, 1, _, 3, _, 2, _, 1, 2, 3");
}

// The vertical bounds: each record's DEPH measure, even with an undefined value, else its PRES
// measure, wherever they stand among its measures.
TEST_F(HvDfaOceanSiteFileTest, VerticalBoundsFromDepthElsePressure)
{
  struct Case
  {
    std::vector<std::vector<Measure>> records; // one profile each
    const char* minimum;
    const char* maximum;
  };
  const Case cases[] = {
      {{{{"PRES", 5, '1'}, {"DEPH", 100, '1'}}, {{"TEMP", 1, '1'}, {"PRES", 7, '1'}}}, "7", "100"},
      {{{{"DEPH", U, '9'}, {"PRES", 7, '1'}}, {{"TEMP", 1, '1'}}}, " ", " "},
      {{{{"TEMP", 1, '1'}, {"DEPH", 3, '1'}, {"PRES", 900, '1'}}, {{"PRES", 4, '1'}}}, "3", "4"},
  };
  for (const Case& c : cases)
  {
    Profiles profiles;
    for (const std::vector<Measure>& record : c.records)
      profiles.AddRecord(profiles.Add(), 1, record);
    Write(profiles);
    ExpectGlobals({{"geospatial_vertical_min", c.minimum}, {"geospatial_vertical_max", c.maximum}});
  }
}

// One object writes two files in turn: the second file's records go to its own depth axis.
TEST_F(HvDfaOceanSiteFileTest, OneObjectWritesTwoFilesInTurn)
{
  Profiles first;
  first.AddAtDepths({10, 20, 30});
  Profiles second;
  second.AddAtDepths({20, 40});
  HvDfaOceanSiteFile file;
  HvTest::Capture([&] {
    for (const auto& [name, profiles] : {std::pair<std::string, const Profiles*>(dir.File("first.nc"), &first),
                                         std::pair<std::string, const Profiles*>(path, &second)})
    {
      file.Open(name, HvDfa_k_replace);
      file.Init(profiles->List());
      file.SetProfile(*profiles->List()[0], 0);
      file.Close();
    }
  });
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "20, 40");
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "2, 4");
}

// Profiles of one record each, every record at a depth of its own (a pressure sensor): 21 or more
// make a grid of more than 20 cells a record.
void AddDepthPerLine(Profiles& profiles, int count)
{
  for (int k = 1; k <= count; ++k)
    profiles.AddAtDepths({10.0 * k});
}
// What each value's depth is: the depths in tens, as AddAtDepths gives TEMP.
std::string DepthsInTens(int count, const char* unit = "")
{
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += (k > 1 ? ", " : "") + std::to_string(k * 10) + unit;
  return text;
}

// Depths that make no axis while no run report is open: the warning goes to the log, the file is
// written without DEPTH.
TEST_F(HvDfaOceanSiteFileTest, DepthsWithoutAxisNeedNoReport)
{
  Profiles profiles;
  AddDepthPerLine(profiles, 25);
  HvTest::Capture([] { HvStc_g_report.Reset(); });
  const HvTest::Output output = Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}}));
  EXPECT_EQ(HvTest::MessageNumbers(output.err).front(), 6640) << output.err;
  EXPECT_NE(HvTest::NcDump("-h", path).find("LEVEL = 1 ;"), std::string::npos);
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPH"), DepthsInTens(25));
}

TEST_F(HvDfaOceanSiteFileTest, DepthAxisKeptOrLeftOutRecords)
{
  const std::string fallback = HvStc_g_catManager.GetError(6, 6640);
  const std::string withoutDepth = HvStc_g_catManager.GetError(6, 6642);
  {
    // Levels 0 to 4 and 1 to 5: the same depths, one axis.
    Profiles profiles;
    profiles.AddAtDepths({10, 20, 30, 40, 50}, 1);
    profiles.AddAtDepths({10, 20, 30, 40, 50}, 0);
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts());
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 20, 30, 40, 50");
  }
  {
    // Five depths for profiles of one record (instruments on clocks of their own): 5 cells a
    // record, so the axis is kept, each value in the column of its depth.
    Profiles profiles;
    AddDepthPerLine(profiles, 5);
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts());
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), DepthsInTens(5));
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"),
              "1, _, _, _, _, _, 2, _, _, _, _, _, 3, _, _, _, _, _, 4, _, _, _, _, _, 5");
  }
  {
    // 21 depths for 21 records: no axis, each value at its place, the warning says why; no DEPTH
    // at all, LEVEL in its place, and DEPH gives each value's depth.
    Profiles profiles;
    AddDepthPerLine(profiles, 21);
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts({fallback + "21 profiles x 21 distinct depths for 21 records, more than 20 cells a record, "
                                "and more than 4 depths for each of the 1 records of the fullest profile"}));
    const std::string header = HvTest::NcDump("-h", path);
    for (const char* expected : {"LEVEL = 1 ;", "float TEMP(TIME, LEVEL) ;", "float DEPH(TIME, LEVEL) ;"})
      EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
    for (const char* absent : {"DEPTH", "TIME, DEPTH"})
      EXPECT_EQ(header.find(absent), std::string::npos) << absent << "\n" << header;
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"),
              "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21");
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPH"), DepthsInTens(21));
  }
  {
    // One record without a depth: left out, named by its line.
    Profiles profiles;
    profiles.AddAtDepths({10, 20, 30, 40, 50});
    HvDatProfile& other = profiles.AddAtDepths({10, 20, 40, 50});
    profiles.AddRecord(other, 5, {{"TEMP", 9, '1'}});
    dynamic_cast<HvDatLeveledRecord*>(other.GetRecord(4))->SetLine(17);
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts({withoutDepth + "line 17 (records left out : 1)"}));
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "1, 2, 3, 4, 5, 1, 2, _, 4, 5");
  }
  // Two profiles with records at 10 and 30 m and two records without a depth, then `more`
  // profiles at 10 and 30 m (TEMP the depth in tens).
  const auto withoutDepths = [](Profiles& profiles, int more) {
    HvDatProfile& p = profiles.Add();
    profiles.AddRecord(p, 1, {{"DEPH", 10, '1'}});
    profiles.AddRecord(p, 2, {{"TEMP", 7, '1'}});
    profiles.AddRecord(p, 3, {{"DEPH", 30, '1'}});
    HvDatProfile& q = profiles.Add();
    profiles.AddRecord(q, 3, {{"DEPH", 30, '1'}, {"TEMP", 8, '1'}});
    profiles.AddRecord(q, 2, {{"TEMP", 6, '1'}});
    for (int k = 0; k < more; ++k)
      profiles.AddAtDepths({10, 30});
  };
  {
    // Among enough records with depths, the axis holds the two depths only and the records
    // without one are left out.
    Profiles profiles;
    withoutDepths(profiles, 10);
    std::string temp = "_, _, _, 8";
    for (int k = 0; k < 10; ++k)
      temp += ", 1, 3";
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts({withoutDepth + "line unknown (records left out : 2)"}));
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 30");
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH_QC").substr(0, 4), "1, 1");
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), temp);
  }
  {
    // Alone, two of five without a depth is the rule, which makes no axis; every value stays at
    // its place in its profile.
    Profiles profiles;
    withoutDepths(profiles, 0);
    EXPECT_EQ(Warnings(Write(profiles, Config({{"deph.standard_name", "d"}, {"temp.standard_name", "t"}})).out),
              Texts({fallback + "2 of 5 records have values but no depth"}));
    EXPECT_NE(HvTest::NcDump("-h", path).find("LEVEL = 3 ;"), std::string::npos);
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "_, 7, _, 8, 6, _");
  }
  {
    // No depth measure anywhere: no axis, no warning. No records: DEPTH of size 1.
    Profiles profiles;
    profiles.Add(HvPltTime(HvPltDate(1, 1, 2000)));
    EXPECT_EQ(Warnings(Write(profiles).out), Texts());
    EXPECT_EQ(HvTest::NcDump("-h", path).find("\tDEPTH = 1 ;\n") != std::string::npos, true);
    EXPECT_EQ(codes, Texts());
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "_");
  }
  {
    // No profiles at all: every dimension but TIME still has one index.
    Write(Profiles());
    const std::string header = HvTest::NcDump("-h", path);
    for (const char* dim : {"DEPTH", "LATITUDE", "LONGITUDE", "POSITION"})
      EXPECT_NE(header.find("\t" + std::string(dim) + " = 1 ;\n"), std::string::npos) << dim;
  }
}

TEST_F(HvDfaOceanSiteFileTest, ComputedGlobalAttributes)
{
  struct Case
  {
    const char* name;
    const char* id;
    const char* published; // the name the file is published under, when not the opened one
  };
  const Case ids[] = {{"OS_SITE_2009.nc", "OS_SITE_2009", nullptr},
                      {"series", "series", nullptr},
                      {"a.b.c", "a", nullptr},
                      {".hidden.nc", "", nullptr},
                      // Written under a temporary name: the id is the published name's.
                      {".OS_SITE_2009.nc.4242.tmp", "OS_SITE_2009", "runs/OS_SITE_2009.nc"}};
  for (const Case& c : ids)
  {
    HvDfaOceanSiteFile file;
    file.Open(dir.File(c.name), HvDfa_k_replace);
    if (c.published != nullptr)
      file.SetPublishedName(c.published);
    HvPltTime first(HvPltDate(17, 11, 2009), 6, 30);
    HvPltTime last(HvPltDate(18, 11, 2009));
    double lonMin = 7.5, lonMax = 1234567, latMin = 43.25, latMax = U, vMin = -0.5, vMax = U;
    file.ComputeDynamicAttributes(first, last, lonMin, lonMax, latMin, latMax, vMin, vMax);
    file.GetConfig(written);
    EXPECT_EQ(Global("id"), c.id) << c.name;
  }
  ExpectGlobals({{"geospatial_lon_min", "7.5"},
                 {"geospatial_lon_max", "1234567"},
                 {"geospatial_lat_min", "43.25"},
                 {"geospatial_lat_max", " "},
                 {"geospatial_vertical_min", "-0.5"},
                 {"time_coverage_start", "2009-11-17T06:30:00Z"},
                 {"time_coverage_end", "2009-11-18T00:00:00Z"}});
  EXPECT_TRUE(std::regex_match(Global("date_update"), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));

  // Only the converter's four entries configured: the computed ones join them in the file's order.
  Profiles profiles;
  profiles.Add(HvPltTime(HvPltDate(1, 1, 2000)), '1', 1, 2, '1');
  Write(profiles, Config({{"pi_name", "P"},
                          {"comment", " "},
                          {"institution", "I"},
                          {"wmo_platform_code", "W"},
                          {"id", "configured"}}));
  const std::string header = HvTest::NcDump("-h", path);
  Texts globals;
  const std::regex global("\n\t\t:(\\w+) = ");
  for (std::sregex_iterator it(header.begin(), header.end(), global), end; it != end; ++it)
    globals.push_back((*it)[1]);
  EXPECT_EQ(globals,
            Texts({"date_update", "institution", "wmo_platform_code", "history", "comment", "id", "geospatial_lat_min",
                   "geospatial_lat_max", "geospatial_lon_min", "geospatial_lon_max", "geospatial_vertical_min",
                   "geospatial_vertical_max", "time_coverage_start", "time_coverage_end", "pi_name"}));
  EXPECT_EQ(Global("id"), "OS_SITE_2009");
}

// Each bound is the shortest text that reads back to the bound as the file stores it, a float, so
// that no stored position or depth lies outside the bounds; a text that "%g" gives and that reads
// back stays as it is.
TEST_F(HvDfaOceanSiteFileTest, BoundsReadBackToTheStoredFloat)
{
  struct Case
  {
    double value;
    const char* text;
  };
  const Case cases[] = {
      // Exact, or read back from "%g": its text stays (100000, not 1e+05).
      {43.25, "43.25"},
      {-0.5, "-0.5"},
      {0, "0"},
      {100000, "100000"},
      {0.1, "0.1"},
      {1e-7, "1e-07"},
      {-4.6667, "-4.6667"},
      // Six digits would cut inside the data (178.453 below 178.4535): as many as the float needs.
      {178.4535, "178.4535"},
      {-179.99999, "-179.99998"},
      {12345.678, "12345.678"},
      {1234567, "1234567"},
      // Not a float: the float that the file holds.
      {16777217, "16777216"},
      // No float holds it: the plain text.
      {5e39, "5e+39"},
  };
  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_replace);
  for (const Case& c : cases)
  {
    HvPltTime first;
    HvPltTime last;
    double lonMin = c.value, lonMax = c.value, latMin = c.value, latMax = c.value, vMin = c.value, vMax = c.value;
    file.ComputeDynamicAttributes(first, last, lonMin, lonMax, latMin, latMax, vMin, vMax);
    file.GetConfig(written);
    for (const char* name : {"geospatial_lat_min", "geospatial_lat_max", "geospatial_lon_min", "geospatial_lon_max",
                             "geospatial_vertical_min", "geospatial_vertical_max"})
    {
      EXPECT_EQ(Global(name), c.text) << name << " of " << c.value;
    }
    if (c.value < 1e38)
    {
      EXPECT_EQ(std::strtof(c.text, nullptr), static_cast<float>(c.value)) << c.text;
    }
  }
}

TEST_F(HvDfaOceanSiteFileTest, CodesThatCannotNameAVariableFailBeforeTheLibraryStopsTheProcess)
{
  // Codes come from the input file (or the parameter file); defining runs in the library's
  // default mode, which would end the process with status 3 on such a name.
  const std::vector<std::string> codes = {
      "A/B", "_X ", "-TMP", "T\x01MP", "T\xC3\xA9MP", "T\x7FMP", std::string(253, 'T'), std::string(254, 'T')};
  for (const std::string& code : codes)
  {
    Profiles profiles;
    HvDatProfile& p = profiles.Add();
    profiles.AddRecord(p, 1, {{"TEMP", 1, '1'}, {code.c_str(), 2, '1'}});
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_replace);
    // The failure's message comes first: no warning of a missing attribute before it.
    file.SetConfig(Config({{"temp._FillValue", "99999"}, {"temp.standard_name", "sea_water_temperature"}}));
    Texts texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { file.Init(profiles.List()); }, &texts), Numbers({6620, 6609, 6603}))
        << code;
    ASSERT_FALSE(texts.empty());
    // A control character in the code is written escaped.
    const std::string shown = code == "T\x01MP" ? "T\\x01MP" : code == "T\x7FMP" ? "T\\x7FMP" : code;
    EXPECT_EQ(texts[0], "A parameter code that cannot name a netCDF variable : " + shown);
    file.Close();
  }
  // The library's rule otherwise: a digit or an underscore first, blanks and signs inside.
  Profiles profiles;
  HvDatProfile& p = profiles.Add(HvPltTime(HvPltDate(1, 1, 2000)));
  const std::string longest(252, 'T'); // with "_QC", the longest name that the library's objects hold
  profiles.AddRecord(p, 1, {{"1TMP", 1, '1'}, {"_T M+P", 2, '1'}, {longest.c_str(), 3, '1'}});
  Write(profiles);
  const std::string header = HvTest::NcDump("-h", path);
  EXPECT_NE(header.find("float _T\\ M+P(TIME, DEPTH)"), std::string::npos) << header;
  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_replace);
  file.Init(profiles.List());
  EXPECT_EQ(file.CheckVarNameExistence(longest + "_QC"), 1);
  file.Close();
}

TEST_F(HvDfaOceanSiteFileTest, CodeNamingAVariableAndCodeWithoutVariable)
{
  Profiles profiles;
  HvDatProfile& p = profiles.Add();
  profiles.AddRecord(p, 1, {{"TEMP", 1, '1'}, {"TIME", 2, '1'}, {"PSAL", 3, '1'}});
  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_replace);
  // The failure's message comes first: no warning of a missing attribute before it.
  file.SetConfig(Config({{"temp._FillValue", "99999"}, {"temp.standard_name", "sea_water_temperature"}}));
  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Init(profiles.List()); }, &texts), Numbers({6610, 6609, 6603}));
  EXPECT_EQ(texts[0], "A parameter code names an existing OceanSITES variable : TIME");
  EXPECT_EQ(file.CheckVarNameExistence("TEMP_DM"), 1);
  EXPECT_EQ(file.CheckVarNameExistence("PSAL"), 0);
  file.Close();

  // A code that was not scanned has no variable; the cells before it stay written.
  Profiles scanned;
  HvDatProfile& q = scanned.Add(HvPltTime(HvPltDate(1, 1, 2000)));
  scanned.AddRecord(q, 1, {{"TEMP", 1, '1'}});
  Profiles other;
  HvDatProfile& r = other.Add(HvPltTime(HvPltDate(2, 1, 2000)));
  other.AddRecord(r, 1, {{"TEMP", 5, '1'}, {"CNDC", 2, '1'}});
  HvDfaOceanSiteFile second; // Init adds to the codes of earlier calls
  second.Open(path, HvDfa_k_replace);
  HvTest::Capture([&] { second.Init(scanned.List()); });
  Texts missing;
  EXPECT_EQ(HvTest::FailureMessages([&] { second.SetProfile(r, 0); }, &missing), Numbers({6607, 6606}));
  EXPECT_EQ(missing[0], "No OceanSITES variable for the parameter code : CNDC");
  second.Close();
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "5");
}

// The cells of a variable as ncdump writes them, one text each.
Texts Cells(const std::string& path, const std::string& var)
{
  Texts cells;
  std::istringstream values(HvTest::NcDumpData(path, var));
  std::string cell;
  while (std::getline(values, cell, ','))
    cells.push_back(cell.substr(cell.find_first_not_of(' ')));
  return cells;
}

// The writer holds the cells of a window of TIME indices and writes them in blocks of whole
// records, with the library's prefill of new records off: the file must not depend on the order
// of the profiles nor on the windows, and records left out must hold fill values.
TEST_F(HvDfaOceanSiteFileTest, ProfilesInAnyOrderGiveTheSameFile)
{
  // More profiles than one window holds (two levels: 8192 indices per window).
  constexpr int count = 20000;
  Profiles profiles;
  for (int k = 0; k < count; ++k)
  {
    // Every fifth profile undated, every seventh without a position, every third with one record.
    HvDatProfile& p = profiles.Add(k % 5 == 4 ? HvPltTime() : HvPltTime(HvPltDate(1, 1, 2000), 0, 10 * k),
                                   char('0' + k % 10), k % 7 == 3 ? U : 40 + k * 1e-4, 5.5, '1');
    profiles.AddRecord(p, 0, {{"DEPH", 10, '1'}, {"TEMP", 13 + k * 1e-3, k % 11 == 0 ? Q : '2'}});
    if (k % 3 != 0)
      profiles.AddRecord(p, 1, {{"DEPH", 20, '1'}, {"PSAL", k % 13 == 0 ? U : 38.5, '3'}});
  }
  const HvDatTechDataList config = Config({{"temp._FillValue", "99999"}});
  const auto data = [&] {
    std::vector<Texts> values;
    for (const char* var : {"TIME", "TIME_QC", "LATITUDE", "LONGITUDE", "POSITION_QC", "DEPTH", "DEPTH_QC", "TEMP",
                            "TEMP_QC", "TEMP_DM", "PSAL", "PSAL_QC", "PSAL_DM"})
      values.push_back(Cells(path, var));
    return values;
  };
  const auto writeInOrder = [&](const std::vector<int>& order) {
    HvTest::Capture([&] {
      HvDfaOceanSiteFile file;
      file.Open(path, HvDfa_k_replace);
      file.SetConfig(config);
      file.Init(profiles.List());
      for (int i : order)
        file.SetProfile(*profiles.List()[static_cast<size_t>(i)], i);
      file.Close();
    });
    return data();
  };
  std::vector<int> order(count);
  for (int k = 0; k < count; ++k)
    order[static_cast<size_t>(k)] = k;
  const std::vector<Texts> inOrder = writeInOrder(order);
  // TIME, then TEMP: the fifth profile is undated, every other cell of TEMP is a second record.
  ASSERT_EQ(inOrder[0].size(), static_cast<size_t>(count));
  EXPECT_EQ(Texts(inOrder[0].begin() + 3, inOrder[0].begin() + 6),
            Texts({"18262.0208333333", "_", "18262.0347222222"}));
  EXPECT_EQ(Texts(inOrder[7].begin(), inOrder[7].begin() + 4), Texts({"13", "_", "13.001", "_"}));
  std::vector<int> reversed(order.rbegin(), order.rend());
  EXPECT_EQ(writeInOrder(reversed), inOrder);
  // Back and forth between windows.
  std::vector<int> mixed;
  for (int k = 0; k < count / 2; ++k)
  {
    mixed.push_back(k);
    mixed.push_back(count - 1 - k);
  }
  EXPECT_EQ(writeInOrder(mixed), inOrder);
}

TEST_F(HvDfaOceanSiteFileTest, RecordsLeftOutHoldFillValues)
{
  constexpr int count = 20000;
  Profiles profiles;
  for (int k = 0; k < count; ++k)
  {
    HvDatProfile& p = profiles.Add(HvPltTime(HvPltDate(1, 1, 2000), k), '1', 40, 5, '2');
    profiles.AddRecord(p, 0, {{"TEMP", 1.0 + k, '1'}});
  }
  HvTest::Capture([&] {
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_replace);
    file.Init(profiles.List());
    // Two windows apart, with nothing in between; index 5 twice, the later one counts.
    for (int i : {0, 5, count - 2, 5})
      file.SetProfile(*profiles.List()[static_cast<size_t>(i == 5 ? 7 : i)], i);
    file.Close();
  });
  // Every cell at its fill value but those written; TIME ends after the last index written, the
  // positions keep the size of the list.
  const auto expected = [&](size_t size, const char* first, const char* fifth, const char* last) {
    Texts cells(size, "_");
    cells[0] = first;
    cells[5] = fifth;
    cells[count - 2] = last;
    return cells;
  };
  EXPECT_EQ(Cells(path, "TEMP"), expected(count - 1, "1", "8", "19999"));
  EXPECT_EQ(Cells(path, "TEMP_QC"), expected(count - 1, "1", "1", "1"));
  EXPECT_EQ(Cells(path, "POSITION_QC"), expected(count, "2", "2", "2"));
}

// Cells outside the windows go through the layer one by one, as they always did: a record beyond
// DEPTH fails silently once the first TIME value has ended the default error mode, and the next
// TIME value reports it.
TEST_F(HvDfaOceanSiteFileTest, CellBeyondDepthIsReportedAtTheNextTime)
{
  Profiles profiles;
  HvDatProfile& first = profiles.Add(HvPltTime(HvPltDate(1, 1, 2000)));
  profiles.AddRecord(first, 0, {{"TEMP", 1, '1'}});
  Profiles others;
  HvDatProfile& deep = others.Add(HvPltTime(HvPltDate(2, 1, 2000)));
  others.AddRecord(deep, 0, {{"TEMP", 2, '1'}});
  others.AddRecord(deep, 1, {{"TEMP", 3, '1'}});
  HvDatProfile& next = others.Add(HvPltTime(HvPltDate(3, 1, 2000)));
  others.AddRecord(next, 0, {{"TEMP", 4, '1'}});
  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_replace);
  HvTest::Capture([&] {
    file.Init(profiles.List());
    file.SetProfile(first, 0);
    file.SetProfile(deep, 1);
  });
  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.SetProfile(next, 2); }, &texts), Numbers({102, 102, 6606}));
  EXPECT_EQ(texts[0], "NetCDF file error : NetCDF: Index exceeds dimension bound");
  file.Close();
  // The failing profile's TIME value is written, its cells after it are not.
  EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "18262, 18263, 18264");
  EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "1, 2, _");
}

} // namespace

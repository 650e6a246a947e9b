// The steps of Init called one by one: the scan, the depth axis, the dimensions, the variables
// and the global attributes, each with what it gives or writes, and the degenerate roads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HvDatTechData.h"
#include "HvDatTechDataList.h"
#include "HvDfaOceanSiteFile.h"
#include "HvDfaTestNcDump.h"
#include "HvDfaTestProfiles.h"
#include "HvPltDate.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using HvDfaTest::Profiles;

class HvDfaOceanSiteInitStepsTest : public HvTest::NetCdfTest
{
protected:
  void BeginReport()
  {
    HvStc_g_report.Initialize(reports.Path(), "test");
    HvTest::Capture([] { HvStc_g_report.Begin("f", "c", HvPltTime::Now()); });
  }

  HvTest::TempDir dir;
  HvTest::TempDir reports;
  const std::string path = dir.File("OS_SITE_2009.nc");
};

TEST_F(HvDfaOceanSiteInitStepsTest, TheStepsOneByOneDefineTheFile)
{
  // The variables warn of parameters without a configured standard name.
  BeginReport();
  Profiles profiles;
  HvDatProfile& deeper = profiles.Add(HvPltTime(HvPltDate(2, 2, 2009)), '1', 43.25, 7.5, '1');
  profiles.AddRecord(deeper, 1, {{"DEPH", 10, '1'}, {"TEMP", 13.5, '1'}});
  profiles.AddRecord(deeper, 2, {{"DEPH", 20, '2'}, {"PSAL", 38.1, '1'}});
  HvDatProfile& earlier = profiles.Add(HvPltTime(HvPltDate(1, 2, 2009)), '1', 43.0, 7.75, '1');
  profiles.AddRecord(earlier, 1, {{"DEPH", 10, '3'}, {"TEMP", 13.6, '1'}});

  HvDfaOceanSiteFile file;
  file.Open(path, HvDfa_k_replace);
  file.SetConfig(HvDatTechDataList());
  HvPltTime first;
  HvPltTime last;
  double lonMin = 0, lonMax = 0, latMin = 0, latMax = 0, verticalMin = 0, verticalMax = 0;
  int levelCount = -1;
  file.ComputeDistinctDimensionsFromProfiles(profiles.List(), first, last, lonMin, lonMax, latMin, latMax, verticalMin,
                                             verticalMax, levelCount);
  EXPECT_EQ(first, HvPltTime(HvPltDate(1, 2, 2009)));
  EXPECT_EQ(last, HvPltTime(HvPltDate(2, 2, 2009)));
  EXPECT_EQ(std::vector<double>({lonMin, lonMax, latMin, latMax, verticalMin, verticalMax}),
            std::vector<double>({7.5, 7.75, 43.0, 43.25, 10, 20}));
  EXPECT_EQ(levelCount, 2);
  std::vector<std::string> codes;
  file.GetGf3Codes(codes);
  EXPECT_EQ(codes, (std::vector<std::string>{"DEPH", "TEMP", "PSAL"}));

  // Each depth with the quality of its first record.
  std::vector<double> depths;
  std::vector<char> qualities;
  file.ComputeDistinctDepthFromProfiles(profiles.List(), levelCount, depths, qualities);
  EXPECT_EQ(depths, (std::vector<double>{10, 20}));
  EXPECT_EQ(qualities, (std::vector<char>{'1', '2'}));

  file.InitDimensions(static_cast<int>(profiles.List().size()), levelCount);
  HvTest::Capture([&] { file.InitVariables(depths, qualities); });
  HvDatTechDataList config;
  config.AddTechData(HvDatTechData("site_code", "LION"));
  config.AddTechData(HvDatTechData("not_a_global_attribute", "x"));
  file.SetConfig(config);
  file.InitAttributes();
  file.Close();

  const std::string header = HvTest::NcDump("-h", path);
  for (const char* expected :
       {"TIME = UNLIMITED ; // (0 currently)", "DEPTH = 2 ;", "LATITUDE = 2 ;", "LONGITUDE = 2 ;", "POSITION = 2 ;",
        "float TEMP(TIME, DEPTH) ;", "byte PSAL_QC(TIME, DEPTH) ;", ":site_code = \"LION\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  EXPECT_EQ(header.find("not_a_global_attribute"), std::string::npos) << header;
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 20");
  EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH_QC"), "1, 2");
}

TEST_F(HvDfaOceanSiteInitStepsTest, DepthsThatMakeNoAxisAndNoLevels)
{
  // One record a profile, each at a depth of its own: a grid of more than 20 cells a record makes
  // no axis, with a warning; the steps after it define LEVEL in the place of DEPTH, and no DEPTH.
  Profiles profiles;
  for (int k = 1; k <= 25; ++k)
    profiles.AddAtDepths({10.0 * k});
  HvDfaOceanSiteFile file;
  std::vector<double> depths;
  std::vector<char> qualities;
  BeginReport();
  file.Open(path, HvDfa_k_replace);
  const auto out = HvTest::Capture([&] {
    file.ComputeDistinctDepthFromProfiles(profiles.List(), 1, depths, qualities);
    file.InitDimensions(25, 1);
    file.InitVariables(depths, qualities);
  });
  file.Close();
  EXPECT_EQ(depths, std::vector<double>());
  EXPECT_EQ(qualities, std::vector<char>());
  EXPECT_EQ(HvTest::MessageNumbers(out.err), std::vector<int>{6640}) << out.err;
  EXPECT_NE(out.out.find("<warning>"), std::string::npos) << out.out;
  const std::string levels = HvTest::NcDump("-h", path);
  EXPECT_NE(levels.find("LEVEL = 1 ;"), std::string::npos) << levels;
  EXPECT_EQ(levels.find("DEPTH"), std::string::npos) << levels;

  // No level and no profile still give each fixed dimension one place.
  file.Open(path, HvDfa_k_replace);
  file.InitDimensions(0, 0);
  file.Close();
  const std::string header = HvTest::NcDump("-h", path);
  for (const char* expected :
       {"TIME = UNLIMITED ; // (0 currently)", "DEPTH = 1 ;", "LATITUDE = 1 ;", "LONGITUDE = 1 ;", "POSITION = 1 ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
}
// Sensors at other depths in each profile: the axis has more depths than the fullest profile has
// records. Steps that give DEPTH the axis's count place each value at its depth, as Init does;
// steps that give it the record count of the fullest profile keep each value at its record's place,
// with LEVEL for DEPTH and a warning; a size shorter still fails with a numbered error before
// anything is written past it.
TEST_F(HvDfaOceanSiteInitStepsTest, TheStepsPlaceRecordsByTheirDepthOrByTheirPlace)
{
  BeginReport(); // for the warnings of parameters without a standard name
  Profiles profiles;
  profiles.AddAtDepths({10, 20});
  profiles.AddAtDepths({15, 25});
  const struct
  {
    const char* what;
    int size; // given to InitDimensions
    std::vector<int> messages;
    std::string dimension;
    std::string temp; // TEMP as ncdump shows it, the depth in tens
  } cases[] = {
      {"DEPTH of the axis's count", 4, {}, "DEPTH = 4 ;", "1, _, 2, _, _, 1.5, _, 2.5"},
      {"DEPTH of the record count", 2, {6649}, "LEVEL = 2 ;", "1, 2, 1.5, 2.5"},
      {"DEPTH shorter than the records", 1, {6647, 6609}, "", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    HvDfaOceanSiteFile file;
    file.Open(path, HvDfa_k_replace);
    file.SetConfig(HvDatTechDataList());
    HvPltTime first;
    HvPltTime last;
    double lonMin = 0, lonMax = 0, latMin = 0, latMax = 0, verticalMin = 0, verticalMax = 0;
    int levelCount = -1;
    file.ComputeDistinctDimensionsFromProfiles(profiles.List(), first, last, lonMin, lonMax, latMin, latMax,
                                               verticalMin, verticalMax, levelCount);
    ASSERT_EQ(levelCount, 2);
    std::vector<double> depths;
    std::vector<char> qualities;
    file.ComputeDistinctDepthFromProfiles(profiles.List(), levelCount, depths, qualities);
    ASSERT_EQ(depths, (std::vector<double>{10, 15, 20, 25}));
    if (c.dimension.empty())
    {
      file.InitDimensions(2, c.size);
      std::vector<std::string> texts;
      EXPECT_EQ(HvTest::FailureMessages([&] { file.InitVariables(depths, qualities); }, &texts), c.messages);
      EXPECT_EQ(texts.at(0), HvStc_g_catManager.GetError(6, 6647) + "4 depths, DEPTH of size 1");
      file.Close();
      continue;
    }
    std::vector<std::string> texts;
    const auto out = HvTest::Capture([&] {
      file.InitDimensions(2, c.size);
      file.InitVariables(depths, qualities);
    });
    std::vector<int> numbers = HvTest::MessageNumbers(out.err, &texts);
    // The parameters' missing standard names and fill values are not what this test looks at.
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [](int n) { return n == 10803 || n == 6645; }),
                  numbers.end());
    EXPECT_EQ(numbers, c.messages) << out.err;
    if (!c.messages.empty())
    {
      EXPECT_NE(out.err.find(HvStc_g_catManager.GetError(6, 6649) + "4 depths, DEPTH of size 2"), std::string::npos);
    }
    file.SetProfile(*profiles.List()[0], 0);
    file.SetProfile(*profiles.List()[1], 1);
    file.Close();
    const std::string header = HvTest::NcDump("-h", path);
    EXPECT_NE(header.find(c.dimension), std::string::npos) << header;
    if (c.size == 4)
    {
      EXPECT_EQ(HvTest::NcDumpData(path, "DEPTH"), "10, 15, 20, 25");
    }
    else
    {
      EXPECT_EQ(header.find("DEPTH"), std::string::npos) << header;
    }
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), c.temp);
    EXPECT_EQ(HvTest::NcDumpData(path, "DEPH"),
              c.temp == "1, 2, 1.5, 2.5" ? "10, 20, 15, 25" : "10, _, 20, _, _, 15, _, 25");
  }
}
} // namespace

// The steps of the MEDATLAS reader called one by one, as ReadContent calls them: the same
// technical data and profiles, and each step's failure followed by its own context message.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HvDatLeveledRecord.h"
#include "HvDfaMedatlasTestSupport.h"

namespace
{
using HvDfaTest::Join;
using HvDfaTest::Lines;
using HvDfaTest::Patch;
using Numbers = std::vector<int>;

class HvDfaMedatlasReadStepsTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

// The levels that ReadContent gives the two series of the test file (sensor depths 10 and 20).
constexpr int k_levels[] = {1, 2};

TEST_F(HvDfaMedatlasReadStepsTest, TheStepsOneByOneReadWhatReadContentReads)
{
  const std::string content = Join(HvDfaTest::TwoSeries());
  HvDfaTest::ReadRun whole;
  HvDfaTest::Read(content, whole);
  ASSERT_FALSE(whole.failed);

  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), content);
  HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
  file.Open(HvDfaAsciiLineFile_e_read);
  file.ReadFileHeader();
  std::vector<int> counts;
  for (int level : k_levels)
  {
    HvDatTechDataList seriesData;
    int parameterCount = 0;
    int recordLineCount = 0;
    file.ReadSerieHeader(seriesData, parameterCount, recordLineCount);
    counts.push_back(parameterCount);
    counts.push_back(recordLineCount);
    file.ReadSerieDatas(seriesData, parameterCount, recordLineCount, level);
  }
  EXPECT_EQ(counts, (std::vector<int>{6, 2, 5, 3}));
  EXPECT_EQ(file.CheckEof(), 1);

  HvDatTechFileData data;
  file.GetTechFileData(data);
  EXPECT_TRUE(data == whole.data);
  HvDfaTest::ReadRun steps;
  file.TakeProfiles(steps.profiles);
  ASSERT_EQ(steps.profiles.size(), whole.profiles.size());
  for (std::size_t i = 0; i < steps.profiles.size(); ++i)
  {
    EXPECT_TRUE(*steps.profiles[i] == *whole.profiles[i]) << i;
    // Profile equality leaves the levels out.
    for (int r = 0; r < steps.profiles[i]->GetRecordCount(); ++r)
      EXPECT_EQ(dynamic_cast<const HvDatLeveledRecord&>(*steps.profiles[i]->GetRecord(r)).GetLevel(),
                dynamic_cast<const HvDatLeveledRecord&>(*whole.profiles[i]->GetRecord(r)).GetLevel());
  }
}

// The series values with only the keys that a caller of the data line step is told of: the
// parameters' codes and default values, the position, the depth and their flags.
HvDatTechDataList WithTheSeriesKeysOnly(const HvDatTechDataList& seriesData)
{
  static const std::vector<std::string> k_keys = {
      "SERIE_PARAMETERS", "SERIE_DEF_VALUES", "LATITUDE", "LONGITUDE", "DEPTH", "POSITION_QC", "DEPTH_QC"};
  HvDatTechDataList kept;
  for (int i = 0; i < seriesData.GetTechDataCount(); ++i)
  {
    const HvDatTechData entry = seriesData.GetTechData(i);
    if (std::find(k_keys.begin(), k_keys.end(), entry.GetCode()) != k_keys.end())
      kept.AddTechData(entry);
  }
  return kept;
}

TEST_F(HvDfaMedatlasReadStepsTest, DataLinesReadWithTheSeriesKeysOnly)
{
  // The same profiles as a whole read; a parameter declared twice is still refused, its lines
  // then unknown.
  const std::string content = Join(HvDfaTest::TwoSeries());
  HvDfaTest::ReadRun whole;
  HvDfaTest::Read(content, whole);
  ASSERT_FALSE(whole.failed);
  Lines twice = HvDfaTest::TwoSeries();
  Patch(twice, 17, 1, "TEMP");

  for (const std::string& input : {content, Join(twice)})
  {
    HvTest::ResetServices();
    HvTest::TempDir dir;
    HvTest::WriteFile(dir.File("in.med"), input);
    HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    file.ReadFileHeader();
    HvDatTechDataList seriesData;
    int parameterCount = 0;
    int recordLineCount = 0;
    file.ReadSerieHeader(seriesData, parameterCount, recordLineCount);
    const auto readFirstSeries = [&] {
      file.ReadSerieDatas(WithTheSeriesKeysOnly(seriesData), parameterCount, recordLineCount, k_levels[0]);
    };
    if (input != content)
    {
      std::vector<std::string> texts;
      EXPECT_EQ(HvTest::FailureMessages(readFirstSeries, &texts), (Numbers{10641, 10604}));
      ASSERT_FALSE(texts.empty());
      EXPECT_NE(texts[0].find("TEMP : lines unknown and unknown"), std::string::npos) << texts[0];
      continue;
    }
    readFirstSeries();
    file.ReadSerieHeader(seriesData, parameterCount, recordLineCount);
    file.ReadSerieDatas(WithTheSeriesKeysOnly(seriesData), parameterCount, recordLineCount, k_levels[1]);
    HvDfaTest::ReadRun steps;
    file.TakeProfiles(steps.profiles);
    ASSERT_EQ(steps.profiles.size(), whole.profiles.size());
    for (std::size_t i = 0; i < steps.profiles.size(); ++i)
      EXPECT_TRUE(*steps.profiles[i] == *whole.profiles[i]) << i;
  }
}

TEST_F(HvDfaMedatlasReadStepsTest, EachStepFailsWithItsOwnContext)
{
  // A step that fails sends what failed, then its own context, and nothing of ReadContent.
  Lines noCounts = HvDfaTest::TwoSeries();
  noCounts[11 - 1].resize(20); // too short for the data line count
  Lines shortData = HvDfaTest::TwoSeries();
  shortData[33 - 1] = "01 06 1995 120000 13.50 111111";
  const struct
  {
    const char* name;
    std::string content;
    int failingStep; // 0 file header, 1 series header, 2 data lines
    Numbers messages;
  } cases[] = {
      {"empty file", "", 0, {3111, 3113, 3114, 3103, 10602}},
      {"count line without the data line count", Join(noCounts), 1, {3111, 3113, 3114, 3115, 3105, 10603}},
      {"data line without all its words", Join(shortData), 2, {10633, 10604}},
  };
  for (const auto& c : cases)
  {
    HvTest::TempDir dir;
    HvTest::WriteFile(dir.File("in.med"), c.content);
    HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    HvDatTechDataList seriesData;
    int parameterCount = 0;
    int recordLineCount = 0;
    if (c.failingStep > 0)
      file.ReadFileHeader();
    if (c.failingStep > 1)
      file.ReadSerieHeader(seriesData, parameterCount, recordLineCount);
    const Numbers messages = HvTest::FailureMessages([&] {
      if (c.failingStep == 0)
        file.ReadFileHeader();
      else if (c.failingStep == 1)
        file.ReadSerieHeader(seriesData, parameterCount, recordLineCount);
      else
        file.ReadSerieDatas(seriesData, parameterCount, recordLineCount, 1);
    });
    EXPECT_EQ(messages, c.messages) << c.name;
  }
}
} // namespace

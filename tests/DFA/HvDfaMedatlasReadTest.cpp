#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatTechData.h"
#include "HvDatTechDataList.h"
#include "HvDfaMedatlasTestSupport.h"
#include "HvStcCatManager.h"

namespace
{
using HvDfaTest::Join;
using HvDfaTest::Lines;
using HvDfaTest::Patch;
using HvDfaTest::Read;
using HvDfaTest::ReadRun;
using HvDfaTest::Slice;
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;

std::string Flag(char c)
{
  if (c == '\0')
    return "NUL";
  if (c == HvDat_k_undefinedChar)
    return "undef";
  return std::string(1, c);
}

std::string When(const HvPltTime& time)
{
  return time == HvDat_k_undefinedDateTime ? "undefined" : time.Format("%Y-%m-%d %H:%M:%S");
}

// "L<level> TYPE=value/quality ..." for a record of the reader.
std::string Describe(const HvDatRecord* record)
{
  const auto* leveled = dynamic_cast<const HvDatLeveledRecord*>(record);
  std::string text = leveled == nullptr ? "not leveled" : "L" + std::to_string(leveled->GetLevel());
  for (int i = 0; i < record->GetMeasureCount(); ++i)
  {
    const HvDatMeasure measure = record->GetMeasure(i);
    char value[32];
    std::snprintf(value, sizeof value, "%g", measure.GetValue());
    text += " " + measure.GetType() + "=" + value + "/" + Flag(measure.GetQuality());
  }
  // The date, time and position belong to the profile.
  if (record->GetDateTime() != HvDat_k_undefinedDateTime || record->GetPosition().GetLatitude().IsBad() == 0)
    text += " with its own date or position";
  return text;
}

// "date quality (latitude longitude quality)" then one line per record.
Texts Describe(const HvDatProfile* profile)
{
  const HvDatPosition position = profile->GetPosition();
  char where[64];
  std::snprintf(where, sizeof where, "(%.4f %.4f %s)", position.GetLatitude().Get(), position.GetLongitude().Get(),
                Flag(position.GetQuality()).c_str());
  Texts texts = {When(profile->GetDateTime()) + " " + Flag(profile->GetDateTimeQuality()) + " " + where};
  for (int i = 0; i < profile->GetRecordCount(); ++i)
    texts.push_back("  " + Describe(profile->GetRecord(i)));
  return texts;
}

Texts Describe(const ReadRun& run)
{
  Texts texts;
  for (const HvDatProfile* profile : run.profiles)
    for (const std::string& text : Describe(profile))
      texts.push_back(text);
  return texts;
}

// "CODE=value" for each technical-data entry, in order.
Texts Entries(const HvDatTechFileData& data)
{
  Texts texts;
  for (int i = 0; i < data.GetTechDataCount(); ++i)
  {
    const HvDatTechData entry = data.GetTechData(i);
    texts.push_back(entry.GetCode() + "=" + entry.GetStringValue() +
                    (entry.GetDimLevel() == HvDat_k_undefinedInt ? "" : " with a level"));
  }
  return texts;
}

const Texts k_twoSeriesProfiles = {
    "1995-06-01 12:00:00 1 (43.2500 7.8700 1)",
    "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1",
    "  L2 TEMP=12.9/2 DEPH=20/2",
    "1995-06-01 13:00:00 1 (43.2500 7.8700 1)",
    "  L1 TEMP=13.6/4 DEPH=10/1",
    "  L2 TEMP=12.8/4 DEPH=20/2",
    // Created by the second series, whose only line there holds nothing but default values.
    "1995-06-03 00:00:00 1 (43.2700 7.8700 4)",
};

class HvDfaMedatlasReadTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

TEST_F(HvDfaMedatlasReadTest, TwoSeriesGiveOneProfilePerDateAndTime)
{
  ReadRun run;
  Read(Join(HvDfaTest::TwoSeries()), run);
  ASSERT_FALSE(run.failed) << testing::PrintToString(run.texts);
  EXPECT_EQ(Describe(run), k_twoSeriesProfiles);
  EXPECT_EQ(Entries(run.data), (Texts{"SHIP_CODE=35A3", "INSTITUTION=EXAMPLE MARINE INSTITUTE",
                                      "INVESTIGATOR=KIM SAMPLE", "COMMENT=first comment\nsecond"}));
}

TEST_F(HvDfaMedatlasReadTest, FilesWrittenByOtherToolsReadTheSame)
{
  Lines lines = HvDfaTest::TwoSeries();
  for (std::string& line : lines)
    line += "  ";
  lines.insert(lines.begin() + (HvDfaTest::k_secondSerieLine - 1), {"", "   ", ""});
  ReadRun run;
  Read(Join(lines, "\r\n") + "\r\n \r\n", run);
  ASSERT_FALSE(run.failed) << testing::PrintToString(run.texts);
  EXPECT_EQ(Describe(run), k_twoSeriesProfiles);
  EXPECT_EQ(Entries(run.data)[3], "COMMENT=first comment\nsecond");
}

TEST_F(HvDfaMedatlasReadTest, DateTimeAndQualitiesOfADataLine)
{
  // The first series alone, its first data line replaced (DAYX MNTH YEAR TIME TEMP PSAL flags).
  struct Case
  {
    std::string line;
    Texts expected; // the profile of that line
  };
  const Case cases[] = {
      {"01 06 99 120000 13.50 38.10 111111",
       {"1999-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 250000 13.50 38.10 111111",
       {"1995-06-02 01:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 123456 13.50 38.10 111111",
       {"1995-06-01 12:34:56 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"31 02 1995 120000 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      // A date or time word at its default value: no date and time, never a made-up one.
      {"99 06 1995 120000 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 999999 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 9999 120000 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      // The date-time quality is the worst flag of DAYX, MNTH, YEAR, TIME in "152340".
      {"01 06 1995 120000 13.50 38.10 114211",
       {"1995-06-01 12:00:00 4 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 120000 13.50 38.10 412111",
       {"1995-06-01 12:00:00 4 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 120000 13.50 38.10 312111",
       {"1995-06-01 12:00:00 3 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 120000 13.50 38.10 141111",
       {"1995-06-01 12:00:00 4 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"01 06 1995 120000 13.50 38.10 A9A911",
       {"1995-06-01 12:00:00 A (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      // A short flags word gives NUL, which ranks below every digit.
      {"01 06 1995 120000 13.50 38.10 11114",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/4 PSAL=38.1/NUL DEPH=10/1"}},
      {"01 06 1995 120000 13.50 38.10 114",
       {"1995-06-01 12:00:00 NUL (43.2500 7.8700 1)", "  L1 TEMP=13.5/NUL PSAL=38.1/NUL DEPH=10/1"}},
      // Only the default value, as text, stands for a missing value.
      {"01 06 1995 120000 -99.90 -99.99 111111",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=-99.9/1 DEPH=10/1"}},
      {"01 06 1995 120000 -99.9 -99.99 111111", {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)"}},
      // Values up to the largest single-precision number, whose range the output holds.
      {"01 06 1995 120000 3.4e38 -3.40282e+38 111111",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=3.4e+38/1 PSAL=-3.40282e+38/1 DEPH=10/1"}},
      // Date words are whole integers as strtol reads them: a sign, leading zeros, any length.
      {"+1 6 01995 120000 13.50 38.10 111111",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"0000000001 000000006 95 120000 13.50 38.10 111111",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"-1 06 1995 120000 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      {"00 06 1995 120000 13.50 38.10 111111",
       {"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
      // Extra blanks between the words do not count.
      {"  01   06 1995 120000 13.50 38.10    111111",
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1"}},
  };
  for (const Case& c : cases)
  {
    Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
    lines[33 - 1] = c.line;
    ReadRun run;
    Read(Join(lines), run);
    ASSERT_FALSE(run.failed) << c.line << testing::PrintToString(run.texts);
    ASSERT_EQ(run.profiles.size(), 2u) << c.line;
    EXPECT_EQ(Describe(run.profiles[0]), c.expected) << c.line;
  }

  // Every line with an invalid date falls into the one profile of the undefined date and time.
  Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
  lines[33 - 1] = "31 02 1995 120000 13.50 38.10 111111";
  lines[34 - 1] = "01 13 1995 130000 13.60 38.20 111111";
  ReadRun run;
  Read(Join(lines), run);
  EXPECT_EQ(Describe(run), (Texts{"undefined 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1",
                                  "  L1 TEMP=13.6/1 PSAL=38.2/1 DEPH=10/1"}));
}

// A flag outside the digits (let through the layout check) is kept as it is; the first one of
// each code is named with its line and the byte it is stored as; a flag missing from a short
// word is named apart.
TEST_F(HvDfaMedatlasReadTest, QualityFlagsOutsideTheDigitsAreKeptAndNamedOncePerCode)
{
  Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
  lines[33 - 1] = "01 06 1995 120000 13.50 38.10 1111A1";
  lines[34 - 1] = "01 06 1995 130000 13.60 38.20 1111Q";
  ReadRun run;
  Read(Join(lines), run);
  ASSERT_FALSE(run.failed) << testing::PrintToString(run.texts);
  EXPECT_EQ(Describe(run),
            (Texts{"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/A PSAL=38.1/1 DEPH=10/1",
                   "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/Q PSAL=38.2/NUL DEPH=10/1"}));
  EXPECT_EQ(run.messages, (Numbers{11600, 11601}));
  EXPECT_EQ(run.texts, (Texts{HvStc_g_catManager.GetError(6, 11600) + "TEMP : A, stored as 17 (line : 33)",
                              HvStc_g_catManager.GetError(6, 11601) + "PSAL (line : 34)"}));
}

TEST_F(HvDfaMedatlasReadTest, RepeatedDateAndTimeParametersAreNeverMeasures)
{
  // The first series with its last parameter (PSAL) coded as a second date or time parameter:
  // its words give no measure, and the first parameter of that code still gives the date.
  for (const char* code : {"DAYX", "MNTH", "YEAR", "TIME"})
  {
    Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
    Patch(lines, 17, 1, code);
    ReadRun run;
    Read(Join(lines), run);
    ASSERT_FALSE(run.failed) << code << testing::PrintToString(run.texts);
    EXPECT_EQ(Describe(run), (Texts{"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 DEPH=10/1",
                                    "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/4 DEPH=10/1"}))
        << code;
  }
}

TEST_F(HvDfaMedatlasReadTest, SeriesHeaderVariants)
{
  struct Case
  {
    std::string name;
    Lines lines;
    Texts expected;
  };
  const Lines all = HvDfaTest::TwoSeries();
  // A three-letter code in the four columns of the code field.
  Lines shortCode = Slice(all, 1, 35);
  Patch(shortCode, 17, 1, "SAL ");
  // TEMP as the first parameter of the first series: its word and flag come first.
  Lines tempFirst = Slice(all, 1, 35);
  tempFirst.erase(tempFirst.begin() + (16 - 1));
  tempFirst.insert(tempFirst.begin() + (12 - 1), all[16 - 1]);
  tempFirst[33 - 1] = "13.50 01 06 1995 120000 38.10 411111";
  tempFirst[34 - 1] = "-99.9 01 06 1995 130000 38.20 111111";
  // A DEPH parameter: the series' sensor depth takes its place, a record holds one DEPH.
  Lines depthParameter = Slice(all, 1, 35);
  Patch(depthParameter, 17, 1, "DEPH");
  // The first series announces no data line and holds none: only the second gives profiles.
  Lines noData = all;
  Patch(noData, 11, 31, "    0");
  noData.erase(noData.begin() + (33 - 1), noData.begin() + 34);
  const Case cases[] = {
      {"short code",
       shortCode,
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 SAL=38.1/1 DEPH=10/1",
        "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/4 DEPH=10/1"}},
      {"value parameter first",
       tempFirst,
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/4 PSAL=38.1/1 DEPH=10/1",
        "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 PSAL=38.2/1 DEPH=10/1"}},
      {"a DEPH parameter",
       depthParameter,
       {"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 DEPH=10/1",
        "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/4 DEPH=10/1"}},
      {"no data line",
       noData,
       {"1995-06-01 12:00:00 1 (43.2700 7.8700 4)", "  L2 TEMP=12.9/2 DEPH=20/2",
        "1995-06-03 00:00:00 1 (43.2700 7.8700 4)", "1995-06-01 13:00:00 2 (43.2700 7.8700 4)",
        "  L2 TEMP=12.8/4 DEPH=20/2"}},
  };
  for (const Case& c : cases)
  {
    ReadRun run;
    Read(Join(c.lines), run);
    ASSERT_FALSE(run.failed) << c.name << testing::PrintToString(run.texts);
    EXPECT_EQ(Describe(run), c.expected) << c.name;
  }
}

TEST_F(HvDfaMedatlasReadTest, DepthValuesThatTheSensorDepthReplacesAreNamed)
{
  // The second value parameter of the first series is DEPH: the sensor depth (10 m, flag 1) is
  // every record's depth, so a line's other depth is lost, and said; the same depth is not.
  Lines other = Slice(HvDfaTest::TwoSeries(), 1, 35);
  Patch(other, 17, 1, "DEPH");
  Lines same = other;
  same[33 - 1] = "01 06 1995 120000 13.50 10.0 111111";
  Lines otherFlag = same;
  otherFlag[33 - 1] = "01 06 1995 120000 13.50 10.0 111113";
  const struct
  {
    const char* what;
    Lines lines;
    Texts warnings;
  } cases[] = {
      {"another depth", other, {"38.10, flag 1 (line : 33); sensor depth 10, flag 1 (values replaced : 1)"}},
      {"the sensor depth", same, {}},
      {"another flag", otherFlag, {"10.0, flag 3 (line : 33); sensor depth 10, flag 1 (values replaced : 1)"}},
  };
  for (const auto& c : cases)
  {
    ReadRun run;
    Read(Join(c.lines), run);
    ASSERT_FALSE(run.failed) << c.what << testing::PrintToString(run.texts);
    Texts warnings;
    for (std::size_t i = 0; i < run.messages.size(); ++i)
      if (run.messages[i] == 10643)
        warnings.push_back(run.texts[i].substr(HvStc_g_catManager.GetError(6, 10643).size()));
    EXPECT_EQ(warnings, c.warnings) << c.what;
    EXPECT_EQ(Describe(run.profiles[0])[1], "  L1 TEMP=13.5/1 DEPH=10/1") << c.what;
  }
}

TEST_F(HvDfaMedatlasReadTest, PositionQualityIsTheWorseOfTwoEdateFlags)
{
  // Flags at columns 76 and 77 of the EDATE line; equal ranks take the one at 77.
  const std::vector<std::pair<std::string, char>> cases = {{"14", '4'}, {"41", '4'}, {"40", '0'},
                                                           {"A9", '9'}, {"9A", 'A'}, {"22", '2'}};
  for (const auto& c : cases)
  {
    Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
    Patch(lines, 26, 76, c.first);
    ReadRun run;
    Read(Join(lines), run);
    ASSERT_EQ(run.profiles.size(), 2u) << c.first;
    EXPECT_EQ(run.profiles[0]->GetPosition().GetQuality(), c.second) << c.first;
  }
  // A southern, western position.
  Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
  Patch(lines, 26, 32, "S");
  Patch(lines, 26, 47, "W");
  ReadRun run;
  Read(Join(lines), run);
  ASSERT_FALSE(run.profiles.empty());
  EXPECT_EQ(Describe(run.profiles[0])[0], "1995-06-01 12:00:00 1 (-43.2500 -7.8700 1)");
  // Half a degree east of 180 is half a degree short of it to the west: the checker lets it through.
  Lines pastTheDateLine = Slice(HvDfaTest::TwoSeries(), 1, 35);
  Patch(pastTheDateLine, 26, 47, "E180 30.00");
  ReadRun wrapped;
  Read(Join(pastTheDateLine), wrapped);
  ASSERT_FALSE(wrapped.profiles.empty());
  EXPECT_EQ(Describe(wrapped.profiles[0])[0], "1995-06-01 12:00:00 1 (43.2500 -179.5000 1)");
}

TEST_F(HvDfaMedatlasReadTest, LevelsFollowTheSeriesAndStartAgainAtDepthZero)
{
  // Four copies of the second series at sensor depths 5, 10, 0 and 20 m.
  const Lines all = HvDfaTest::TwoSeries();
  Lines lines = Slice(all, 1, 8);
  for (const char* depth : {"   5.0", "  10.0", "   0.0", "  20.0"})
  {
    Lines serie = Slice(all, HvDfaTest::k_secondSerieLine, 62);
    Patch(serie, 52 - HvDfaTest::k_secondSerieLine + 1, 14, depth);
    lines.insert(lines.end(), serie.begin(), serie.end());
  }
  ReadRun run;
  Read(Join(lines), run);
  ASSERT_FALSE(run.failed) << testing::PrintToString(run.texts);
  ASSERT_EQ(run.profiles.size(), 3u);
  EXPECT_EQ(Describe(run.profiles[0]),
            (Texts{"1995-06-01 12:00:00 1 (43.2700 7.8700 4)", "  L1 TEMP=12.9/2 DEPH=5/2",
                   "  L2 TEMP=12.9/2 DEPH=10/2", "  L0 TEMP=12.9/2 DEPH=0/2", "  L1 TEMP=12.9/2 DEPH=20/2"}));
}

TEST_F(HvDfaMedatlasReadTest, FileHeaderAlone)
{
  const Lines all = HvDfaTest::TwoSeries();
  ReadRun header;
  Read(Join(Slice(all, 1, 5)), header);
  EXPECT_FALSE(header.failed);
  EXPECT_TRUE(header.profiles.empty());
  EXPECT_EQ(Entries(header.data),
            (Texts{"SHIP_CODE=35A3", "INSTITUTION=EXAMPLE MARINE INSTITUTE", "INVESTIGATOR=KIM SAMPLE", "COMMENT="}));

  // No institution after column 3; a comment block to the end of the file, with an empty line.
  Lines lines = Slice(all, 1, 8);
  lines[3 - 1] = "FI    ";
  lines[7 - 1] = "COMMENT  first";
  lines.push_back("");
  ReadRun comment;
  Read(Join(lines), comment);
  EXPECT_FALSE(comment.failed);
  EXPECT_TRUE(comment.profiles.empty());
  EXPECT_EQ(Entries(comment.data), (Texts{"SHIP_CODE=35A3", "INVESTIGATOR=KIM SAMPLE", "COMMENT=first\nsecond\n"}));

  // The comment's text starts right after its tag, that of a further line at its first column.
  lines = Slice(all, 1, 8);
  lines[7 - 1] = "COMMENTfirst";
  lines[8 - 1] = "second";
  ReadRun tight;
  Read(Join(lines), tight);
  EXPECT_FALSE(tight.failed);
  EXPECT_EQ(Entries(tight.data).back(), "COMMENT=first\nsecond");
}

// Taken profiles are the caller's alone: the reader lists none of them and finds none of them
// again for a date and time.
TEST_F(HvDfaMedatlasReadTest, TakenProfilesAreTheCallersAlone)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), Join(HvDfaTest::TwoSeries()));
  HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
  ReadRun seen;
  ReadRun taken;
  ReadRun made;
  std::vector<HvDatProfile*> left{nullptr};
  const HvTest::Output output = HvTest::Capture([&] {
    file.Open(HvDfaAsciiLineFile_e_read);
    file.ReadContent();
    file.Close();
    file.GetProfiles(seen.profiles);
    file.TakeProfiles(taken.profiles);
    file.GetProfiles(left);

    HvDatTechDataList serie;
    serie.AddTechData(HvDatTechData("LATITUDE", 10.0));
    serie.AddTechData(HvDatTechData("LONGITUDE", 20.0));
    serie.AddTechData(HvDatTechData("POSITION_QC", std::string("2")));
    file.GetProfile(taken.profiles.at(0)->GetDateTime(), '3', serie);
    file.GetProfiles(made.profiles);
  });
  // The second series, 0.02 degrees further north, joins the first one's profiles, as said.
  EXPECT_EQ(HvTest::MessageNumbers(output.err), std::vector<int>{10642}) << output.err;
  EXPECT_EQ(taken.profiles, seen.profiles);
  seen.profiles.clear(); // owned once, by the taken list
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(Describe(taken), k_twoSeriesProfiles);
  EXPECT_EQ(Describe(made), (Texts{"1995-06-01 12:00:00 3 (10.0000 20.0000 2)"}));
}

// A second read with the same reader, of another file, gives that file's data only; the
// profiles of the first read stay as they were, for whoever took them.
TEST_F(HvDfaMedatlasReadTest, ASecondReadStartsAfresh)
{
  HvTest::TempDir dir;
  const Lines all = HvDfaTest::TwoSeries();
  HvTest::WriteFile(dir.File("in.med"), Join(all));
  std::vector<HvDatProfile*> first;
  std::vector<HvDatProfile*> second;
  HvDatTechFileData firstData;
  HvDatTechFileData secondData;
  const HvTest::Output output = HvTest::Capture([&] {
    HvDfaMedatlasTimeSeriesLevelFile file("");
    file.SetFileName(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    file.ReadContent();
    file.Close();
    file.GetProfiles(first);
    file.GetTechFileData(firstData);

    Lines one = Slice(all, 1, HvDfaTest::k_secondSerieLine - 1); // the first series alone
    one[3 - 1] = "FI    ";                                       // no institution
    one[4 - 1] = "ANOTHER INVESTIGATOR                     Project=DEMO";
    HvTest::WriteFile(dir.File("in.med"), Join(one));
    file.Open(HvDfaAsciiLineFile_e_read);
    file.ReadContent();
    file.Close();
    file.GetProfiles(second);
    file.GetTechFileData(secondData);
  });
  // The first read's second series joins the first one's profiles; the second read has no such series.
  EXPECT_EQ(HvTest::MessageNumbers(output.err), std::vector<int>{10642}) << output.err;
  ReadRun firstRun;
  firstRun.profiles = first;
  ReadRun secondRun; // each profile owned once, also when the second list repeats the first
  for (HvDatProfile* profile : second)
    if (std::find(first.begin(), first.end(), profile) == first.end())
      secondRun.profiles.push_back(profile);
  EXPECT_EQ(secondRun.profiles.size(), second.size()) << "profiles of the first read listed again";
  EXPECT_EQ(Describe(firstRun), k_twoSeriesProfiles);
  EXPECT_EQ(Describe(secondRun),
            (Texts{"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1",
                   "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/4 DEPH=10/1"}));
  EXPECT_EQ(Entries(secondData),
            (Texts{"SHIP_CODE=35A3", "INVESTIGATOR=ANOTHER INVESTIGATOR", "COMMENT=first comment\nsecond"}));
}

TEST_F(HvDfaMedatlasReadTest, FailuresNameTheirCause)
{
  struct Case
  {
    std::string name;
    std::string content;
    Numbers messages;
    std::string complement; // the end of the first message's text
  };
  const Lines all = HvDfaTest::TwoSeries();
  auto patched = [&](int line, std::size_t column, const std::string& text) {
    Lines lines = all;
    Patch(lines, line, column, text);
    return Join(lines);
  };
  auto replaced = [&](int line, const std::string& text) {
    Lines lines = all;
    lines[static_cast<std::size_t>(line - 1)] = text;
    return Join(lines);
  };
  const std::string noFinalLineFeed = Join(Slice(all, 1, 61));
  Lines oneSerie = Slice(all, 1, HvDfaTest::k_secondSerieLine - 1);
  oneSerie.erase(oneSerie.begin() + (28 - 1), oneSerie.begin() + 29);
  const std::string withoutDurationAndRate = Join(oneSerie);
  oneSerie = Slice(all, 1, HvDfaTest::k_secondSerieLine - 1);
  oneSerie.erase(oneSerie.begin() + (23 - 1), oneSerie.begin() + 24);
  const std::string withoutComment = Join(oneSerie);
  Lines noAdditional = all;
  Patch(noAdditional, 50, 1, "ADDITIONAL INFORMATION - TIME_SERIES");
  const Case cases[] = {
      {"empty file", "", {3111, 3113, 3114, 3103, 10602, 10600}, "1 (line : 1)"},
      // Fewer words than the values and the flags word.
      {"short data line",
       replaced(33, "01 06 1995 120000 13.50 111111"),
       {10633, 10604, 10600},
       "01 06 1995 120000 13.50 111111 (line : 33)"},
      {"empty data line", replaced(33, ""), {10633, 10604, 10600}, " (line : 33)"},
      {"value not a number",
       replaced(33, "01 06 1995 120000 13.5x 38.10 111111"),
       {10634, 10604, 10600},
       "13.5x (line : 33)"},
      {"date word not a number",
       replaced(34, "01 O6 1995 130000 13.60 -99.99 111141"),
       {10634, 10604, 10600},
       "O6 (line : 34)"},
      {"date word with decimals",
       replaced(33, "01 06.0 1995 120000 13.50 38.10 111111"),
       {10634, 10604, 10600},
       "06.0 (line : 33)"},
      {"date word of a sign alone",
       replaced(33, "- 06 1995 120000 13.50 38.10 111111"),
       {10634, 10604, 10600},
       "- (line : 33)"},
      {"date word beyond int",
       replaced(33, "01 06 2147483648 120000 13.50 38.10 111111"),
       {10634, 10604, 10600},
       "2147483648 (line : 33)"},
      {"short time word",
       replaced(33, "01 06 1995 1200 13.50 38.10 111111"),
       {10635, 10604, 10600},
       "1200 (line : 33)"},
      {"time word not hhmmss",
       replaced(33, "01 06 1995 12h000 13.50 38.10 111111"),
       {10635, 10604, 10600},
       "12h000 (line : 33)"},
      {"time word a number but not hhmmss",
       replaced(33, "01 06 1995 1.2e+5 13.50 38.10 111111"),
       {10635, 10604, 10600},
       "1.2e+5 (line : 33)"},
      {"no TIME parameter", patched(42, 1, "TIMX"), {10630, 10604, 10600}, "TIME (line : 57)"},
      // On each line the second column would overwrite the first.
      {"a value parameter declared twice", patched(17, 1, "TEMP"), {10641, 10604, 10600}, "TEMP : lines 16 and 17"},
      {"no parameter", patched(38, 15, " 0"), {10631, 10603, 10600}, "0 (line : 38)"},
      {"negative record line count", patched(11, 31, "   -1"), {10632, 10603, 10600}, "-1 (line : 11)"},
      {"blank hemisphere", patched(26, 32, " "), {10636, 10603, 10600}, "32 (line : 26)"},
      {"blank position flag", patched(51, 77, " "), {10636, 10603, 10600}, "77 (line : 51)"},
      {"blank depth flag", patched(27, 75, " "), {10636, 10603, 10600}, "75 (line : 27)"},
      {"sensor depth not a number", patched(27, 14, "   nan"), {10634, 10603, 10600}, "nan (line : 27)"},
      {"sensor depth not a number, blanks after it",
       patched(27, 14, " nan  "),
       {10634, 10603, 10600},
       "nan (line : 27)"},
      {"infinite sensor depth", patched(27, 14, "  -inf"), {10634, 10603, 10600}, "-inf (line : 27)"},
      // Finite, but beyond what the output's single-precision numbers hold.
      {"value beyond the float range",
       replaced(33, "01 06 1995 120000 9e307 38.10 111111"),
       {10637, 10604, 10600},
       "9e307 (line : 33)"},
      {"negative value beyond the float range",
       replaced(34, "01 06 1995 130000 13.60 -3.5e38 111141"),
       {10637, 10604, 10600},
       "-3.5e38 (line : 34)"},
      {"value out of the double range",
       replaced(33, "01 06 1995 120000 1e400 38.10 111111"),
       {10634, 10604, 10600},
       "1e400 (line : 33)"},
      {"sensor depth beyond the float range", patched(27, 14, " 9e307"), {10637, 10603, 10600}, "9e307 (line : 27)"},
      {"no closing line", noFinalLineFeed.substr(0, noFinalLineFeed.size() - 1), {3118, 3119, 10604, 10600}, ""},
      {"no ADDITIONAL INFORMATION", Join(noAdditional), {3118, 3119, 10603, 10600}, ""},
      // The header's fields read with check and not kept still need their room.
      {"line 1 ending in the middle of its text",
       replaced(1, all[0].substr(0, 40)),
       {3112, 3113, 3114, 3103, 10602, 10600},
       "32 (line : 1)"},
      {"line 1 too short for the ship code",
       replaced(1, all[0].substr(0, 47)),
       {3111, 3113, 3114, 3103, 10602, 10600},
       "48 (line : 1)"},
      {"line 1 ending with the ship code",
       replaced(1, all[0].substr(0, 53)),
       {3111, 3113, 3114, 3103, 10602, 10600},
       "53 (line : 1)"},
      {"line 3 of one character", replaced(3, "F"), {3112, 3113, 3114, 3103, 10602, 10600}, "2 (line : 3)"},
      // The two lines after SENSOR DEPTH are taken as they come: without the DURATION and
      // SAMPLING RATE lines, the SURFACE SAMPLES line is passed and the walk ends the file.
      {"no DURATION and SAMPLING RATE lines", withoutDurationAndRate, {3118, 3119, 10603, 10600}, ""},
      // Likewise the seven lines after the parameters: without the COMMENT line and its comment,
      // the ADDITIONAL INFORMATION line is passed.
      {"no series COMMENT line", withoutComment, {3118, 3119, 10603, 10600}, ""},
  };
  for (const Case& c : cases)
  {
    ReadRun run;
    Read(c.content, run);
    EXPECT_TRUE(run.failed) << c.name;
    EXPECT_EQ(run.messages, c.messages) << c.name;
    ASSERT_FALSE(run.texts.empty()) << c.name;
    const std::string& first = run.texts[0];
    EXPECT_TRUE(first.size() >= c.complement.size() &&
                first.compare(first.size() - c.complement.size(), c.complement.size(), c.complement) == 0)
        << c.name << ": " << first;
  }

  // What was built before a failure stays to be taken.
  ReadRun partial;
  Read(replaced(59, "1995 06 01 120000 12.9O 11112"), partial);
  EXPECT_TRUE(partial.failed);
  EXPECT_EQ(Describe(partial),
            (Texts{"1995-06-01 12:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.5/1 PSAL=38.1/1 DEPH=10/1",
                   "1995-06-01 13:00:00 1 (43.2500 7.8700 1)", "  L1 TEMP=13.6/4 DEPH=10/1"}));
}
} // namespace
// A parameter without a code gives a measure without a type, which no record takes: the read fails.
TEST_F(HvDfaMedatlasReadTest, AParameterWithoutCodeFails)
{
  Lines lines = Slice(HvDfaTest::TwoSeries(), 1, 35);
  HvDfaTest::Patch(lines, 17, 1, "    ");
  ReadRun run;
  Read(Join(lines), run);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.messages, (std::vector<int>{4503, 4504, 10604, 10600}));
}

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HvDatPhysicalParameter.h"
#include "HvDatPhysicalParameterList.h"
#include "HvDfaMedatlasLayoutChecker.h"
#include "HvDfaMedatlasTestSupport.h"
#include "HvStcCatManager.h"
#include "HvStcTools.h"

namespace
{
using HvDfaTest::Check;
using HvDfaTest::Join;
using HvDfaTest::Lines;
using HvDfaTest::Patch;
using Numbers = std::vector<int>;

class HvDfaMedatlasCheckTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }

  // The deviation text for number on line, with its argument.
  static std::string Deviation(int line, int number, const std::string& argument)
  {
    return HvStcTools_ReplaceAll(HvStc_g_catManager.GetInfo(6, 10601), "#LINENUMBER#", std::to_string(line)) +
           HvStc_g_catManager.GetInfo(6, number) + argument;
  }
};

TEST_F(HvDfaMedatlasCheckTest, AFileThatFollowsTheLayoutChecksClean)
{
  const auto run = Check(Join(HvDfaTest::TwoSeries()));
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.deviations, std::vector<std::string>());
  EXPECT_EQ(run.messages, Numbers());

  // The checker only appends: what the list held stays.
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), Join(HvDfaTest::TwoSeries()));
  HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
  file.Open(HvDfaAsciiLineFile_e_read);
  std::vector<std::string> deviations = {"earlier"};
  file.CheckContent(deviations);
  EXPECT_EQ(deviations, std::vector<std::string>{"earlier"});
  EXPECT_TRUE(file.eof());
}

TEST_F(HvDfaMedatlasCheckTest, FilesWrittenByOtherToolsCheckClean)
{
  // Carriage returns before every line feed, trailing blanks, empty and blank lines between
  // the series and at the end of the file.
  Lines lines = HvDfaTest::TwoSeries();
  for (std::string& line : lines)
    line += "   ";
  lines.insert(lines.begin() + (HvDfaTest::k_secondSerieLine - 1), {"", "    ", ""});
  const std::string text = Join(lines, "\r\n") + "\r\n  \r\n";
  const auto run = Check(text);
  EXPECT_FALSE(run.failed) << testing::PrintToString(run.messages);
  EXPECT_EQ(run.deviations, std::vector<std::string>());
}

TEST_F(HvDfaMedatlasCheckTest, TheDeviationTextNamesTheLineTheKindAndTheArgument)
{
  Lines lines = HvDfaTest::TwoSeries();
  Patch(lines, 10, 1, "DAT =");
  const auto run = Check(Join(lines));
  ASSERT_EQ(run.deviations.size(), 1u);
  EXPECT_EQ(run.deviations[0], "Line 10 : Tag missing at its place : DATE=");
}

// One change of the valid file and the deviations it gives: (line, number, argument).
struct Expected
{
  int line;
  int number;
  std::string argument;
};
struct DeviationCase
{
  int line;
  std::size_t column;
  std::string text;
  std::vector<Expected> expected;
};

TEST_F(HvDfaMedatlasCheckTest, EachKindOfDeviation)
{
  const DeviationCase cases[] = {
      {1, 0, "#", {{1, 10602, ""}}},
      {2, 0, "31/02", {{2, 10603, ""}}},
      {2, 11, "00", {{2, 10604, ""}}},
      {4, 41, "Projet= ", {{4, 10605, "Project="}}},
      {5, 0, "Regional archiving=", {{5, 10605, "Regional Archiving="}}},
      {5, 54, "p", {{5, 10606, "p"}}},
      {6, 14, "N=", {{6, 10605, "n="}}},
      {6, 24, "X", {{6, 10607, "X"}}},
      {7, 0, "Comment", {{7, 10605, "COMMENT"}}},
      {9, 1, "FI35TS002_SER", {{9, 10608, ""}}},
      {10, 6, "3102", {{10, 10609, ""}}},
      {10, 15, "HOUR=", {{10, 10605, "TIME="}}},
      {10, 20, "-100", {{10, 10610, ""}}},
      {10, 20, "9999", {}},                // a missing time of day is not checked
      {10, 20, "2575", {}},                // hours and minutes are not limited to a day
      {10, 20, "-160", {}},                // an hour back and sixty minutes on: the day's start
      {10, 20, "00-5", {{10, 10610, ""}}}, // minutes alone before the day
      {10, 29, "X", {{10, 10611, ""}}},
      {10, 30, "91", {{10, 10611, ""}}},
      {10, 33, "60.00", {{10, 10611, ""}}},
      {10, 33, "  nan", {{10, 10611, ""}}},    // minutes that are not a number
      {10, 30, "90 00.00", {}},                // the pole itself
      {10, 30, "90 00.01", {{10, 10611, ""}}}, // a minute's fraction beyond the pole
      {10, 44, "180 00.00", {}},
      {10, 44, "180 30.00", {}}, // beyond 180 degrees a longitude wraps: nothing is lost
      {26, 48, "180 59.99", {}},
      {26, 52, " -inf", {{26, 10612, ""}}},
      {10, 43, "X", {{10, 10612, ""}}},
      {10, 44, "181", {{10, 10612, ""}}},
      {10, 48, "-1.00", {{10, 10612, ""}}},
      {10, 60, "  9999", {{10, 10613, "9999"}}},
      {10, 60, " 99999", {{10, 10613, "99999"}}},
      {10, 60, "  9998", {}},
      {10, 60, "9999  ", {{10, 10613, "9999"}}}, // the whole field, wherever the digits stand
      {2, 3, "10", {}},                          // a month of two digits
      {26, 7, "29022000", {}},                   // the day and the whole year of a leap day
      {10, 70, "1 2 ", {{10, 10615, ""}, {10, 10617, ""}}},
      {10, 70, "11x1", {{10, 10616, "x"}}},
      {10, 44, "-01", {{10, 10612, ""}}}, // degrees below 0
      {11, 1, "NB PARAMETER =", {{11, 10605, "NB PARAMETERS="}}},
      {12, 67, "def:=", {{12, 10605, "def.="}}},
      {12, 72, "0 ", {{12, 10618, "0"}}},
      {16, 72, "-999.5", {{16, 10618, "-999.5"}}},
      {16, 72, "      ", {}}, // an all-blank default value passes
      {13, 6, "month", {}},   // labels and units compare in upper case
      {13, 6, "MONTHS", {{13, 10620, "MNTH"}}},
      {13, 36, "(MM)", {}},
      {13, 36, "(mm )", {}},
      {13, 36, "( mm)", {{13, 10621, "MNTH"}}},
      {15, 36, "(s)     ", {{15, 10621, "TIME"}}},
      {13, 36, "(   ", {{13, 10621, "MNTH"}}}, // no room for a unit inside the parentheses
      {16, 6, "ANOTHER LABEL  ", {}},          // only the date and time parameters are compared
      {18, 29, "A", {{18, 10622, "A"}}},
      {18, 31, "GLOBAL PARAMETER  QC FLAGS=", {{18, 10605, "GLOBAL PARAMETERS QC FLAGS="}}},
      {18, 58, "1A1B11", {{18, 10623, "1A1B11"}, {18, 10623, "1A1B11"}}},
      {18, 58, " 1111 ", {{18, 10623, "1111"}, {18, 10623, "1111"}}}, // the flags stripped, then counted
      {19, 1, "DX", {{19, 10605, "DC HISTORY"}}},
      {20, 0, " ", {{20, 10602, ""}}},
      {24, 0, " ", {{24, 10602, ""}}}, // a comment line of the series
      {26, 1, "EDATE:", {{26, 10605, "EDATE="}}},
      {26, 7, "00", {{26, 10609, ""}}},
      {26, 16, "ETIME:", {{26, 10605, "ETIME="}}},
      {26, 22, "-100", {{26, 10610, ""}}},
      {26, 22, "9999", {}},
      {26, 27, "ELAT:", {{26, 10605, "ELAT="}}},
      {26, 42, "ELON:", {{26, 10605, "ELON="}}},
      {26, 47, "X", {{26, 10612, ""}}},
      {26, 48, "181", {{26, 10612, ""}}},
      {26, 52, "60.00", {{26, 10612, ""}}},
      {26, 58, "EDEPTH:", {{26, 10605, "EDEPTH="}}},
      {26, 65, "  9999", {{26, 10613, "9999"}}},
      {26, 65, " 99999", {{26, 10613, "99999"}}},
      {26, 77, "x", {{26, 10616, "x"}}},
      {26, 78, "x", {{26, 10617, "x"}}},
      {26, 32, "S", {}},
      {26, 32, "Q", {{26, 10611, ""}}},
      {26, 72, "QD=", {{26, 10605, "QC="}}},
      {26, 75, "x", {{26, 10614, "x"}}},
      {27, 1, "SENSOR DEPTH:", {{27, 10605, "SENSOR DEPTH="}}},
      {27, 20, "(meter)", {{27, 10605, "(metre)"}}},
      {27, 39, "DISTANCE TO BOTTOM:", {{27, 10605, "DISTANCE TO BOTTOM="}}},
      {27, 64, "(meter)", {{27, 10605, "(metre)"}}},
      {27, 72, "QC:", {{27, 10605, "QC="}}},
      {27, 76, "-", {{27, 10615, "-"}}},
      {28, 1, "DURATION:", {{28, 10605, "DURATION="}}},
      {28, 16, "(days", {{28, 10605, "(day)"}}},
      {28, 72, "QC:", {{28, 10605, "QC="}}},
      {29, 1, "SAMPLING RATE:", {{29, 10605, "SAMPLING RATE="}}},
      {29, 21, "(seconds", {{29, 10605, "(second)"}}},
      {29, 39, "MAGNETIC DECLINATION:", {{29, 10605, "MAGNETIC DECLINATION="}}},
      {28, 75, " ", {{28, 10614, ""}}},
      {29, 65, "(degres)", {{29, 10605, "(degree)"}}},
      {31, 0, "#", {{31, 10602, ""}}},
      {32, 0, "#", {{32, 10602, ""}}},
      {33, 30, "11x1y1", {{33, 10625, "11x1y1"}, {33, 10625, "11x1y1"}}},
      {33, 30, "x11111", {{33, 10625, "x11111"}}},
      {55, 0, "#", {{55, 10602, ""}}}, // a line before SURFACE SAMPLES=
      // Every other field of the header lines at its column.
      {5, 41, "Availability:", {{5, 10605, "Availability="}}},
      {5, 54, "L", {}},
      {5, 54, "C", {}},
      {5, 54, " ", {{5, 10606, ""}}},
      {6, 0, "Data type=", {{6, 10605, "Data Type="}}},
      {6, 21, "QC:", {{6, 10605, "QC="}}},
      {6, 24, "N", {}},
      {36, 0, "#", {{36, 10602, ""}}}, // series line 1 (of the second series)
      {9, 20, "Data Typ =", {{9, 10605, "Data Type="}}},
      {10, 0, "#", {{10, 10602, ""}}},
      {10, 25, "LAT:", {{10, 10605, "LAT="}}},
      {10, 39, "LON:", {{10, 10605, "LON="}}},
      {10, 54, "DEPTH:", {{10, 10605, "DEPTH="}}},
      {10, 67, "QC:", {{10, 10605, "QC="}}},
      {11, 0, "#", {{11, 10602, ""}}},
      {11, 18, "RECORD LINES:", {{11, 10605, "RECORD LINES="}}},
      {12, 0, "#", {{12, 10602, ""}}},
      {18, 0, "#", {{18, 10602, ""}}},
      {18, 1, "GLOBAL PROFILE QUALITY FLAG:", {{18, 10605, "GLOBAL PROFILE QUALITY FLAG="}}},
      {19, 0, "#", {{19, 10602, ""}}},
      {21, 0, "#", {{21, 10602, ""}}},
      {21, 1, "DN HISTORY", {{21, 10605, "DM HISTORY"}}},
      {22, 0, "#", {{22, 10602, ""}}},
      {23, 0, "#", {{23, 10602, ""}}},
      {23, 1, "KOMMENT", {{23, 10605, "COMMENT"}}},
      {25, 0, "#", {{25, 10602, ""}}}, // the ADDITIONAL INFORMATION line
      {26, 0, "#", {{26, 10602, ""}}},
      {26, 33, "91", {{26, 10611, ""}}},
      {26, 36, "60.00", {{26, 10611, ""}}},
      {27, 75, "x", {{27, 10614, "x"}}},
      // The SURFACE SAMPLES line ends the walk over the lines before it, each checked for its
      // "*", and is then checked as a line of its own.
      {30, 0, "#", {{30, 10602, ""}, {30, 10602, ""}}},
  };
  for (const DeviationCase& c : cases)
  {
    Lines lines = HvDfaTest::TwoSeries();
    Patch(lines, c.line, c.column, c.text);
    const auto run = Check(Join(lines));
    std::vector<std::string> expected;
    for (const Expected& e : c.expected)
      expected.push_back(Deviation(e.line, e.number, e.argument));
    EXPECT_FALSE(run.failed) << c.line << ":" << c.column << " " << testing::PrintToString(run.messages);
    EXPECT_EQ(run.deviations, expected) << "line " << c.line << ", column " << c.column << ": " << c.text;
  }
}

TEST_F(HvDfaMedatlasCheckTest, TheMagneticDeclinationUnitMayLieBeyondTheLine)
{
  // Read without check: a SAMPLING RATE line that ends before it lacks the tag.
  Lines lines = HvDfaTest::TwoSeries();
  lines[29 - 1].resize(65);
  const auto run = Check(Join(lines));
  EXPECT_FALSE(run.failed) << testing::PrintToString(run.messages);
  EXPECT_EQ(run.deviations, std::vector<std::string>{Deviation(29, 10605, "(degree)")});
}

TEST_F(HvDfaMedatlasCheckTest, TheCheckerKeepsItsDeviationsAndRegistersTheDateAndTimeParameters)
{
  Lines lines = HvDfaTest::TwoSeries();
  Patch(lines, 5, 54, "p");
  Patch(lines, 13, 6, "MONTHS");
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), Join(lines));

  HvDatPhysicalParameterList expected;
  const char* const known[][3] = {{"YEAR", "YEAR", "yyyy"},
                                  {"MNTH", "MONTH", "mm"},
                                  {"DAYX", "DAY WITHIN MONTH", "dd"},
                                  {"TIME", "TIME WITHIN DAY", "hhmmss"}};
  for (const auto& entry : known)
  {
    HvDatPhysicalParameter parameter;
    parameter.SetCode(entry[0]);
    parameter.SetGf3Code(entry[0]);
    parameter.SetLabel(entry[1]);
    parameter.SetUnit(entry[2]);
    expected.AddPhysicalParameter(parameter);
  }

  HvDatPhysicalParameterList parameters;
  std::vector<std::string> taken = {"earlier"};
  // Twice over the same file: the parameters are registered once, the deviations found again.
  for (int run = 0; run < 2; ++run)
  {
    HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    HvDfaMedatlasLayoutChecker checker(file, parameters);
    std::string fileReference;
    int parameterCount = 0;
    int recordLineCount = 0;
    checker.CheckFileHeader(fileReference);
    checker.CheckSerieHeader(parameterCount, recordLineCount, fileReference);
    EXPECT_EQ(fileReference, "FI35TS001_SER");
    EXPECT_EQ(parameterCount, 6);
    EXPECT_EQ(recordLineCount, 2);
    EXPECT_EQ(checker.GetDeviations(),
              (std::vector<std::string>{Deviation(5, 10606, "p"), Deviation(13, 10620, "MNTH")}));
    checker.TakeDeviations(taken);
    EXPECT_EQ(checker.GetDeviations(), std::vector<std::string>());
  }
  EXPECT_EQ(parameters, expected);
  EXPECT_EQ(taken, (std::vector<std::string>{"earlier", Deviation(5, 10606, "p"), Deviation(13, 10620, "MNTH"),
                                             Deviation(5, 10606, "p"), Deviation(13, 10620, "MNTH")}));
}

TEST_F(HvDfaMedatlasCheckTest, DataLinesWithoutAllTheirWords)
{
  // The values of TEMP and PSAL and the flags word are needed: fewer words are not read as
  // data, even when the last characters look like flags.
  Lines lines = HvDfaTest::TwoSeries();
  lines[33 - 1] = "01 06 1995 120000 13.50 111111";
  lines[34 - 1] = "01 06 1995 130000 13.60 -99.99 111.41";
  const auto run = Check(Join(lines));
  EXPECT_EQ(run.deviations, (std::vector<std::string>{Deviation(33, 10626, "6"), Deviation(34, 10625, "111.41")}));
}

TEST_F(HvDfaMedatlasCheckTest, HeaderVariants)
{
  // Neither data type lines nor a comment block: line 5 is followed by the first series.
  Lines lines = HvDfaTest::TwoSeries();
  lines.erase(lines.begin() + 5, lines.begin() + 8);
  EXPECT_EQ(Check(Join(lines)).deviations, std::vector<std::string>());

  // A global quality line that ends at column 30 has no parameter flags to check.
  lines = HvDfaTest::TwoSeries();
  lines[18 - 1].resize(30);
  EXPECT_EQ(Check(Join(lines)).deviations, std::vector<std::string>());
  // Nor one that holds nothing but blanks after it.
  lines[18 - 1] += "      ";
  const auto blanks = Check(Join(lines));
  EXPECT_FALSE(blanks.failed) << testing::PrintToString(blanks.messages);
  EXPECT_EQ(blanks.deviations, std::vector<std::string>());

  // A series without data lines.
  lines = HvDfaTest::TwoSeries();
  Patch(lines, 11, 31, "    0");
  lines.erase(lines.begin() + (33 - 1), lines.begin() + 34);
  const auto noData = Check(Join(lines));
  EXPECT_FALSE(noData.failed) << testing::PrintToString(noData.messages);
  EXPECT_EQ(noData.deviations, std::vector<std::string>());

  // A series COMMENT line directly followed by the ADDITIONAL INFORMATION line.
  lines = HvDfaTest::TwoSeries();
  lines.erase(lines.begin() + (24 - 1));
  EXPECT_EQ(Check(Join(lines)).deviations, std::vector<std::string>());

  // A comment block that runs to the end of a file without series.
  lines = HvDfaTest::Slice(HvDfaTest::TwoSeries(), 1, 8);
  const auto run = Check(Join(lines));
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.deviations, std::vector<std::string>());
}

TEST_F(HvDfaMedatlasCheckTest, FailuresEndTheCheckAndKeepTheDeviationsFound)
{
  struct Case
  {
    std::string name;
    std::string content;
    Numbers messages;
    std::size_t deviations;
  };
  Lines shortDate = HvDfaTest::TwoSeries();
  Patch(shortDate, 10, 6, "3102");
  shortDate[10 - 1].resize(39); // too short for the LON= tag, after a bad date
  Lines noClosingLine = HvDfaTest::Slice(HvDfaTest::TwoSeries(), 1, 61);
  Lines emptyDataLine = HvDfaTest::TwoSeries();
  emptyDataLine[33 - 1] = "";
  Lines noSurfaceSamples = HvDfaTest::TwoSeries();
  Patch(noSurfaceSamples, 56, 1, "SURFACE_SAMPLES=");
  Lines noParameter = HvDfaTest::TwoSeries();
  Patch(noParameter, 11, 15, " 0");
  Lines negativeCount = HvDfaTest::TwoSeries();
  Patch(negativeCount, 38, 31, "   -3");
  Lines shortFileHeader = HvDfaTest::Slice(HvDfaTest::TwoSeries(), 1, 3);
  // The walk to ADDITIONAL INFORMATION runs to the end of the file (the three data lines lack
  // their "*"); the last line is long enough for the tag, which is missing there too.
  Lines noAdditional = HvDfaTest::TwoSeries();
  Patch(noAdditional, 50, 1, "ADDITIONAL INFORMATION - TIME_SERIES");
  Patch(noAdditional, 62, 14, " OF THE SECOND SERIES, WITH A COMMENT");
  const Case cases[] = {
      {"empty file", "", {3111, 3113, 3114, 3103, 10605, 10601}, 0},
      {"short DATE line", Join(shortDate), {3111, 3113, 3114, 3103, 10606, 10601}, 1},
      // The last data line without a line feed: the closing line cannot be read.
      {"no closing line", Join(noClosingLine).substr(0, Join(noClosingLine).size() - 1), {3118, 3119, 10607, 10601}, 1},
      {"empty data line", Join(emptyDataLine), {3111, 3113, 3114, 3103, 10607, 10601}, 0},
      // The walk to SURFACE SAMPLES= runs to the end of the file (the three data lines lack
      // their "*"); the last line is too short for the tag.
      {"no SURFACE SAMPLES=", Join(noSurfaceSamples), {3112, 3113, 3114, 3103, 10606, 10601}, 3},
      {"no parameter", Join(noParameter), {10631, 10606, 10601}, 0},
      {"negative record line count", Join(negativeCount), {10632, 10606, 10601}, 0},
      {"no ADDITIONAL INFORMATION", Join(noAdditional), {3118, 3119, 10606, 10601}, 4},
      {"file header cut after line 3",
       Join(shortFileHeader).substr(0, Join(shortFileHeader).size() - 1),
       {3118, 3119, 10605, 10601},
       0},
  };
  for (const Case& c : cases)
  {
    const auto run = Check(c.content);
    EXPECT_TRUE(run.failed) << c.name;
    EXPECT_EQ(run.messages, c.messages) << c.name;
    EXPECT_EQ(run.deviations.size(), c.deviations) << c.name << testing::PrintToString(run.deviations);
  }
  // The empty data line is read from its first column.
  const auto run = Check(Join(emptyDataLine));
  ASSERT_FALSE(run.texts.empty());
  EXPECT_EQ(run.texts[0], HvStc_g_catManager.GetError(6, 3111) + "0 (line : 33)");
}
// The steps of the check called one by one, as the walk calls them, over the two series.
struct StepsRun
{
  std::string fileReference;
  std::vector<std::pair<int, int>> counts; // parameter and data line count of each series
  std::vector<std::string> deviations;
  Numbers messages;
  std::string err; // the message blocks
  bool failed = false;
};

// Each location of the message blocks in err ("unit version line") names a line of that unit's
// own source file that sends with __LINE__.
void ExpectLocationsPointToSenders(const std::string& err)
{
  const std::regex location(R"((Hv[A-Za-z]+) [0-9.]+ ([0-9]+))");
  std::istringstream blocks(err);
  int seen = 0;
  for (std::string line; std::getline(blocks, line);)
  {
    std::smatch parts;
    if (!std::regex_match(line, parts, location))
      continue;
    ++seen;
    std::string source;
    for (const char* module : {"STC", "DAT", "DFA", "APP", "CCO"})
    {
      const std::string path = std::string(HV_TEST_SOURCE_DIR) + "/" + module + "/SRC/" + parts[1].str() + ".cpp";
      if (std::ifstream(path))
        source = HvTest::ReadFile(path);
    }
    std::istringstream lines(source);
    std::string sender;
    for (int n = 0; n < std::stoi(parts[2].str()) && std::getline(lines, sender); ++n)
    {
    }
    EXPECT_NE(sender.find("__LINE__"), std::string::npos) << line << " points at: " << sender;
  }
  EXPECT_GT(seen, 0) << err;
}

StepsRun CheckByStep(const std::string& content)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), content);
  StepsRun run;
  const HvTest::Output output = HvTest::Capture([&] {
    HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    try
    {
      file.CheckFileHeader(run.deviations, run.fileReference);
      for (int serie = 0; serie < 2; ++serie)
      {
        int parameterCount = 0;
        int recordLineCount = 0;
        file.CheckSerieHeader(run.deviations, parameterCount, recordLineCount, run.fileReference);
        run.counts.emplace_back(parameterCount, recordLineCount);
        file.CheckSerieDatas(run.deviations, parameterCount, recordLineCount);
      }
      EXPECT_EQ(file.CheckEof(), 1);
    }
    catch (HvStc_e_Error)
    {
      run.failed = true;
    }
  });
  run.messages = HvTest::MessageNumbers(output.err);
  run.err = output.err;
  return run;
}

TEST_F(HvDfaMedatlasCheckTest, TheStepsCalledOneByOneGiveWhatTheWholeCheckGives)
{
  struct Case
  {
    std::string name;
    std::string content;
    std::vector<std::string> deviations; // of the steps
    Numbers messages;                    // of the steps
  };
  const auto patched = [](int line, std::size_t column, const std::string& text) {
    Lines lines = HvDfaTest::TwoSeries();
    Patch(lines, line, column, text);
    return Join(lines);
  };
  const Case cases[] = {
      {"clean", Join(HvDfaTest::TwoSeries()), {}, {}},
      {"the second series with another file reference",
       patched(36, 1, "FI35TS002_SER"),
       {Deviation(36, 10608, "")},
       {}},
      {"a data flag that is no digit", patched(33, 30, "11x111"), {Deviation(33, 10625, "11x111")}, {}},
  };
  for (const Case& c : cases)
  {
    const StepsRun steps = CheckByStep(c.content);
    EXPECT_FALSE(steps.failed) << c.name;
    EXPECT_EQ(steps.fileReference, "FI35TS001_SER") << c.name;
    EXPECT_EQ(steps.counts, (std::vector<std::pair<int, int>>{{6, 2}, {5, 3}})) << c.name;
    EXPECT_EQ(steps.deviations, c.deviations) << c.name;
    EXPECT_EQ(steps.messages, c.messages) << c.name;
    const auto whole = Check(c.content);
    EXPECT_FALSE(whole.failed) << c.name;
    EXPECT_EQ(whole.deviations, steps.deviations) << c.name;
  }

  // A series with fewer data lines than announced, at the end of a file without its last line
  // feed: its closing line is read as a data line, then the read of the closing line fails.
  Lines lines = HvDfaTest::TwoSeries();
  Patch(lines, 38, 31, "    4");
  std::string content = Join(lines);
  content.pop_back();
  const StepsRun steps = CheckByStep(content);
  EXPECT_TRUE(steps.failed);
  EXPECT_EQ(steps.messages, (Numbers{3118, 3119, 10607}));
  EXPECT_EQ(steps.counts.back(), (std::pair<int, int>{5, 4}));
  ASSERT_FALSE(steps.deviations.empty());
  EXPECT_EQ(steps.deviations.back(), Deviation(62, 10626, "3"));
  ExpectLocationsPointToSenders(steps.err);
  // The whole check adds its own context and names the series cut short.
  const auto whole = Check(content);
  EXPECT_EQ(whole.messages, (Numbers{3118, 3119, 10607, 10601}));
  std::vector<std::string> expected = steps.deviations;
  expected.push_back(Deviation(62, 10629, "4"));
  EXPECT_EQ(whole.deviations, expected);
}

TEST_F(HvDfaMedatlasCheckTest, AddDeviationNamesTheCurrentLine)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), Join(HvDfaTest::TwoSeries()));
  HvDfaMedatlasTimeSeriesLevelFile file(dir.File("in.med"));
  file.Open(HvDfaAsciiLineFile_e_read);
  for (int line = 0; line < 12; ++line)
    file.ReadLine();
  std::vector<std::string> deviations = {"earlier"};
  const HvDfaMedatlasTimeSeriesLevelFile& reader = file;
  reader.AddDeviation(deviations, 10605, "DATE=");
  reader.AddDeviation(deviations, 10602, "");
  EXPECT_EQ(deviations, (std::vector<std::string>{"earlier", "Line 12 : Tag missing at its place : DATE=",
                                                  "Line 12 : The line does not begin with \"*\""}));
}

TEST_F(HvDfaMedatlasCheckTest, ACheckThatStopsSaysWhatLedToIt)
{
  struct Case
  {
    std::string name;
    Lines lines;
    bool failed;
    std::vector<std::string> deviations; // found among the others, in this order
    std::string first;
  };
  // Not MEDATLAS at all: the first line says so before all the others, when the check stops.
  Lines foreign = HvDfaTest::Slice(HvDfaTest::TwoSeries(), 1, 3);
  foreign[0] = "//ODV Spreadsheet V4.0";
  // A data line more in the first series: its last data line is taken for its closing line,
  // and the closing line for the next series line 1.
  Lines more = HvDfaTest::TwoSeries();
  more.insert(more.begin() + 34, more[33]);
  // A data line fewer in the last series: its closing line is taken for a data line, and the
  // end of the file comes where the closing line should be.
  Lines fewer = HvDfaTest::TwoSeries();
  fewer.erase(fewer.begin() + 60);
  const Case cases[] = {
      {"another format", foreign, true, {Deviation(1, 10602, "")}, Deviation(1, 10627, "")},
      {"a data line more",
       more,
       true,
       {Deviation(36, 10628, "2"), Deviation(36, 10608, "")},
       Deviation(36, 10628, "2")},
      {"a data line fewer in the last series",
       fewer,
       false,
       {Deviation(61, 10626, "3"), Deviation(61, 10629, "3")},
       Deviation(61, 10625, "ERIES")},
  };
  for (const Case& c : cases)
  {
    const auto run = Check(Join(c.lines));
    EXPECT_EQ(run.failed, c.failed) << c.name;
    ASSERT_FALSE(run.deviations.empty()) << c.name;
    EXPECT_EQ(run.deviations[0], c.first) << c.name;
    auto from = run.deviations.begin();
    for (const std::string& deviation : c.deviations)
    {
      from = std::find(from, run.deviations.end(), deviation);
      EXPECT_NE(from, run.deviations.end()) << c.name << ": " << deviation << testing::PrintToString(run.deviations);
    }
  }
}
} // namespace

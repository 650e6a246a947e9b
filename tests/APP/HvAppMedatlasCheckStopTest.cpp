// A MEDATLAS layout check that stops on an error: the run fails, and what the check found before
// it is in the report, with a first deviation that says what went wrong.

#include <algorithm>
#include <sstream>

#include "HvAppConverterFixture.h"

namespace
{
// The report's text of deviation number of the MEDATLAS check on line, with its argument.
std::string Deviation(int line, int number, const std::string& argument = "")
{
  return Info(1, 16917) + "=" + HvStcTools_ReplaceAll(Info(6, 10601), "#LINENUMBER#", std::to_string(line)) +
         Info(6, number) + argument;
}

// The example's lines with line (1-based) doubled (+1) or removed (-1), each ended by a line feed.
std::string Edited(const std::string& text, int line, int change)
{
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string read; std::getline(in, read);)
    lines.push_back(read);
  const auto at = lines.begin() + (line - 1);
  if (change > 0)
    lines.insert(at, *at);
  else
    lines.erase(at);
  std::string edited;
  for (const std::string& kept : lines)
    edited += kept + "\n";
  return edited;
}

TEST_F(HvAppConverterTest, AMedatlasCheckThatStopsListsWhatItFoundAndSaysWhy)
{
  // medatlas-lion.txt: series 1 holds lines 9 to 37 (its four data lines 33 to 36), series 2
  // lines 38 to 66 (data lines 62 to 65); RECORD LINES=00004 in both.
  const std::string example = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  struct Case
  {
    std::string name;
    std::string input;                     // content, or empty for the ODV example as it is
    std::string error;                     // the report's error element
    Elements deviations;                   // deviations the report holds, in this order among the others
    std::string first;                     // the first deviation listed
    std::vector<std::string> lastMessages; // the numbers of the log's last messages
  };
  const std::vector<std::string> stopped = {"00610606", "00610601", "00116915", "00116911", "00116909"};
  // The ODV example read as MEDATLAS stops on the line after its last.
  const std::string odv = HvTest::ReadFile(dir.File("odv-lion.txt"));
  const std::string afterOdv = std::to_string(std::count(odv.begin(), odv.end(), '\n') + 1);
  const Case cases[] = {
      {"an ODV file given as medatlas",
       "",
       Error(6, 3111) + "0 (line : " + afterOdv + ")",
       {Deviation(1, 10602)},
       Deviation(1, 10627),
       stopped},
      // The extra data line is read as the closing line and the closing line as the next series.
      {"one data line more than RECORD LINES",
       Edited(example, 36, +1),
       Error(6, 3111) + "20 (line : 38)",
       {Deviation(38, 10628, "4"), Deviation(38, 10608)},
       Deviation(38, 10628, "4"),
       stopped},
      // The closing line is read as a data line and the next series line 1 as the closing line.
      {"one data line fewer than RECORD LINES",
       Edited(example, 36, -1),
       Error(6, 3112) + "5 (line : 39)",
       {Deviation(36, 10626, "3"), Deviation(38, 10628, "4"), Deviation(38, 10608)},
       Deviation(36, 10625, "SERIES"),
       stopped},
      // In the last series the check reaches the end of the file: deviations, no error.
      {"one data line fewer in the last series",
       Edited(example, 65, -1),
       Error(1, 16914),
       {Deviation(65, 10626, "3"), Deviation(65, 10629, "4")},
       Deviation(65, 10625, "SERIES"),
       {"00116914", "00116915", "00116911", "00116909"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearRun();
    std::string input = "odv-lion.txt";
    if (!c.input.empty())
    {
      input = "edited.txt";
      HvTest::WriteFile(dir.File(input), c.input);
    }
    const auto outcome = Convert({"medatlas-lion.par", input, "medatlas", "out.nc"});
    EXPECT_EQ(outcome.status, 255);
    const Elements report = Report(outcome);
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report.front(), "error=" + c.error);
    EXPECT_EQ(report[1], c.first);
    EXPECT_EQ(report.back(), "status=ko");
    EXPECT_EQ(
        std::count_if(report.begin(), report.end(), [](const std::string& e) { return e.rfind("status=", 0) == 0; }),
        1);
    // The expected deviations, in their order, among the listed ones.
    auto from = report.begin();
    for (const std::string& deviation : c.deviations)
    {
      from = std::find(from, report.end(), deviation);
      EXPECT_NE(from, report.end()) << deviation << "\n" << testing::PrintToString(report);
    }
    const auto numbers = Numbers(LogMessages());
    ASSERT_GE(numbers.size(), c.lastMessages.size());
    EXPECT_EQ(
        std::vector<std::string>(numbers.end() - static_cast<std::ptrdiff_t>(c.lastMessages.size()), numbers.end()),
        c.lastMessages);
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}
} // namespace

#ifndef HvDfaMedatlasTestSupport_h
#define HvDfaMedatlasTestSupport_h

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaMedatlasTimeSeriesLevelFile.h"
#include "HvStcError.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

// MEDATLAS time-series files for the reader and checker tests: the hand-written two-series
// file of tests/DFA/data, changed line by line, and runs of the checker and the reader on them.
namespace HvDfaTest
{
using Lines = std::vector<std::string>;

// The lines of a file in tests/DFA/data, without their line feeds.
inline Lines DataLines(const std::string& name)
{
  std::istringstream in(HvTest::ReadFile(std::string(HV_TEST_SOURCE_DIR) + "/tests/DFA/data/" + name));
  Lines lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Two series of one file: sensor depths 10 and 20 m; lines 1 to 8 are the file header, lines 9
// to 35 the first series, lines 36 to 62 the second.
inline Lines TwoSeries() { return DataLines("HvDfaMedatlasTwoSeries.txt"); }
constexpr int k_firstSerieLine = 9;
constexpr int k_secondSerieLine = 36;

inline std::string Join(const Lines& lines, const std::string& eol = "\n")
{
  std::string text;
  for (const std::string& line : lines)
    text += line + eol;
  return text;
}

// Lines from..to (1-based, inclusive).
inline Lines Slice(const Lines& lines, int from, int to)
{
  return Lines(lines.begin() + (from - 1), lines.begin() + to);
}

// Writes text over the 1-based line from the 0-based column, padding the line with blanks.
inline void Patch(Lines& lines, int lineNumber, std::size_t column, const std::string& text)
{
  std::string& line = lines.at(static_cast<std::size_t>(lineNumber - 1));
  if (line.size() < column + text.size())
    line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
}

// The outcome of CheckContent on a file of that content.
struct CheckRun
{
  std::vector<std::string> deviations;
  std::vector<int> messages;      // numbers of the messages sent, innermost first
  std::vector<std::string> texts; // catalogue text and complement of each message
  bool failed = false;
};

inline CheckRun Check(const std::string& content)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), content);
  CheckRun run;
  const HvTest::Output output = HvTest::Capture([&] {
    HvDfaMedatlasTimeSeriesLevelFile file("");
    file.SetFileName(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    try
    {
      file.CheckContent(run.deviations);
    }
    catch (HvStc_e_Error)
    {
      run.failed = true;
    }
    file.Close();
  });
  run.messages = HvTest::MessageNumbers(output.err, &run.texts);
  return run;
}

// The outcome of ReadContent on a file of that content; owns the profiles and records read.
struct ReadRun
{
  std::vector<HvDatProfile*> profiles;
  HvDatTechFileData data;
  std::vector<int> messages;
  std::vector<std::string> texts; // catalogue text and complement of each message
  bool failed = false;

  ReadRun() = default;
  ReadRun(const ReadRun&) = delete;
  ReadRun& operator=(const ReadRun&) = delete;
  ~ReadRun()
  {
    for (HvDatProfile* profile : profiles)
    {
      profile->DeleteAllRecords();
      delete profile;
    }
  }
};

inline void Read(const std::string& content, ReadRun& run)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("in.med"), content);
  const HvTest::Output output = HvTest::Capture([&] {
    HvDfaMedatlasTimeSeriesLevelFile file("");
    file.SetFileName(dir.File("in.med"));
    file.Open(HvDfaAsciiLineFile_e_read);
    try
    {
      file.ReadContent();
    }
    catch (HvStc_e_Error)
    {
      run.failed = true;
    }
    file.Close();
    // Also after a failure: what was built is there to take (and to free).
    file.GetTechFileData(run.data);
    file.GetProfiles(run.profiles);
  });
  run.messages = HvTest::MessageNumbers(output.err, &run.texts);
}
} // namespace HvDfaTest

#endif

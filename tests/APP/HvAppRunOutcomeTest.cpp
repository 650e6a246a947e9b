// A run's three answers agree whatever stops it late: exit 0, status "ok" and the new file in place,
// or exit 255, status "ko", the output path as it was and nothing of the run's left behind.

#include "HvAppConverterFixture.h"

namespace
{
class HvAppRunOutcomeTest : public HvAppConverterTest
{
protected:
  // What the run must leave after a failure: the output as it was, no temporary file or folder,
  // and no claim that another file took the new file's place.
  void ExpectNothingLeft(const std::string& folder, const std::string& output, const std::string& before,
                         const std::vector<std::string>& messages) const
  {
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>());
    EXPECT_EQ(HvTest::ReadFile(output), before);
    for (const std::string& message : messages)
      EXPECT_NE(message.rfind("00116960", 0), 0u) << message;
  }
};

// The global configuration is read again for the files that the output must not replace: an end
// signal that comes while it is read ends the run, as anywhere else, and is never swallowed by a
// reading that then counts as done.
TEST_F(HvAppRunOutcomeTest, AnEndSignalWhileTheGlobalConfigurationIsReadAgainEndsTheRun)
{
  for (const bool existed : {true, false})
  {
    SCOPED_TRACE(existed ? "over a previous output" : "a new output");
    ClearRun();
    fs::remove(dir.File("out.nc"));
    if (existed)
      HvTest::WriteFile(dir.File("out.nc"), k_previousOutput);
    // The first reading is the start-up's; the second, the list of files not to replace.
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [] {
      PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGTERM)},
                     {"HV_TEST_SIGNAL_AT", "opened"},
                     {"HV_TEST_SIGNAL_FILE", "/converter.conf"},
                     {"HV_TEST_SIGNAL_NTH", "2"}});
    });
    EXPECT_EQ(outcome.status, 255) << outcome.err;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
    const auto messages = LogMessages();
    EXPECT_EQ(Numbers(messages), (std::vector<std::string>{"00116900", "00400206", "00400003", "00400101", "00116966",
                                                           "00116911", "00116909"}));
    EXPECT_EQ(fs::exists(dir.File("out.nc")), existed);
    if (existed)
      ExpectNothingLeft(dir.Path(), dir.File("out.nc"), k_previousOutput, messages);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
  }
}

// A clean-up job renames the output's folder while the run writes: the new file would be put in
// place where nobody looks for it. The run fails and says so, and leaves no temporary file in the
// folder, wherever it is now.
TEST_F(HvAppRunOutcomeTest, AnOutputFolderMovedDuringTheRunFailsItAndKeepsNothingOfIt)
{
  fs::create_directory(dir.File("outdir"));
  HvTest::WriteFile(dir.File("outdir/out.nc"), k_previousOutput);
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "outdir/out.nc"}, true, [&] {
    PreloadFaults({{"HV_TEST_MOVE_FROM", dir.File("outdir")}, {"HV_TEST_MOVE_TO", dir.File("moved")}});
  });
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  const auto messages = LogMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{Message(1, 16964, "outdir"), Message(1, 16967), Message(1, 16909)}));
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16964) + "outdir", "status=ko"}));
  EXPECT_FALSE(fs::exists(dir.File("outdir")));
  ExpectNothingLeft(dir.File("moved"), dir.File("moved/out.nc"), k_previousOutput, messages);
}

// A full output file system fails the writer's very first write, after it made the file: the run's
// own file goes with its folder.
TEST_F(HvAppRunOutcomeTest, AFullDiskLeavesNoTemporaryFile)
{
  HvTest::WriteFile(dir.File("out.nc"), k_previousOutput);
  const auto full = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [] {
    PreloadFaults({{"HV_TEST_NO_SPACE_FILE", "/out.nc"}});
  });
  EXPECT_EQ(full.status, 255) << full.err;
  const auto messages = LogMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].rfind("00600108 ", 0), 0u) << messages[0];
  ExpectNothingLeft(dir.Path(), dir.File("out.nc"), k_previousOutput, messages);
}

// Few descriptors fail the run wherever they run out: the run's own file goes, and a look that could
// not be taken is never told as another file in the new file's place.
TEST_F(HvAppRunOutcomeTest, FewDescriptorsLeaveNoTemporaryFileAndClaimNoSwap)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own runtime fails without descriptors";
#endif
  std::vector<std::string> messages;
  int failed = 0;
  int looked = 0; // runs that could not look at the new file, and said so
  // From 5 (not enough for the start-up) on, until the run has enough.
  constexpr rlim_t k_lowest = 5;
  constexpr rlim_t k_highest = 16;
  for (rlim_t limit = k_lowest; limit <= k_highest; ++limit)
  {
    SCOPED_TRACE(limit);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), k_previousOutput);
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [limit] {
      const rlimit descriptors{limit, limit};
      if (setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        _exit(124);
    });
    messages = LogMessages();
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    for (const std::string& message : messages)
    {
      EXPECT_NE(message.rfind("00116960", 0), 0u) << message;
      looked += message.rfind("00116965", 0) == 0;
    }
    if (outcome.status == 0)
    {
      EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find(k_odvExampleTime), std::string::npos);
      continue;
    }
    ++failed;
    EXPECT_EQ(outcome.status, 255) << outcome.err;
    EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), k_previousOutput);
  }
  // The limits reach from the start-up to past the identity check of the new file.
  EXPECT_GE(failed, 1);
  EXPECT_GE(looked, 1);
  EXPECT_LT(failed, static_cast<int>(k_highest - k_lowest + 1));
}

// Every parameter gets the whole TIME x DEPTH grid: the bound of 100 cells a value counts the cells
// of all of them. One profile of 200 depths (depth alone), then one-line profiles of ten
// parameters: 17 profiles fill 37400 cells with 376 values, 18 would fill 39600 with 387.
TEST_F(HvAppRunOutcomeTest, TheGridBoundCountsTheCellsOfEveryParameter)
{
  std::string parameters = "title {ten parameters}\nsummary {a grid too large}\ninclude {oceansites-common.par}\n"
                           "deph {\nlong_name {Depth}\nunits {meters}\n}\n";
  std::string title = "Cruise;Station;Type;mon/day/yr;Longitude [degrees_east];Latitude [degrees_north];"
                      "Bot. Depth [m];hh:mm;QV:ODV;yyyy-mm-ddThh:mm:ss;QV:FLAG;Depth [m];QV:FLAG";
  std::string values;
  for (int p = 0; p < 10; ++p)
  {
    parameters += "p" + std::to_string(p) + " {\nlong_name {P" + std::to_string(p) + "}\nunits {1}\n}\n";
    title += ";P" + std::to_string(p) + " [1];QV:FLAG";
    values += ";1," + std::to_string(p) + ";1";
  }
  HvTest::WriteFile(dir.File("ten.par"), parameters);
  const auto write = [&](int oneLineProfiles) {
    std::string text = "//ODV Spreadsheet V4.0\n" + title + "\n";
    char line[160];
    const auto add = [&](int second, int depth, const std::string& rest) {
      std::snprintf(line, sizeof line, "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T00:%02d:%02d;1;%d;1",
                    second / 60, second % 60, depth);
      text += line + rest + "\n";
    };
    for (int depth = 1; depth <= 200; ++depth)
      add(0, depth, std::string(20, ';'));
    for (int second = 1; second <= oneLineProfiles; ++second)
      add(second, 1, values);
    HvTest::WriteFile(dir.File("ten.txt"), text);
  };

  write(16);
  const auto most = Convert({"ten.par", "ten.txt", "odv", "out.nc"});
  EXPECT_EQ(most.status, 0) << most.err;
  EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("P9_QC"), std::string::npos);

  ClearRun();
  write(17);
  HvTest::WriteFile(dir.File("out.nc"), k_previousOutput);
  const auto over = Convert({"ten.par", "ten.txt", "odv", "out.nc"});
  EXPECT_EQ(over.status, 255);
  const std::string grid = "18 x 200 x 11 = 39600 cells, 387 values";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(6, 6630, grid), Message(6, 6603), Message(1, 16920),
                                                     Message(1, 16911), Message(1, 16909)}));
  EXPECT_EQ(Report(over), (Elements{"error=" + Error(6, 6630) + grid, "status=ko"}));
  ExpectNothingLeft(dir.Path(), dir.File("out.nc"), k_previousOutput, LogMessages());
}

// Only an earlier output (a NetCDF file: classic, 64-bit offset or NetCDF-4) or an empty file is
// replaced: another file given as the output, such as a second input, is refused and left as it is,
// also through a link.
TEST_F(HvAppRunOutcomeTest, OnlyAnEarlierOutputOrAnEmptyFileIsReplaced)
{
  const std::string odv = HvTest::ReadFile(dir.File("odv-lion.txt"));
  const struct
  {
    const char* what;
    std::string content;
    bool replaced;
  } cases[] = {
      {"another input", odv, false},
      {"a text shorter than a signature", "CD", false},
      {"a classic file's first bytes elsewhere", "x" + std::string("CDF\x01", 4), false},
      {"empty", "", true},
      {"classic", std::string("CDF\x01\0\0\0\0", 8), true},
      {"64-bit offset", std::string("CDF\x02\0\0\0\0", 8), true},
      {"NetCDF-4", std::string("\x89HDF\r\n\x1a\n\0\0", 10), true},
  };
  fs::create_symlink("second.txt", dir.File("latest.nc"));
  for (const auto& c : cases)
    for (const std::string output : {"second.txt", "latest.nc"})
    {
      SCOPED_TRACE(std::string(c.what) + " as " + output);
      ClearRun();
      HvTest::WriteFile(dir.File("second.txt"), c.content);
      const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", output});
      if (c.replaced)
      {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(Run("ncdump -h " + dir.File("second.txt")).find(k_odvExampleTime), std::string::npos);
        continue;
      }
      EXPECT_EQ(outcome.status, 255);
      EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16963, output), Message(1, 16966),
                                                         Message(1, 16911), Message(1, 16909)}));
      EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16963) + output, "status=ko"}));
      EXPECT_EQ(HvTest::ReadFile(dir.File("second.txt")), c.content);
      EXPECT_TRUE(fs::is_symlink(dir.File("latest.nc")));
    }
}
} // namespace

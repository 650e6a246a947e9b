// The end of a run when a call fails there: after the rename the run has succeeded whatever its
// clean-up meets; before it, a look that cannot be made blames no one and leaves nothing; the
// report never shows a status that the run does not have, wherever it goes.

#include "HvAppConverterFixture.h"

namespace
{
class HvAppRunEndTest : public HvAppConverterTest
{
protected:
  // A conversion of the ODV example over a previous output, with the fault library's settings.
  Outcome ConvertWith(const std::vector<std::pair<std::string, std::string>>& faults,
                      const std::string& output = "out.nc")
  {
    ClearRun();
    HvTest::WriteFile(dir.File(output), k_previousOutput);
    return Convert({"odv-lion.par", "odv-lion.txt", "odv", output}, true, [faults] { PreloadFaults(faults); });
  }

  // A success: exit 0, a whole report with status "ok", the new file at the output path.
  void ExpectSucceeded(const Outcome& outcome, const std::string& output = "out.nc") const
  {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const Elements elements = Report(outcome);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front(), "status=ok");
    EXPECT_EQ(elements.back(), "parameter=PSAL");
    EXPECT_NE(Run("ncdump -h " + dir.File(output)).find(k_odvExampleTime), std::string::npos);
  }

  static std::string Reason(int error) { return std::strerror(error); }
};

// A clean-up that fails after the rename (the run's folder cannot be removed, or not even looked
// at) leaves the run a success: the report keeps its status and its end, and the log warns of the
// folder left, with the reason.
TEST_F(HvAppRunEndTest, ACleanUpThatFailsAfterTheRenameIsAWarning)
{
  const struct
  {
    const char* call;
    int error;
  } cases[] = {{"unlinkat", EACCES}, {"fstat", EIO}, {"fstatat", EIO}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.call);
    const auto outcome = ConvertWith({{"HV_TEST_FAIL_CALL", c.call},
                                      {"HV_TEST_FAIL_FILE", ".tmp"},
                                      {"HV_TEST_FAIL_ERRNO", std::to_string(c.error)},
                                      {"HV_TEST_FAIL_AFTER", "renamed"}});
    ExpectSucceeded(outcome);
    const auto left = TemporaryFiles(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16968, "./" + left[0] + " : " + Reason(c.error))}));
    EXPECT_TRUE(fs::is_empty(dir.File(left[0])));
    fs::remove(dir.File(left[0]));
  }
}

// After the rename the output path cannot be looked at (a failing disk): the run has succeeded all the
// same, the new file in the folder held, and the log warns that the path could not be checked.
TEST_F(HvAppRunEndTest, APathThatCannotBeLookedAtAfterTheRenameIsAWarning)
{
  fs::create_directory(dir.File("outdir"));
  const auto outcome =
      ConvertWith({{"HV_TEST_FAIL_CALL", "stat"}, {"HV_TEST_FAIL_FILE", "/outdir"}, {"HV_TEST_FAIL_AFTER", "renamed"}},
                  "outdir/out.nc");
  ExpectSucceeded(outcome, "outdir/out.nc");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16970, "outdir/out.nc : " + Reason(EIO))}));
  EXPECT_EQ(TemporaryFiles(dir.File("outdir")), std::vector<std::string>());
}

// Before the rename the output path cannot be looked at (a failing disk, an upper folder without
// search permission): the run says so with the reason (16971), blames no move (16964), and leaves
// the output as it was and nothing of its own.
TEST_F(HvAppRunEndTest, APathThatCannotBeLookedAtBeforeTheRenameFailsWithItsReason)
{
  fs::create_directory(dir.File("outdir"));
  const auto outcome = ConvertWith({{"HV_TEST_FAIL_CALL", "stat"}, {"HV_TEST_FAIL_FILE", "/outdir"}}, "outdir/out.nc");
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  const auto messages = LogMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Message(1, 16971, "outdir : " + Reason(EIO)));
  EXPECT_EQ(Numbers({messages.begin() + 1, messages.end()}), (std::vector<std::string>{"00116967", "00116909"}));
  EXPECT_EQ(Report(outcome).back(), "status=ko");
  EXPECT_EQ(TemporaryFiles(dir.File("outdir")), std::vector<std::string>());
  EXPECT_EQ(HvTest::ReadFile(dir.File("outdir/out.nc")), k_previousOutput);
}

// The new file cannot be known as the one written when the list of the process's descriptors cannot
// be read, nor one of those descriptors looked at, nor the run's new folder: the run says so (16965),
// blames no other user (16960, 16996) and removes its own folder and file.
TEST_F(HvAppRunEndTest, ALookThatCannotBeMadeBlamesNoOneAndLeavesNothing)
{
  const struct
  {
    const char* call;
    const char* file;
    const char* nth;    // the library looks at its new file first, then the run by a descriptor of its own
    const char* looked; // what the message names, after the run's folder
  } cases[] = {{"readdir", "/fd", "1", "/out.nc"}, {"fstat", "/out.nc", "3", "/out.nc"}, {"fstat", ".tmp", "1", ""}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.call) + " " + c.file);
    const auto outcome =
        ConvertWith({{"HV_TEST_FAIL_CALL", c.call}, {"HV_TEST_FAIL_FILE", c.file}, {"HV_TEST_FAIL_NTH", c.nth}});
    EXPECT_EQ(outcome.status, 255) << outcome.err;
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(std::regex_match(messages[0], std::regex(Literal(Message(1, 16965, "./.out.nc.")) + R"(\d+\.tmp)" +
                                                         Literal(c.looked + std::string(" : ") + Reason(EIO)))))
        << messages[0];
    EXPECT_EQ(Numbers({messages.begin() + 1, messages.end()}),
              (std::vector<std::string>{"00116920", "00116911", "00116909"}));
    EXPECT_EQ(Report(outcome).back(), "status=ko");
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), k_previousOutput);
  }
}

// The output's folder moved while the rename waits: the new file went with it, where nobody looks
// for it. The run fails, takes the file back from where it went and names that place; nothing of
// the run's stays there.
TEST_F(HvAppRunEndTest, AFolderMovedWhileTheRenameWaitsFailsTheRun)
{
  fs::create_directory(dir.File("outdir"));
  const auto outcome = ConvertWith({{"HV_TEST_MOVE_FROM", dir.File("outdir")},
                                    {"HV_TEST_MOVE_TO", dir.File("moved")},
                                    {"HV_TEST_MOVE_AT", "rename"}},
                                   "outdir/out.nc");
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  const std::string wentTo = fs::canonical(dir.File("moved")).string() + "/out.nc";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16964, "outdir"), Message(1, 16969, wentTo),
                                                     Message(1, 16967), Message(1, 16909)}));
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16964) + "outdir", "status=ko"}));
  EXPECT_FALSE(fs::exists(dir.File("outdir")));
  // The earlier output went with the folder and the new file replaced it there: the message says
  // that it is lost rather than send the user looking for it.
  EXPECT_TRUE(fs::is_empty(dir.File("moved")));
  EXPECT_NE(Error(1, 16969).find("earlier output of that name, if there was one, which is lost"), std::string::npos);
}

// The rename fails and the report file cannot be cut back to before the lines of the success it
// already holds: they are blanked out (1121), or when even that fails the file goes (1122). Either
// way no file says "ok" while the run says "ko" on standard output.
TEST_F(HvAppRunEndTest, AReportFileThatCannotBeCutBackKeepsNoStatus)
{
  const struct
  {
    const char* calls;
    int message;
    bool kept;
  } cases[] = {{"ftruncate", 1121, true}, {"ftruncate,pwrite", 1122, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.calls);
    const auto outcome =
        ConvertWith({{"HV_TEST_RENAME_FAULT", "1"}, {"HV_TEST_FAIL_CALL", c.calls}, {"HV_TEST_FAIL_FILE", ".xml"}});
    EXPECT_EQ(outcome.status, 255) << outcome.err;
    const Elements shown = Parse(outcome.out);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "status=ko");
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), c.kept ? 1u : 0u);
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, 8), "00116928");
    EXPECT_EQ(messages[1].rfind(Message(4, c.message), 0), 0u) << messages[1];
    EXPECT_NE(messages[1].find(".xml : " + Reason(EIO)), std::string::npos) << messages[1];
    EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), k_previousOutput);
    if (!c.kept)
      continue;
    // The lines before the held ones stay as written; no status, no end.
    const std::string text = HvTest::ReadFile(files[0]);
    EXPECT_EQ(text.find("<status>"), std::string::npos) << text;
    const std::string head = outcome.out.substr(0, outcome.out.find("    <error>"));
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.find_first_not_of(" \n", head.size()), std::string::npos) << text;
  }
}

// A standard output that cannot take the report's copy (a full disk), from its first line or only
// at the last lines of the success: the run still converts, the report file keeps the whole report,
// and the log says that the copy was lost (the report file too, while it is open).
TEST_F(HvAppRunEndTest, AStandardOutputThatCannotBeWrittenIsTold)
{
  const std::string lost = Error(4, 1120) + Reason(ENOSPC);
  // Where the lines held back for the success begin on standard output.
  const std::string whole = ConvertWith({}).out;
  const std::size_t held = whole.find("    <status>");
  ASSERT_NE(held, std::string::npos);
  const struct
  {
    const char* what;
    std::function<void()> inChild;
    bool told; // in the report file as well
  } cases[] = {
      {"a full device",
       [] {
         const int full = open("/dev/full", O_WRONLY);
         if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
           _exit(124);
       },
       true},
      {"a file that fills at the success",
       [&] {
         const int file = open(dir.File("copy.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (file < 0 || dup2(file, STDOUT_FILENO) < 0)
           _exit(124);
         PreloadFaults({{"HV_TEST_WRITE_FAULT_FILE", "/copy.xml"}, {"HV_TEST_WRITE_FAULT_AT", std::to_string(held)}});
       },
       false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), k_previousOutput);
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, c.inChild);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), 1u);
    Elements elements = Parse(HvTest::ReadFile(files[0]));
    ASSERT_GE(elements.size(), 5u);
    EXPECT_EQ(elements[3], c.told ? "warning=" + lost : "status=ok");
    EXPECT_EQ(elements.back(), "parameter=PSAL");
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"00401120 " + lost}));
    EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find(k_odvExampleTime), std::string::npos);
  }
}

// A termination signal while the start-up reads the global configuration stops the run; the
// configuration, read well until then, is not blamed after the signal.
TEST_F(HvAppRunEndTest, ASignalWhileTheStartUpReadsTheConfigurationBlamesNoFile)
{
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [] {
    PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGTERM)},
                   {"HV_TEST_SIGNAL_AT", "opened"},
                   {"HV_TEST_SIGNAL_FILE", "/converter.conf"}});
  });
  EXPECT_EQ(outcome.status, 255);
  const auto messages = Messages(outcome.err);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front(), "00116900 15");
  EXPECT_EQ(messages.back(), "00116903 ");
  EXPECT_EQ(outcome.err.find("configuration"), std::string::npos) << outcome.err;
  // The last block, 16903's, ends the error stream.
  EXPECT_EQ(outcome.err.substr(outcome.err.rfind("\n00116903 \n")), "\n00116903 \n\n");
  EXPECT_EQ(ReportFiles(), std::vector<std::string>());
}

// Few descriptors: every message that a run sends, in the log and in the report, has its text,
// wherever the run stops for want of them.
TEST_F(HvAppRunEndTest, FewDescriptorsLeaveNoMessageWithoutItsText)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own runtime fails without descriptors";
#endif
  for (rlim_t limit = 5; limit <= 8; ++limit)
  {
    SCOPED_TRACE(limit);
    ClearRun();
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [limit] {
      // The limit counts from the standard streams alone, whatever the test's runner left open.
      close_range(3, ~0U, 0);
      const rlimit descriptors{limit, limit};
      if (setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        _exit(124);
    });
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err.find("Can't open"), std::string::npos) << outcome.err;
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty());
    for (const std::string& message : messages)
    {
      const int system = std::stoi(message.substr(0, 3));
      const int number = std::stoi(message.substr(3, 5));
      EXPECT_FALSE(Error(system, number).empty()) << message;
      EXPECT_EQ(message.rfind(Message(system, number), 0), 0u) << message;
    }
    if (ReportFiles().empty())
      continue;
    const Elements elements = Report(outcome);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].rfind(
                  "error=" + Error(std::stoi(messages[0].substr(0, 3)), std::stoi(messages[0].substr(3, 5))), 0),
              0u)
        << elements[0];
  }
}

// A report stream that cannot be made on the file just created (no memory left) fails the start-up
// without leaving that empty file, which would pass for a report.
TEST_F(HvAppRunEndTest, AReportStreamThatCannotBeMadeLeavesNoEmptyReport)
{
  const auto outcome = ConvertWith(
      {{"HV_TEST_FAIL_CALL", "fdopen"}, {"HV_TEST_FAIL_FILE", ".xml"}, {"HV_TEST_FAIL_ERRNO", std::to_string(ENOMEM)}});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReportFiles(), std::vector<std::string>());
  EXPECT_EQ(Numbers(LogMessages()), (std::vector<std::string>{"00401103", "00401104", "00116903"}));
  EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), k_previousOutput);
}
} // namespace

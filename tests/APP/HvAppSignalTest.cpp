// Signals: an end signal stops the run through the failure road wherever it waits; the ignored
// ones change nothing.

#include "HvAppConverterFixture.h"

namespace
{
// The input is a named pipe that the test writes into; the program blocks reading it.
class HvAppConverterSignalTest : public HvAppConverterTest
{
protected:
  // Starts a conversion of an example file through the pipe and writes its first lines; the
  // program then waits for more.
  void StartOnPipe(const std::string& parameters, const std::string& example, const std::string& type, int lines)
  {
    ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
    child = Start({parameters, "input.fifo", type, "out.nc"}, outFd, errFd);
    writer = open(dir.File("input.fifo").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string text = HvTest::ReadFile(dir.File(example));
    split = 0;
    for (int i = 0; i < lines; ++i)
      split = text.find('\n', split) + 1;
    ASSERT_EQ(write(writer, text.data(), split), static_cast<ssize_t>(split));
    rest = text.substr(split);
    ASSERT_TRUE(WaitsForInput(writer));
  }
  // Still running: not ended, or ended but not yet waited for.
  bool Running() { return !HvTest::Ended(child); }
  // Until the program has taken all that was written into the input (the descriptor of either of
  // its ends) and waits in a read for more; false when it does not within ten seconds.
  bool WaitsForInput(int input)
  {
    return HvTest::WaitFor([&] {
      int unread = -1;
      return ioctl(input, FIONREAD, &unread) == 0 && unread == 0 && HvTest::BlockedIn(child, SYS_read);
    });
  }
  // Until the program waits in the open of a fifo that no writer has opened.
  bool WaitsForAWriter()
  {
    return HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_openat); });
  }
  // Sends the signal (by send) once the program is blocked, then waits for its end; false when it is
  // still running after ten seconds.
  bool StopWith(const std::function<void()>& send)
  {
    send();
    return HvTest::WaitFor([&] { return !Running(); });
  }

  pid_t child = -1;
  int outFd = -1;
  int errFd = -1;
  int writer = -1;
  std::size_t split = 0;
  std::string rest;
};

TEST_F(HvAppConverterSignalTest, TerminationSignalOnABlockingInputEndsTheRunThroughTheFailureRoad)
{
  // Waiting after whole lines, or inside a line: the half line it holds is no line to read.
  for (const bool insideALine : {false, true})
  {
    SCOPED_TRACE(insideALine);
    ClearRun();
    fs::remove(dir.File("input.fifo"));
    // A MEDATLAS input must be a regular file: the ODV input is read through the pipe.
    StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
    if (insideALine)
    {
      const std::size_t half = rest.find(';', rest.find(';') + 1);
      ASSERT_EQ(write(writer, rest.data(), half), static_cast<ssize_t>(half));
      ASSERT_TRUE(WaitsForInput(writer));
    }
    ASSERT_TRUE(Running());
    kill(child, SIGTERM);
    const auto outcome = Wait(child, outFd, errFd);
    close(writer);
    EXPECT_EQ(outcome.err, "");
    ExpectStoppedBySignal(outcome, SIGTERM, "00116919");
  }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalReleasesAReadFromATerminal)
{
  // The input is the other end of a pseudo-terminal, typed into up to the first data lines.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  child = Start({"odv-lion.par", ptsname(terminal), "odv", "out.nc"}, outFd, errFd);
  const std::string text = HvTest::ReadFile(dir.File("odv-lion.txt"));
  std::size_t typed = 0;
  for (int i = 0; i < 6; ++i)
    typed = text.find('\n', typed) + 1;
  ASSERT_EQ(write(terminal, text.data(), typed), static_cast<ssize_t>(typed));
  // The terminal's side of the program, to see its input queue.
  const int side = open(ptsname(terminal), O_RDONLY | O_NOCTTY);
  ASSERT_GE(side, 0);
  EXPECT_TRUE(WaitsForInput(side));
  close(side);
  ASSERT_TRUE(Running());
  const bool stopped = StopWith([&] { kill(child, SIGTERM); });
  if (!stopped)
    kill(child, SIGKILL);
  EXPECT_TRUE(stopped);
  const auto outcome = Wait(child, outFd, errFd);
  close(terminal);
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
}

TEST_F(HvAppConverterSignalTest, InterruptSignalIsIgnored)
{
  // The ODV input is read once (a MEDATLAS input is opened twice: checked, then read).
  StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
  // Sent while it waits for input: had they their default action, it would end by them.
  kill(child, SIGINT);
  kill(child, SIGQUIT);
  ASSERT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
}
TEST_F(HvAppConverterSignalTest, TerminationDuringTheWriteLeavesThePreviousOrTheCompleteOutput)
{
  WriteManyProfiles("many.txt", 50000);
  const std::string previous = k_previousOutput;
  // Moments of the write, told by the temporary file: created, written to, a third written.
  const std::uintmax_t sizes[] = {0, 1, 1000000};
  int stopped = 0;
  for (const std::uintmax_t size : sizes)
  {
    SCOPED_TRACE(size);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), previous);
    child = Start({"odv-lion.par", "many.txt", "odv", "out.nc"}, outFd, errFd);
    const std::string temporary = dir.File(".out.nc." + std::to_string(child) + ".tmp/out.nc");
    // The signal as soon as the temporary file is seen at that size, unless the run ended first.
    HvTest::WaitFor(
        [&] {
          std::error_code error;
          const std::uintmax_t written = fs::file_size(temporary, error);
          if (error || written < size)
            return !Running();
          kill(child, SIGTERM);
          return true;
        },
        std::chrono::seconds(60), std::chrono::microseconds(200));
    const auto outcome = Wait(child, outFd, errFd);
    const Elements report = Report(outcome);
    if (outcome.status == 255)
    {
      ++stopped;
      EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
      EXPECT_EQ(report, (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
    }
    else
    {
      // Too late for the signal: the whole new file.
      EXPECT_EQ(outcome.status, 0) << "signal " << outcome.signal << ": " << outcome.err;
      EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("TIME = UNLIMITED ; // (50000 currently)"),
                std::string::npos)
          << "log:\n"
          << HvTest::ReadFile(dir.File("log/converter.log"));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
  }
  // The write lasts long enough for the signal to come during it at least once.
  EXPECT_GE(stopped, 1);
}

// Wherever the run waits on a fifo (the parameter file, the input): in its open while no writer has
// opened it, or in its first read once one has. The read that the signal ends meets the end of its
// input: the signal, not that end, is the run's first error.
TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAnOpenOrAFirstReadThatWaits)
{
  ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
  const struct
  {
    std::vector<std::string> args;
    std::string context;
  } cases[] = {
      {{"input.fifo", "odv-lion.txt", "odv", "out.nc"}, "00116913"},
      {{"odv-lion.par", "input.fifo", "odv", "out.nc"}, "00116919"},
  };
  for (const bool writerOpens : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(c.context + (writerOpens ? " in its first read" : " in its open"));
      ClearRun();
      child = Start(c.args, outFd, errFd);
      if (writerOpens)
      {
        // Open once the program has opened its end, which it reads next.
        writer = open(dir.File("input.fifo").c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
      }
      else
      {
        ASSERT_TRUE(WaitsForAWriter());
      }
      kill(child, SIGTERM);
      const auto outcome = Wait(child, outFd, errFd);
      if (writerOpens)
        close(writer);
      ExpectStoppedBySignal(outcome, SIGTERM, c.context);
    }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAWriteToAStandardOutputThatNobodyReads)
{
  // A report larger than the pipe: the program blocks writing it while nobody reads.
  const std::string option(100000, 'y');
  child = Start({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, outFd, errFd);
  ASSERT_TRUE(HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_write); }));
  // One signal ends the run before anything was read: every later write goes nowhere.
  EXPECT_TRUE(StopWith([&] { kill(child, SIGTERM); }));
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(outcome.status, 255);
  const auto files = ReportFiles();
  ASSERT_EQ(files.size(), 1u);
  const Elements elements = Parse(HvTest::ReadFile(files[0]));
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(Elements(elements.begin() + 3, elements.end()),
            (Elements{"error=" + Error(1, 16907) + option, "status=ko"}));
  const auto messages = LogMessages();
  EXPECT_EQ(messages,
            (std::vector<std::string>{Message(1, 16907, option), Message(1, 16900, "15"), Message(1, 16909)}));
}

TEST_F(HvAppConverterSignalTest, FaultSignalsSentByAnotherProcessEndTheRunThroughTheFailureRoad)
{
  const struct
  {
    int signal;
    bool queued; // sent with sigqueue rather than kill
  } cases[] = {{SIGSEGV, false}, {SIGABRT, false}, {SIGBUS, false}, {SIGFPE, false},
               {SIGILL, false},  {SIGSYS, false},  {SIGSEGV, true}};
  for (const auto& c : cases)
  {
    ClearRun();
    fs::remove(dir.File("input.fifo"));
    StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
    EXPECT_TRUE(StopWith([&] {
      if (c.queued)
        sigqueue(child, c.signal, sigval{});
      else
        kill(child, c.signal);
    })) << c.signal;
    const auto outcome = Wait(child, outFd, errFd);
    close(writer);
    EXPECT_EQ(outcome.status, 255) << c.signal;
    // No fault line: the run took the failure road.
    EXPECT_EQ(outcome.err, "") << c.signal;
    const std::string number = std::to_string(c.signal);
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + number, "status=ko"}));
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], Message(1, 16900, number));
  }
}

// A closed terminal or a dropped session (SIGHUP, here while the new file goes to the disk) stops
// the run like a termination, its temporary file removed; a run started to outlive its terminal
// (nohup, the signal ignored) goes on.
TEST_F(HvAppConverterSignalTest, HangUpEndsTheRunThroughTheFailureRoadUnlessIgnoredAtStart)
{
  for (const bool ignoredAtStart : {false, true})
  {
    SCOPED_TRACE(ignoredAtStart);
    ClearRun();
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
      if (ignoredAtStart)
        signal(SIGHUP, SIG_IGN);
      PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGHUP)}, {"HV_TEST_SIGNAL_AT", "sync"}});
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    const Elements report = Report(outcome);
    if (ignoredAtStart)
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      ASSERT_FALSE(report.empty());
      EXPECT_EQ(report[0], "status=ok");
      EXPECT_TRUE(fs::exists(dir.File("out.nc")));
    }
    else
    {
      EXPECT_EQ(outcome.status, 255) << outcome.err;
      EXPECT_EQ(report, (Elements{"error=" + Error(1, 16900) + std::to_string(SIGHUP), "status=ko"}));
      EXPECT_FALSE(fs::exists(dir.File("out.nc")));
    }
  }
}
} // namespace

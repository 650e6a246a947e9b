#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HvStcAccessFilePara.h"
#include "HvStcError.h"
#include "HvStcFile.h"
#include "HvStcSignal.h"
#include "HvTestSupport.h"

// Signal reactions are process state: every test that sets them up runs in a child process,
// which reports through its exit status (0 when every check held, else the failing check's
// number) and its error stream.
namespace
{
using HvTest::ChildResult;
using HvTest::RunInChild;

bool ExitedWith(const ChildResult& r, int code) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code; }

volatile sig_atomic_t g_seen = 0;
void Remember(int signal) { g_seen = signal; }
void Throw(int) { throw HvStc_e_errorRaised; }

HvStcSignal::Handler CurrentHandler(int signal)
{
  struct sigaction current = {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}
} // namespace

TEST(HvStcSignalTest, ConverterSetUpIgnoresInterruptAndHandsTheEndSignalsOverAtASafePoint)
{
  const auto r = RunInChild([] {
    HvStcSignal setUp(&Remember);
    if (setUp.IsBad() != 0)
      return 1;
    for (const int ignored : {SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX})
      raise(ignored);
    if (CurrentHandler(SIGINT) != SIG_IGN || CurrentHandler(SIGCHLD) != SIG_DFL)
      return 2;
    raise(SIGTERM);
    // Recorded only: the handler has not run inside the signal.
    if (g_seen != 0)
      return 3;
    HvStcSignal::CheckPending();
    if (g_seen != SIGTERM)
      return 4;
    g_seen = 0;
    HvStcSignal::CheckPending();
    if (g_seen != 0)
      return 5;
    // Of two signals before a safe point, the first is reported.
    raise(SIGPIPE);
    raise(SIGXFSZ);
    HvStcSignal::CheckPending();
    if (g_seen != SIGPIPE || HvStcSignal::TakePending() != 0)
      return 6;
    // A closed terminal or a dropped session ends the run like a termination.
    raise(SIGHUP);
    HvStcSignal::CheckPending();
    if (g_seen != SIGHUP)
      return 7;
    // A signal forgotten is no longer pending; another one stays.
    raise(SIGXFSZ);
    HvStcSignal::Forget(SIGXFSZ);
    if (HvStcSignal::TakePending() != 0)
      return 8;
    raise(SIGTERM);
    HvStcSignal::Forget(SIGXFSZ);
    return HvStcSignal::TakePending() == SIGTERM ? 0 : 9;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(HvStcSignalTest, AHandlerThatThrowsLeavesThroughTheSafePoint)
{
  const auto r = RunInChild([] {
    HvStcSignal setUp(&Throw);
    raise(SIGTERM);
    try
    {
      HvStcSignal::CheckPending();
    }
    catch (HvStc_e_Error)
    {
      return 0;
    }
    return 1;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

TEST(HvStcSignalTest, ReadingAParameterTextStopsAtAPendingEndSignal)
{
  const auto r = RunInChild([] {
    HvStcSignal setUp(&Throw);
    HvStcAccessFilePara para;
    para.SetByString("A {1}\nB {x {2}}\n");
    raise(SIGTERM);
    std::vector<std::string> idents;
    std::vector<std::string> values;
    try
    {
      para.ReadAllIdentsValues(idents, values);
    }
    catch (HvStc_e_Error)
    {
      // Nothing of the text was handed out.
      return idents.empty() ? 0 : 2;
    }
    return 1;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

TEST(HvStcSignalTest, FaultSignalsWriteAFixedLineAndEndWith255)
{
  for (const int fault : {SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS})
  {
    const auto r = RunInChild([fault] {
      HvStcSignal setUp(&Remember);
      raise(fault);
      return 1;
    });
    EXPECT_TRUE(ExitedWith(r, 255)) << fault << " " << r.status;
    EXPECT_EQ(r.err, "[HvStcSignal 1.5] Fatal signal : " + std::to_string(fault) + "\n");
  }
}

TEST(HvStcSignalTest, SignalsOutsideTheListsAndUnsetHandlersKeepTheDefaultAction)
{
  const auto outside = RunInChild([] {
    HvStcSignal setUp(&Remember);
    raise(SIGRTMIN + 2);
    return 1;
  });
  EXPECT_TRUE(WIFSIGNALED(outside.status) && WTERMSIG(outside.status) == SIGRTMIN + 2) << outside.status;

  // Started to outlive its terminal (nohup): the hang-up stays ignored, with or without a handler.
  for (const HvStcSignal::Handler handler : {&Remember, static_cast<HvStcSignal::Handler>(nullptr)})
  {
    const auto noHangUp = RunInChild([handler] {
      signal(SIGHUP, SIG_IGN);
      HvStcSignal setUp(handler, handler, nullptr);
      raise(SIGHUP);
      HvStcSignal::CheckPending();
      return setUp.IsBad() == 0 && g_seen == 0 && CurrentHandler(SIGHUP) == SIG_IGN ? 0 : 1;
    });
    EXPECT_TRUE(ExitedWith(noHangUp, 0)) << noHangUp.status;
  }

  const auto noHandlers = RunInChild([] {
    HvStcSignal setUp(nullptr, nullptr, nullptr);
    if (setUp.IsBad() != 0 || CurrentHandler(SIGINT) != SIG_IGN)
      return 1;
    raise(SIGTERM);
    return 2;
  });
  EXPECT_TRUE(WIFSIGNALED(noHandlers.status) && WTERMSIG(noHandlers.status) == SIGTERM) << noHandlers.status;
}

TEST(HvStcSignalTest, AReadBlockedOnAPipeEndsWhenTheTerminationSignalArrives)
{
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const auto r = RunInChild(
      [&] {
        close(ready[0]);
        int input[2];
        if (pipe(input) != 0)
          return 1;
        HvStcSignal setUp(&Remember);
        // Opened as a file, as the readers open their input; the write end stays open, so
        // only the signal can end the read.
        std::ifstream in("/proc/self/fd/" + std::to_string(input[0]));
        const HvStcSignal::Input watched(input[0]);
        if (!in.is_open() || write(ready[1], "r", 1) != 1)
          return 2;
        std::string line;
        std::getline(in, line);
        HvStcSignal::CheckPending();
        return g_seen == SIGTERM ? 0 : 3;
      },
      [&](pid_t child) {
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        ASSERT_TRUE(HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_read); }));
        // The interrupt signal comes first (the lower number): ignored, it leaves the read to
        // the termination signal; with its default action, it would end the child.
        kill(child, SIGINT);
        kill(child, SIGTERM);
      });
  close(ready[0]);
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

// The highest descriptor that the process may hold is looked at too.
TEST(HvStcSignalTest, AnInputAtTheHighestDescriptorIsReleased)
{
  const auto r = RunInChild([] {
    const rlimit limit = {64, 64};
    int input[2];
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || pipe(input) != 0 || dup2(input[0], 63) != 63)
      return 1;
    HvStcSignal setUp(&Remember);
    {
      const HvStcSignal::Input read(63);
      raise(SIGTERM);
    }
    struct stat status = {};
    return fstat(63, &status) == 0 && !S_ISFIFO(status.st_mode) ? 0 : 2;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

// An end signal releases the reads of the run's own inputs only: a pipe that a library holds for
// itself (a sanitizer's, a helper's) stays its own, and so does an input once it is no longer read.
TEST(HvStcSignalTest, OnlyTheInputsThatTheRunReadsAreReleased)
{
  const auto r = RunInChild(
      [&] {
        int library[2];
        int input[2];
        int done[2];
        if (pipe(library) != 0 || pipe(input) != 0 || pipe(done) != 0)
          return 1;
        HvStcSignal setUp(&Remember);
        const auto isPipe = [](int fd) {
          struct stat status = {};
          return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
        };
        {
          const HvStcSignal::Input read(input[0]);
          raise(SIGTERM);
        }
        if (isPipe(input[0]))
          return 2;
        // The write end of the same pipe is no input.
        if (!isPipe(library[0]) || !isPipe(input[1]))
          return 3;
        const HvStcSignal::Input readUntilHere(done[0]);
        {
          // Read no longer: nothing releases it.
          const HvStcSignal::Input over(library[0]);
        }
        raise(SIGTERM);
        if (!isPipe(library[0]))
          return 4;
        if (isPipe(done[0]))
          return 5;
        // Slots are given back: many inputs read one after the other are each released.
        for (int k = 0; k <= HvStcSignal::k_maxInputs; ++k)
        {
          int later[2];
          if (pipe(later) != 0)
            return 6;
          {
            const HvStcSignal::Input read(later[0]);
            raise(SIGTERM);
          }
          if (isPipe(later[0]))
            return 7;
        }
        // A device read as an input is released too.
        struct stat null = {};
        struct stat device = {};
        const int zero = open("/dev/zero", O_RDONLY);
        if (zero < 0 || stat("/dev/null", &null) != 0)
          return 8;
        {
          const HvStcSignal::Input read(zero);
          raise(SIGTERM);
        }
        return fstat(zero, &device) == 0 && device.st_rdev == null.st_rdev ? 0 : 9;
      },
      [](pid_t) {});
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

// A whole read of a fifo takes one slot of the watched inputs: with two slots left, an input that
// another thread reads meanwhile is still released with it.
TEST(HvStcSignalTest, AWholeReadOfAFifoTakesOneWatchSlot)
{
  HvTest::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  int writer = -1;
  const auto r = RunInChild(
      [&] {
        HvStcSignal setUp(&Remember);
        std::vector<std::unique_ptr<HvStcSignal::Input>> others;
        for (int k = 2; k < HvStcSignal::k_maxInputs; ++k)
        {
          int other[2];
          if (pipe(other) != 0)
            return 1;
          others.push_back(std::make_unique<HvStcSignal::Input>(other[0]));
        }
        int late[2];
        if (pipe(late) != 0)
          return 2;
        const pthread_t reader = pthread_self();
        // Once the fifo's read waits (the test says so through go), one more input is watched
        // and the signal comes; the input stays watched until that read has ended.
        std::thread other([&] {
          char c;
          if (read(go[0], &c, 1) != 1)
            return;
          const HvStcSignal::Input watched(late[0]);
          pthread_kill(reader, SIGTERM);
          (void)read(go[0], &c, 1);
        });
        std::string text;
        try
        {
          HvStcFile::FileToString(fifo, text);
        }
        catch (HvStc_e_Error)
        {
        }
        struct stat status = {};
        const bool released = fstat(late[0], &status) == 0 && !S_ISFIFO(status.st_mode);
        const bool done = write(go[1], "d", 1) == 1;
        other.join();
        return g_seen == SIGTERM && released && done ? 0 : 3;
      },
      [&](pid_t child) {
        // The write end stays open until the child has ended: only the signal ends its read.
        ASSERT_TRUE(HvTest::WaitFor([&] { return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
        ASSERT_TRUE(HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_read); }));
        ASSERT_EQ(write(go[1], "g", 1), 1);
      });
  if (writer >= 0)
    close(writer);
  close(go[0]);
  close(go[1]);
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

TEST(HvStcSignalTest, WaitingForSignalsRemovesThemFromTheMask)
{
  const auto r = RunInChild([] {
    HvStcSignal::ArmerSignal(SIGUSR1, &Remember);
    HvStcSignal::ArmerSignal(SIGUSR2, &Remember);
    HvStcSignal::ArmerSignal(SIGRTMAX, &Remember);
    // Each signal is blocked and pending; waiting for it lets it in.
    HvStcSignal::SigBloquer(SIGUSR1);
    raise(SIGUSR1);
    HvStcSignal::SigAttendre(SIGUSR1);
    if (g_seen != SIGUSR1)
      return 1;
    HvStcSignal::SigBloquer(SIGUSR2);
    raise(SIGUSR2);
    HvStcSignal::SigAttendreSignal(1 << (SIGUSR2 - 1));
    if (g_seen != SIGUSR2)
      return 2;
    // Bit 0 is signal 1; a signal blocked and pending meanwhile stays blocked through the wait.
    HvStcSignal::ArmerSignal(SIGHUP, &Remember);
    HvStcSignal::SigBloquer(SIGUSR2);
    raise(SIGUSR2);
    HvStcSignal::SigBloquer(SIGHUP);
    raise(SIGHUP);
    HvStcSignal::SigAttendreSignal(1);
    if (g_seen != SIGHUP)
      return 7;
    HvStcSignal::SigAttendre(SIGUSR2);
    if (g_seen != SIGUSR2)
      return 8;
    // The highest signal number is accepted.
    HvStcSignal::SigBloquer(HvStcSignal::MaxSignal());
    raise(HvStcSignal::MaxSignal());
    HvStcSignal::SigAttendre(HvStcSignal::MaxSignal());
    if (g_seen != HvStcSignal::MaxSignal())
      return 3;
    // The mask is read and written back whole.
    HvStcSigMask mask;
    HvStcSignal::SigLireMasque(&mask);
    if (sigismember(&mask, SIGUSR1) != 1)
      return 4;
    SigDebloquer(SIGUSR1);
    HvStcSigMask after;
    HvStcSignal::SigLireMasque(&after);
    if (sigismember(&after, SIGUSR1) != 0)
      return 5;
    HvStcSignal::SigFixerMasque(&mask);
    HvStcSignal::SigLireMasque(&after);
    return sigismember(&after, SIGUSR1) == 1 ? 0 : 6;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

namespace
{
int g_noArgCalls = 0;
int CountCall() { return ++g_noArgCalls; }
int g_procSignal = 0;
int TakeSignal(int signal) { return g_procSignal = signal; }
} // namespace

TEST(HvStcSignalTest, HandlerFunctionsOfOtherTypesAreCalledAndThePreviousHandlerReturned)
{
  const auto r = RunInChild([] {
    HvStcSignal::SigPoserHandler(SIGUSR1, &CountCall);
    raise(SIGUSR1);
    if (g_noArgCalls != 1)
      return 1;
    if (HvStcSignal::SigPoserProc(SIGUSR2, &TakeSignal, 0) != SIG_DFL)
      return 2;
    const HvStcSignal::Handler installed = HvStcSignal::SigPoserProc(SIGUSR2, &TakeSignal, 7);
    if (installed == SIG_DFL || installed == SIG_IGN)
      return 3;
    raise(SIGUSR2);
    return g_procSignal == SIGUSR2 ? 0 : 4;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

TEST(HvStcSignalTest, IntervalTimerTakesMillisecondsAndZeroStopsIt)
{
  const auto r = RunInChild([] {
    HvStcSignal::ArmerSignauxIgnores();
    HvStcSignal::SigSetITimer(1500);
    itimerval timer = {};
    getitimer(ITIMER_REAL, &timer);
    if (timer.it_interval.tv_sec != 1 || timer.it_interval.tv_usec != 500000 || timer.it_value.tv_sec > 1)
      return 1;
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
      return 2;
    HvStcSignal::SigSetITimer(0);
    getitimer(ITIMER_REAL, &timer);
    return timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0 && timer.it_interval.tv_usec == 0 ? 0 : 3;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

namespace
{
constexpr int k_children = 3;
long g_endedPids[k_children];
int g_endedCodes[k_children];
volatile sig_atomic_t g_ended = 0;
void RecordChild(long pid, int code)
{
  if (g_ended < k_children)
  {
    g_endedPids[g_ended] = pid;
    g_endedCodes[g_ended] = code;
  }
  g_ended = g_ended + 1;
}
} // namespace

TEST(HvStcSignalTest, EndedChildrenAreReapedWithTheirSignedExitCode)
{
  const auto r = RunInChild([] {
    HvStcSignal setUp(nullptr, nullptr, &RecordChild);
    if (setUp.IsBad() != 0)
      return 1;
    // Held while the children end, so one delivery finds all three ended.
    HvStcSignal::BloquerSignalFinFils();
    HvStcSigMask mask;
    HvStcSignal::SigLireMasque(&mask);
    if (sigismember(&mask, SIGCHLD) != 1)
      return 4;
    pid_t pids[k_children];
    const int codes[k_children] = {255, 3, -1};
    for (int i = 0; i < k_children; ++i)
    {
      pids[i] = fork();
      if (pids[i] == 0)
      {
        if (codes[i] < 0)
          kill(getpid(), SIGKILL);
        _exit(codes[i]);
      }
      siginfo_t info;
      waitid(P_PID, static_cast<id_t>(pids[i]), &info, WEXITED | WNOWAIT);
    }
    HvStcSignal::RelacherSignalFinFils();
    HvStcSignal::SigLireMasque(&mask);
    if (g_ended != k_children || sigismember(&mask, SIGCHLD) != 0)
      return 2;
    std::set<std::pair<long, int>> seen(
        {{g_endedPids[0], g_endedCodes[0]}, {g_endedPids[1], g_endedCodes[1]}, {g_endedPids[2], g_endedCodes[2]}});
    // 255 is -1 as a signed byte; a child ended by a signal gives 0.
    const std::set<std::pair<long, int>> expected({{pids[0], -1}, {pids[1], 3}, {pids[2], 0}});
    return seen == expected ? 0 : 3;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}

class HvStcSignalMessageTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }

  // The message lines ("00400410 text") of what body sent, and whether it threw.
  static std::string Messages(const std::function<void()>& body, bool& threw)
  {
    threw = false;
    const auto out = HvTest::Capture([&] {
      try
      {
        body();
      }
      catch (HvStc_e_Error)
      {
        threw = true;
      }
    });
    std::string lines;
    std::size_t start = 0;
    while (start < out.err.size())
    {
      const std::size_t end = out.err.find('\n', start);
      const std::string line = out.err.substr(start, end - start);
      if (line.rfind("004", 0) == 0)
        lines += line + "\n";
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    return lines;
  }
};

int NoArg() { return 0; }
int OneArg(int) { return 0; }

TEST_F(HvStcSignalMessageTest, SignalNumbersOutOfRangeAndRefusedHandlersAreReported)
{
  const std::string range = "00400410 Signal number out of range : ";
  const std::string mask = "00400412 The system refused to read or change the signal mask\n";
  const int above = HvStcSignal::MaxSignal() + 1;
  const struct
  {
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {[] { HvStcSignal::SigAttendre(0); }, range + "0\n00400411 Failed to wait for a signal\n"},
      {[=] { HvStcSignal::SigAttendre(above); },
       range + std::to_string(above) + "\n00400411 Failed to wait for a signal\n"},
      {[] { HvStcSignal::SigBloquer(-1); }, range + "-1\n00400413 Failed to block a signal\n"},
      {[] { SigDebloquer(0); }, range + "0\n00400414 Failed to unblock a signal\n"},
      {[] { HvStcSignal::SigPoserHandler(0, &NoArg); },
       range + "0\n00400418 Failed to install a signal handler function\n"},
      {[=] { HvStcSignal::SigPoserProc(above, &OneArg, 0); },
       range + std::to_string(above) + "\n00400419 Failed to install a signal handler procedure\n"},
      {[] { HvStcSignal::ArmerSignal(SIGKILL, &Remember); },
       "00400408 The system refused the handler of signal : 9\n00400409 Failed to install a signal handler\n"},
      {[] { HvStcSignal::SigPoserHandler(SIGSTOP, &NoArg); },
       "00400417 The system refused the signal handler\n00400418 Failed to install a signal handler function\n"},
      {[] { HvStcSignal::SigFixerMasque(nullptr); }, mask + "00400415 Failed to set the signal mask\n"},
      {[] { HvStcSignal::SigLireMasque(nullptr); }, mask + "00400416 Failed to read the signal mask\n"},
      {[] { HvStcSignal::SigSetITimer(-1); },
       "00400420 The system refused the interval timer\n00400421 Failed to set the interval timer\n"},
  };
  for (const auto& c : cases)
  {
    bool threw = false;
    EXPECT_EQ(Messages(c.call, threw), c.expected);
    EXPECT_TRUE(threw) << c.expected;
  }
}

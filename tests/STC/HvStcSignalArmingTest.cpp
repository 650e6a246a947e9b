// The arming operations of the signal set-up called by name, each with a handler and without
// one (the default action), and the child-end reaction called as the handler would be.
//
// Signal reactions are process state: each case runs in a child process, which reports through
// its exit status (0 when every check held, else the failing check's number).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "HvStcSignal.h"
#include "HvTestSupport.h"

namespace
{
using HvTest::ChildResult;
using HvTest::RunInChild;

bool ExitedWith(const ChildResult& r, int code) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code; }
bool KilledBy(const ChildResult& r, int signal) { return WIFSIGNALED(r.status) && WTERMSIG(r.status) == signal; }

volatile sig_atomic_t g_handled = 0;
void Remember(int signal) { g_handled = signal; }

long g_child = 0;
int g_code = -1000;
int g_reactions = 0;
void React(long pid, int code)
{
  g_child = pid;
  g_code = code;
  ++g_reactions;
}

TEST(HvStcSignalArming, EndSignalsGoToTheHandlerAtTheSafePointOrKeepTheDefaultAction)
{
  const auto handled = RunInChild([] {
    HvStcSignal::ArmerSignauxFinAppli(&Remember);
    raise(SIGTERM);
    if (g_handled != 0)
      return 1; // recorded, not yet handed over
    HvStcSignal::CheckPending();
    return g_handled == SIGTERM ? 0 : 2;
  });
  EXPECT_TRUE(ExitedWith(handled, 0)) << handled.status << handled.err;

  const auto unset = RunInChild([] {
    HvStcSignal::ArmerSignauxFinAppli(&Remember);
    HvStcSignal::ArmerSignauxFinAppli(nullptr);
    raise(SIGTERM);
    return 3;
  });
  EXPECT_TRUE(KilledBy(unset, SIGTERM)) << unset.status;
}

TEST(HvStcSignalArming, FaultSignalsEndTheProcessWithTheHandlerOrByTheDefaultAction)
{
  // With a handler a fault ends the process with 255 and a fixed line on the error stream.
  const auto handled = RunInChild([] {
    HvStcSignal::ArmerSignauxException(&Remember);
    raise(SIGILL);
    return 1;
  });
  EXPECT_TRUE(ExitedWith(handled, 255)) << handled.status << handled.err;
  EXPECT_EQ(handled.err, "[HvStcSignal 1.5] Fatal signal : " + std::to_string(SIGILL) + "\n");

  const auto unset = RunInChild([] {
    HvStcSignal::ArmerSignauxException(&Remember);
    HvStcSignal::ArmerSignauxException(nullptr);
    raise(SIGFPE);
    return 3;
  });
  EXPECT_TRUE(KilledBy(unset, SIGFPE)) << unset.status;
}

TEST(HvStcSignalArming, TheChildEndReactionGetsEachEndedChildOnce)
{
  const auto r = RunInChild([] {
    HvStcSignal::ArmerSignalFinFils(&React);
    // Held, so that the reaction runs when called here and not on delivery.
    HvStcSignal::BloquerSignalFinFils();
    const pid_t child = fork();
    if (child == 0)
      _exit(7);
    siginfo_t info;
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0)
      return 1;
    errno = EINTR;
    HvStcSignal::ReagirFinFils(SIGCHLD);
    if (g_reactions != 1 || g_child != child || g_code != 7)
      return 2;
    // No child left: nothing to react to, and errno as it was (signal context).
    HvStcSignal::ReagirFinFils(SIGCHLD);
    if (g_reactions != 1 || errno != EINTR)
      return 3;
    HvStcSignal::RelacherSignalFinFils();
    // Without a reaction the child-end signal has its default action: a child is not reaped.
    HvStcSignal::ArmerSignalFinFils(nullptr);
    const pid_t second = fork();
    if (second == 0)
      _exit(0);
    int status = 0;
    if (waitpid(second, &status, 0) != second || g_reactions != 1)
      return 4;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(r, 0)) << r.status << r.err;
}
} // namespace

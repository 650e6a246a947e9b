#include "HvStcSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "HvStcErrorMsg.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcSignal", "1.5");
constexpr int k_system = HvStc_k_systemFoundation;

// Signals ignored by the set-up, in the order in which they are set; those the platform lacks
// are left out. The four real-time bounds are known only at run time (IgnoredSignals).
constexpr int k_ignoredFixed[] = {
    SIGQUIT,    SIGTRAP, SIGALRM, SIGUSR1, SIGUSR2,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGWINCH,   SIGURG,
#ifdef SIGPOLL
    SIGPOLL,
#endif
    SIGTSTP,    SIGCONT, SIGTTIN, SIGTTOU, SIGVTALRM, SIGPROF, SIGINT, SIGXCPU,
#ifdef SIGWAITING
    SIGWAITING,
#endif
#ifdef SIGLWP
    SIGLWP,
#endif
};
// Signals that end the application: recorded, turned into the failure road at a safe point. The
// hang-up (a closed terminal, a dropped remote session) is one of them: left at its default action
// it would kill the run halfway, its temporary output left behind.
constexpr int k_endSignals[] = {SIGPIPE, SIGTERM, SIGXFSZ, SIGHUP};
// Signals of a fault of the process itself: a fixed line, then the end of the process; sent by
// another process, they are recorded like the end signals.
constexpr int k_faultSignals[] = {SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS};

constexpr char k_faultLine[] = "[HvStcSignal 1.5] Fatal signal : ";
// Highest descriptor that the end handler looks at for a blocked input.
constexpr long k_maxScannedDescriptor = 4096;

static_assert(std::atomic<int>::is_always_lock_free, "the pending signal must be safe in a signal handler");
std::atomic<int> g_pendingSignal{0};
// Set before the handlers that read them are installed; read-only in signal context.
HvStcSignal::Handler g_endHandler = nullptr;
int g_lastDescriptor = 0;
int (*g_noArgHandlers[NSIG])() = {};
int (*g_procHandlers[NSIG])(int) = {};

// The inputs that the run reads (HvStcSignal::Input): a slot is free (0), being filled (1) or
// watched (2); the handler looks only at watched ones.
struct WatchedInput
{
  std::atomic<int> state{0};
  std::atomic<dev_t> device{0}; // no-mutate: read only once the slot is watched, after its store
  std::atomic<ino_t> inode{0};  // no-mutate: read only once the slot is watched, after its store
};
static_assert(std::atomic<dev_t>::is_always_lock_free && std::atomic<ino_t>::is_always_lock_free,
              "the watched inputs must be safe in a signal handler");
WatchedInput g_inputs[HvStcSignal::k_maxInputs];

bool IsWatched(const struct stat& status)
{
  for (const WatchedInput& input : g_inputs)
    if (input.state.load() == 2 && input.device.load() == status.st_dev && input.inode.load() == status.st_ino)
      return true;
  return false;
}

// A read of a pipe, socket or terminal that blocks when an end signal arrives would be
// restarted after the handler and never reach a safe point. Every such descriptor of an input of
// the run's opened for reading only is pointed at /dev/null, so the read ends with the end of its
// input and the reader's next safe point turns the recorded signal into the failure road. The
// descriptors that libraries hold (their own pipes) are theirs, and the standard streams are left
// alone: the converter never reads them. Only async-signal-safe calls.
void ReleaseBlockedInputs()
{
  int nullDescriptor = -1;
  for (int fd = 3; fd <= g_lastDescriptor; ++fd)
  {
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) != O_RDONLY)
      continue;
    struct stat status;
    if (fstat(fd, &status) != 0)
      continue;
    if (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode) && !S_ISCHR(status.st_mode))
      continue;
    if (!IsWatched(status))
      continue;
    if (nullDescriptor == -1)
    {
      nullDescriptor = open("/dev/null", O_RDONLY);
      if (nullDescriptor == -1)
        return;
    }
    if (fd != nullDescriptor)
      dup2(nullDescriptor, fd);
  }
  if (nullDescriptor != -1)
    close(nullDescriptor);
}

// A write to standard output blocks for good when it is a pipe or socket that nobody reads: when
// it is full, /dev/null takes its place, so the write ends and the rest of the run's output (its
// failure road) goes nowhere instead of blocking. One that is read keeps its place.
// Only async-signal-safe calls.
void ReleaseBlockedOutput()
{
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)))
    return;
  pollfd out = {STDOUT_FILENO, POLLOUT, 0};
  // no-mutate below: a pipe with no reader fails a write, never blocks it
  if (poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0) // no-mutate: see above
    return;
  const int nullDescriptor = open("/dev/null", O_WRONLY);
  if (nullDescriptor == -1)
    return;
  dup2(nullDescriptor, STDOUT_FILENO);
  close(nullDescriptor); // no-mutate: the process is on its way out
}

void RecordEndSignal(int signal)
{
  const int savedErrno = errno;
  // The first signal is the one reported; a later one only releases blocked calls again.
  int none = 0;
  g_pendingSignal.compare_exchange_strong(none, signal);
  ReleaseBlockedInputs();
  ReleaseBlockedOutput();
  errno = savedErrno;
}

void EndOnFault(int signal)
{
  char line[sizeof k_faultLine + 16]; // no-mutate: room enough for the digits of any signal and the new line
  std::size_t length = 0;
  for (const char* c = k_faultLine; *c != '\0'; ++c)
    line[length++] = *c;
  char digits[12];
  int count = 0;
  unsigned value = signal > 0 ? static_cast<unsigned>(signal) : 0u;
  do
  {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0)
    line[length++] = digits[--count];
  line[length++] = '\n';
  const ssize_t ignored = write(STDERR_FILENO, line, length);
  (void)ignored;
  _exit(255);
}

// Sent by another process (kill, sigqueue, tgkill): no fault of this one. A signal that the
// process raises itself (abort, raise) is a fault like one that the hardware raises.
bool SentByAnotherProcess(const siginfo_t* info)
{
  return info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL) &&
         info->si_pid != getpid();
}

void OnFaultSignal(int signal, siginfo_t* info, void*)
{
  if (g_endHandler != nullptr && SentByAnotherProcess(info))
    RecordEndSignal(signal);
  else
    EndOnFault(signal);
}

void CallNoArgHandler(int signal)
{
  if (signal > 0 && signal < NSIG && g_noArgHandlers[signal] != nullptr)
    g_noArgHandlers[signal]();
}

void CallProcHandler(int signal)
{
  if (signal > 0 && signal < NSIG && g_procHandlers[signal] != nullptr)
    g_procHandlers[signal](signal);
}

// Installs a reaction that takes the sender's details for one signal; false when the system
// refuses it.
bool InstallWithInfo(int signal, void (*handler)(int, siginfo_t*, void*), int flags)
{
  struct sigaction action = {};
  action.sa_sigaction = handler;
  action.sa_flags = flags | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, nullptr) == 0;
}

// Installs a reaction for one signal; false when the system refuses it.
bool Install(int signal, HvStcSignal::Handler handler, int flags, HvStcSignal::Handler* previous = nullptr)
{
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  struct sigaction old = {};
  if (sigaction(signal, &action, &old) != 0)
    return false;
  if (previous != nullptr)
    *previous = old.sa_handler;
  return true;
}

bool IsIgnored(int signal)
{
  struct sigaction current = {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void CheckRange(int signal)
{
  if (signal < 1 || signal > HvStcSignal::MaxSignal() || signal >= NSIG)
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_signalOutOfRange, HvStcTools_ToString(signal, "%d"));
}

void ChangeMask(int how, int signal)
{
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  if (sigprocmask(how, &one, nullptr) != 0)
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_maskRefused);
}

// Removes from the current mask the signals that the caller waits for, and suspends.
template <class RemoveSignals>
void SuspendWithout(RemoveSignals remove)
{
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  remove(mask);
  sigsuspend(&mask);
}
} // namespace

HvStcSignal::ChildReaction HvStcSignal::_q_reactionFinFils = nullptr;

HvStcSignal::Input::Input(int descriptor)
{
  struct stat status = {};
  const int saved = errno;
  if (fstat(descriptor, &status) == 0)
    Watch(status);
  errno = saved;
}

HvStcSignal::Input::Input(const char* path)
{
  struct stat status = {};
  const int saved = errno;
  if (stat(path, &status) == 0)
    Watch(status);
  errno = saved;
}

void HvStcSignal::Input::Watch(const struct stat& status)
{
  // Only what can block a read is watched: a regular file never does.
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
    return;
  for (int i = 0; i < k_maxInputs; ++i)
  {
    int free = 0;
    if (!g_inputs[i].state.compare_exchange_strong(free, 1))
      continue;
    g_inputs[i].device.store(status.st_dev);
    g_inputs[i].inode.store(status.st_ino);
    g_inputs[i].state.store(2);
    slot = i;
    return;
  }
}

HvStcSignal::Input::~Input()
{
  if (slot >= 0)
    g_inputs[slot].state.store(0);
}

HvStcSignal::HvStcSignal(Handler handler) : bad(1) { SetUp(handler, handler, nullptr); }

HvStcSignal::HvStcSignal(Handler endHandler, Handler faultHandler, ChildReaction childReaction) : bad(1)
{
  SetUp(endHandler, faultHandler, childReaction);
}

void HvStcSignal::SetUp(Handler endHandler, Handler faultHandler, ChildReaction childReaction)
{
  bad = 1;
  if (k_unit.Catch(k_system, __LINE__, HvStcErrorMsg::k_signalSetUpFailed, [&] {
        ArmerSignauxIgnores();
        ArmerSignauxFinAppli(endHandler);
        ArmerSignauxException(faultHandler);
        ArmerSignalFinFils(childReaction);
      }))
    bad = 0;
}

int HvStcSignal::MaxSignal() { return SIGRTMAX; }

void HvStcSignal::ArmerSignauxIgnores()
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_ignoreSignalsFailed, [&] {
    for (const int signal : k_ignoredFixed)
      if (!Install(signal, SIG_IGN, 0))
        // no-mutate below: ignoring these signals cannot fail
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reactionRefused); // no-mutate: see above
    for (const int signal : {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX, SIGRTMAX - 1})
      if (!Install(signal, SIG_IGN, 0))
        // no-mutate below: ignoring these signals cannot fail
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reactionRefused); // no-mutate: see above
  });
}

void HvStcSignal::ArmerSignauxFinAppli(Handler handler)
{
  // no-mutate below: installing these handlers cannot fail
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_endSignalsReactionFailed, [&] { // no-mutate: see above
    g_endHandler = handler;
    if (handler != nullptr)
    {
      const long openMax = sysconf(_SC_OPEN_MAX);
      g_lastDescriptor =
          static_cast<int>(openMax > 0 && openMax <= k_maxScannedDescriptor ? openMax - 1 : k_maxScannedDescriptor);
    }
    // Interrupted system calls are not restarted: an open that waits (a fifo that no writer
    // opens) ends with EINTR, then its failure is the signal's. Reads and writes that the
    // libraries restart on EINTR are released by the handler itself.
    for (const int signal : k_endSignals)
    {
      // A run started to outlive its terminal (nohup) keeps the hang-up ignored.
      if (signal == SIGHUP && IsIgnored(signal))
        continue;
      if (!Install(signal, handler != nullptr ? &RecordEndSignal : SIG_DFL, 0))
        // no-mutate below: installing these handlers cannot fail
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reactionRefused); // no-mutate: see above
    }
  });
}

void HvStcSignal::ArmerSignauxException(Handler handler)
{
  // no-mutate below: installing these handlers cannot fail
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_faultSignalsReactionFailed, [&] { // no-mutate: see above
    for (const int signal : k_faultSignals)
      if (!(handler != nullptr ? InstallWithInfo(signal, &OnFaultSignal, 0) : Install(signal, SIG_DFL, 0)))
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reactionRefused);
  });
}

void HvStcSignal::ArmerSignalFinFils(ChildReaction reaction)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_childEndReactionFailed, [&] {
    _q_reactionFinFils = reaction;
    if (!Install(SIGCHLD, reaction != nullptr ? &HvStcSignal::ReagirFinFils : SIG_DFL,
                 reaction != nullptr ? SA_RESTART | SA_NOCLDSTOP : 0))
      // no-mutate below: the child signal's reaction cannot be refused
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_childEndReactionRefused); // no-mutate: see above
  });
}

void HvStcSignal::ArmerSignal(int signal, Handler handler)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_installHandlerFailed, [&] {
    if (!Install(signal, handler, 0))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_handlerRefused, HvStcTools_ToString(signal, "%d"));
  });
}

void HvStcSignal::BloquerSignalFinFils()
{
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, nullptr);
}

void HvStcSignal::RelacherSignalFinFils()
{
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_UNBLOCK, &child, nullptr);
}

void HvStcSignal::SigAttendre(int signal)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_waitSignalFailed, [&] {
    CheckRange(signal);
    SuspendWithout([signal](sigset_t& mask) { sigdelset(&mask, signal); });
  });
}

void HvStcSignal::SigAttendreSignal(int mask)
{
  const std::uint32_t bits = static_cast<std::uint32_t>(mask);
  SuspendWithout([bits](sigset_t& current) {
    for (int k = 0; k < 32; ++k)
      if ((bits >> k) & 1u)
        sigdelset(&current, k + 1);
  });
}

void HvStcSignal::SigBloquer(int signal)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_blockSignalFailed, [&] {
    CheckRange(signal);
    ChangeMask(SIG_BLOCK, signal);
  });
}

void SigDebloquer(int signal)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_unblockSignalFailed, [&] {
    CheckRange(signal);
    ChangeMask(SIG_UNBLOCK, signal);
  });
}

void HvStcSignal::SigFixerMasque(HvStcSigMask* mask)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_setMaskFailed, [&] {
    if (mask == nullptr || sigprocmask(SIG_SETMASK, mask, nullptr) != 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_maskRefused);
  });
}

void HvStcSignal::SigLireMasque(HvStcSigMask* mask)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readMaskFailed, [&] {
    if (mask == nullptr || sigprocmask(SIG_BLOCK, nullptr, mask) != 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_maskRefused);
  });
}

void HvStcSignal::SigPoserHandler(int signal, int (*handler)())
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_installHandlerFunctionFailed, [&] {
    CheckRange(signal);
    // The platform calls a handler with the signal number: a trampoline of that type calls
    // the function without it.
    g_noArgHandlers[signal] = handler;
    if (!Install(signal, handler != nullptr ? &CallNoArgHandler : SIG_DFL, 0))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_signalHandlerRefused);
  });
}

HvStcSignal::Handler HvStcSignal::SigPoserProc(int signal, int (*handler)(int), int)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_installHandlerProcedureFailed, [&] {
    CheckRange(signal);
    g_procHandlers[signal] = handler;
    Handler previous = SIG_DFL;
    if (!Install(signal, handler != nullptr ? &CallProcHandler : SIG_DFL, 0, &previous))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_signalHandlerRefused);
    return previous;
  });
}

void HvStcSignal::SigSetITimer(long milliseconds)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_setTimerFailed, [&] {
    itimerval timer = {};
    timer.it_interval.tv_sec = milliseconds / 1000;
    timer.it_interval.tv_usec = (milliseconds % 1000) * 1000;
    timer.it_value = timer.it_interval;
    if (setitimer(ITIMER_REAL, &timer, nullptr) != 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_timerRefused);
  });
}

void HvStcSignal::ReagirFinFils(int)
{
  // Signal context: no message, no exception. Several children may end behind one delivery,
  // so every ended child is reaped; none left (or none at all) simply ends the loop.
  const int savedErrno = errno;
  int status = 0;
  pid_t child;
  while ((child = waitpid(-1, &status, WNOHANG)) > 0)
  {
    // Bits 8 to 15 of the status as a signed 8-bit number; a child ended by a signal gives 0.
    const int code = WIFEXITED(status) ? static_cast<int>(static_cast<std::int8_t>(WEXITSTATUS(status))) : 0;
    if (_q_reactionFinFils != nullptr)
      _q_reactionFinFils(static_cast<long>(child), code);
  }
  errno = savedErrno;
}

void HvStcSignal::CheckPending()
{
  if (g_pendingSignal.load(std::memory_order_relaxed) == 0)
    return;
  const int signal = TakePending();
  if (signal != 0 && g_endHandler != nullptr)
    g_endHandler(signal);
}

int HvStcSignal::TakePending() { return g_pendingSignal.exchange(0); }

void HvStcSignal::Forget(int signal)
{
  int recorded = signal;
  g_pendingSignal.compare_exchange_strong(recorded, 0);
}

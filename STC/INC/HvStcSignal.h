#ifndef HvStcSignal_h
#define HvStcSignal_h

#include <signal.h>
#include <sys/stat.h>

// The process signal set of the platform, read and written by the mask operations.
using HvStcSigMask = sigset_t;

// The process's reactions to signals, set up in one step, and static utilities around signals.
//
// What a handler may do is limited to what is safe inside a signal handler, so:
// - the end-of-application signals (broken pipe, termination, file-size limit, hang-up; the
//   hang-up stays ignored when the process started with it ignored, as under nohup) are only
//   recorded; the end handler given at set-up is called with the signal number at the next safe
//   point of the run, CheckPending, and may then report and throw like any other code. Calls
//   that block when such a signal arrives are ended, so the run reaches its next safe point: an
//   open is not restarted (it fails with EINTR), a read of a pipe, a socket or a terminal that the
//   run reads as its input (Input) sees the end of its input, and a write to standard output that
//   is a full pipe or socket goes to /dev/null from then on; descriptors that libraries hold are
//   left alone;
// - the fault signals (illegal instruction, abort, floating-point, bus error, segmentation, bad
//   system call) write a fixed line on the error stream and end the process with status 255:
//   after a fault nothing of the process's state can be trusted. The same signals sent by
//   another process (kill, sigqueue, tgkill) are no fault: they are recorded like the end
//   signals when there is an end handler;
// - the child-end reaction runs in signal context and must itself be safe there.
class HvStcSignal
{
public:
  using Handler = void (*)(int);
  using ChildReaction = void (*)(long, int);

  // A file that the run reads as its input, from construction to destruction: an end signal
  // releases a read of it that blocks. Known by its device and inode, so that every descriptor of
  // it is released; at most k_maxInputs at once (more are not released).
  class Input
  {
  public:
    // The file of an open descriptor.
    explicit Input(int descriptor);
    // The file at a path (followed): for readers that hold no descriptor of their own.
    explicit Input(const char* path);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

  private:
    void Watch(const struct stat& status);
    int slot = -1;
  };
  static constexpr int k_maxInputs = 8;

  // The converter's set-up: the signals of the ignored list that the platform has ignored (21 on
  // Linux, which lacks SIGWAITING and SIGLWP of the 23), the end-of-application signals recorded
  // for handler, the fault signals ending the process, the child-end signal at its default action.
  // A failure sends 401 and sets the bad flag; nothing is thrown.
  explicit HvStcSignal(Handler handler);
  // The same with a fault switch (none: default action) and a child-end reaction (none: default
  // action). The fault handler itself is never called (see above).
  HvStcSignal(Handler endHandler, Handler faultHandler, ChildReaction childReaction);
  // Restores nothing.
  ~HvStcSignal() = default;

  int IsBad() const { return bad; }

  static void ArmerSignauxIgnores();
  static void ArmerSignauxFinAppli(Handler handler);
  static void ArmerSignauxException(Handler handler);
  static void ArmerSignalFinFils(ChildReaction reaction);
  // Installs handler for one signal (no flags, empty mask while it runs).
  static void ArmerSignal(int signal, Handler handler);

  static void BloquerSignalFinFils();
  static void RelacherSignalFinFils();
  // Suspends the process until signal arrives (the signal is removed from the current mask).
  static void SigAttendre(int signal);
  // The same for several signals: bit k of mask (0 to 31) stands for signal k + 1.
  static void SigAttendreSignal(int mask);
  static void SigBloquer(int signal);
  static void SigFixerMasque(HvStcSigMask* mask);
  static void SigLireMasque(HvStcSigMask* mask);
  static void SigPoserHandler(int signal, int (*handler)());
  // Returns the handler that was installed before (the platform's handler value).
  static Handler SigPoserProc(int signal, int (*handler)(int), int unused);
  // Real-time interval timer: first expiry and period both milliseconds; 0 stops it.
  static void SigSetITimer(long milliseconds);
  // The child-end handler: reaps every ended child and calls the reaction for each.
  static void ReagirFinFils(int signal);

  // Safe point: when an end-of-application signal was recorded, clears it and calls the end
  // handler with its number (the converter's handler sends its message and throws from here).
  // Costs one atomic load when nothing is pending.
  static void CheckPending();
  // The recorded signal (0 when none), cleared; for a road that is failing already.
  static int TakePending();
  // A recorded signal that is this one is forgotten: what raised it failed and was reported where
  // it arose.
  static void Forget(int signal);

  // The highest signal number that the mask and handler utilities accept.
  static int MaxSignal();

  HvStcSignal(const HvStcSignal&) = delete;
  HvStcSignal& operator=(const HvStcSignal&) = delete;

private:
  void SetUp(Handler endHandler, Handler faultHandler, ChildReaction childReaction);

  int bad;
  static ChildReaction _q_reactionFinFils;
};

// Removes the signal from the process mask.
void SigDebloquer(int signal);

#endif

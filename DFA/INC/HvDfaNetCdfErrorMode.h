#ifndef HvDfaNetCdfErrorMode_h
#define HvDfaNetCdfErrorMode_h

#include <string>

#include <netcdfcpp.h>

// How the NetCDF layer meets a failing library call. The library's C interface, the layer's road
// (HvDfaNetCdfCore), only returns codes; its object interface, whose objects the layer hands out,
// is kept silent and non-fatal for the whole process (it would print on standard output, which
// carries the run report, and forget a code at its next successful call). The mode is the layer's
// own:
// - the default mode, from the start of the process: a failure prints the library's text on the
//   error stream and ends the process with status 3, after k_netCdfLibraryFailed (the library's
//   text and the file name), the exit hook, and status "ko" in an open run report;
// - the silent mode, from the first double write on, for the rest of the process: failures are
//   kept, the most recent one of the process (LastError, until another failure replaces it) and,
//   for each file, the one not yet reported (TakePending).
class HvDfaNetCdfErrorMode
{
public:
  // Called when a library failure ends the process, before it ends; must not throw.
  using ExitHook = void (*)();

  // Puts the library's object interface in its silent, non-fatal behaviour, once for the process;
  // never undone. The layer's own mode (default or silent) does not depend on it.
  static void SilenceObjectInterface();
  // Runs a call of the library's objects and returns the code of its failure: the code the
  // library left, or fallback when the call failed (returned false) without one, as the objects
  // test some things themselves; 0 when it succeeded.
  template <class F>
  static int Call(F&& call, int fallback);

  // From the default mode to the silent one, for the rest of the process: made by the first
  // double write.
  static void EnterSilentMode();
  static int LastError();
  // The one hook of the process (none: nullptr), e.g. removing a file that must not outlive it.
  static void SetExitHook(ExitHook hook);
  // Back to the default mode, no error recorded, no exit hook; for tests.
  static void Reset();

  // A library call failed on the file of that name (empty when none is open).
  void Failed(int code, const std::string& file);
  // The failure on this file not yet reported (0 for none), which is reported from now on.
  int TakePending();

private:
  [[noreturn]] static void EndProcess(int code, const std::string& file);
  static int CodeOfLibrary();

  int pending = 0;
};

template <class F>
int HvDfaNetCdfErrorMode::Call(F&& call, int fallback)
{
  NcError::set_err(0);
  const bool ok = call();
  const int code = CodeOfLibrary();
  if (ok && code == 0)
    return 0;
  return code != 0 ? code : fallback;
}

#endif

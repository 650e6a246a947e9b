#include "HvDfaNetCdfErrorMode.h"

#include <cstdio>
#include <cstdlib>

#include <netcdf.h>

#include "HvDfaErrorMsg.h"
#include "HvStcReport.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaNetCdfErrorMode", "1.0");
constexpr int k_system = HvStc_k_systemDataFile;

// Exit status of the process when a library call fails in the default mode.
constexpr int k_libraryExitStatus = 3;

// Process state: the default mode until the first double write, then silent; the most recent
// library error code; what the owner of the process does before a library failure ends it.
bool g_silent = false;
int g_lastError = NC_NOERR;
HvDfaNetCdfErrorMode::ExitHook g_exitHook = nullptr;

// The library's silent behaviour; never destroyed, so the library's mode is never restored.
NcError& Library()
{
  static NcError* const quiet = new NcError(NcError::silent_nonfatal);
  return *quiet;
}
} // namespace

void HvDfaNetCdfErrorMode::SilenceObjectInterface() { Library(); }

int HvDfaNetCdfErrorMode::CodeOfLibrary() { return Library().get_err(); }

void HvDfaNetCdfErrorMode::EnterSilentMode() { g_silent = true; }

int HvDfaNetCdfErrorMode::LastError() { return g_lastError; }

void HvDfaNetCdfErrorMode::SetExitHook(ExitHook hook) { g_exitHook = hook; }

void HvDfaNetCdfErrorMode::Reset()
{
  g_silent = false;
  g_lastError = NC_NOERR;
  g_exitHook = nullptr;
}

void HvDfaNetCdfErrorMode::Failed(int code, const std::string& file)
{
  g_lastError = code;
  pending = code;
  if (!g_silent)
    EndProcess(code, file);
}

int HvDfaNetCdfErrorMode::TakePending()
{
  const int code = pending;
  pending = NC_NOERR;
  return code;
}

void HvDfaNetCdfErrorMode::EndProcess(int code, const std::string& file)
{
  std::fprintf(stderr, "%s\n", nc_strerror(code));
  std::fflush(stderr);
  // The process ends here, past every handler of the run: the run's own failure road in short.
  k_unit.Send(k_system, __LINE__, HvDfaErrorMsg::k_netCdfLibraryFailed,
              file.empty() ? nc_strerror(code) : nc_strerror(code) + (" : " + file));
  if (g_exitHook != nullptr)
    g_exitHook();
  if (HvStc_g_report.HasOpenElement())
    HvStc_g_report.EndFailed();
  std::exit(k_libraryExitStatus);
}

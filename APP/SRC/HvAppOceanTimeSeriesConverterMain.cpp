#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "HvAppBuildId.h"
#include "HvAppErrorMsg.h"
#include "HvAppOceanTimeSeriesConverter.h"
#include "HvPltZone.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcFileConf.h"
#include "HvStcLogFile.h"
#include "HvStcReport.h"
#include "HvStcSignal.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvAppOceanTimeSeriesConverterMain", "1.1");
constexpr int k_system = HvStc_k_systemApplication;

// The lines of the location texts of main's own messages ("HvAppOceanTimeSeriesConverterMain 1.1
// 66", ...): fixed texts that log readers and scripts match, so they stay whatever line of this
// file sends them, unlike the __LINE__ of the messages added since. The fixed line printed when
// the configuration cannot be read carries its own (128).
constexpr int k_signalLine = 66;       // k_signalReceived: an end-of-application signal
constexpr int k_logFileLine = 143;     // k_cannotOpenLog: the log file cannot be opened
constexpr int k_signalSetUpLine = 154; // k_signalSetUpFailed: the signals could not be set up
constexpr int k_startFailedLine = 181; // k_startFailed: the start-up failed

constexpr char k_buildIdOption[] = "-BI";
constexpr char k_configurationFailed[] =
    "[HvAppOceanTimeSeriesConverterMain 1.1 128] Can't access configuration file\n";

// What HALVENOR_CONF must name, said last when the global configuration cannot be read: the
// messages before it come before the catalogues, so they have no texts.
constexpr char k_configurationNeeded[] =
    "it must name the converter's global configuration file (a build writes one: etc/converter.conf in "
    "its build folder)\n";

// One plain line on the global configuration that could not be read: the variable unset, the file
// it names unreadable, or that file read but not usable (its INCLUDE file missing, a block not
// closed: told by the messages before).
std::string ConfigurationFailure()
{
  const char* path = std::getenv(HvStc_k_env);
  const std::string variable = HvStc_k_env;
  if (path == nullptr)
    return variable + " is not set: " + k_configurationNeeded;
  struct stat status;
  std::string reason;
  if (stat(path, &status) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    reason = "not a regular file";
  else if (access(path, R_OK) != 0)
    reason = std::strerror(errno);
  if (!reason.empty())
    return variable + " names a file that cannot be read (" + reason + ": " + path + "); " + k_configurationNeeded;
  return variable + " names a global configuration file that cannot be used, see the messages above (" + path + "); " +
         k_configurationNeeded;
}

// Set when an end signal stops the run: a start-up that it stopped is no fault of the configuration.
bool g_stoppedBySignal = false;

// A standard descriptor closed at start would be taken by the first file that the run opens
// (the run report would get the copy meant for standard output): each closed one gets /dev/null.
void OpenClosedStandardDescriptors()
{
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor)
    // The lower ones are open, so open gives this one; without /dev/null nothing can be done.
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) == -1)
      return;
}
} // namespace

// The handler of the end-of-application signals, called at the run's next safe point after
// such a signal: the signal ends the run through the failure road.
void ProcessSignal(int signal)
{
  g_stoppedBySignal = true;
  k_unit.Fail(k_system, k_signalLine, HvAppErrorMsg::k_signalReceived, HvStcTools_ToString(signal, "%d"));
}

// Start-up in a fixed order, one conversion, and its outcome as the exit status: 0 after a
// successful conversion, -1 after any failure. Every path ends with exit.
int main(int argc, char** argv)
{
  OpenClosedStandardDescriptors();
  // Libraries probe for optional files while they load: that leaves no error of this run's.
  errno = 0;
  HvStcSignal signals(&ProcessSignal);
  HvStcFileConf configuration;
  std::string catalogueDirectory;
  std::string catalogueLanguage;
  std::string logPath;
  HvStcLogFile* log = nullptr;
  HvAppOceanTimeSeriesConverter converter;
  int starting = 1;
  std::string reportDirectory;

  try
  {
    // Whatever the signal set-up and the configuration gave.
    if (argc == 2 && std::strcmp(argv[1], k_buildIdOption) == 0)
    {
      std::fputs(HvApp_k_buildId, stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
      std::exit(0);
    }
    HvPltZone::SetLocal(HvPltZone::e_utc);
    if (configuration.IsBad() == 1)
    {
      // A reading that a signal stopped (16900 above) says nothing of the file.
      if (!g_stoppedBySignal)
        HvStcError::Print(k_configurationFailed);
      throw HvStc_e_errorRaised;
    }
    catalogueDirectory = configuration.GetValue(HvApp_k_catalogueDirectoryKey);
    catalogueLanguage = configuration.GetValue(HvApp_k_catalogueLanguageKey);
    HvStc_g_catManager.Initialize(catalogueDirectory, catalogueLanguage);

    logPath = configuration.GetBlockValue(HvApp_k_converterBlock, HvApp_k_logKey);
    // Owned by nobody: the error service keeps the pointer until the process ends.
    log = new HvStcLogFile(logPath);
    // Tested before the hand-over, so this message goes to the error stream.
    if (log->IsBad() == 1)
      k_unit.Fail(k_system, k_logFileLine, HvAppErrorMsg::k_cannotOpenLog);
    HvStc_g_error.SetLogFile(log);
    if (signals.IsBad() == 1)
      k_unit.Fail(k_system, k_signalSetUpLine, HvAppErrorMsg::k_signalSetUpFailed);

    reportDirectory = configuration.GetValue(HvApp_k_reportDirectoryKey);
    HvStc_g_report.Initialize(reportDirectory, argv[0]);

    starting = 0;
    converter.Run(argc, argv);
  }
  catch (HvStc_e_Error)
  {
    if (starting == 1)
      k_unit.Send(k_system, k_startFailedLine, HvAppErrorMsg::k_startFailed);
    // Last, so that it is the line a user sees.
    if (configuration.IsBad() == 1 && !g_stoppedBySignal)
      HvStcError::Print(ConfigurationFailure());
    std::exit(-1);
  }
  catch (const std::bad_alloc&)
  {
    // Memory ran out anywhere in the run: what was allocated on the way here is released, so
    // the failure is still reported, and a begun report still gets its status.
    k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_outOfMemory);
    if (starting == 1)
      k_unit.Send(k_system, k_startFailedLine, HvAppErrorMsg::k_startFailed);
    else if (HvStc_g_report.HasOpenElement())
      HvStc_g_report.EndFailed();
    std::exit(-1);
  }
  std::exit(0);
}

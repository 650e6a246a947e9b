/*
 * Test helpers that work on the real process: they reset the global services, read and write
 * files, make a temporary folder that is deleted with its contents, capture standard output and
 * the error stream through googletest, and run code in a forked child whose exit status and error
 * stream they collect. Waiting polls a condition. Ended looks at a child without reaping it, so
 * RunInChild can still collect its status afterwards, and BlockedIn reads the child's system call
 * from /proc. The remaining functions build fixed ncdump -h text, CoordinateVariables embedding
 * QualityAttributes, for exact comparison with a writer's output.
 */
#include "HvTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "HvPltZone.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcReport.h"

namespace HvTest
{
std::string CatalogueDir() { return HV_TEST_CATALOGUE_DIR; }

void ResetServices()
{
  HvPltZone::SetLocal(HvPltZone::e_utc);
  HvStc_g_catManager.Initialize(CatalogueDir(), "en");
  HvStc_g_error.Reset();
  HvStc_g_report.Reset();
}

std::string ReadFile(const std::string& path)
{
  // A file that cannot be opened gives no error: nothing is copied, so the result is an empty
  // string, which BlockedIn relies on once the process is gone.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
  // Truncates any existing file, and reports no failure to open or write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

TempDir::TempDir()
{
  // mkdtemp replaces the trailing XXXXXX in place, writing into the string's own buffer, so the
  // string keeps its length and becomes the created path.
  std::string pattern = (std::filesystem::temp_directory_path() / "hvtest.XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir()
{
  std::error_code ignored;
  // Gives the owner full rights on the folder again in case a test removed them, so remove_all can
  // still enter it; errors are swallowed so the destructor never throws.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

Output Capture(const std::function<void()>& body)
{
  // Flushing first keeps output buffered before the capture from being counted in it.
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try
  {
    body();
  }
  catch (...)
  {
    // On an exception both captures are still ended and discarded, so a later Capture can start
    // again before the exception goes on.
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    throw;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  Output output;
  output.err = testing::internal::GetCapturedStderr();
  output.out = testing::internal::GetCapturedStdout();
  return output;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit, std::chrono::microseconds every)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Splits microseconds into seconds and nanoseconds: 1500000 µs gives {1, 500000000}, and the
  // default 2000 µs gives {0, 2000000}.
  const timespec pause = {static_cast<time_t>(every.count() / 1000000),
                          static_cast<long>(every.count() % 1000000) * 1000};
  for (;;)
  {
    // The condition is tested before the deadline, so a condition already true succeeds even with
    // a zero limit.
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    // With no descriptors, ppoll only sleeps for the pause.
    ppoll(nullptr, 0, &pause, nullptr);
  }
}

bool Ended(pid_t pid)
{
  siginfo_t info = {};
  // WNOWAIT leaves the child waitable; with WNOHANG, si_pid stays 0 from the zeroed info while the
  // child still runs.
  const int result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  // No such child any more: it was waited for already.
  return result != 0 || info.si_pid != 0;
}

bool BlockedIn(pid_t pid, long number)
{
  // "running" while it runs; else the number of the call it sleeps in, then its arguments.
  const std::string call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  char* end = nullptr;
  // For "running" no digits are parsed, end stays at the start, and the result is false.
  const long shown = std::strtol(call.c_str(), &end, 10);
  return end != call.c_str() && shown == number && !Ended(pid);
}

ChildResult RunInChild(const std::function<int()>& body, const std::function<void(pid_t)>& whileRunning)
{
  int errPipe[2];
  if (pipe(errPipe) != 0)
    throw std::runtime_error("pipe");
  std::fflush(stdout);
  std::fflush(stderr);
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  const pid_t child = fork();
  if (child == 0)
  {
    close(errPipe[0]);
    // Only the child's error stream goes into the pipe; its standard output is shared with this
    // process.
    dup2(errPipe[1], STDERR_FILENO);
    int code = 99;
    try
    {
      code = body();
    }
    catch (...)
    {
    }
    // _exit skips exit handlers and the flushing of stdio buffers in the child.
    _exit(code);
  }
  // The parent keeps only the read end.
  close(errPipe[1]);
  if (whileRunning)
    whileRunning(child);
  ChildResult result;
  // Uses WaitFor's default limit of ten seconds; after the kill, waitpid still reaps the child and
  // its status records the signal.
  if (!WaitFor([&] { return Ended(child); }))
  {
    kill(child, SIGKILL);
    ADD_FAILURE() << "child process did not end";
  }
  waitpid(child, &result.status, 0);
  // The pipe is drained only after the child has ended; without blocking, read returns -1 instead
  // of waiting if some other process still holds a write end.
  fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
  char buffer[512];
  ssize_t n;
  while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0)
    result.err.append(buffer, static_cast<std::size_t>(n));
  close(errPipe[0]);
  return result;
}

int BoundSocket(const std::string& path)
{
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating null, hence >=.
  if (path.size() >= sizeof address.sun_path)
  {
    ADD_FAILURE() << "socket path too long: " << path;
    return -1;
  }
  std::strcpy(address.sun_path, path.c_str());
  const int bound = socket(AF_UNIX, SOCK_STREAM, 0);
  // bind creates the socket file at path and fails when a file already exists there.
  if (bound < 0 || bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
  {
    ADD_FAILURE() << "cannot bind a socket at " << path << ": " << std::strerror(errno);
    if (bound >= 0)
      close(bound);
    return -1;
  }
  return bound;
}

std::string QualityAttributes(const std::string& var)
{
  // Must match ncdump's text byte for byte: two tabs before each attribute and " ;" before each
  // newline.
  return "\t\t" + var + ":long_name = \"quality flag\" ;\n" + "\t\t" + var +
         ":conventions = \"OceanSites reference table 2\" ;\n" + "\t\t" + var + ":_FillValue = -128b ;\n" + "\t\t" +
         var + ":valid_min = 0b ;\n" + "\t\t" + var + ":valid_max = 9b ;\n" + "\t\t" + var +
         ":flag_values = 0b, 1b, 2b, 3b, 4b, 5b, 6b, 7b, 8b, 9b ;\n" + "\t\t" + var +
         ":flag_meanings = \"no_qc_performed good_data probably_good_data bad_data_that_are_potentially_correctable "
         "bad_data value_changed not_used nominal_value interpolated_value missing_value\" ;\n";
}

std::string ModeAttributes(const std::string& var)
{
  return "\t\t" + var + ":long_name = \"method of data processing\" ;\n" + "\t\t" + var +
         ":conventions = \"OceanSITES reference table 5\" ;\n" + "\t\t" + var + ":flag_values = \"R, P, D, M\" ;\n" +
         "\t\t" + var + ":flag_meanings = \"realtime post-recovery delayed-mode mixed\" ;\n" + "\t\t" + var +
         ":_FillValue = \" \" ;\n";
}

std::string CoordinateVariables()
{
  // The empty std::string makes the first + a string concatenation; the adjacent literals between
  // the calls are joined by the compiler.
  return std::string() +
         "\tdouble TIME(TIME) ;\n"
         "\t\tTIME:long_name = \"time\" ;\n"
         "\t\tTIME:standard_name = \"time\" ;\n"
         "\t\tTIME:units = \"days since 1950-01-01T00:00:00Z\" ;\n"
         "\t\tTIME:valid_min = 0. ;\n"
         "\t\tTIME:valid_max = 90000. ;\n"
         "\t\tTIME:QC_indicator = 1 ;\n"
         "\t\tTIME:QC_procedure = 1 ;\n"
         "\t\tTIME:uncertainty = \" \" ;\n"
         "\t\tTIME:comment = \" \" ;\n"
         "\t\tTIME:axis = \"T\" ;\n"
         "\tbyte TIME_QC(TIME) ;\n" +
         QualityAttributes("TIME_QC") +
         "\tfloat DEPTH(DEPTH) ;\n"
         "\t\tDEPTH:long_name = \"Depth of each measurement\" ;\n"
         "\t\tDEPTH:standard_name = \"depth\" ;\n"
         "\t\tDEPTH:units = \"meters\" ;\n"
         "\t\tDEPTH:positive = \"down\" ;\n"
         "\t\tDEPTH:valid_min = 0. ;\n"
         "\t\tDEPTH:valid_max = 12000. ;\n"
         "\t\tDEPTH:QC_indicator = 1 ;\n"
         "\t\tDEPTH:QC_procedure = 1 ;\n"
         "\t\tDEPTH:uncertainty = \" \" ;\n"
         "\t\tDEPTH:comment = \" \" ;\n"
         "\t\tDEPTH:axis = \"Z\" ;\n"
         "\t\tDEPTH:reference = \"sea_level\" ;\n"
         "\tbyte DEPTH_QC(DEPTH) ;\n" +
         QualityAttributes("DEPTH_QC") +
         "\tfloat LATITUDE(LATITUDE) ;\n"
         "\t\tLATITUDE:long_name = \"Latitude of each location\" ;\n"
         "\t\tLATITUDE:standard_name = \"latitude\" ;\n"
         "\t\tLATITUDE:units = \"degrees_north\" ;\n"
         "\t\tLATITUDE:valid_min = -90. ;\n"
         "\t\tLATITUDE:valid_max = 90. ;\n"
         "\t\tLATITUDE:QC_indicator = 1 ;\n"
         "\t\tLATITUDE:QC_procedure = 1 ;\n"
         "\t\tLATITUDE:uncertainty = \" \" ;\n"
         "\t\tLATITUDE:comment = \" \" ;\n"
         "\t\tLATITUDE:axis = \"Y\" ;\n"
         "\tfloat LONGITUDE(LONGITUDE) ;\n"
         "\t\tLONGITUDE:long_name = \"Longitude of each location\" ;\n"
         "\t\tLONGITUDE:standard_name = \"longitude\" ;\n"
         "\t\tLONGITUDE:units = \"degrees_east\" ;\n"
         "\t\tLONGITUDE:valid_min = -180. ;\n"
         "\t\tLONGITUDE:valid_max = 180. ;\n"
         "\t\tLONGITUDE:QC_indicator = 1 ;\n"
         "\t\tLONGITUDE:QC_procedure = 1 ;\n"
         "\t\tLONGITUDE:uncertainty = \" \" ;\n"
         "\t\tLONGITUDE:comment = \" \" ;\n"
         "\t\tLONGITUDE:axis = \"X\" ;\n"
         "\tbyte POSITION_QC(POSITION) ;\n" +
         QualityAttributes("POSITION_QC");
}

std::string WithoutWriteTimes(const std::string& dump)
{
  // Only the timestamp right after the opening quote is replaced; $1 keeps the attribute name, and
  // whatever follows the timestamp in the value stays.
  return std::regex_replace(dump, std::regex(R"((date_update|history) = "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"),
                            "$1 = \"<now>");
}
} // namespace HvTest

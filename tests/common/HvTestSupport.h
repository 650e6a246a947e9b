#ifndef HvTestSupport_h
#define HvTestSupport_h

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

// Helpers shared by the tests of every module.
namespace HvTest
{
// The compiled catalogues of the build tree.
std::string CatalogueDir();
// A fresh process state: catalogues initialised (language "en"), the zone of the date classes
// UTC, no log file, no error reported, no report open.
void ResetServices();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// A temporary folder removed with everything in it at the end of the test.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }

private:
  std::string path;
};

struct Output
{
  std::string out;
  std::string err;
};
// Runs body and returns what it wrote on standard output and the error stream.
Output Capture(const std::function<void()>& body);

// What a child process left: its wait status and what it wrote on the error stream.
struct ChildResult
{
  int status = 0;
  std::string err;
};
// Runs body in a child process, whose exit status is what body returns (99 when it throws);
// meanwhile, whileRunning (if any) acts on the child from here. A child still running after ten
// seconds is killed.
ChildResult RunInChild(const std::function<int()>& body, const std::function<void(pid_t)>& whileRunning = {});

// Waits until condition holds, looking again every `every`; false when it does not within limit.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
             std::chrono::microseconds every = std::chrono::milliseconds(2));
// Whether the child process pid has ended (and is not yet waited for, or already was).
bool Ended(pid_t pid);
// Whether process pid sleeps in the system call of that number (SYS_read, ...), as the kernel
// shows it; false while it runs, and once it has ended.
bool BlockedIn(pid_t pid, long number);

// A Unix socket bound at path, so that the path names a socket file; its descriptor, for the test
// to close, or -1 (with a test failure) when the system refuses it.
int BoundSocket(const std::string& path);

// Pieces of the ncdump -h text of an OceanSITES file, the same in every file the writer makes:
// the attributes of the quality variable var and of the processing-mode variable var, and the
// coordinate variables from TIME to POSITION_QC.
std::string QualityAttributes(const std::string& var);
std::string ModeAttributes(const std::string& var);
std::string CoordinateVariables();
// An ncdump text with the values of date_update and history, the time of writing, as "<now>".
std::string WithoutWriteTimes(const std::string& dump);
} // namespace HvTest

#endif

#include "HvStcLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "HvStcErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcLogFile", "1.4");
constexpr int k_system = HvStc_k_systemFoundation;

} // namespace

HvStcLogFile::HvStcLogFile(const std::string& path) : bad(1), fileName(path), descriptor(-1)
{
  k_unit.Catch(k_system, __LINE__, HvStcErrorMsg::k_createLogFailed, [&] {
    OpenChecked();
    bad = 0;
  });
}

HvStcLogFile::~HvStcLogFile()
{
  if (descriptor != -1)
    close(descriptor);
}

void HvStcLogFile::OpenChecked()
{
  // Looked at before the open, so that no device or fifo is ever opened; the same checks on the
  // open descriptor then hold for the file that is written, whatever replaced the path between.
  struct stat status = {};
  if (lstat(fileName.c_str(), &status) == 0)
  {
    if (S_ISLNK(status.st_mode))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logSymbolicLink, fileName);
    if (!S_ISREG(status.st_mode))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logNotRegular, fileName);
  }
  errno = 0;
  // Without waiting (a fifo put there meanwhile), never through a link as the last component.
  const int opened =
      open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (opened == -1)
  {
    if (errno == ELOOP)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logSymbolicLink, fileName);
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotOpenLog, fileName);
  }
  int refusal = 0;
  if (fstat(opened, &status) != 0)
    refusal = HvStcErrorMsg::k_cannotOpenLog; // no-mutate: fstat of a descriptor just opened does not fail
  else if (!S_ISREG(status.st_mode))
    refusal = HvStcErrorMsg::k_logNotRegular;
  // A hard link: the same file under another name, perhaps a file of the account's own.
  else if (status.st_nlink != 1)
    refusal = HvStcErrorMsg::k_logMoreThanOneLink;
  if (refusal != 0)
  {
    close(opened);
    k_unit.Fail(k_system, __LINE__, refusal, fileName);
  }
  descriptor = opened;
}

void HvStcLogFile::Open()
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_openLogFailed, [&] {
    if (descriptor != -1)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logAlreadyOpen);
    try
    {
      OpenChecked();
    }
    catch (HvStc_e_Error)
    {
      bad = 1;
      throw;
    }
  });
}

void HvStcLogFile::Close()
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_closeLogFailed, [&] {
    if (descriptor == -1)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logNotOpen);
    const int closing = descriptor;
    descriptor = -1;
    // A text that did not reach the disk at close is a failed write, never a silent loss.
    if (close(closing) != 0)
    {
      bad = 1; // no-mutate: close fails on a network file system only
      // no-mutate below: close fails on a network file system only
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logWriteError); // no-mutate: see above
    }
  });
}

void HvStcLogFile::AddMessage(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_addToLogFailed, [&] {
    if (descriptor == -1)
      Open();
    // The whole block in one write; only a write cut short (a full disk, a size limit) takes
    // another, which then tells why. The file stays open after a failure: the next message tries
    // again.
    for (std::size_t done = 0; done < text.size();)
    {
      const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
      if (written == -1 && errno == EINTR)
        continue;
      if (written <= 0)
      {
        bad = 1;
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logWriteError);
      }
      done += static_cast<std::size_t>(written);
    }
    // On the disk at each message, as closing the file after each one gave; a network file system
    // tells a failed write only here.
    int synced;
    do
      synced = fdatasync(descriptor);
    while (synced != 0 && errno == EINTR);
    if (synced != 0)
    {
      bad = 1; // no-mutate: a deferred write error of a network file system
      // no-mutate below: a deferred write error of a network file system
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_logWriteError); // no-mutate: see above
    }
  });
}

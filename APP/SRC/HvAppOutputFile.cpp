#include "HvAppOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "HvDfaNetCdfFile.h"
#include "HvStcDirectory.h"
#include "HvStcFile.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvAppOutputFile", "1.1");
constexpr int k_system = HvStc_k_systemApplication;

// Messages of this unit (the refusals for the run's own files are the caller's).
constexpr int k_notRegular = 16921;
constexpr int k_linkToNothing = 16922;
constexpr int k_cannotCheck = 16925;
constexpr int k_cannotCreate = 16926;
constexpr int k_cannotSync = 16927;
constexpr int k_cannotRename = 16928;
constexpr int k_failedRemoval = 16929;
constexpr int k_cannotSyncFolder = 16936;

// The temporary name: "." + the output's name (at most this many characters of it, so that a long
// name still leaves room for the rest within the system's limit of 255) + "." + process id + ".tmp".
constexpr std::size_t k_nameInTemporary = 200;
constexpr char k_temporarySuffix[] = ".tmp";
// A name taken already (left by an earlier process of the same id) gives way to the name with a
// number before ".tmp": 1, 2, ... up to this one.
constexpr unsigned k_maxTemporaryNumber = 100;

// The output whose temporary file exists now, for the NetCDF layer's end of the process.
HvAppOutputFile* g_current = nullptr;

void DiscardCurrent()
{
  if (g_current != nullptr)
    g_current->Discard();
}

// A failed system call on `what`: the system's reason follows it in the message.
[[noreturn]] void FailSystem(int line, int number, const std::string& what)
{
  const int error = errno;
  const std::string complement = what + " : " + std::strerror(error);
  errno = error; // the error service adds the number
  k_unit.Fail(k_system, line, number, complement);
}

bool IsLink(const std::string& path)
{
  struct stat status = {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool SameFile(const struct stat& one, const std::string& other)
{
  struct stat status = {};
  return stat(other.c_str(), &status) == 0 && status.st_dev == one.st_dev && status.st_ino == one.st_ino;
}
} // namespace

HvAppOutputFile::~HvAppOutputFile() { Discard(); }

void HvAppOutputFile::Create(const std::string& path, const std::vector<Kept>& runFiles,
                             const std::vector<Kept>& runFolders)
{
  Discard();
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0)
  {
    // Any reason but a missing file (a folder that is a file, a loop of links, no access) is no
    // output path to write.
    if (errno != ENOENT || path.empty())
      FailSystem(__LINE__, k_cannotCheck, path);
    errno = 0;
    // Writing through a link that leads nowhere would create a file somewhere else, or fail after
    // the library removed the link.
    if (IsLink(path))
      k_unit.Fail(k_system, __LINE__, k_linkToNothing, path);
    errno = 0;
    target = path;
  }
  else
  {
    // A device, a fifo, a socket or a folder is no file to replace.
    if (!S_ISREG(status.st_mode))
      k_unit.Fail(k_system, __LINE__, k_notRegular, path);
    for (const Kept& runFile : runFiles)
      if (SameFile(status, runFile.path))
        k_unit.Fail(k_system, __LINE__, runFile.message, path);
    errno = 0;
    // A file that the user may not write is not replaced behind its back.
    if (access(path.c_str(), W_OK) != 0)
      FailSystem(__LINE__, k_cannotCheck, path);
    target = path;
    // The link stays; the file it leads to is replaced.
    if (IsLink(path))
    {
      const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
      if (resolved == nullptr)
        FailSystem(__LINE__, k_cannotCheck, path);
      target = resolved.get();
    }
  }

  // A new file in a folder of the run (the message catalogues) is refused like a file of it.
  struct stat folder = {};
  if (stat(HvStcDirectory::GetPath(target).c_str(), &folder) == 0)
    for (const Kept& runFolder : runFolders)
      if (SameFile(folder, runFolder.path))
        k_unit.Fail(k_system, __LINE__, runFolder.message, path);
  errno = 0;

  std::string tried;
  if (!CreateTemporary(tried))
    FailSystem(__LINE__, k_cannotCreate, tried);
  // What the checks left in the system error number is no error of the run.
  errno = 0;
  g_current = this;
  HvDfaNetCdfFile::SetExitHook(&DiscardCurrent);
}

bool HvAppOutputFile::CreateTemporary(std::string& name)
{
  const std::string stem = HvStcDirectory::GetPath(target) + "/." +
                           HvStcDirectory::GetName(target).substr(0, k_nameInTemporary) + "." +
                           std::to_string(static_cast<long>(getpid()));
  for (unsigned number = 0; number <= k_maxTemporaryNumber; ++number)
  {
    name = number == 0 ? stem + k_temporarySuffix : stem + "." + std::to_string(number) + k_temporarySuffix;
    // Exclusively: never a file that someone else has, nor one that a link leads to.
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0)
    {
      close(descriptor);
      temporary = name;
      return true;
    }
    // Any other reason than a taken name holds for every name.
    if (errno != EEXIST)
      return false;
  }
  return false;
}

void HvAppOutputFile::Sync()
{
  // On the disk before it takes the output's place, so that the place never holds less than a file.
  const int descriptor = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0 || fsync(descriptor) != 0)
  {
    const int error = errno;
    if (descriptor >= 0) // no-mutate: 0 only when the standard input was closed; a leak not worth a test
      close(descriptor);
    errno = error;
    FailSystem(__LINE__, k_cannotSync, temporary); // no-mutate: our own temporary fails to sync on a broken disk only
  }
  close(descriptor);
}

void HvAppOutputFile::Commit()
{
  if (rename(temporary.c_str(), target.c_str()) != 0)
    FailSystem(__LINE__, k_cannotRename, temporary + " -> " + target);
  temporary.clear();
  if (g_current == this)
  {
    g_current = nullptr;
    HvDfaNetCdfFile::SetExitHook(nullptr);
  }
}

void HvAppOutputFile::SyncFolder()
{
  const std::string folder = HvStcDirectory::GetPath(target);
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A file system that cannot sync a folder says EINVAL: it has nothing to sync.
  if (descriptor >= 0 && (fsync(descriptor) == 0 || errno == EINVAL))
  {
    close(descriptor);
    errno = 0;
    return;
  }
  const int error = errno;
  if (descriptor >= 0)
    close(descriptor);
  errno = error; // the error service adds the number
  k_unit.Send(k_system, __LINE__, k_cannotSyncFolder, folder + " : " + std::strerror(error));
}

void HvAppOutputFile::Discard()
{
  if (temporary.empty())
    return;
  const std::string removed = temporary;
  temporary.clear();
  if (g_current == this)
  {
    g_current = nullptr;
    HvDfaNetCdfFile::SetExitHook(nullptr);
  }
  // On a road that is failing already: the removal's own failure is told, the road goes on.
  try
  {
    k_unit.Guard(k_system, __LINE__, k_failedRemoval, removed, [&] { HvStcFile::Remove(removed); });
  }
  catch (HvStc_e_Error)
  {
  }
}

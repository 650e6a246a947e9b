#include "HvAppOutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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
constexpr int k_swapped = 16960;
constexpr int k_foreignLink = 16961;
constexpr int k_cannotReplace = 16962;

// The temporary name: "." + the output's name (at most this many characters of it, so that a long
// name still leaves room for the rest within the system's limit of 255) + "." + process id + ".tmp".
constexpr std::size_t k_nameInTemporary = 200;
constexpr char k_temporarySuffix[] = ".tmp";
// A name taken already (left by an earlier process of the same id) gives way to the name with a
// number before ".tmp": 1, 2, ... up to this one.
constexpr unsigned k_maxTemporaryNumber = 100;
// The links followed from the output path at most, as the system's own resolution does.
constexpr int k_maxLinks = 40;
// The permission bits that the new file takes of the file it replaces.
constexpr mode_t k_permissionBits = 0777;
// The new file is readable by the user alone until it is complete.
constexpr mode_t k_privateMask = 077;
constexpr mode_t k_groupBits = 070;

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

bool SameFile(const struct stat& one, const std::string& other)
{
  struct stat status = {};
  return stat(other.c_str(), &status) == 0 && status.st_dev == one.st_dev && status.st_ino == one.st_ino;
}

// The text of a symbolic link; false (errno: why) when it cannot be read.
bool ReadLink(const std::string& path, std::string& text)
{
  char buffer[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0)
    return false;
  // A text that fills the buffer may have been cut.
  if (static_cast<std::size_t>(length) == sizeof buffer)
  {
    errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// The folder of a path, for the system calls: "/" for a file at the root.
std::string FolderOf(const std::string& path)
{
  const std::string folder = HvStcDirectory::GetPath(path);
  return folder.empty() ? "/" : folder;
}

// Whether a descriptor of this process other than `except` holds the file: 1 yes, 0 no, -1 when the
// system does not tell (no /proc).
int HeldOpen(const struct stat& file, int except)
{
  DIR* const descriptors = opendir("/proc/self/fd");
  if (descriptors == nullptr)
    return -1; // no-mutate: /proc is mounted wherever the tests run
  int held = 0;
  while (const dirent* entry = readdir(descriptors))
  {
    const int descriptor = std::atoi(entry->d_name);
    struct stat status = {};
    if (entry->d_name[0] != '.' && descriptor != except && descriptor != dirfd(descriptors) &&
        fstat(descriptor, &status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino)
      held = 1;
  }
  closedir(descriptors);
  return held;
}

// The process's file-creation mask for the time of one creation.
class MaskWhile
{
public:
  explicit MaskWhile(mode_t mask) : previous(umask(mask)) {}
  ~MaskWhile() { umask(previous); }
  MaskWhile(const MaskWhile&) = delete;
  MaskWhile& operator=(const MaskWhile&) = delete;

private:
  mode_t previous;
};
} // namespace

HvAppOutputFile::~HvAppOutputFile() { Discard(); }

void HvAppOutputFile::Check(const std::string& path, const std::vector<Kept>& runFiles,
                            const std::vector<Kept>& runFolders)
{
  Discard();
  // The links from the output path to the file that gets replaced, each looked at, not followed.
  std::string current = path;
  struct stat status = {};
  bool exists = true;
  for (int links = 0;; ++links)
  {
    if (lstat(current.c_str(), &status) != 0)
    {
      // Any reason but a missing file (a folder that is a file, no access) is no output path to
      // write.
      if (errno != ENOENT || path.empty())
        FailSystem(__LINE__, k_cannotCheck, path);
      errno = 0;
      // Writing through a link that leads nowhere would create a file somewhere else.
      if (links > 0)
        k_unit.Fail(k_system, __LINE__, k_linkToNothing, path);
      exists = false;
      break;
    }
    if (!S_ISLNK(status.st_mode))
      break;
    // Only a link of the user's own or of root's is followed, as the kernel's protection of links
    // in shared folders does: another user who may write the folder could point any other one at
    // a file of the user's.
    if (status.st_uid != geteuid() && status.st_uid != 0)
      k_unit.Fail(k_system, __LINE__, k_foreignLink, current);
    std::string next;
    if (links == k_maxLinks)
      errno = ELOOP;
    if (links == k_maxLinks || !ReadLink(current, next))
      FailSystem(__LINE__, k_cannotCheck, path);
    current = !next.empty() && next[0] == '/' ? next : HvStcDirectory::GetPath(current) + "/" + next;
  }
  target = current;

  if (exists)
  {
    // A device, a fifo, a socket or a folder is no file to replace.
    if (!S_ISREG(status.st_mode))
      k_unit.Fail(k_system, __LINE__, k_notRegular, path);
    for (const Kept& runFile : runFiles)
      if (SameFile(status, runFile.path))
        k_unit.Fail(k_system, __LINE__, runFile.message, path);
    errno = 0;
    // A file that the user may not write is not replaced behind its back.
    if (access(target.c_str(), W_OK) != 0)
      FailSystem(__LINE__, k_cannotCheck, path);
    // Replacing a file never opens it wider than it was.
    permissions = status.st_mode & k_permissionBits;
    keepGroup = true;
    group = status.st_gid;
  }
  else
  {
    const mode_t mask = umask(0);
    umask(mask);
    permissions = (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
    keepGroup = false;
  }

  // A new file in a folder of the run (the message catalogues) is refused like a file of it.
  const std::string folder = FolderOf(target);
  struct stat folderStatus = {};
  if (stat(folder.c_str(), &folderStatus) == 0)
    for (const Kept& runFolder : runFolders)
      if (SameFile(folderStatus, runFolder.path))
        k_unit.Fail(k_system, __LINE__, runFolder.message, path);
  errno = 0;

  // What the rename will need, known now rather than after the whole conversion: a folder the user
  // may create and rename files in, and there, in a sticky folder (such as /tmp), a file of the
  // user's own or a folder of the user's own.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    FailSystem(__LINE__, k_cannotReplace, path);
  const uid_t user = geteuid();
  if (exists && (folderStatus.st_mode & S_ISVTX) != 0 && status.st_uid != user && folderStatus.st_uid != user &&
      user != 0)
  {
    errno = EPERM;
    FailSystem(__LINE__, k_cannotReplace, path);
  }
  errno = 0;
}

void HvAppOutputFile::Create(const Creator& create)
{
  Discard();
  const std::string stem = HvStcDirectory::GetPath(target) + "/." +
                           HvStcDirectory::GetName(target).substr(0, k_nameInTemporary) + "." +
                           std::to_string(static_cast<long>(getpid()));
  std::string name;
  bool free = false;
  for (unsigned number = 0; number <= k_maxTemporaryNumber && !free; ++number)
  {
    name = number == 0 ? stem + k_temporarySuffix : stem + "." + std::to_string(number) + k_temporarySuffix;
    struct stat status = {};
    if (lstat(name.c_str(), &status) == 0)
      continue;
    // Any other reason than a free name holds for every name.
    if (errno != ENOENT)
      FailSystem(__LINE__, k_cannotCreate, name);
    free = true;
  }
  if (!free)
  {
    errno = EEXIST;
    FailSystem(__LINE__, k_cannotCreate, name);
  }
  errno = 0;
  {
    // The writer creates the file itself, exclusively: a name that someone took since it was
    // looked at fails the creation, and nothing that stands there is written through.
    const MaskWhile onlyTheUser(k_privateMask);
    create(name);
  }
  temporary = name;
  g_current = this;
  HvDfaNetCdfFile::SetExitHook(&DiscardCurrent);

  // The file at the name now must be the one that the writer holds open, just created: from here
  // on it is known by its device and inode. (Where the system cannot tell which files the process
  // holds, it must at least be a file of the user's own under this name only.)
  const int descriptor = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    FailSystem(__LINE__, k_swapped, name);
  struct stat status = {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  const int held = regular ? HeldOpen(status, descriptor) : 0;
  bool own = held == 1;
  if (held == -1)
    own = status.st_uid == geteuid() && status.st_nlink == 1; // no-mutate: /proc is mounted wherever the tests run
  close(descriptor);
  if (!own)
    k_unit.Fail(k_system, __LINE__, k_swapped, name);
  identified = true;
  device = status.st_dev;
  inode = status.st_ino;
  // What the checks and the writer's first calls left in the system error number is no error of
  // the run.
  errno = 0;
}

void HvAppOutputFile::ForgetExitHook()
{
  if (g_current != this)
    return;
  g_current = nullptr;
  HvDfaNetCdfFile::SetExitHook(nullptr);
}

bool HvAppOutputFile::IsWritten(const struct stat& status) const
{
  return identified && status.st_dev == device && status.st_ino == inode;
}

int HvAppOutputFile::OpenWritten(struct stat& status) const
{
  const int descriptor = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    FailSystem(__LINE__, k_swapped, temporary);
  if (fstat(descriptor, &status) != 0 || !IsWritten(status))
  {
    close(descriptor);
    errno = 0;
    k_unit.Fail(k_system, __LINE__, k_swapped, temporary);
  }
  return descriptor;
}

void HvAppOutputFile::Sync()
{
  struct stat status = {};
  const int descriptor = OpenWritten(status);
  mode_t taken = permissions;
  // The group of the file it replaces, where the user may give it; else the group's permissions
  // would go to the user's group: none then.
  if (keepGroup && status.st_gid != group && fchown(descriptor, static_cast<uid_t>(-1), group) != 0)
    taken &= ~k_groupBits;
  // On the disk, with its permissions, before it takes the output's place, so that the place never
  // holds less than a file.
  if (fchmod(descriptor, taken) != 0 || fsync(descriptor) != 0)
  {
    const int error = errno;
    close(descriptor);
    errno = error;
    FailSystem(__LINE__, k_cannotSync, temporary); // no-mutate: our own file fails on a broken disk only
  }
  close(descriptor);
  errno = 0;
}

void HvAppOutputFile::Commit()
{
  // Whatever took the temporary name since the file was written is not put in the output's place.
  struct stat status = {};
  if (lstat(temporary.c_str(), &status) != 0 || !IsWritten(status))
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, k_swapped, temporary);
  }
  if (rename(temporary.c_str(), target.c_str()) != 0)
    FailSystem(__LINE__, k_cannotRename, temporary + " -> " + target);
  temporary.clear();
  identified = false;
  ForgetExitHook();
}

void HvAppOutputFile::SyncFolder()
{
  const std::string folder = FolderOf(target);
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
  ForgetExitHook();
  // Only the file written is the run's to remove: what took its name since (a link, another file
  // of the user's) stays.
  struct stat status = {};
  const bool same = lstat(removed.c_str(), &status) == 0 && IsWritten(status);
  identified = false;
  errno = 0;
  if (!same)
    return;
  // On a road that is failing already: the removal's own failure is told, the road goes on.
  try
  {
    k_unit.Guard(k_system, __LINE__, k_failedRemoval, removed, [&] { HvStcFile::Remove(removed); });
  }
  catch (HvStc_e_Error)
  {
  }
}

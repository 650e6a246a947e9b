#include "HvAppOutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "HvAppErrorMsg.h"
#include "HvDfaNetCdfFile.h"
#include "HvStcDirectory.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvAppOutputFile", "1.1");
constexpr int k_system = HvStc_k_systemApplication;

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
// The first bytes of a NetCDF file: classic, 64-bit offset and NetCDF-4 (HDF5) formats.
constexpr std::string_view k_signatures[] = {{"CDF\x01", 4}, {"CDF\x02", 4}, {"\x89HDF\r\n\x1a\n", 8}};
constexpr std::size_t k_longestSignature = 8;
// A folder held for the *at calls: enough to walk, create and rename in it, never to read it.
constexpr int k_heldFolder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int k_lookAtFile = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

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

bool SameInode(const struct stat& one, const struct stat& other)
{
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool SameFile(const struct stat& one, const std::string& other)
{
  struct stat status = {};
  return stat(other.c_str(), &status) == 0 && SameInode(status, one);
}

// The text of the symbolic link name in folder; false (errno: why) when it cannot be read.
bool ReadLinkAt(int folder, const std::string& name, std::string& text)
{
  char buffer[PATH_MAX];
  const ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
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

// An entry of a folder as a path: the folder "" is the current one, "/" the root.
std::string Join(const std::string& folder, const std::string& entry)
{
  if (folder.empty())
    return entry;
  return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

// The parts of a path, put before those still to walk (`pending` holds them last part first).
void PushParts(const std::string& path, std::vector<std::string>& pending)
{
  std::vector<std::string> parts;
  HvStcTools_Split(path, '/', parts, 1);
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// A path that ends with "/" (the root aside, which the walk looks at itself) names a folder.
bool NamesFolder(const std::string& path) { return path.size() > 1 && path.back() == '/'; }

// Whether the first bytes read from a file are those of a NetCDF file.
bool IsNetCdf(const std::string& head)
{
  for (const std::string_view signature : k_signatures)
    if (head.compare(0, signature.size(), signature.data(), signature.size()) == 0)
      return true;
  return false;
}

// The permissions of a new file: the user's default ones.
mode_t NewFilePermissions()
{
  const mode_t mask = umask(0);
  umask(mask);
  return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
}

// Whether a descriptor of this process other than `except` holds the file: 1 yes, 0 no, -1 when the
// system does not tell (no /proc), -2 when it cannot be asked now (errno: why, such as no
// descriptor left, or a list or a descriptor that cannot be read).
int HeldOpen(const struct stat& file, int except)
{
  DIR* const descriptors = opendir("/proc/self/fd");
  if (descriptors == nullptr)
    return errno == ENOENT ? -1 : -2; // no-mutate: /proc is mounted wherever the tests run
  int held = 0;
  for (;;)
  {
    errno = 0;
    const dirent* const entry = readdir(descriptors);
    // The end of the list, or a list cut short: the file may be held by a descriptor not seen.
    if (entry == nullptr)
    {
      held = errno != 0 ? -2 : 0;
      break;
    }
    const int descriptor = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || descriptor == except || descriptor == dirfd(descriptors))
      continue;
    struct stat status = {};
    // A descriptor that cannot be looked at may be the one that holds the file.
    if (fstat(descriptor, &status) != 0)
    {
      held = -2;
      break;
    }
    if (SameInode(status, file))
    {
      held = 1;
      break;
    }
  }
  const int error = errno;
  closedir(descriptors);
  errno = error;
  return held;
}

// Where a folder held open is now, as the system names it; empty when it does not tell.
std::string WhereNow(int folder)
{
  std::string path;
  return ReadLinkAt(AT_FDCWD, "/proc/self/fd/" + std::to_string(folder), path) ? path : std::string();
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

HvAppOutputFile::~HvAppOutputFile()
{
  Discard();
  Release();
}

void HvAppOutputFile::Release()
{
  if (folder >= 0)
    close(folder);
  folder = -1;
}

// The walk of the output path: the folder reached as a path, the parts still to walk (last part
// first) and the links followed so far.
struct HvAppOutputFile::Walk
{
  const std::string& path; // as given, for the messages
  std::string text;
  std::vector<std::string> pending;
  int links = 0;
  bool lastFromLink = false; // the last part is a link's
};

void HvAppOutputFile::Check(const std::string& path, const std::vector<Kept>& runFiles,
                            const std::vector<Kept>& runFolders)
{
  Discard();
  Release();
  shown = path;
  if (path.empty())
  {
    errno = ENOENT;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
  }
  // A final "/" names a folder, which the walk would not see: its parts drop it.
  if (NamesFolder(path))
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputNotRegular, path);
  }
  struct stat status = {};
  const bool exists = WalkPath(path, status);
  permissions = NewFilePermissions();
  keepGroup = false;
  if (exists)
    CheckReplaceable(path, status, runFiles);
  CheckRenameRoom(path, exists ? &status : nullptr, runFolders);
}

bool HvAppOutputFile::WalkPath(const std::string& path, struct stat& status)
{
  // The path is walked one part at a time from a held folder, each part looked at, not followed:
  // a link is followed only when the user or root owns it, wherever it stands (another user who may
  // write a folder on the way could point any other one at a folder of the user's), and the folder
  // reached is the one held, whatever is renamed on the way afterwards.
  const bool absolute = path[0] == '/';
  Walk walk{path, absolute ? "/" : "", {}, 0, false};
  folder = open(absolute ? "/" : ".", k_heldFolder);
  if (folder < 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
  PushParts(path, walk.pending);
  if (walk.pending.empty())
    walk.pending.push_back(".");
  bool exists = true;
  for (;;)
  {
    const std::string part = walk.pending.back();
    walk.pending.pop_back();
    const bool last = walk.pending.empty();
    if (fstatat(folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    {
      if (errno != ENOENT)
        FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
      // Writing through a link that leads nowhere would create a file somewhere else.
      if (walk.lastFromLink)
      {
        errno = 0;
        k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputLinkToNothing, path);
      }
      // A missing file is a new output; a missing folder on the way is no folder to write in.
      if (!last)
        FailSystem(__LINE__, HvAppErrorMsg::k_cannotReplaceOutput, path);
      errno = 0;
      exists = false;
      name = part;
      break;
    }
    if (S_ISLNK(status.st_mode))
      FollowLink(walk, part, status, last);
    else if (last)
    {
      name = part;
      break;
    }
    else
      EnterFolder(walk, part, status);
  }
  folderPath = walk.text.empty() ? "." : walk.text;
  if (fstat(folder, &folderStatus) != 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path); // no-mutate: a held descriptor always has a status
  return exists;
}

void HvAppOutputFile::FollowLink(Walk& walk, const std::string& part, const struct stat& status, bool last)
{
  if (status.st_uid != geteuid() && status.st_uid != 0)
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputForeignLink, Join(walk.text, part));
  std::string next;
  if (++walk.links > k_maxLinks)
    errno = ELOOP;
  if (walk.links > k_maxLinks || !ReadLinkAt(folder, part, next))
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, walk.path);
  walk.lastFromLink = walk.lastFromLink || last;
  if (last && NamesFolder(next))
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputNotRegular, walk.path);
  }
  if (next[0] == '/')
  {
    const int root = open("/", k_heldFolder);
    if (root < 0)
      // no-mutate below: the root opens wherever a folder did
      FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, walk.path); // no-mutate: see above
    close(folder);
    folder = root;
    walk.text = "/";
  }
  PushParts(next, walk.pending);
  // A link to "/" leaves nothing to walk: the root is the part looked at.
  if (walk.pending.empty())
    walk.pending.push_back(".");
}

void HvAppOutputFile::EnterFolder(Walk& walk, const std::string& part, const struct stat& status)
{
  if (!S_ISDIR(status.st_mode))
  {
    errno = ENOTDIR;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, walk.path);
  }
  const int next = openat(folder, part.c_str(), k_heldFolder);
  struct stat opened = {};
  if (next < 0 || fstat(next, &opened) != 0 || !SameInode(opened, status))
  {
    const int error = errno;
    if (next >= 0)
      close(next);
    // Swapped between the look and the open: the part is looked at again, within the bound of links.
    if ((next >= 0 || error == ELOOP || error == ENOTDIR) && ++walk.links <= k_maxLinks)
    {
      walk.pending.push_back(part);
      return;
    }
    errno = next >= 0 ? ELOOP : error;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, walk.path);
  }
  close(folder);
  folder = next;
  walk.text = Join(walk.text, part);
}

void HvAppOutputFile::CheckReplaceable(const std::string& path, const struct stat& status,
                                       const std::vector<Kept>& runFiles)
{
  // A device, a fifo, a socket or a folder is no file to replace.
  if (!S_ISREG(status.st_mode))
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputNotRegular, path);
  for (const Kept& runFile : runFiles)
    if (SameFile(status, runFile.path))
      k_unit.Fail(k_system, __LINE__, runFile.message, path);
  errno = 0;
  // A file that the user may not write is not replaced behind its back.
  if (faccessat(folder, name.c_str(), W_OK, 0) != 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
  // Only an earlier output (or an empty file) is replaced: any other file given as the output
  // is a mistake on the command line, such as another input.
  if (status.st_size > 0)
  {
    const int descriptor = openat(folder, name.c_str(), k_lookAtFile);
    if (descriptor < 0)
      FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
    std::string head(k_longestSignature, '\0');
    const ssize_t got = pread(descriptor, &head[0], head.size(), 0);
    close(descriptor);
    if (got < 0)
      FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckOutput, path);
    head.resize(static_cast<std::size_t>(got));
    if (!IsNetCdf(head))
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputNotAnOutput, path);
  }
  // Replacing a file of the user's never opens it wider than it was; another user's file in a
  // shared folder chooses nothing of the new one.
  if (status.st_uid == geteuid())
  {
    permissions = status.st_mode & k_permissionBits;
    keepGroup = true;
    group = status.st_gid;
  }
}

void HvAppOutputFile::CheckRenameRoom(const std::string& path, const struct stat* replaced,
                                      const std::vector<Kept>& runFolders)
{
  // A new file in a folder of the run (the message catalogues) is refused like a file of it.
  for (const Kept& runFolder : runFolders)
    if (SameFile(folderStatus, runFolder.path))
      k_unit.Fail(k_system, __LINE__, runFolder.message, path);
  errno = 0;

  // What the rename will need, known now rather than after the whole conversion: a folder the user
  // may create and rename files in, and there, in a sticky folder (such as /tmp), a file of the
  // user's own or a folder of the user's own.
  if (faccessat(folder, ".", W_OK | X_OK, 0) != 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotReplaceOutput, path);
  const uid_t user = geteuid();
  if (replaced != nullptr && (folderStatus.st_mode & S_ISVTX) != 0 && replaced->st_uid != user &&
      folderStatus.st_uid != user && user != 0)
  {
    errno = EPERM;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotReplaceOutput, path);
  }
  errno = 0;
}

void HvAppOutputFile::Create(const Creator& create)
{
  Discard();
  if (folder < 0)
  {
    errno = EBADF; // no-mutate: the converter checks before it creates
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCreateTemporary, shown);
  }
  const std::string stem = "." + name.substr(0, k_nameInTemporary) + "." + std::to_string(static_cast<long>(getpid()));
  // The run's own folder, the user's alone, under the first free name: made at once (a name taken
  // meanwhile fails the making), nothing that stands at a name is used.
  const MaskWhile onlyTheUser(k_privateMask);
  for (unsigned number = 0; number <= k_maxTemporaryNumber && ownName.empty(); ++number)
  {
    const std::string candidate =
        number == 0 ? stem + k_temporarySuffix : stem + "." + std::to_string(number) + k_temporarySuffix;
    if (mkdirat(folder, candidate.c_str(), 0700) == 0)
      ownName = candidate;
    else if (errno != EEXIST)
      FailSystem(__LINE__, HvAppErrorMsg::k_cannotCreateTemporary, Join(folderPath, candidate));
  }
  if (ownName.empty())
  {
    errno = EEXIST;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCreateTemporary, Join(folderPath, stem + k_temporarySuffix));
  }
  temporary = Join(Join(folderPath, ownName), name);
  g_current = this;
  HvDfaNetCdfFile::SetExitHook(&DiscardCurrent);
  own = openat(folder, ownName.c_str(), k_heldFolder);
  struct stat ownStatus = {};
  if (own < 0)
  {
    // Not held, so removed by its name at once (it is empty).
    const int error = errno;
    const std::string made = Join(folderPath, ownName);
    unlinkat(folder, ownName.c_str(), AT_REMOVEDIR);
    ownName.clear();
    temporary.clear();
    errno = error;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCreateTemporary, made);
  }
  // A folder that cannot be looked at is no other user's doing: it stays the run's, which the failure
  // road removes.
  if (fstat(own, &ownStatus) != 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotLookAtNewFile, Join(folderPath, ownName));
  // Another user who may write the folder could have renamed a folder of theirs over the new empty one.
  if (ownStatus.st_uid != geteuid() || (ownStatus.st_mode & k_privateMask) != 0)
  {
    errno = 0;
    close(own);
    own = -1;
    const std::string taken = Join(folderPath, ownName);
    ownName.clear();
    temporary.clear();
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_runFolderSwapped, taken);
  }
  errno = 0;

  // The writer reaches the run's folder through its descriptor (where the system names descriptors
  // as folders), so that nothing renamed on the output path since the check redirects the file.
  std::string reached = temporary;
  const std::string throughDescriptor = "/proc/self/fd/" + std::to_string(own);
  struct stat through = {};
  if (stat(throughDescriptor.c_str(), &through) == 0 && SameInode(through, ownStatus))
    reached = throughDescriptor + "/" + name;
  errno = 0;
  // Until the file is known by its identity, a failure removes the regular file of the user's own
  // that the writer's creation left (nobody else can put one in the run's folder); after that, only
  // the file known by its identity.
  creating = true;
  // The writer creates the file itself, exclusively: nothing that stands there is written through.
  create(reached);

  // The file at the name now must be the one that the writer holds open, just created: from here
  // on it is known by its device and inode. (Where the system cannot tell which files the process
  // holds, it must at least be a file of the user's own under this name only.)
  struct stat status = {};
  const int descriptor = OpenFile(status);
  const bool regular = S_ISREG(status.st_mode);
  const int held = regular ? HeldOpen(status, descriptor) : 0;
  const int error = errno;
  close(descriptor);
  if (held == -2)
  {
    errno = error;
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotLookAtNewFile, temporary);
  }
  bool written = held == 1;
  if (held == -1)
    written = status.st_uid == geteuid() && status.st_nlink == 1; // no-mutate: /proc is mounted wherever the tests run
  // What was looked at and is not the file written is not the run's to remove.
  creating = false;
  if (!written)
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_temporarySwapped, temporary);
  }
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

int HvAppOutputFile::OpenFile(struct stat& status) const
{
  const int descriptor = openat(own, name.c_str(), k_lookAtFile);
  if (descriptor < 0)
  {
    // Gone, or a link at its name: another file; any other reason (no descriptor left, a failing
    // disk) tells nothing of the file, and says so.
    if (errno == ENOENT || errno == ELOOP)
      FailSystem(__LINE__, HvAppErrorMsg::k_temporarySwapped, temporary);
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotLookAtNewFile, temporary);
  }
  if (fstat(descriptor, &status) != 0)
  {
    const int error = errno;
    close(descriptor);
    errno = error;
    // no-mutate below: an open descriptor always has a status
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotLookAtNewFile, temporary); // no-mutate: see above
  }
  return descriptor;
}

int HvAppOutputFile::OpenWritten(struct stat& status) const
{
  const int descriptor = OpenFile(status);
  if (!IsWritten(status))
  {
    close(descriptor);
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_temporarySwapped, temporary);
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
    // no-mutate below: our own file fails on a broken disk only
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotSyncTemporary, temporary); // no-mutate: see above
  }
  close(descriptor);
  errno = 0;
}

void HvAppOutputFile::Commit()
{
  // Whatever took the new file's name since it was written is not put in the output's place.
  struct stat status = {};
  const bool found = fstatat(own, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (!found && errno != ENOENT)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotLookAtNewFile, temporary);
  if (!found || !IsWritten(status))
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_temporarySwapped, temporary);
  }
  // The folder held is where the file goes; the output path must still lead there, else the new
  // file would be in place where nobody looks for it (a clean-up moved the folder).
  const int before = FolderAtPath();
  // A look that cannot be made tells nothing of a move: its reason is the failure.
  if (before < 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotCheckFolderBeforeRename, folderPath);
  if (before == 0)
  {
    errno = 0;
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_outputFolderMoved, folderPath);
  }
  if (renameat(own, name.c_str(), folder, name.c_str()) != 0)
    FailSystem(__LINE__, HvAppErrorMsg::k_cannotRenameToOutput, temporary + " -> " + Join(folderPath, name));
  // The folder may have been moved while the rename ran: then the new file went with it.
  const int atPath = FolderAtPath();
  const int error = errno;
  if (atPath == 0)
    TakeBackFromMovedFolder();
  identified = false;
  temporary.clear();
  ForgetExitHook();
  // The run has succeeded: what cannot be checked or removed from here on is told, never thrown.
  if (atPath < 0)
    k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_cannotCheckFolderAfterRename,
                Join(folderPath, name) + " : " + std::strerror(error));
  RemoveOwn(true);
}

int HvAppOutputFile::FolderAtPath() const
{
  struct stat now = {};
  if (stat(folderPath.c_str(), &now) == 0)
    return SameInode(now, folderStatus) ? 1 : 0;
  // Nothing at the path, or no folder on its way: moved. Any other reason tells nothing.
  return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? 0 : -1;
}

void HvAppOutputFile::TakeBackFromMovedFolder()
{
  errno = 0;
  k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_outputFolderMoved, folderPath);
  std::string movedTo = WhereNow(folder);
  if (movedTo.empty())
    movedTo = folderPath;
  const std::string wentTo = Join(movedTo, name);
  // Only the file written is taken back: a file that took its name since stays.
  struct stat status = {};
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !IsWritten(status) ||
      unlinkat(folder, name.c_str(), 0) != 0)
  {
    const int error = errno != 0 ? errno : EEXIST;
    k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_failedRemoval, wentTo + " : " + std::strerror(error));
  }
  errno = 0;
  k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_newFileWentWithFolder, wentTo);
  throw HvStc_e_errorRaised;
}

void HvAppOutputFile::SyncFolder()
{
  const int descriptor = folder >= 0 ? openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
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
  k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_cannotSyncFolder, folderPath + " : " + std::strerror(error));
}

void HvAppOutputFile::Discard() { RemoveOwn(false); }

void HvAppOutputFile::TellLeft(bool committed, const std::string& path, int error) const
{
  // Before the rename the run is failing already: the removal's failure is one more message. After
  // it the run has succeeded: what is left is a warning.
  const std::string complement = path + " : " + std::strerror(error);
  if (committed)
    k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_leftAfterCommit, complement);
  else
    k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_failedRemoval, complement);
}

void HvAppOutputFile::RemoveOwn(bool committed)
{
  ForgetExitHook();
  if (ownName.empty())
    return;
  if (!temporary.empty())
  {
    // Only the run's file is the run's to remove: the file written, or the regular file of the
    // user's own that a creation left before it could be known; what took its name since (a link,
    // another file) stays. A file that cannot be looked at stays too, and is told.
    struct stat status = {};
    if (fstatat(own, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    {
      if (errno != ENOENT)
        TellLeft(committed, temporary, errno);
    }
    else if ((IsWritten(status) ||
              (creating && S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1)) &&
             unlinkat(own, name.c_str(), 0) != 0)
      TellLeft(committed, temporary, errno);
  }
  // The run's folder goes when its name still holds it; one that still holds something that is not
  // the run's stays, with it, and one gone from its name (removed by hand) is nothing to tell.
  struct stat ownStatus = {};
  struct stat atName = {};
  const std::string ownPath = Join(folderPath, ownName);
  if (fstat(own, &ownStatus) != 0 || fstatat(folder, ownName.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0)
  {
    if (errno != ENOENT)
      TellLeft(committed, ownPath, errno);
  }
  else if (SameInode(ownStatus, atName) && unlinkat(folder, ownName.c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
           errno != EEXIST)
    TellLeft(committed, ownPath, errno);
  if (own >= 0)
    close(own);
  own = -1;
  ownName.clear();
  temporary.clear();
  creating = false;
  identified = false;
  errno = 0;
}

// Put before the C library (LD_PRELOAD) in a program that a test starts, to bring about at a chosen
// system call what a failing disk, a signal or another user may do. Each fault is set by the
// environment; every call that none names goes to the C library. A file is named by the end of its
// path.
// - HV_TEST_READ_FAULT_FILE, HV_TEST_READ_FAULT_AT: a read of that file fails as on a failing disk
//   (EIO) from the offset AT on, and a read that would cross that offset stops at it;
// - HV_TEST_WRITE_FAULT_FILE, HV_TEST_WRITE_FAULT_AT: a flush of a stream on that file fails as on
//   a full disk (ENOSPC) once the stream stands past the offset AT (what it wrote stays written);
// - HV_TEST_SYNC_FAULT_FILE: syncing that file (or folder) fails as on a failing disk (EIO);
// - HV_TEST_RENAME_FAULT: any rename fails as on a failing disk (EIO);
// - HV_TEST_NO_SPACE_FILE: a write to that file fails as on a full disk (ENOSPC);
// - HV_TEST_SIGNAL, HV_TEST_SIGNAL_AT: the process sends itself that signal at the call named:
//   "sync" (before the first fsync), "rename" (just before the first rename), "renamed" (just
//   after it) or "opened" (just after the first open of the file HV_TEST_SIGNAL_FILE, or its open
//   number HV_TEST_SIGNAL_NTH, from 1; a stream's open counts);
// - HV_TEST_SWAP_FILE, HV_TEST_SWAP_WITH, HV_TEST_SWAP_AT: WITH is moved over the path of that
//   file, once, at the moment named: "open" (the default: just before its first open), "opened"
//   (just after it), "sync" (just before its first fsync) or "made" (just after a folder of that
//   name is made in a folder held open);
// - HV_TEST_MOVE_FROM, HV_TEST_MOVE_TO, HV_TEST_MOVE_AT, HV_TEST_MOVE_LINK: FROM (a folder) is
//   renamed TO, once, at the moment named: "sync" (the default: just before the first fsync),
//   "opened" (just after the first open of the file HV_TEST_MOVE_FILE) or "rename" (just before
//   the first rename between folders held open, while it waits); then, with LINK, a
//   symbolic link to LINK takes FROM's place: a clean-up job, or another user, during the run;
// - HV_TEST_FREE_SPACE_FOLDER, HV_TEST_FREE_SPACE: a folder (and every folder in it) whose file
//   system has that many bytes free;
// - HV_TEST_FAIL_CALL, HV_TEST_FAIL_ERRNO, HV_TEST_FAIL_FILE, HV_TEST_FAIL_NTH, HV_TEST_FAIL_AFTER:
//   the calls named (a list such as "ftruncate,pwrite", of stat, fstat, fstatat, readdir, unlinkat,
//   ftruncate, pwrite and fdopen) fail with that system error number on the file FILE (its path,
//   or the path of the descriptor or folder the call takes, ends with it; any file when FILE is
//   not set): the NTH such call of each (from 1, the first by default), once; with AFTER
//   ("renamed"), counted only from that moment on;
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
template <class Function>
Function Next(const char* name)
{
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the first size characters of text end with tail.
bool EndsWith(const char* text, std::size_t size, const char* tail)
{
  const std::size_t tailSize = std::strlen(tail);
  return size >= tailSize && std::memcmp(text + size - tailSize, tail, tailSize) == 0;
}

// Whether path ends with the file named by the variable: as it is written, or with its folder as
// the system names it (a path may reach a folder through a descriptor, /proc/self/fd/N/name).
bool IsPath(const char* path, const char* variable)
{
  const char* const name = std::getenv(variable);
  if (name == nullptr || *name == '\0')
    return false;
  if (EndsWith(path, std::strlen(path), name))
    return true;
  // A name without a folder is in the current one.
  const char* const slash = std::strrchr(path, '/');
  const char* const entry = slash != nullptr ? slash + 1 : path;
  char folder[4096] = ".";
  char real[4096];
  const std::size_t length = slash != nullptr ? static_cast<std::size_t>(slash - path) : 0;
  if (length >= sizeof folder)
    return false;
  if (slash != nullptr)
  {
    std::memcpy(folder, path, length);
    folder[length] = '\0';
  }
  if (realpath(length > 0 || slash == nullptr ? folder : "/", real) == nullptr ||
      std::strlen(real) + std::strlen(entry) + 2 >= sizeof real)
    return false;
  std::strcat(real, "/");
  std::strcat(real, entry);
  return EndsWith(real, std::strlen(real), name);
}

// The path of an open descriptor as the system names it; false when there is none.
bool PathOf(int descriptor, char* path, std::size_t size)
{
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = readlink(link, path, size - 1);
  if (length <= 0)
    return false;
  path[length] = '\0';
  return true;
}

bool IsFile(int descriptor, const char* variable)
{
  char path[4096];
  return PathOf(descriptor, path, sizeof path) && IsPath(path, variable);
}

off_t Offset(const char* variable)
{
  const char* const at = std::getenv(variable);
  return at != nullptr ? static_cast<off_t>(std::strtoll(at, nullptr, 10)) : 0;
}

// The moments that HV_TEST_FAIL_AFTER may name, once reached.
bool g_renamed = false;

// Whether the call named fails now (errno set then): it is in the list, on the file named, and
// its count reaches the one chosen. A call with no path never fails when a file is named.
bool FailsNow(const char* call, const char* path)
{
  static int counts[16] = {};
  static const char* const k_calls[] = {"stat",     "fstat",     "fstatat", "readdir",
                                        "unlinkat", "ftruncate", "pwrite",  "fdopen"};
  const char* const list = std::getenv("HV_TEST_FAIL_CALL");
  const char* const after = std::getenv("HV_TEST_FAIL_AFTER");
  if (list == nullptr || (after != nullptr && std::strcmp(after, "renamed") == 0 && !g_renamed))
    return false;
  const std::size_t length = std::strlen(call);
  bool listed = false;
  for (const char* at = std::strstr(list, call); at != nullptr && !listed; at = std::strstr(at + 1, call))
    listed = (at == list || at[-1] == ',') && (at[length] == '\0' || at[length] == ',');
  const char* const file = std::getenv("HV_TEST_FAIL_FILE");
  if (!listed || (file != nullptr && (path == nullptr || !IsPath(path, "HV_TEST_FAIL_FILE"))))
    return false;
  int index = 0;
  while (std::strcmp(k_calls[index], call) != 0)
    ++index;
  const char* const nth = std::getenv("HV_TEST_FAIL_NTH");
  if (++counts[index] != (nth != nullptr ? std::atoi(nth) : 1))
    return false;
  const char* const number = std::getenv("HV_TEST_FAIL_ERRNO");
  errno = number != nullptr ? std::atoi(number) : EIO;
  return true;
}

// The same for a call that takes a descriptor.
bool FailsNow(const char* call, int descriptor)
{
  char path[4096];
  return FailsNow(call, PathOf(descriptor, path, sizeof path) ? path : nullptr);
}

// The same for a call that takes a name in a folder held open.
bool FailsNow(const char* call, int folder, const char* name)
{
  char path[4096];
  if (name[0] == '/')
    return FailsNow(call, name);
  if (folder == AT_FDCWD)
    return FailsNow(call, name);
  if (!PathOf(folder, path, sizeof path) || std::strlen(path) + std::strlen(name) + 2 >= sizeof path)
    return FailsNow(call, static_cast<const char*>(nullptr));
  std::strcat(path, "/");
  std::strcat(path, name);
  return FailsNow(call, path);
}

// Sends the chosen signal once, when the call named is the chosen moment (and, for "opened", the
// file opened the one named).
void SignalAt(const char* moment, const char* path = nullptr)
{
  static bool sent = false;
  const char* const at = std::getenv("HV_TEST_SIGNAL_AT");
  const char* const signal = std::getenv("HV_TEST_SIGNAL");
  if (sent || at == nullptr || signal == nullptr || std::strcmp(at, moment) != 0)
    return;
  if (path != nullptr && !IsPath(path, "HV_TEST_SIGNAL_FILE"))
    return;
  static long opens = 0;
  const char* const nth = std::getenv("HV_TEST_SIGNAL_NTH");
  if (path != nullptr && nth != nullptr && ++opens < std::atol(nth))
    return;
  sent = true;
  const int saved = errno;
  kill(getpid(), std::atoi(signal));
  errno = saved;
}
} // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (IsFile(descriptor, "HV_TEST_READ_FAULT_FILE"))
  {
    const off_t fault = Offset("HV_TEST_READ_FAULT_AT");
    const off_t offset = lseek(descriptor, 0, SEEK_CUR);
    if (offset >= fault)
    {
      errno = EIO;
      return -1;
    }
    if (offset >= 0 && static_cast<off_t>(count) > fault - offset)
      count = static_cast<size_t>(fault - offset);
  }
  return next(descriptor, buffer, count);
}

extern "C" int fflush(FILE* stream)
{
  static const auto next = Next<int (*)(FILE*)>("fflush");
  const int result = next(stream);
  if (result == 0 && stream != nullptr && IsFile(fileno(stream), "HV_TEST_WRITE_FAULT_FILE") &&
      ftello(stream) > Offset("HV_TEST_WRITE_FAULT_AT"))
  {
    errno = ENOSPC;
    return EOF;
  }
  return result;
}

namespace
{
// At the moment named, for the file HV_TEST_SWAP_FILE: another user swapping the file between the
// program's checks and its use, at exactly that moment.
void SwapAt(const char* moment, const char* path);
} // namespace

namespace
{
// At the moment named (for "opened", the file opened the one named), the move of the folder.
void MoveAt(const char* moment, const char* path = nullptr)
{
  static bool moved = false;
  const char* const from = std::getenv("HV_TEST_MOVE_FROM");
  const char* const to = std::getenv("HV_TEST_MOVE_TO");
  const char* const at = std::getenv("HV_TEST_MOVE_AT");
  if (moved || from == nullptr || to == nullptr || std::strcmp(at != nullptr ? at : "sync", moment) != 0)
    return;
  if (path != nullptr && !IsPath(path, "HV_TEST_MOVE_FILE"))
    return;
  moved = true;
  const int saved = errno;
  Next<int (*)(const char*, const char*)>("rename")(from, to);
  if (const char* const link = std::getenv("HV_TEST_MOVE_LINK"))
    symlink(link, from);
  errno = saved;
}
} // namespace

extern "C" ssize_t write(int descriptor, const void* buffer, size_t count)
{
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (std::getenv("HV_TEST_NO_SPACE_FILE") != nullptr && IsFile(descriptor, "HV_TEST_NO_SPACE_FILE"))
  {
    errno = ENOSPC;
    return -1;
  }
  return next(descriptor, buffer, count);
}

extern "C" int fsync(int descriptor)
{
  static const auto next = Next<int (*)(int)>("fsync");
  SignalAt("sync");
  MoveAt("sync");
  char path[4096];
  if (PathOf(descriptor, path, sizeof path))
    SwapAt("sync", path);
  if (IsFile(descriptor, "HV_TEST_SYNC_FAULT_FILE"))
  {
    errno = EIO;
    return -1;
  }
  return next(descriptor);
}

extern "C" int rename(const char* from, const char* to)
{
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  SignalAt("rename");
  if (std::getenv("HV_TEST_RENAME_FAULT") != nullptr)
  {
    errno = EIO;
    return -1;
  }
  const int result = next(from, to);
  SignalAt("renamed");
  return result;
}

// The same for a rename between folders held open.
extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  SignalAt("rename");
  MoveAt("rename");
  if (std::getenv("HV_TEST_RENAME_FAULT") != nullptr)
  {
    errno = EIO;
    return -1;
  }
  const int result = next(fromFolder, from, toFolder, to);
  g_renamed = g_renamed || result == 0;
  SignalAt("renamed");
  return result;
}

extern "C" int stat(const char* path, struct stat* status)
{
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return FailsNow("stat", path) ? -1 : next(path, status);
}

extern "C" int stat64(const char* path, struct stat64* status)
{
  static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
  return FailsNow("stat", path) ? -1 : next(path, status);
}

extern "C" int fstat(int descriptor, struct stat* status)
{
  static const auto next = Next<int (*)(int, struct stat*)>("fstat");
  return FailsNow("fstat", descriptor) ? -1 : next(descriptor, status);
}

extern "C" int fstat64(int descriptor, struct stat64* status)
{
  static const auto next = Next<int (*)(int, struct stat64*)>("fstat64");
  return FailsNow("fstat", descriptor) ? -1 : next(descriptor, status);
}

extern "C" int fstatat(int folder, const char* name, struct stat* status, int flags)
{
  static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return FailsNow("fstatat", folder, name) ? -1 : next(folder, name, status, flags);
}

extern "C" int fstatat64(int folder, const char* name, struct stat64* status, int flags)
{
  static const auto next = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return FailsNow("fstatat", folder, name) ? -1 : next(folder, name, status, flags);
}

// A failing read of a folder: the end of its entries, with errno set.
extern "C" dirent* readdir(DIR* folder)
{
  static const auto next = Next<dirent* (*)(DIR*)>("readdir");
  return FailsNow("readdir", dirfd(folder)) ? nullptr : next(folder);
}

extern "C" dirent64* readdir64(DIR* folder)
{
  static const auto next = Next<dirent64* (*)(DIR*)>("readdir64");
  return FailsNow("readdir", dirfd(folder)) ? nullptr : next(folder);
}

extern "C" int unlinkat(int folder, const char* name, int flags)
{
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return FailsNow("unlinkat", folder, name) ? -1 : next(folder, name, flags);
}

extern "C" int ftruncate(int descriptor, off_t length)
{
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  return FailsNow("ftruncate", descriptor) ? -1 : next(descriptor, length);
}

extern "C" int ftruncate64(int descriptor, off64_t length)
{
  static const auto next = Next<int (*)(int, off64_t)>("ftruncate64");
  return FailsNow("ftruncate", descriptor) ? -1 : next(descriptor, length);
}

extern "C" ssize_t pwrite(int descriptor, const void* buffer, size_t count, off_t offset)
{
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return FailsNow("pwrite", descriptor) ? -1 : next(descriptor, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int descriptor, const void* buffer, size_t count, off64_t offset)
{
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return FailsNow("pwrite", descriptor) ? -1 : next(descriptor, buffer, count, offset);
}

extern "C" FILE* fdopen(int descriptor, const char* mode)
{
  static const auto next = Next<FILE* (*)(int, const char*)>("fdopen");
  return FailsNow("fdopen", descriptor) ? nullptr : next(descriptor, mode);
}

namespace
{
// WITH (a link, a fifo, another file that the test made) takes the path of HV_TEST_SWAP_FILE at the
// moment HV_TEST_SWAP_AT, once: afterwards the file that took the path is no longer there to move.
void SwapAt(const char* moment, const char* path)
{
  const char* const with = std::getenv("HV_TEST_SWAP_WITH");
  const char* const at = std::getenv("HV_TEST_SWAP_AT");
  static bool swapped = false;
  if (swapped || with == nullptr || std::strcmp(at != nullptr ? at : "open", moment) != 0 ||
      !IsPath(path, "HV_TEST_SWAP_FILE"))
    return;
  swapped = true;
  const int saved = errno;
  static const auto rename = Next<int (*)(const char*, const char*)>("rename");
  rename(with, path);
  errno = saved;
}

using OpenFunction = int (*)(const char*, int, ...);
} // namespace

extern "C" int mkdirat(int folder, const char* path, mode_t mode)
{
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  const int result = next(folder, path, mode);
  char made[4096];
  if (result == 0 && path[0] != '/' && PathOf(folder, made, sizeof made) &&
      std::strlen(made) + std::strlen(path) + 2 < sizeof made)
  {
    std::strcat(made, "/");
    std::strcat(made, path);
    SwapAt("made", made);
  }
  return result;
}

extern "C" int open(const char* path, int flags, ...)
{
  static const auto next = Next<OpenFunction>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
  va_end(arguments);
  SwapAt("open", path);
  const int descriptor = next(path, flags, mode);
  const int saved = errno;
  SwapAt("opened", path);
  SignalAt("opened", path);
  MoveAt("opened", path);
  errno = saved;
  return descriptor;
}

// The same function under its other name (the two are one in the C library of a 64-bit system).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

// A stream's open, which the C library makes without the open above.
extern "C" FILE* fopen(const char* path, const char* mode)
{
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  FILE* const stream = next(path, mode);
  const int saved = errno;
  SignalAt("opened", path);
  MoveAt("opened", path);
  errno = saved;
  return stream;
}

extern "C" FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));

// The file system of a path in a folder whose path ends with HV_TEST_FREE_SPACE_FOLDER has
// HV_TEST_FREE_SPACE bytes free for users without privileges: a disk nearly full, without filling one.
extern "C" int statvfs(const char* path, struct statvfs* status)
{
  static const auto next = Next<int (*)(const char*, struct statvfs*)>("statvfs");
  const int result = next(path, status);
  const char* const folder = std::getenv("HV_TEST_FREE_SPACE_FOLDER");
  const char* const free = std::getenv("HV_TEST_FREE_SPACE");
  if (result != 0 || folder == nullptr || free == nullptr)
    return result;
  // The folder as the system names it (a path may reach it through a descriptor), and each folder
  // that holds it.
  char real[4096];
  if (realpath(path, real) == nullptr)
    return result;
  bool inside = false;
  for (char* slash = std::strrchr(real, '/'); slash != nullptr && !inside; slash = std::strrchr(real, '/'))
  {
    *slash = '\0';
    inside = EndsWith(real, static_cast<std::size_t>(slash - real), folder);
  }
  if (!inside)
    return result;
  status->f_frsize = 1;
  status->f_bavail = static_cast<fsblkcnt_t>(std::strtoull(free, nullptr, 10));
  return result;
}

// Put before the C library (LD_PRELOAD) in a program that a test starts, to bring about at a chosen
// system call what a failing disk or another user may do: a failing read, a file swapped at its
// open, a nearly full disk (each below). Every other call goes to the C library.
//
// A read of the file whose path ends with HV_TEST_READ_FAULT_FILE fails as on a failing disk (EIO)
// from the offset HV_TEST_READ_FAULT_AT on, and a read that would cross that offset stops at it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using ReadFunction = ssize_t (*)(int, void*, size_t);

// Whether the first size characters of text end with tail.
bool EndsWith(const char* text, std::size_t size, const char* tail)
{
  const std::size_t tailSize = std::strlen(tail);
  return size >= tailSize && std::memcmp(text + size - tailSize, tail, tailSize) == 0;
}

bool IsFaultyFile(int descriptor)
{
  const char* const name = std::getenv("HV_TEST_READ_FAULT_FILE");
  if (name == nullptr || *name == '\0')
    return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0)
    return false;
  return EndsWith(path, static_cast<std::size_t>(length), name);
}
} // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
  static const ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (IsFaultyFile(descriptor))
  {
    const char* const at = std::getenv("HV_TEST_READ_FAULT_AT");
    const off_t fault = at != nullptr ? static_cast<off_t>(std::strtoll(at, nullptr, 10)) : 0;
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

// The open of the file whose path ends with HV_TEST_SWAP_FILE first renames HV_TEST_SWAP_WITH (a
// link, a fifo, another file that the test made) over that path, once: another user swapping the
// file between the program's checks and its open, at exactly that moment.
namespace
{
void SwapBeforeOpen(const char* path)
{
  const char* const name = std::getenv("HV_TEST_SWAP_FILE");
  const char* const with = std::getenv("HV_TEST_SWAP_WITH");
  if (name == nullptr || *name == '\0' || with == nullptr)
    return;
  if (!EndsWith(path, std::strlen(path), name))
    return;
  const int saved = errno;
  // Once: afterwards the file that took the path is no longer there to move.
  std::rename(with, path);
  errno = saved;
}

using OpenFunction = int (*)(const char*, int, ...);
} // namespace

extern "C" int open(const char* path, int flags, ...)
{
  static const OpenFunction next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
  va_end(arguments);
  SwapBeforeOpen(path);
  return next(path, flags, mode);
}

// The same function under its other name (the two are one in the C library of a 64-bit system).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

// The file system of a path in a folder whose path ends with HV_TEST_FREE_SPACE_FOLDER has
// HV_TEST_FREE_SPACE bytes free for users without privileges: a disk nearly full, without filling one.
extern "C" int statvfs(const char* path, struct statvfs* status)
{
  using StatvfsFunction = int (*)(const char*, struct statvfs*);
  static const StatvfsFunction next = reinterpret_cast<StatvfsFunction>(dlsym(RTLD_NEXT, "statvfs"));
  const int result = next(path, status);
  const char* const folder = std::getenv("HV_TEST_FREE_SPACE_FOLDER");
  const char* const free = std::getenv("HV_TEST_FREE_SPACE");
  if (result != 0 || folder == nullptr || free == nullptr)
    return result;
  const char* const slash = std::strrchr(path, '/');
  if (!EndsWith(path, slash != nullptr ? static_cast<std::size_t>(slash - path) : 0, folder))
    return result;
  status->f_frsize = 1;
  status->f_bavail = static_cast<fsblkcnt_t>(std::strtoull(free, nullptr, 10));
  return result;
}

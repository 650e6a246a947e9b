// Put before the C library (LD_PRELOAD) in a program that a test starts: a read of the file whose
// path ends with HV_TEST_READ_FAULT_FILE fails as on a failing disk (EIO) from the offset
// HV_TEST_READ_FAULT_AT on, and a read that would cross that offset stops at it. Every other read
// goes to the C library.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using ReadFunction = ssize_t (*)(int, void*, size_t);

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
  const std::size_t size = static_cast<std::size_t>(length);
  const std::size_t nameSize = std::strlen(name);
  return size >= nameSize && std::memcmp(path + size - nameSize, name, nameSize) == 0;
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

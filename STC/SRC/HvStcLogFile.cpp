#include "HvStcLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcLogFile", "1.4");
constexpr int k_system = HvStc_k_systemFoundation;
} // namespace

HvStcLogFile::HvStcLogFile(const std::string& path) : bad(1), fileName(path), descriptor(-1)
{
  k_unit.Catch(k_system, __LINE__, 302, [&] {
    std::FILE* probe = std::fopen(fileName.c_str(), "ab");
    if (probe == nullptr)
      k_unit.Fail(k_system, __LINE__, 301, fileName);
    std::fclose(probe);
    bad = 0;
  });
}

HvStcLogFile::~HvStcLogFile()
{
  if (descriptor != -1) // no-mutate: open only between a failed write and here; closing -1 does nothing
    close(descriptor);
}

void HvStcLogFile::Open()
{
  k_unit.Guard(k_system, __LINE__, 305, [&] {
    if (descriptor != -1)
      k_unit.Fail(k_system, __LINE__, 304);
    descriptor = open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (descriptor == -1)
    {
      bad = 1;
      k_unit.Fail(k_system, __LINE__, 301);
    }
  });
}

void HvStcLogFile::Close()
{
  k_unit.Guard(k_system, __LINE__, 310, [&] {
    if (descriptor == -1)
      k_unit.Fail(k_system, __LINE__, 309);
    const int closing = descriptor;
    descriptor = -1;
    // A text that did not reach the disk at close is a failed write, never a silent loss.
    if (close(closing) != 0)
    {
      bad = 1;
      k_unit.Fail(k_system, __LINE__, 307);
    }
  });
}

void HvStcLogFile::AddMessage(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, 303, [&] {
    Open();
    // The whole block in one write; only a write cut short (a full disk, a size limit) takes
    // another, which then tells why.
    for (std::size_t done = 0; done < text.size();)
    {
      const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
      if (written == -1 && errno == EINTR)
        continue;
      if (written <= 0)
      {
        bad = 1;
        k_unit.Fail(k_system, __LINE__, 307);
      }
      done += static_cast<std::size_t>(written);
    }
    Close();
  });
}

#include "HvStcLogFile.h"

#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcLogFile", "1.4");
constexpr int k_system = HvStc_k_systemFoundation;
} // namespace

HvStcLogFile::HvStcLogFile(const std::string& path) : bad(1), fileName(path), file(nullptr)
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
  if (file != nullptr)
    std::fclose(file);
}

void HvStcLogFile::Open()
{
  k_unit.Guard(k_system, __LINE__, 305, [&] {
    if (file != nullptr)
      k_unit.Fail(k_system, __LINE__, 304);
    file = std::fopen(fileName.c_str(), "a");
    if (file == nullptr)
    {
      bad = 1;
      k_unit.Fail(k_system, __LINE__, 301);
    }
  });
}

void HvStcLogFile::Close()
{
  k_unit.Guard(k_system, __LINE__, 310, [&] {
    if (file == nullptr)
      k_unit.Fail(k_system, __LINE__, 309);
    std::FILE* closing = file;
    file = nullptr;
    // A text that did not reach the disk at close is a failed write, never a silent loss.
    if (std::fclose(closing) != 0)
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
    std::fwrite(text.data(), 1, text.size(), file);
    if (std::ferror(file) != 0)
    {
      bad = 1;
      k_unit.Fail(k_system, __LINE__, 307);
    }
    Close();
  });
}

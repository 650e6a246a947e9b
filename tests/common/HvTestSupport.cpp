#include "HvTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HvPltZone.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcReport.h"

namespace HvTest
{
std::string CatalogueDir() { return HV_TEST_CATALOGUE_DIR; }

void ResetServices()
{
  HvPltZone::SetLocal(HvPltZone::e_utc);
  HvStc_g_catManager.Initialize(CatalogueDir(), "en");
  HvStc_g_error.Reset();
  HvStc_g_report.Reset();
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

TempDir::TempDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "hvtest.XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir()
{
  std::error_code ignored;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

Output Capture(const std::function<void()>& body)
{
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try
  {
    body();
  }
  catch (...)
  {
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    throw;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  Output output;
  output.err = testing::internal::GetCapturedStderr();
  output.out = testing::internal::GetCapturedStdout();
  return output;
}
} // namespace HvTest

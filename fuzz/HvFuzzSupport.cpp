#include "HvFuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "HvDatProfile.h"
#include "HvPltTime.h"
#include "HvPltZone.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcLogFile.h"
#include "HvStcReport.h"

namespace HvFuzz
{
namespace
{
constexpr char k_discard[] = "/dev/null";

HvStcLogFile& Log()
{
  static HvStcLogFile log(k_discard);
  return log;
}

std::string MakeScratchDir()
{
  // A memory file system when there is one: every input goes through a file.
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
  std::string pattern =
      (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "hvfuzz.XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr)
    Broken("cannot create a scratch folder");
  return pattern;
}

void RemoveScratchDir()
{
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDir(), ignored);
}
} // namespace

void Initialize()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  HvPltZone::SetLocal(HvPltZone::e_utc);
  HvStc_g_catManager.Initialize(HV_FUZZ_CATALOGUE_DIR, "en");
  if (std::freopen(k_discard, "w", stdout) == nullptr)
    Broken("cannot send standard output to /dev/null");
  ScratchDir();
  std::atexit(&RemoveScratchDir);
  ResetServices();
}

void ResetServices()
{
  HvStc_g_error.Reset();
  HvStc_g_error.SetLogFile(&Log());
  HvStc_g_report.Reset();
}

void BeginReport() { HvStc_g_report.Begin("fuzz", "fuzz", HvPltTime::FromUnix(0)); }

void EndReport()
{
  if (HvStc_g_report.HasOpenElement())
    HvStc_g_report.End();
}

const std::string& ScratchDir()
{
  static const std::string dir = MakeScratchDir();
  return dir;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
  const std::string path = ScratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out)
    Broken("cannot write " + path);
  return path;
}

std::string WriteInput(const std::string& name, const std::string& text)
{
  return WriteInput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void DeleteProfiles(std::vector<HvDatProfile*>& profiles)
{
  for (HvDatProfile* profile : profiles)
  {
    profile->DeleteAllRecords();
    delete profile;
  }
  profiles.clear();
}

void CheckDistinctDateTimes(const std::vector<HvDatProfile*>& profiles)
{
  std::unordered_set<std::int64_t> seen;
  for (const HvDatProfile* profile : profiles)
    if (!seen.insert(profile->GetDateTime().Seconds()).second)
      Broken("two profiles of one date and time");
}

void Trace(const std::string& text)
{
  static const bool on = std::getenv("HV_FUZZ_TRACE") != nullptr;
  if (on)
    std::fprintf(stderr, "%s\n", text.c_str());
}

void Broken(const std::string& what)
{
  std::fprintf(stderr, "HvFuzz: broken invariant: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}
} // namespace HvFuzz

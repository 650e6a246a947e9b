#include "HvFuzzSupport.h"

#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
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

// The log is a regular file (a device is refused as a log): one in the scratch folder, emptied
// before each input.
const std::string& LogPath()
{
  static const std::string path = ScratchDir() + "/fuzz.log";
  return path;
}

HvStcLogFile& Log()
{
  static HvStcLogFile log(LogPath());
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

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Past the reference that starts at text[i] ("&"), or 0 when it is not a well-formed one.
std::size_t PassReference(const std::string& text, std::size_t i)
{
  for (const char* name : {"&amp;", "&lt;", "&gt;"})
    if (text.compare(i, std::string(name).size(), name) == 0)
      return i + std::string(name).size();
  if (text.compare(i, 3, "&#x") != 0)
    return 0;
  std::size_t j = i + 3;
  std::uint32_t code = 0;
  for (int digit = 0; j < text.size() && j - i < 12 && (digit = HexDigit(text[j])) >= 0; ++j)
    code = code * 16 + static_cast<std::uint32_t>(digit);
  if (j == i + 3 || j >= text.size() || text[j] != ';' || !IsXmlChar(code))
    return 0;
  return j + 1;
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
  HvStcLogFile& log = Log();
  if (log.IsBad() != 0)
    Broken("cannot open the log " + LogPath());
  // Opened for appending: emptied in place, the next block goes to its start.
  if (truncate(LogPath().c_str(), 0) != 0)
    Broken("cannot empty the log " + LogPath());
  HvStc_g_error.SetLogFile(&log);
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

bool IsXmlChar(std::uint32_t c)
{
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one UTF-8 character at text[i] with the C library's own decoder in its UTF-8 locale,
// never with the code under test or a copy of it; returns its length, 0 when the bytes there are
// not one character (the library refuses overlong forms, and IsXmlChar the surrogates and codes
// past 0x10FFFF that it might let through).
std::size_t DecodeUtf8(const std::string& text, std::size_t i, std::uint32_t& code)
{
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0))
    Broken("the C library has no C.UTF-8 locale");
  const locale_t previous = uselocale(utf8);
  std::mbstate_t state{};
  wchar_t decoded = 0;
  const std::size_t n = std::mbrtowc(&decoded, text.data() + i, text.size() - i, &state);
  uselocale(previous);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2))
    return 0;
  code = static_cast<std::uint32_t>(decoded);
  // The NUL character is one byte, for which the library answers 0.
  return n == 0 ? 1 : n;
}

void CheckXmlCharacterData(const std::string& text, const std::string& source)
{
  for (std::size_t i = 0; i < text.size();)
  {
    if (text[i] == '<' || text[i] == '>')
      Broken("markup character in a value");
    if (text[i] == '&')
    {
      i = PassReference(text, i);
      if (i == 0)
        Broken("malformed reference in a value");
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t n = DecodeUtf8(text, i, code);
    if (n == 0 || !IsXmlChar(code))
      Broken("a value written with a byte that is not an XML character: " + source);
    i += n;
  }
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

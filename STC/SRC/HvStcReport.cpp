#include "HvStcReport.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcReport", "1.11");
constexpr int k_system = HvStc_k_systemFoundation;

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one; code
// receives the character it encodes.
std::size_t Utf8Length(const std::string& s, std::size_t i, unsigned& code)
{
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  code = 0;
  if (c >= 0xC2 && c <= 0xDF) { n = 2; code = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; code = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; code = c & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > s.size())
    return 0;
  for (std::size_t k = 1; k < n; ++k)
  {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  return n;
}
} // namespace

HvStcReport::HvStcReport() : bad(1), file(nullptr)
{
  bad = 0;
}

HvStcReport::~HvStcReport()
{
  if (file != nullptr)
    std::fclose(file);
}

void HvStcReport::Reset()
{
  if (file != nullptr)
    std::fclose(file);
  file = nullptr;
  openElements.clear();
  fileName.clear();
  bad = 0;
}

std::string HvStcReport::MakeFileName(const std::string& directory, const std::string& programPath,
                                      const HvPltTime& time, int milliseconds, long processId)
{
  std::string base = programPath;
  const std::size_t slash = base.rfind('/');
  if (slash != std::string::npos)
    base.erase(0, slash + 1);
  const std::size_t dot = base.find('.');
  if (dot != std::string::npos)
    base.erase(dot);
  char millis[16];
  std::snprintf(millis, sizeof millis, "%03d", milliseconds);
  return directory + "/" + base + "." + time.Format("%Y%m%d%H%M%S") + millis + "." + std::to_string(processId) +
         ".xml";
}

void HvStcReport::Initialize(const std::string& directory, const std::string& programPath)
{
  k_unit.Guard(k_system, __LINE__, 1104, [&] {
    if (!openElements.empty())
      k_unit.Fail(k_system, __LINE__, 1102);
    // One clock reading for both the seconds and the milliseconds of the name.
    timeval now{};
    gettimeofday(&now, nullptr);
    const std::string name = MakeFileName(directory, programPath, HvPltTime::FromUnix(now.tv_sec),
                                          static_cast<int>(now.tv_usec / 1000), static_cast<long>(getpid()));
    std::FILE* created = std::fopen(name.c_str(), "wb");
    if (created == nullptr)
      k_unit.Fail(k_system, __LINE__, 1103, name);
    if (file != nullptr)
      std::fclose(file);
    file = created;
    fileName = name;
  });
}

std::string HvStcReport::Indent() const { return std::string(4 * openElements.size(), ' '); }

void HvStcReport::Begin(const std::string& function, const std::string& comment, const HvPltTime& date)
{
  k_unit.Guard(k_system, __LINE__, 1105, [&] {
    if (!openElements.empty())
      k_unit.Fail(k_system, __LINE__, 1102);
    Print(HvStc_k_xmlHeader);
    IncrementLevel(HvStc_k_reportTag);
    AddValue(HvStc_k_functionTag, function);
    AddValue(HvStc_k_commentTag, comment);
    const HvPltTime shown = date.IsValid() ? date : HvPltTime::Now();
    AddValue(HvStc_k_dateTag, shown.Format(HvStc_k_reportDateFormat));
  });
}

void HvStcReport::End()
{
  k_unit.Guard(k_system, __LINE__, 1107, [&] {
    if (openElements.empty())
      k_unit.Fail(k_system, __LINE__, 1106);
    while (!openElements.empty())
      DecrementLevel();
  });
}

void HvStcReport::IncrementLevel(const std::string& name)
{
  k_unit.Guard(k_system, __LINE__, 1108, [&] {
    Print(Indent() + "<" + name + ">\n");
    openElements.push_back(name);
  });
}

void HvStcReport::DecrementLevel()
{
  k_unit.Guard(k_system, __LINE__, 1110, [&] {
    if (openElements.empty())
      k_unit.Fail(k_system, __LINE__, 1109);
    const std::string name = openElements.back();
    openElements.pop_back();
    Print(Indent() + "</" + name + ">\n");
  });
}

void HvStcReport::WriteValue(const std::string& name, const std::string& value)
{
  if (openElements.empty())
    k_unit.Fail(k_system, __LINE__, 1111);
  Print(Indent() + "<" + name + ">" + Escape(value) + "</" + name + ">\n");
}

void HvStcReport::AddValue(const std::string& name, const std::string& value)
{
  k_unit.Guard(k_system, __LINE__, 1112, [&] { WriteValue(name, value); });
}

void HvStcReport::AddValue(const std::string& name, int value)
{
  k_unit.Guard(k_system, __LINE__, 1112, [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    WriteValue(name, text);
  });
}

void HvStcReport::AddValue(const std::string& name, double value)
{
  k_unit.Guard(k_system, __LINE__, 1112, [&] {
    const int n = std::snprintf(nullptr, 0, "%lf", value);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%lf", value);
    text.resize(static_cast<std::size_t>(n));
    WriteValue(name, text);
  });
}

void HvStcReport::AddWarning(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, 1113, [&] { AddValue(HvStc_k_warningTag, text); });
}

void HvStcReport::AddError(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, 1114, [&] {
    // Before Begin and after End there is nowhere to put it, and that is not a failure.
    if (!openElements.empty())
      AddValue(HvStc_k_errorTag, text);
  });
}

void HvStcReport::AddStatus(int ok)
{
  k_unit.Guard(k_system, __LINE__, 1115,
               [&] { AddValue(HvStc_k_statusTag, ok == 1 ? HvStc_k_statusOk : HvStc_k_statusNok); });
}

void HvStcReport::Print(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, 1116, [&] {
    // The stream library's own probing (is standard output a terminal?) is no error of the run:
    // a successful print leaves the system error number as it found it.
    const int savedErrno = errno;
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (file != nullptr)
    {
      std::fwrite(text.data(), 1, text.size(), file);
      // A report that cannot be written is a failure, not a run that looks complete.
      if (std::fflush(file) != 0 || std::ferror(file) != 0)
      {
        std::clearerr(file);
        k_unit.Fail(k_system, __LINE__, 1116, fileName);
      }
    }
    errno = savedErrno;
  });
}

std::string HvStcReport::Escape(const std::string& value)
{
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();)
  {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c == '&') { out += "&amp;"; ++i; }
    else if (c == '<') { out += "&lt;"; ++i; }
    else if (c == '>') { out += "&gt;"; ++i; }
    else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') { out += "&#xFFFD;"; ++i; }
    else if (c == 0x7F) { out += "&#xFFFD;"; ++i; }
    else if (c < 0x80) { out += static_cast<char>(c); ++i; }
    else if (unsigned code = 0; const std::size_t n = Utf8Length(value, i, code))
    {
      // U+FFFE and U+FFFF are valid UTF-8 but no XML characters.
      if (code == 0xFFFE || code == 0xFFFF)
        out += "&#xFFFD;";
      else
        out.append(value, i, n);
      i += n;
    }
    else
    {
      // Not UTF-8: the byte is taken as a Latin-1 character.
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#x%02X;", c);
      out += ref;
      ++i;
    }
  }
  return out;
}

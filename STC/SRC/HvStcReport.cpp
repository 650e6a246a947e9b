#include "HvStcReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdio_ext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HvStcErrorMsg.h"
#include "HvStcSignal.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcReport", "1.11");
constexpr int k_system = HvStc_k_systemFoundation;
// The numbered names tried after the report's own name is taken: 1 to this one.
constexpr unsigned k_maxNumber = 100;

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one; code
// receives the character it encodes.
std::size_t Utf8Length(const std::string& s, std::size_t i, unsigned& code)
{
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  code = 0;
  if (c >= 0xC2 && c <= 0xDF)
  {
    n = 2;
    code = c & 0x1F;
    min = 0x80;
  }
  else if (c >= 0xE0 && c <= 0xEF)
  {
    n = 3;
    code = c & 0x0F;
    min = 0x800;
  }
  else if (c >= 0xF0 && c <= 0xF4)
  {
    n = 4;
    code = c & 0x07;
    min = 0x10000;
  }
  else
    return 0;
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

// XML name characters (XML 1.0, fifth edition), the colon left out.
bool IsNameStart(unsigned c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(unsigned c)
{
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

// Removes the file open on descriptor by its name, only while the name still holds that very file
// (another may have taken it since); true when it is removed.
bool RemoveWhileNamed(int descriptor, const std::string& name)
{
  struct stat opened = {};
  struct stat atName = {};
  return fstat(descriptor, &opened) == 0 && lstat(name.c_str(), &atName) == 0 && opened.st_dev == atName.st_dev &&
         opened.st_ino == atName.st_ino && unlink(name.c_str()) == 0;
}
} // namespace

std::string HvStcReport::ElementName(const std::string& name)
{
  for (std::size_t i = 0; i < name.size();)
  {
    unsigned code = static_cast<unsigned char>(name[i]);
    std::size_t n = 1;
    if (code >= 0x80 && (n = Utf8Length(name, i, code)) == 0)
      return HvStc_k_unnamedTag;
    if (!(i == 0 ? IsNameStart(code) : IsNameChar(code)))
      return HvStc_k_unnamedTag;
    i += n;
  }
  // An empty name (a catalogue that could not be read).
  return name.empty() ? HvStc_k_unnamedTag : name;
}

HvStcReport::HvStcReport()
    : bad(1), file(nullptr), failure(0), untold(false), depth(0), holding(false), heldOffset(-1), copyLost(false),
      copyUntold(false), copyFailure(0)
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
  failure = 0;
  untold = false;
  depth = 0;
  holding = false;
  held.clear();
  heldOffset = -1;
  heldElements.clear();
  copyLost = false;
  copyUntold = false;
  copyFailure = 0;
}

std::string HvStcReport::MakeFileName(const std::string& directory, const std::string& programPath,
                                      const HvPltTime& time, int milliseconds, long processId, unsigned number)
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
         (number != 0 ? "." + std::to_string(number) : std::string()) + ".xml";
}

void HvStcReport::Initialize(const std::string& directory, const std::string& programPath)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_initReportFailed, [&] {
    if (!openElements.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reportElementOpen);
    // An empty folder would put the report at the root of the file system.
    if (directory.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reportFolderEmpty);
    // One clock reading for both the seconds and the milliseconds of the name.
    timeval now{};
    gettimeofday(&now, nullptr);
    // Created exclusively, never through a link: the name is easy to foresee, so another user who
    // may write the folder could have put a link to a file of the user's there. A name taken gives
    // way to the same name with a number.
    std::string name;
    int created = -1;
    for (unsigned number = 0; number <= k_maxNumber && created < 0; ++number)
    {
      name = MakeFileName(directory, programPath, HvPltTime::FromUnix(now.tv_sec), static_cast<int>(now.tv_usec / 1000),
                          static_cast<long>(getpid()), number);
      created = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (created < 0 && errno != EEXIST)
        break;
    }
    if (created < 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotCreateReport, name);
    std::FILE* const stream = fdopen(created, "wb");
    // A stream of a descriptor just opened fails without memory only; the empty file made would
    // pass for a report, so it goes (while its name still holds it).
    if (stream == nullptr)
    {
      const int error = errno;
      RemoveWhileNamed(created, name);
      close(created);
      errno = error;
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotCreateReport, name);
    }
    if (file != nullptr)
      std::fclose(file);
    file = stream;
    fileName = name;
  });
}

std::string HvStcReport::Indent() const { return std::string(4 * openElements.size(), ' '); }

template <class F>
void HvStcReport::Operation(int line, int context, F&& body)
{
  k_unit.Guard(k_system, line, context, [&] {
    struct Depth
    {
      int& count;
      explicit Depth(int& count) : count(count) { ++count; }
      ~Depth() { --count; }
    } under(depth);
    body();
  });
  TellFailure();
}

void HvStcReport::TellFailure()
{
  if (depth != 0 || holding)
    return;
  if (untold)
  {
    untold = false;
    errno = failure; // the error service adds the number
    k_unit.Send(k_system, __LINE__, HvStcErrorMsg::k_cannotWriteReport, fileName);
  }
  // Told as a warning: the file keeps the whole report (and takes this warning while it is open).
  if (copyUntold)
  {
    copyUntold = false;
    k_unit.Warn(k_system, __LINE__, HvStcErrorMsg::k_reportCopyLost, std::strerror(copyFailure));
  }
}

void HvStcReport::WriteCopy(const std::string& text)
{
  if (copyLost)
    return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed as the file is, so that a copy that cannot be written is known while the run can say so.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
    return;
  copyFailure = errno;
  copyLost = true;
  copyUntold = true;
  std::clearerr(stdout);
  // What the stream still buffers would fail again when the process ends.
  __fpurge(stdout);
}

void HvStcReport::MarkFailed()
{
  failure = errno;
  bad = 1;
  untold = true;
  // The file-size limit that this file met is its failure, told as such: its signal does not stop
  // the run too, so that the copy still shows all that the run has to say.
  if (failure == EFBIG)
    HvStcSignal::Forget(SIGXFSZ);
  std::clearerr(file);
  // What the stream still buffers would otherwise be written when it closes, past any truncation.
  __fpurge(file);
}

void HvStcReport::Begin(const std::string& function, const std::string& comment, const HvPltTime& date)
{
  Operation(__LINE__, HvStcErrorMsg::k_beginReportFailed, [&] {
    if (!openElements.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reportElementOpen);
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
  Operation(__LINE__, HvStcErrorMsg::k_endReportFailed, [&] {
    if (openElements.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_noReportElementOpen);
    while (!openElements.empty())
      DecrementLevel();
  });
}

void HvStcReport::IncrementLevel(const std::string& name)
{
  Operation(__LINE__, HvStcErrorMsg::k_openElementFailed, [&] {
    const std::string shown = ElementName(name);
    Print(Indent() + "<" + shown + ">\n");
    openElements.push_back(shown);
  });
}

void HvStcReport::DecrementLevel()
{
  Operation(__LINE__, HvStcErrorMsg::k_closeElementFailed, [&] {
    if (openElements.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_noElementToClose);
    const std::string name = openElements.back();
    openElements.pop_back();
    Print(Indent() + "</" + name + ">\n");
  });
}

void HvStcReport::WriteValue(const std::string& name, const std::string& value)
{
  if (openElements.empty())
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_noElementForValue);
  const std::string shown = ElementName(name);
  Print(Indent() + "<" + shown + ">" + Escape(value) + "</" + shown + ">\n");
}

void HvStcReport::AddValue(const std::string& name, const std::string& value)
{
  Operation(__LINE__, HvStcErrorMsg::k_addValueFailed, [&] { WriteValue(name, value); });
}

void HvStcReport::AddValue(const std::string& name, int value)
{
  Operation(__LINE__, HvStcErrorMsg::k_addValueFailed, [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    WriteValue(name, text);
  });
}

void HvStcReport::AddValue(const std::string& name, double value)
{
  Operation(__LINE__, HvStcErrorMsg::k_addValueFailed, [&] {
    const int n = std::snprintf(nullptr, 0, "%lf", value);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%lf", value);
    text.resize(static_cast<std::size_t>(n));
    WriteValue(name, text);
  });
}

void HvStcReport::AddWarning(const std::string& text)
{
  Operation(__LINE__, HvStcErrorMsg::k_addWarningFailed, [&] { AddValue(HvStc_k_warningTag, text); });
}

void HvStcReport::AddError(const std::string& text)
{
  Operation(__LINE__, HvStcErrorMsg::k_addErrorFailed, [&] {
    // An error while the last lines are held back: the run fails after all, and they were never
    // written.
    Withdraw();
    // Before Begin and after End there is nowhere to put it, and that is not a failure.
    if (!openElements.empty())
      AddValue(HvStc_k_errorTag, text);
  });
}

void HvStcReport::AddStatus(int ok)
{
  Operation(__LINE__, HvStcErrorMsg::k_addStatusFailed, [&] {
    // A report file that lost lines cannot tell of a success.
    if (ok == 1 && bad != 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reportIncomplete, fileName);
    AddValue(HvStc_k_statusTag, ok == 1 ? HvStc_k_statusOk : HvStc_k_statusNok);
  });
}

void HvStcReport::EndFailed()
{
  try
  {
    AddStatus(0);
    End();
  }
  catch (HvStc_e_Error)
  {
  }
}

void HvStcReport::CheckWritten()
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_addStatusFailed, [&] {
    if (bad == 0)
      return;
    // Its failure, not yet told if it came in the held lines, is the run's first error.
    Withdraw();
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_reportIncomplete, fileName);
  });
}

void HvStcReport::Print(const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_printReportLineFailed, [&] {
    // The stream library's own probing (is standard output a terminal?) is no error of the run:
    // a print leaves the system error number as it found it.
    const int savedErrno = errno;
    if (holding)
      held += text;
    else
      WriteCopy(text);
    // A file that failed once is written no more; the copy goes on.
    if (file != nullptr && bad == 0)
    {
      std::fwrite(text.data(), 1, text.size(), file);
      if (std::fflush(file) != 0 || std::ferror(file) != 0)
        MarkFailed();
    }
    errno = savedErrno;
  });
}

void HvStcReport::Hold()
{
  if (holding)
    return;
  holding = true;
  held.clear();
  heldElements = openElements;
  // Every line is flushed as it is written: the stream's position is the file's size.
  heldOffset = file != nullptr && bad == 0 ? std::ftell(file) : -1;
}

void HvStcReport::Release()
{
  if (!holding)
    return;
  holding = false;
  const int savedErrno = errno;
  WriteCopy(held);
  held.clear();
  TellFailure();
  errno = savedErrno;
}

void HvStcReport::Withdraw()
{
  if (!holding)
    return;
  holding = false;
  const std::size_t heldSize = held.size();
  held.clear();
  openElements = heldElements;
  // Also after a failure inside the held lines: the file must not keep a status never earned.
  if (file != nullptr && heldOffset >= 0)
  {
    const int savedErrno = errno;
    if (ftruncate(fileno(file), heldOffset) != 0)
    {
      const int error = errno;
      if (bad == 0)
        MarkFailed();
      BlankHeld(heldSize, error);
    }
    else if (bad == 0 && std::fseek(file, heldOffset, SEEK_SET) != 0)
      MarkFailed();
    errno = savedErrno;
  }
  TellFailure();
}

void HvStcReport::BlankHeld(std::size_t size, int reason)
{
  // The lines written since Hold, or as many of them as reached the file.
  struct stat status = {};
  if (fstat(fileno(file), &status) == 0)
    size = std::min(size, static_cast<std::size_t>(std::max<off_t>(0, status.st_size - heldOffset)));
  if (size == 0)
    return;
  // Blanks, and a line end last: the file keeps its length and the lines before, without the
  // withdrawn ones.
  std::string blanks(size, ' ');
  blanks.back() = '\n';
  const ssize_t written = pwrite(fileno(file), blanks.data(), blanks.size(), heldOffset);
  const std::string where = fileName + " : ";
  if (written == static_cast<ssize_t>(blanks.size()))
  {
    k_unit.Send(k_system, __LINE__, HvStcErrorMsg::k_reportNotCutBack, where + std::strerror(reason));
    return;
  }
  const int error = written < 0 ? errno : ENOSPC;
  // A file that would tell of a success the run does not have goes, while its name still holds it.
  if (RemoveWhileNamed(fileno(file), fileName))
    k_unit.Send(k_system, __LINE__, HvStcErrorMsg::k_reportRemoved, where + std::strerror(error));
  else
    k_unit.Send(k_system, __LINE__, HvStcErrorMsg::k_reportKeepsWithdrawnLines, where + std::strerror(error));
}

std::string HvStcReport::Escape(const std::string& value)
{
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();)
  {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c == '&')
    {
      out += "&amp;";
      ++i;
    }
    else if (c == '<')
    {
      out += "&lt;";
      ++i;
    }
    else if (c == '>')
    {
      out += "&gt;";
      ++i;
    }
    else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
    {
      out += "&#xFFFD;";
      ++i;
    }
    else if (c == 0x7F)
    {
      out += "&#xFFFD;";
      ++i;
    }
    else if (c < 0x80)
    {
      out += static_cast<char>(c);
      ++i;
    }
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

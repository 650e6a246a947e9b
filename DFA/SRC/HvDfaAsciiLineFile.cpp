#include "HvDfaAsciiLineFile.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "HvDfaErrorMsg.h"
#include "HvStcSignal.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaAsciiLineFile", "1.9");
constexpr int k_system = HvStc_k_systemDataFile;

// Size of the buffer of a file opened for reading.
constexpr std::streamsize k_readBufferSize = 256 * 1024; // no-mutate: a capacity only

// The integer that atoi gives (leading white space, sign, digits; 0 without digits), kept
// inside the range of int where atoi would be undefined.
int ToInt(const std::string& text)
{
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  const bool outOfRange = errno == ERANGE;
  errno = 0;
  // no-mutate below: strtol gives LONG_MAX on overflow, above INT_MAX already
  if (value > INT_MAX || (outOfRange && value > 0)) // no-mutate: see above
    return INT_MAX;
  // no-mutate below: strtol gives LONG_MIN on overflow, below INT_MIN already
  if (value < INT_MIN || (outOfRange && value < 0)) // no-mutate: see above
    return INT_MIN;
  return static_cast<int>(value);
}

double ToDouble(const std::string& text)
{
  const double value = std::strtod(text.c_str(), nullptr);
  // A value out of range is not a failure of the file: leave no trace in errno for the log.
  errno = 0;
  return value;
}
} // namespace

HvDfaAsciiLineFile::HvDfaAsciiLineFile(const std::string& fileName) : fileName(fileName), lineCount(0) {}

// The stream is closed while its buffer, a member destroyed before the stream, still exists.
HvDfaAsciiLineFile::~HvDfaAsciiLineFile()
{
  if (is_open())
    close();
}

namespace
{
// The powers of ten that a double holds exactly.
constexpr double k_exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits that a double holds exactly as a whole number.
constexpr int k_exactDigits = 15;

// A plain decimal number, [-]digits[.digits] with at most 15 digits and no exponent, read by
// Clinger's rule: its digits as a whole number and its power of ten are both exact, so one
// division gives the correctly rounded value, which is strtod's. False for any other text, and
// when the number goes on with what strtod might still read (an exponent, a hexadecimal "x").
bool ParsePlainDecimal(const char* begin, const char* end, double& value, std::size_t& used)
{
  const char* c = begin;
  const bool negative = c != end && *c == '-';
  if (negative)
    ++c;
  // The whole part, then the decimals after a point; more than 15 digits in all are never used.
  std::uint64_t digits = 0;
  const char* const whole = c;
  for (; c != end && *c >= '0' && *c <= '9'; ++c)
    digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
  const long wholeDigits = static_cast<long>(c - whole);
  long decimals = 0;
  if (c != end && *c == '.')
  {
    const char* const fraction = ++c;
    for (; c != end && *c >= '0' && *c <= '9'; ++c)
      digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
    decimals = static_cast<long>(c - fraction);
  }
  const long count = wholeDigits + decimals;
  if (count == 0 || count > k_exactDigits || (c != end && (*c == 'e' || *c == 'E' || *c == 'x' || *c == 'X')))
    return false;
  const double magnitude = static_cast<double>(digits) / k_exactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  used = static_cast<std::size_t>(c - begin);
  return true;
}
} // namespace

namespace
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Eight characters at a time: the high bit of each byte of the word that holds the separator, the
// first one lowest. x is 0 in exactly those bytes, and no carry crosses a byte.
constexpr bool k_byWords = true;
inline std::uint64_t SeparatorBits(const char* eight, std::uint64_t pattern)
{
  constexpr std::uint64_t k_low7 = 0x7f7f7f7f7f7f7f7fULL;
  std::uint64_t word = 0; // no-mutate: every byte is copied in next
  std::memcpy(&word, eight, 8);
  const std::uint64_t x = word ^ pattern;
  return ~(((x & k_low7) + k_low7) | x | k_low7);
}
inline std::size_t FirstByte(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits) >> 3); }
#else
// One character at a time.
constexpr bool k_byWords = false;
// no-mutate below: not built on a little-endian machine
inline std::uint64_t SeparatorBits(const char*, std::uint64_t) { return 0; } // no-mutate: see above
inline std::size_t FirstByte(std::uint64_t) { return 0; }
#endif
} // namespace

void HvDfaAsciiLineFile::SplitViews(std::string_view line, char separator, std::vector<std::string_view>& pieces,
                                    int skipEmpty)
{
  const char* const text = line.data();
  const std::size_t size = line.size();
  // The pieces overwrite those of the line before, the vector grows when they run out, and it is
  // cut to the pieces at the end: a vector reused from line to line hardly grows.
  std::size_t places = pieces.size();
  std::string_view* out = pieces.data();
  std::size_t count = 0;
  std::size_t start = 0;
  const bool keepEmpty = skipEmpty == 0;
  const auto cut = [&](std::size_t end) {
    if (end > start || keepEmpty)
    {
      if (count == places)
      {
        pieces.resize(places * 2 + 8); // no-mutate: a capacity only
        places = pieces.size();
        out = pieces.data();
      }
      // Built in place: a view made aside and copied in costs a stalled 16-byte load per piece.
      out[count] = std::string_view(text + start, end - start);
      ++count;
    }
    start = end + 1;
  };
  const std::size_t words = k_byWords ? size / 8 * 8 : 0; // no-mutate: the other road is a big-endian machine's
  const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(separator);
  for (std::size_t at = 0; at < words; at += 8)
  {
    std::uint64_t found = SeparatorBits(text + at, pattern);
    // no-mutate below: the bits are bytes' high bits, which less 1 or less 2 clear alike
    for (; found != 0; found &= found - 1) // no-mutate: see above
      cut(at + FirstByte(found));
  }
  for (std::size_t at = words; at < size; ++at)
    if (text[at] == separator)
      cut(at);
  if (start < size)
    cut(size);
  pieces.resize(count);
}

double HvDfaAsciiLineFile::ParseDouble(std::string_view text, std::size_t& used, bool& outOfRange)
{
  double value = 0.0;
  const char* const begin = text.data();
  if (ParsePlainDecimal(begin, begin + text.size(), value, used))
  {
    outOfRange = false;
    return value;
  }
  const std::from_chars_result read = std::from_chars(begin, begin + text.size(), value);
  // Both are correctly rounded, so a normal finite number read in decimal is strtod's value.
  // Everything else goes to strtod itself: leading blanks or "+", hexadecimal, zero (which may
  // stand for an underflow), tiny or huge values, infinity, no number at all.
  // no-mutate below: the quick road only saves time, strtod reads the same value
  if (read.ec == std::errc() && std::isfinite(value) && std::fabs(value) >= DBL_MIN) // no-mutate: see above
  {
    used = static_cast<std::size_t>(read.ptr - begin);
    outOfRange = false;
    return value;
  }
  // strtod reads a terminated text; numbers are short, so the copy stays on the stack.
  char shortText[64]; // no-mutate: any size that holds a short number
  std::string longText;
  const char* terminated = shortText;
  // no-mutate below: either buffer gives the same text; an overrun seen by the sanitizer only
  if (text.size() < sizeof shortText) // no-mutate: see above
  {
    std::memcpy(shortText, begin, text.size());
    shortText[text.size()] = '\0';
  }
  else
  {
    longText.assign(text);
    terminated = longText.c_str();
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtod(terminated, &end);
  outOfRange = errno == ERANGE;
  // Out of range is the caller's to judge: leave no trace in errno for the log.
  errno = 0;
  used = static_cast<std::size_t>(end - terminated);
  return value;
}

std::string HvDfaAsciiLineFile::LineComplement(const std::string& what) const
{
  return what + " (line : " + HvStcTools_ToString(lineCount, "%d") + ")";
}

void HvDfaAsciiLineFile::FailOnReadError(int error) const
{
  if (!bad())
    return;
  // A refused read sets errno; without it the stream failed on its own, which a failing disk explains best.
  // no-mutate below: errno is 0 only when the stream fails on its own, which no test can bring about
  const int reason = error != 0 ? error : EIO; // no-mutate: see above
  k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_readRefused,
              LineComplement(fileName + " : " + std::strerror(reason)));
}

void HvDfaAsciiLineFile::Open(HvDfaAsciiLineFile_e_openMode mode)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_openFailed, [&] {
    std::ios::openmode streamMode = std::ios::in;
    int firstLine = 0;
    if (mode == HvDfaAsciiLineFile_e_write)
    {
      streamMode = std::ios::out | std::ios::trunc;
      firstLine = 1;
    }
    else if (mode == HvDfaAsciiLineFile_e_append)
    {
      streamMode = std::ios::out | std::ios::app;
      firstLine = 1;
    }
    // Reading goes through a larger buffer than the stream's own: fewer calls to the system.
    if (mode == HvDfaAsciiLineFile_e_read) // no-mutate: a buffer only, the same lines either way
    {
      if (readBuffer == nullptr) // no-mutate: a buffer only: without it the same lines come unbuffered
        readBuffer = std::make_unique<char[]>(k_readBufferSize);
      rdbuf()->pubsetbuf(readBuffer.get(), k_readBufferSize);
    }
    // Watched from before the open: an open of a fifo waits for a writer, the first read for data.
    if (mode == HvDfaAsciiLineFile_e_read)
      input = std::make_unique<HvStcSignal::Input>(fileName.c_str());
    open(fileName, streamMode);
    if (fail() || bad())
    {
      // An open that an end signal ended (a fifo that no writer opens) fails by that signal.
      HvStcSignal::CheckPending();
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_cannotOpenFile, fileName);
    }
    currentLine.clear(); // no-mutate: emptied by Close already, and a file is opened closed
    lineCount = firstLine;
  });
}

void HvDfaAsciiLineFile::Close()
{
  // no-mutate below: nothing in it fails, so its context message is never sent
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_closeFailed, [&] { // no-mutate: see above
    close();
    input.reset();
    currentLine.clear();
    lineCount = 0;
  });
}

namespace
{
// The get area of a stream's buffer, read in place: its protected members reached through a class
// derived from the buffer's, as pointers to members that any buffer then answers.
struct GetArea : std::streambuf
{
  static const char* Next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
  static const char* End(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
  static void Take(std::streambuf& buffer, std::size_t count) { (buffer.*&GetArea::gbump)(static_cast<int>(count)); }
};
} // namespace

HvDfaAsciiLineFile::LineEnd HvDfaAsciiLineFile::TakeLine(std::string& line, int& error)
{
  line.clear();
  std::streambuf& buffer = *rdbuf();
  try
  {
    for (;;)
    {
      const char* const next = GetArea::Next(buffer);
      const std::size_t available = static_cast<std::size_t>(GetArea::End(buffer) - next);
      // The block is used up (or never filled): the buffer reads the next one.
      if (available == 0)
      {
        if (buffer.sgetc() == traits_type::eof())
        {
          // An end of the file that gave no character is a failed read too, as a stream sees it.
          setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
          return LineEnd::endOfFile;
        }
        continue;
      }
      const std::size_t look = std::min(available, k_maxLineLength - line.size());
      const char* const feed = static_cast<const char*>(std::memchr(next, '\n', look));
      if (feed != nullptr)
      {
        const std::size_t length = static_cast<std::size_t>(feed - next);
        line.append(next, length);
        GetArea::Take(buffer, length + 1);
        return LineEnd::lineFeed;
      }
      line.append(next, look);
      GetArea::Take(buffer, look);
      // The longest line: only a line feed or the end of the file may follow it.
      if (line.size() == k_maxLineLength)
      {
        const traits_type::int_type after = buffer.sgetc();
        if (after == traits_type::eof())
        {
          setstate(std::ios::eofbit);
          return LineEnd::endOfFile;
        }
        if (after != '\n')
        {
          setstate(std::ios::failbit);
          return LineEnd::tooLong;
        }
        buffer.sbumpc();
        return LineEnd::lineFeed;
      }
    }
  }
  catch (const std::ios_base::failure& failure)
  {
    // The file's buffer throws when the system refuses a read, with the system's error number.
    setstate(std::ios::badbit);
    error = failure.code().value();
    return LineEnd::endOfFile;
  }
}

// The length of a line without the carriage returns at its end, which belong to the line end.
std::size_t HvDfaAsciiLineFile::WithoutCarriageReturns(const char* line, std::size_t length)
{
  while (length > 0 && line[length - 1] == '\r')
    --length;
  return length;
}

void HvDfaAsciiLineFile::ReadLine()
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readLineFailed, [&] {
    // Safe point: a character read of a reader's own (comments, blanks between series) that an end
    // signal ended met the end of its input; the signal, not that end, stops the read.
    HvStcSignal::CheckPending();
    // A character read of a reader's own that the system refused.
    FailOnReadError(errno);
    // A stream in its fail state without the end of the file (never opened, or its open
    // failed) would read nothing forever: it has nothing left to read either.
    if (eof() || fail())
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_readBeyondEnd);
    // Most lines end inside the block that the buffer holds: taken from it at once.
    std::streambuf& buffer = *rdbuf();
    const char* const next = GetArea::Next(buffer);
    const std::size_t available = static_cast<std::size_t>(GetArea::End(buffer) - next);
    // An empty block may have no place at all (a buffer that read nothing yet).
    const char* const feed =
        available == 0 ? nullptr
                       : static_cast<const char*>(std::memchr(next, '\n', std::min(available, k_maxLineLength)));
    if (feed != nullptr)
    {
      const std::size_t length = static_cast<std::size_t>(feed - next);
      GetArea::Take(buffer, length + 1);
      HvStcSignal::CheckPending(); // safe point: a recorded end-of-application signal ends the read here
      currentLine.assign(next, WithoutCarriageReturns(next, length));
      ++lineCount;
      return;
    }
    // A line across blocks, at the end of the file or too long: read aside, so that a line that
    // fails leaves the current line as it was.
    int error = 0;
    const LineEnd end = TakeLine(nextLine, error);
    HvStcSignal::CheckPending(); // safe point: a recorded end-of-application signal ends the read here
    // What was read before a refused read is no line.
    FailOnReadError(error);
    if (end == LineEnd::tooLong)
    {
      ++lineCount;
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_lineTooLong, LineComplement(std::to_string(k_maxLineLength)));
    }
    nextLine.resize(WithoutCarriageReturns(nextLine.data(), nextLine.size()));
    currentLine.swap(nextLine);
    ++lineCount;
  });
}

int HvDfaAsciiLineFile::CheckEof()
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_endOfFileTestFailed, [&] {
    if (eof())
      return 1; // no-mutate: any value but 0 says the end
    // A read that gives nothing has met the end of the file (or a stream that cannot be read).
    if (get() == traits_type::eof())
    {
      FailOnReadError(errno); // no-mutate: the next line read makes the same check
      return 1;               // no-mutate: any value but 0 says the end
    }
    unget();
    return 0;
  });
}

void HvDfaAsciiLineFile::WriteLine(const std::string& text, int strip)
{
  if (strip == 1)
    currentLine.resize(HvStcTools_StripTrailingBlanks(currentLine).size());
  *this << currentLine << text;
  currentLine.clear();
  ++lineCount;
}

std::string HvDfaAsciiLineFile::ExtractStringValue(const std::string& line, int check, unsigned int position,
                                                   unsigned int length, int strip) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_extractTextFailed, [&] {
    const std::size_t size = line.size();
    // Compared as size - position, so a huge length cannot wrap the end of the field.
    const bool inside = position < size && (length == k_toEndOfLine || length <= size - position);
    if (!inside)
    {
      if (check != 1)
        return std::string();
      if (position >= size)
        k_unit.Send(k_system, __LINE__, HvDfaErrorMsg::k_fieldStartsBeyondLine,
                    LineComplement(std::to_string(position)));
      else
        k_unit.Send(k_system, __LINE__, HvDfaErrorMsg::k_fieldRunsPastLine, LineComplement(std::to_string(length)));
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_line, line);
    }
    std::string field = length == k_toEndOfLine ? line.substr(position) : line.substr(position, length);
    return strip == 1 ? std::string(HvStcTools_StripBlanks(field)) : field;
  });
}

int HvDfaAsciiLineFile::ExtractIntValue(const std::string& line, int check, unsigned int position,
                                        unsigned int length) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_extractIntegerFailed,
                      [&] { return ToInt(ExtractStringValue(line, check, position, length, 1)); });
}

double HvDfaAsciiLineFile::ExtractDoubleValue(const std::string& line, int check, unsigned int position,
                                              unsigned int length) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_extractRealFailed,
                      [&] { return ToDouble(ExtractStringValue(line, check, position, length, 1)); });
}

std::string HvDfaAsciiLineFile::GetStringValue(unsigned int position, unsigned int length, int strip) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getTextFailed,
                      [&] { return ExtractStringValue(currentLine, 1, position, length, strip); });
}

std::string HvDfaAsciiLineFile::GetStringValueNoCheck(unsigned int position, unsigned int length, int strip) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getTextUncheckedFailed,
                      [&] { return ExtractStringValue(currentLine, 0, position, length, strip); });
}

int HvDfaAsciiLineFile::GetIntValue(unsigned int position, unsigned int length) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getIntegerFailed,
                      [&] { return ExtractIntValue(currentLine, 1, position, length); });
}

int HvDfaAsciiLineFile::GetIntValueNoCheck(unsigned int position, unsigned int length) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getIntegerUncheckedFailed,
                      [&] { return ExtractIntValue(currentLine, 0, position, length); });
}

double HvDfaAsciiLineFile::GetDoubleValue(unsigned int position, unsigned int length) const
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getRealFailed,
                      [&] { return ExtractDoubleValue(currentLine, 1, position, length); });
}

double HvDfaAsciiLineFile::GetDoubleValueNoCheck(unsigned int position, unsigned int length) const
{
  // no-mutate below: the unchecked read cannot fail, so its context message is never sent
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getRealUncheckedFailed, // no-mutate: see above
                      [&] { return ExtractDoubleValue(currentLine, 0, position, length); });
}

void HvDfaAsciiLineFile::InsertStringValue(std::string& line, const std::string& text, unsigned int position,
                                           unsigned int length) const
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_insertTextFailed, [&] {
    if (line.size() < position)
      line.resize(position, ' ');
    std::string value = text;
    if (length == k_toEndOfLine)
      length = static_cast<unsigned int>(text.size());
    else
      value.resize(length, ' ');
    // Replaces as many of the length characters as the line holds; the line grows past its end.
    line.replace(position, length, value);
  });
}

void HvDfaAsciiLineFile::SetStringValue(const std::string& text, unsigned int position, unsigned int length)
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_setTextFailed, [&] {
    InsertStringValue(currentLine, text, position, length);
  }); // no-mutate: the insertion cannot fail, so its context message is never sent
}

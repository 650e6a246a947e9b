/*
 * String, time and text helpers for the converter: formatted numbers, day offsets from a reference
 * time, whole-text regular-expression matching, replacement, splitting, trimming, case mapping and
 * escaping of control characters. Failures go through the unit's messages and end in
 * HvStc_e_errorRaised.
 */
#include "HvStcTools.h"

#include <regex.h>

#include <cctype>
#include <cmath>
#include <cstdio>

#include "HvStcErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcTools", "1.17", "08/10/24");
constexpr int k_system = HvStc_k_systemFoundation;

template <class V>
std::string Format(const std::string& format, V value)
{
  // Measured first, so any length fits (the largest double with "%lf" takes 316 characters).
  const int n = std::snprintf(nullptr, 0, format.c_str(), value);
  if (n <= 0)
    return std::string();
  // The extra byte holds the NUL that snprintf writes; the resize below drops it.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(&text[0], text.size(), format.c_str(), value);
  text.resize(static_cast<std::size_t>(n));
  return text;
}
} // namespace

std::string HvStcTools_ToString(const HvPltTime& time, const std::string& format) { return time.Format(format); }

std::string HvStcTools_ToString(int value, const std::string& format) { return Format(format, value); }

std::string HvStcTools_ToString(double value, const std::string& format) { return Format(format, value); }

double HvStcTools_ToJuld(const HvPltTime& time, const HvPltTime& reference)
{
  const std::int64_t difference = time.Seconds() - reference.Seconds();
  // The whole-second difference in days, so 129600 seconds give 1.5.
  return static_cast<double>(difference) / 86400.0;
}

HvPltTime HvStcTools_ToDate(double days, const HvPltTime& reference)
{
  // Rounded to the nearest whole second; a NaN also fails the test below and gives the default
  // time.
  const double seconds = std::rint(days * 86400.0);
  // Far beyond any representable date: the result is not a valid time.
  if (!(std::fabs(seconds) < 9.0e15))
    return HvPltTime();
  return HvPltTime(reference.Seconds() + static_cast<std::int64_t>(seconds));
}

int HvStcTools_Match(const std::string& text, const std::string& pattern, int caseSensitive)
{
  return k_unit.Guard(k_system, HvStcUnit::k_stamped, HvStcErrorMsg::k_matchFailed, [&] {
    regex_t expression;
    const int flags = REG_EXTENDED | (caseSensitive == 0 ? REG_ICASE : 0);
    if (regcomp(&expression, pattern.c_str(), flags) != 0)
      k_unit.Fail(k_system, HvStcUnit::k_stamped, HvStcErrorMsg::k_badRegularExpression);
    regmatch_t match{};
    const int found = regexec(&expression, text.c_str(), 1, &match, 0);
    regfree(&expression);
    // Only a match that covers the whole text counts: "ab" against the pattern "a" finds "a" at 0
    // but ends at 1, not 2, so the result is 0.
    return found == 0 && match.rm_so == 0 && static_cast<std::size_t>(match.rm_eo) == text.size() ? 1 : 0;
  });
}

std::string HvStcTools_ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
  // An empty searched text would be found forever.
  if (from.empty())
    k_unit.Fail(k_system, HvStcUnit::k_stamped, HvStcErrorMsg::k_emptyTextToReplace);
  std::string result = text;
  // When the replacement holds the searched text, it would be found again inside itself.
  const bool recursive = to.find(from) != std::string::npos;
  std::size_t position = result.find(from);
  while (position != std::string::npos)
  {
    result.replace(position, from.size(), to);
    // Searching again from the start finds nothing before the first place a new occurrence
    // can overlap; a replacement that holds the searched text is stepped over, or the search
    // would never end.
    std::size_t restart = position + to.size();
    if (!recursive)
      restart = position >= from.size() - 1 ? position - (from.size() - 1) : 0;
    position = result.find(from, restart);
  }
  return result;
}

std::string HvStcTools_TruncIfNeeded(const std::string& text, unsigned int length)
{
  return text.size() > length ? text.substr(0, length) : text;
}

std::string HvStcTools_ToUpper(const std::string& text)
{
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string HvStcTools_ToLower(const std::string& text)
{
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

void HvStcTools_Split(const std::string& text, char separator, std::vector<std::string>& pieces, int skipEmpty)
{
  pieces.clear();
  std::size_t start = 0;
  for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start))
  {
    // With skipEmpty at 0, "a;;b" gives "a", "" and "b"; a separator at the end adds no empty
    // piece after it.
    if (end > start || skipEmpty == 0)
      pieces.emplace_back(text, start, end - start);
    start = end + 1;
  }
  // The piece after the last separator only when it holds something.
  if (start < text.size())
    pieces.emplace_back(text, start);
}

std::string_view HvStcTools_StripBlanks(std::string_view text) { return HvStcTools_StripBlanks(text, " "); }

std::string_view HvStcTools_StripBlanks(std::string_view text, std::string_view blanks)
{
  const std::size_t first = text.find_first_not_of(blanks);
  // Nothing but blanks.
  if (first == std::string_view::npos)
    return std::string_view();
  // find_last_not_of cannot be npos here, since at least one character is not a blank.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view HvStcTools_StripTrailingBlanks(std::string_view text)
{
  // npos + 1 is 0: nothing but blanks leaves nothing.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

int HvStcTools_PlaceIn(const std::vector<std::string>& list, const std::string& text)
{
  const auto found = std::find(list.begin(), list.end(), text);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool HvStcTools_IsControl(char c)
{
  const unsigned char code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

std::string HvStcTools_EscapeControls(const std::string& text)
{
  std::string out;
  out.reserve(text.size()); // no-mutate: a capacity only
  for (const char c : text)
  {
    // A tab keeps a line a line.
    if (!HvStcTools_IsControl(c) || c == '\t')
    {
      out += c;
      continue;
    }
    char escaped[8]; // no-mutate: room enough for "\xHH" and its NUL
    // Each control character other than the tab becomes four visible characters: a new line gives
    // "\x0A".
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += escaped;
  }
  return out;
}

double HvStcTools_Round(double value, double step)
{
  if (step == 0.0)
    return value;
  // Nearest multiple of step, a half going to the even one: 7.4 with step 2 gives rint(3.7) = 4,
  // so 8.
  return std::rint(value / step) * step;
}

void HvStcTools_SortFailed(int number)
{
  k_unit.Send(k_system, HvStcUnit::k_stamped, number);
  // The message is sent first, so it is on record before the exception unwinds.
  throw HvStc_e_errorRaised;
}

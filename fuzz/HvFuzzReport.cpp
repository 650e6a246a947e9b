// The run report's escaping: whatever bytes a value holds, the text written between the tags
// is well-formed XML character data (UTF-8, XML characters only, markup only as references),
// and a value that is valid UTF-8 of XML characters without markup passes unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HvFuzzSupport.h"
#include "HvStcReport.h"

namespace
{
bool IsXmlChar(std::uint32_t c)
{
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one UTF-8 character at text[i] (strictly: shortest form, no surrogates); returns its
// length, 0 when the bytes there are not one.
std::size_t Decode(const std::string& text, std::size_t i, std::uint32_t& code)
{
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (c < 0x80) { code = c; return 1; }
  if (c >= 0xC2 && c <= 0xDF) { n = 2; code = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; code = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; code = c & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > text.size())
    return 0;
  for (std::size_t k = 1; k < n; ++k)
  {
    const unsigned char d = static_cast<unsigned char>(text[i + k]);
    if ((d & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (d & 0x3F);
  }
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  return n;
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

void CheckCharacterData(const std::string& value, const std::string& text)
{
  for (std::size_t i = 0; i < text.size();)
  {
    if (text[i] == '<' || text[i] == '>')
      HvFuzz::Broken("markup character in a value");
    if (text[i] == '&')
    {
      i = PassReference(text, i);
      if (i == 0)
        HvFuzz::Broken("malformed reference in a value");
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t n = Decode(text, i, code);
    if (n == 0 || !IsXmlChar(code))
      HvFuzz::Broken("a value written with a byte that is not an XML character: " + value);
    i += n;
  }
}

bool IsPlain(const std::string& value)
{
  for (std::size_t i = 0; i < value.size();)
  {
    std::uint32_t code = 0;
    const std::size_t n = Decode(value, i, code);
    if (n == 0 || !IsXmlChar(code) || code == '&' || code == '<' || code == '>' || code == 0x7F)
      return false;
    i += n;
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string value(reinterpret_cast<const char*>(data), size);
  const std::string written = HvStcReport::Escape(value);
  CheckCharacterData(value, written);
  if (IsPlain(value) && written != value)
    HvFuzz::Broken("valid UTF-8 without markup changed by the escaping");
  return 0;
}

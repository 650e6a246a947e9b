// The run report's escaping: whatever bytes a value holds, the text written between the tags
// is well-formed XML character data (UTF-8, XML characters only, markup only as references),
// and a value that is valid UTF-8 of XML characters without markup passes unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "HvFuzzSupport.h"
#include "HvStcReport.h"

namespace
{
bool IsPlain(const std::string& value)
{
  for (std::size_t i = 0; i < value.size();)
  {
    std::uint32_t code = 0;
    const std::size_t n = HvFuzz::DecodeUtf8(value, i, code);
    if (n == 0 || !HvFuzz::IsXmlChar(code) || code == '&' || code == '<' || code == '>' || code == 0x7F)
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
  HvFuzz::CheckXmlCharacterData(written, value);
  if (IsPlain(value) && written != value)
    HvFuzz::Broken("valid UTF-8 without markup changed by the escaping");
  return 0;
}

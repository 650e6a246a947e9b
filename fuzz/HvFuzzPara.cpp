// The block parameter text: any text is enumerated block by block, looked up and flattened.
// Every outcome is a result or HvStc_e_Error; any other exception ends the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HvFuzzSupport.h"
#include "HvStcAccessFilePara.h"
#include "HvStcError.h"

namespace
{
// At most this many blocks are enumerated and looked up again (a lookup walks from the start).
constexpr std::size_t k_lookups = 64;

void Enumerate(const std::string& text)
{
  HvStcAccessFilePara para;
  para.SetByString(text);
  // The first value of each identifier, in text order.
  std::map<std::string, std::string> firstValues;
  std::string ident;
  std::string value;
  std::size_t count = 0;
  try
  {
    for (int found = para.First(ident, value); found != 0 && count < k_lookups; found = para.Next(ident, value))
    {
      if (ident.empty())
        HvFuzz::Broken("a block read with an empty identifier");
      firstValues.emplace(ident, value);
      ++count;
    }
  }
  catch (HvStc_e_Error)
  {
  }
  // Every identifier met is found again, with the value of its first block.
  for (const auto& [name, first] : firstValues)
  {
    std::string found;
    if (para.FindBloc(name, found) != 1 || found != first)
      HvFuzz::Broken("FindBloc does not find the first block " + name);
  }
}

void Flatten(const std::string& text)
{
  HvStcAccessFilePara para;
  para.SetByString(text);
  std::vector<std::string> idents{"kept"};
  std::vector<std::string> values{"kept"};
  try
  {
    para.ReadAllIdentsValues(idents, values);
  }
  catch (HvStc_e_Error)
  {
    // A failure leaves the lists as they were.
    if (idents.size() != 1 || values.size() != 1)
      HvFuzz::Broken("a failed flattening changed the lists");
    return;
  }
  if (idents.size() != values.size() || idents[0] != "kept")
    HvFuzz::Broken("the flattening gave lists of different lengths or dropped an entry");
  for (std::size_t i = 1; i < idents.size(); ++i)
    if (idents[i].find_first_of(" \t\n") != std::string::npos)
      HvFuzz::Broken("a flattened identifier holds a separator");

  // The same leaves with the ignored words collected; each word is a whole word of a line of
  // the text.
  std::vector<std::string> sameIdents{"kept"};
  std::vector<std::string> sameValues{"kept"};
  std::vector<HvStcIgnoredWord> ignored;
  para.ReadAllIdentsValues(sameIdents, sameValues, ignored);
  if (sameIdents != idents || sameValues != values)
    HvFuzz::Broken("collecting the ignored words changed the leaves");
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  for (const HvStcIgnoredWord& word : ignored)
    if (word.word.empty() || word.word.find_first_of(" \t\n\r") != std::string::npos || word.line < 1 ||
        word.line > lines || text.find(word.word) == std::string::npos)
      HvFuzz::Broken("an ignored word is empty, holds a separator, or stands on no line of the text");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HvFuzz::Initialize();
  HvFuzz::ResetServices();
  const std::string text(reinterpret_cast<const char*>(data), size);
  Enumerate(text);
  Flatten(text);
  return 0;
}

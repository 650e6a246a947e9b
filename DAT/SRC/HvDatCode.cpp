#include "HvDatCode.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// The numbers by text (the keys view the entries' own texts) and the numbers given back.
struct Pool
{
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  std::vector<std::uint32_t> freeNumbers;
  // Number 0 is the empty code's: its place in the table stays null.
  std::vector<HvDatCode::Entry*> entries{nullptr};
};

// Built at the first use, so that codes work from any unit's static initialisation, and never
// destroyed, so that codes destroyed at the end of the process still find it.
Pool& ThePool()
{
  static Pool* const pool = new Pool;
  return *pool;
}
} // namespace

HvDatCode::HvDatCode(std::string_view text) : number(0)
{
  // The empty text is the empty code.
  if (text.empty())
    return;
  Pool& pool = ThePool();
  entries = &pool.entries;
  const auto found = pool.numbers.find(text);
  if (found != pool.numbers.end())
  {
    number = found->second;
    ++EntryOf(number).uses;
    return;
  }
  auto created = std::make_unique<Entry>();
  created->text.assign(text.data(), text.size());
  created->uses = 1;
  std::uint32_t given = 0;
  if (pool.freeNumbers.empty())
  {
    given = static_cast<std::uint32_t>(pool.entries.size());
    pool.entries.push_back(nullptr);
  }
  else
  {
    given = pool.freeNumbers.back();
    pool.freeNumbers.pop_back();
  }
  pool.numbers.emplace(std::string_view(created->text), given);
  pool.entries[given] = created.release();
  number = given;
}

void HvDatCode::Drop(std::uint32_t unused) noexcept
{
  Pool& pool = ThePool();
  Entry* const entry = pool.entries[unused];
  pool.numbers.erase(std::string_view(entry->text));
  pool.entries[unused] = nullptr;
  pool.freeNumbers.push_back(unused);
  delete entry;
}

// Built at the first use, like the pool.
const std::string& HvDatCode::EmptyText()
{
  static const std::string* const text = new std::string;
  return *text;
}

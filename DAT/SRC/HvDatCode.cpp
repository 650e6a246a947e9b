#include "HvDatCode.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// The entries by text (the keys view the entries' own texts) and the numbers given back.
struct Pool
{
  std::unordered_map<std::string_view, HvDatCode::Entry*> entries;
  std::vector<int> freeNumbers;
  int nextNumber = 1;
};

// Built at the first use, so that codes work from any unit's static initialisation, and never
// destroyed, so that codes destroyed at the end of the process still find it.
Pool& ThePool()
{
  static Pool* const pool = new Pool;
  return *pool;
}
} // namespace

HvDatCode::HvDatCode(std::string_view text) : entry(nullptr)
{
  // The empty text is the empty code.
  if (text.empty())
    return;
  Pool& pool = ThePool();
  const auto found = pool.entries.find(text);
  if (found != pool.entries.end())
  {
    entry = found->second;
    ++entry->uses;
    return;
  }
  auto created = std::make_unique<Entry>();
  created->text.assign(text.data(), text.size());
  created->uses = 1;
  if (pool.freeNumbers.empty())
    created->number = pool.nextNumber++;
  else
  {
    created->number = pool.freeNumbers.back();
    pool.freeNumbers.pop_back();
  }
  pool.entries.emplace(std::string_view(created->text), created.get());
  entry = created.release();
}

void HvDatCode::Drop(Entry* unused) noexcept
{
  Pool& pool = ThePool();
  pool.entries.erase(std::string_view(unused->text));
  pool.freeNumbers.push_back(unused->number);
  delete unused;
}

// Built at the first use, like the pool.
const std::string& HvDatCode::EmptyText()
{
  static const std::string* const text = new std::string;
  return *text;
}

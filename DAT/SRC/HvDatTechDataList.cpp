/*
 * Keeps an ordered list of HvDatTechData entries keyed by code and dimension level. Removal only
 * marks a slot dead, and a map from key to slot serves key lookups without moving anything.
 * Compact squeezes out dead slots and rebuilds the map, and every method that takes or returns a
 * position compacts first, so positions count live entries only. Adding an entry whose key already
 * exists drops the old one and appends the new one at the end. Because lookups may compact, the
 * slots, flags and map also change through a const list.
 */
#include "HvDatTechDataList.h"

#include <algorithm>

#include "HvDatErrorMsg.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatTechDataList", "1.3");
constexpr int k_system = HvStc_k_systemDataModel;
constexpr char k_levelFormat[] = "-%d";
} // namespace

HvDatTechDataList::HvDatTechDataList() = default;

HvDatTechDataList::HvDatTechDataList(const HvDatTechDataList& other) = default;

HvDatTechDataList& HvDatTechDataList::operator=(const HvDatTechDataList& other) = default;

HvDatTechDataList::~HvDatTechDataList() = default;

// entries still holds dead slots until the next compaction, so they are subtracted: 5 slots with 2
// dead give a count of 3.
int HvDatTechDataList::GetTechDataCount() const { return static_cast<int>(entries.size() - deadCount); }

std::size_t HvDatTechDataList::Find(const std::string& code, int level) const
{
  const auto found = index.find(Key{code, level});
  return found == index.end() ? k_noSlot : found->second;
}

// When the key is already mapped, the lower slot is kept, so the index maps each key to its lowest
// live slot; sharedKeys tells Unlink that a later duplicate may have to take over.
void HvDatTechDataList::Link(std::size_t slot) const
{
  const auto placed = index.try_emplace(KeyOf(entries[slot]), slot);
  if (placed.second)
    return;
  // A second entry of that key: the index keeps the first.
  sharedKeys = true;
  if (slot < placed.first->second)
    placed.first->second = slot;
}

// Does nothing when the index points at another slot of the same key, because that lower slot
// stays first.
void HvDatTechDataList::Unlink(std::size_t slot) const
{
  const auto found = index.find(KeyOf(entries[slot]));
  if (found == index.end() || found->second != slot)
    return;
  // A later entry of the same key becomes the first.
  if (sharedKeys)
    for (std::size_t next = slot + 1; next < entries.size(); ++next)
      if (live[next] != 0 && KeyOf(entries[next]) == found->first)
      {
        found->second = next;
        return;
      }
  // No later live entry shares the key, so the key leaves the index.
  index.erase(found);
}

// Unlink must run while the slot is still live and still holds its record, because it reads the
// key from the entry; only then is the slot reset to the default record and counted dead.
void HvDatTechDataList::Kill(std::size_t slot)
{
  Unlink(slot);
  live[slot] = 0;
  entries[slot] = HvDatTechData();
  ++deadCount;
}

// Moves live entries forward in their order, so the n-th live entry lands at slot n; for example,
// live flags 1,0,1 move the third entry to slot 1. Since slots have changed, the index is rebuilt.
void HvDatTechDataList::Compact() const
{
  if (deadCount == 0)
    return;
  std::size_t kept = 0;
  for (std::size_t slot = 0; slot < entries.size(); ++slot)
    if (live[slot] != 0)
    {
      if (kept != slot)
        entries[kept] = std::move(entries[slot]);
      ++kept;
    }
  entries.resize(kept);
  live.assign(kept, 1);
  deadCount = 0;
  Rebuild();
}

void HvDatTechDataList::Rebuild() const
{
  // Linking in slot order maps each key to its lowest slot and sets sharedKeys again only if
  // duplicates remain.
  index.clear();
  sharedKeys = false;
  for (std::size_t slot = 0; slot < entries.size(); ++slot)
    if (live[slot] != 0)
      Link(slot);
}

int HvDatTechDataList::GetTechDataIndex(const std::string& code, int level) const
{
  // Positions count live entries only.
  Compact();
  // After compaction a slot equals a position, so it is returned unchanged; for a duplicated key,
  // the first entry wins.
  const std::size_t slot = Find(code, level);
  return slot == k_noSlot ? -1 : static_cast<int>(slot);
}

// Ignores the level and returns the position of the first entry with this code, found by a linear
// scan because the index is keyed by code and level together.
int HvDatTechDataList::GetTechDataIndexNoDim(const std::string& code) const
{
  Compact();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].GetCode() == code)
      return static_cast<int>(i);
  return -1;
}

int HvDatTechDataList::HasTechData(const std::string& code, int level) const
{
  // Existence does not depend on positions, so no compaction is done.
  return Find(code, level) != k_noSlot ? 1 : 0;
}

int HvDatTechDataList::HasTechDataNoDim(const std::string& code) const
{
  return GetTechDataIndexNoDim(code) != -1 ? 1 : 0;
}

void HvDatTechDataList::CheckIndex(int index, int line) const
{
  // Bounds are checked against the live count, before the caller compacts so that positions match
  // slots.
  if (index < 0 || index >= GetTechDataCount())
    k_unit.Fail(k_system, line, HvDatErrorMsg::k_techDataIndexOutOfRange);
}

// Without a level only the code is shown; code ABC at level 2 gives ABC-2.
std::string HvDatTechDataList::KeyText(const std::string& code, int level)
{
  if (level == HvDat_k_undefinedInt)
    return code;
  return code + HvStcTools_ToString(level, k_levelFormat);
}

HvDatTechData HvDatTechDataList::GetTechData(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getTechDataFailed, [&] {
    CheckIndex(index, __LINE__);
    Compact();
    return entries[static_cast<std::size_t>(index)];
  });
}

HvDatTechData HvDatTechDataList::GetTechData(const std::string& code, int level) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getTechDataFailed, [&] {
    // Key lookup works on uncompacted slots, since the index points only at live ones.
    const std::size_t slot = Find(code, level);
    if (slot == k_noSlot)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noTechDataOfKey, KeyText(code, level));
    return entries[slot];
  });
}

HvDatTechData HvDatTechDataList::GetTechDataNoDim(const std::string& code) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getTechDataFailed, [&] {
    const int index = GetTechDataIndexNoDim(code);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noTechDataOfKey, code);
    return entries[static_cast<std::size_t>(index)];
  });
}

HvDatTechDataList& HvDatTechDataList::AddTechData(const HvDatTechData& techData)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addTechDataFailed, [&] {
    if (techData.GetCode() == HvDat_k_undefinedString)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_techDataWithEmptyCode);
    // Replacing a key kills the old slot and appends, so the updated entry moves to the last
    // position and those after the old one shift down by one.
    const std::size_t slot = Find(techData.GetCode(), techData.GetDimLevel());
    if (slot != k_noSlot)
      Kill(slot);
    entries.push_back(techData);
    live.push_back(1);
    Link(entries.size() - 1);
    // Dead slots never outnumber the live ones for long: each compaction pays for itself.
    if (deadCount > entries.size() / 2) // no-mutate: when to compact is a matter of time only
      Compact();
  });
  return *this;
}

HvDatTechData HvDatTechDataList::RemoveTechData(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeTechDataFailed, [&] {
    CheckIndex(index, __LINE__);
    Compact();
    const std::size_t slot = static_cast<std::size_t>(index);
    // Copied before Kill resets the slot to the default record.
    HvDatTechData removed = entries[slot];
    Kill(slot);
    return removed;
  });
}

HvDatTechData HvDatTechDataList::RemoveTechData(const std::string& code, int level)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeTechDataFailed, [&] {
    const std::size_t slot = Find(code, level);
    if (slot == k_noSlot)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noTechDataOfKey, KeyText(code, level));
    HvDatTechData removed = entries[slot];
    Kill(slot);
    return removed;
  });
}

void HvDatTechDataList::RemoveAllTechDatas()
{
  entries.clear();
  live.clear();
  deadCount = 0;
  index.clear();
  sharedKeys = false;
}

int HvDatTechDataList::GetMaxDimLevel(const std::string& code) const
{
  // Stays -1 when no live entry has the code.
  int maximum = -1;
  for (std::size_t slot = 0; slot < entries.size(); ++slot)
    if (live[slot] != 0 && entries[slot].GetCode() == code)
      maximum = std::max(maximum, entries[slot].GetDimLevel());
  return maximum;
}

HvDatTechDataList& HvDatTechDataList::SetTechData(int index, const HvDatTechData& techData)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_setTechDataFailed, [&] {
    CheckIndex(index, __LINE__);
    Compact();
    const std::size_t slot = static_cast<std::size_t>(index);
    // The old key leaves the index before the entry is overwritten. If another entry already holds
    // the new key, both stay, and the index keeps the lower slot.
    Unlink(slot);
    entries[slot] = techData;
    Link(slot);
  });
  return *this;
}

// Compares by key, not by position: the live counts must match and each live entry of other must
// be found in this list by code and level with an equal value, so order and dead slots do not
// matter. Returns 1 for equal, 0 otherwise.
int HvDatTechDataList::operator==(const HvDatTechDataList& other) const
{
  if (GetTechDataCount() != other.GetTechDataCount())
    return 0;
  for (std::size_t slot = 0; slot < other.entries.size(); ++slot)
  {
    if (other.live[slot] == 0)
      continue;
    const HvDatTechData& entry = other.entries[slot];
    const std::size_t found = Find(entry.GetCode(), entry.GetDimLevel());
    if (found == k_noSlot || entries[found] != entry)
      return 0;
  }
  return 1;
}

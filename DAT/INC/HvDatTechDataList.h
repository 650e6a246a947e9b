#ifndef HvDatTechDataList_h
#define HvDatTechDataList_h

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatTechData.h"

// An ordered list of technical data keyed by code (exact text) and dimension level. A level
// argument of HvDat_k_undefinedInt selects the entries without a level. Adding an entry whose
// key is present replaces that entry and moves it to the end. Lookups by key go through an
// index, so filling a list of many entries takes time in proportion to their number.
class HvDatTechDataList
{
public:
  HvDatTechDataList();
  HvDatTechDataList(const HvDatTechDataList& other);
  HvDatTechDataList& operator=(const HvDatTechDataList& other);
  virtual ~HvDatTechDataList();

  int GetTechDataCount() const;
  // Index of the first entry with that key, -1 when there is none.
  int GetTechDataIndex(const std::string& code, int level = HvDat_k_undefinedInt) const;
  // Index of the first entry with that code, whatever its level; -1 when there is none.
  int GetTechDataIndexNoDim(const std::string& code) const;
  int HasTechData(const std::string& code, int level = HvDat_k_undefinedInt) const;
  int HasTechDataNoDim(const std::string& code) const;

  HvDatTechData GetTechData(int index) const;
  HvDatTechData GetTechData(const std::string& code, int level = HvDat_k_undefinedInt) const;
  HvDatTechData GetTechDataNoDim(const std::string& code) const;

  HvDatTechDataList& AddTechData(const HvDatTechData& techData);
  HvDatTechData RemoveTechData(int index);
  HvDatTechData RemoveTechData(const std::string& code, int level = HvDat_k_undefinedInt);
  void RemoveAllTechDatas();

  // Largest level among the entries with that code (an entry without a level counts with its
  // marker 2147483647); -1 when there is none.
  int GetMaxDimLevel(const std::string& code) const;

  // Replaces the entry at index in place, without any key check.
  HvDatTechDataList& SetTechData(int index, const HvDatTechData& techData);

  // Same number of entries and each entry of other equal to this list's entry of the same key;
  // the order does not matter.
  int operator==(const HvDatTechDataList& other) const;
  int operator!=(const HvDatTechDataList& other) const { return !(*this == other); }

private:
  struct Key
  {
    std::string code;
    int level;
    bool operator==(const Key& other) const { return level == other.level && code == other.code; }
  };
  struct KeyHash
  {
    std::size_t operator()(const Key& key) const
    {
      return std::hash<std::string>()(key.code) ^ (std::hash<int>()(key.level) * 0x9e3779b97f4a7c15ULL);
    }
  };
  static constexpr std::size_t k_noSlot = static_cast<std::size_t>(-1);

  void CheckIndex(int index, int line) const;
  static std::string KeyText(const std::string& code, int level);
  static Key KeyOf(const HvDatTechData& entry) { return Key{entry.GetCode(), entry.GetDimLevel()}; }

  // The slot of the first entry with that key; k_noSlot when there is none.
  std::size_t Find(const std::string& code, int level) const;
  // The index takes the entry of a live slot, or lets it go.
  void Link(std::size_t slot) const;
  void Unlink(std::size_t slot) const;
  // A removed entry leaves a dead slot behind, given back by Compact.
  void Kill(std::size_t slot);
  // Closes up the dead slots, so that slots are list positions again.
  void Compact() const;
  void Rebuild() const;

  // The entries in list order, with the dead slots of removed ones until the next compaction;
  // the operations by position compact first. Mutable: compacting changes no entry.
  mutable std::vector<HvDatTechData> entries;
  mutable std::vector<char> live;
  mutable std::size_t deadCount = 0;
  // Each key's first live slot.
  mutable std::unordered_map<Key, std::size_t, KeyHash> index;
  // Whether two live entries may share a key (only SetTechData makes that happen).
  mutable bool sharedKeys = false;
};

#endif

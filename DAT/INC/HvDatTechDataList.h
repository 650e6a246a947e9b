#ifndef HvDatTechDataList_h
#define HvDatTechDataList_h

#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatTechData.h"

// An ordered list of technical data keyed by code (exact text) and dimension level. A level
// argument of HvDat_k_undefinedInt selects the entries without a level. Adding an entry whose
// key is present replaces that entry and moves it to the end.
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
  void CheckIndex(int index, int line) const;
  static std::string KeyText(const std::string& code, int level);

  std::vector<HvDatTechData> entries;
};

#endif

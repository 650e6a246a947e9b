#ifndef HvDatLeveledRecord_h
#define HvDatLeveledRecord_h

#include "HvDatDefs.h"
#include "HvDatRecord.h"

// A record with the level number given by the reader that built it.
class HvDatLeveledRecord : public HvDatRecord
{
public:
  HvDatLeveledRecord() : level(HvDat_k_undefinedInt) {}
  HvDatLeveledRecord(const HvDatLeveledRecord& other) = default;
  HvDatLeveledRecord& operator=(const HvDatLeveledRecord& other) = default;
  ~HvDatLeveledRecord() override;

  // Record parts equal and levels equal.
  int operator==(const HvDatLeveledRecord& other) const
  {
    return HvDatRecord::operator==(other) && level == other.level;
  }
  int operator!=(const HvDatLeveledRecord& other) const { return !(*this == other); }

  int GetLevel() const { return level; }
  void SetLevel(int newLevel) { level = newLevel; }

private:
  int level;
};

#endif

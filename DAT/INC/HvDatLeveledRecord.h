#ifndef HvDatLeveledRecord_h
#define HvDatLeveledRecord_h

#include <string>

#include "HvDatDefs.h"
#include "HvDatRecord.h"

// A record with the level number given by the reader that built it, and the number of the input
// line it was read from, so that a later step can name that line.
class HvDatLeveledRecord : public HvDatRecord
{
public:
  // The largest line number a record holds; a later line is held as this one.
  static constexpr int k_lastLine = (1 << 24) - 1;

  HvDatLeveledRecord() : line(0), level(HvDat_k_undefinedInt) {}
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

  // The input line; 0 when not known.
  int GetLine() const { return static_cast<int>(line); }
  // A line as a message names it: its number, and "or later" for the last one a record holds.
  static std::string LineNumberText(int line);
  void SetLine(int newLine)
  {
    line = static_cast<unsigned>(newLine < 0 ? 0 : newLine > k_lastLine ? k_lastLine : newLine);
  }

private:
  // 24 bits fit in the padding after the record's flag: a line costs a record no byte.
  unsigned line : 24;
  int level;
};

#endif

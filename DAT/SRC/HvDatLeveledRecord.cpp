#include "HvDatLeveledRecord.h"

HvDatLeveledRecord::~HvDatLeveledRecord() = default;

// The line number and the level live in the padding after the record's flag: a million-line input
// makes a million records.
static_assert(sizeof(HvDatLeveledRecord) == sizeof(HvDatRecord), "the line number takes no room of its own");

std::string HvDatLeveledRecord::LineNumberText(int line)
{
  return std::to_string(line) + (line == k_lastLine ? " or later" : "");
}

/*
 * A technical data list plus auxInt, which starts undefined and counts in equality.
 */
#include "HvDatTechFileData.h"

HvDatTechFileData::HvDatTechFileData() : auxInt(HvDat_k_undefinedInt) {}

HvDatTechFileData::~HvDatTechFileData() = default;

int HvDatTechFileData::operator==(const HvDatTechFileData& other) const
{
  // Equal only when both the inherited list and auxInt match.
  return HvDatTechDataList::operator==(other) && auxInt == other.auxInt ? 1 : 0;
}

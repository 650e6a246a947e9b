#ifndef HvDatTechFileData_h
#define HvDatTechFileData_h

#include "HvDatTechDataList.h"

// The technical data of one data file.
class HvDatTechFileData : public HvDatTechDataList
{
public:
  HvDatTechFileData();
  HvDatTechFileData(const HvDatTechFileData& other) = default;
  HvDatTechFileData& operator=(const HvDatTechFileData& other) = default;
  ~HvDatTechFileData() override;

  int operator==(const HvDatTechFileData& other) const;
  int operator!=(const HvDatTechFileData& other) const { return !(*this == other); }

private:
  int auxInt; // always undefined; only copied and compared
};

#endif

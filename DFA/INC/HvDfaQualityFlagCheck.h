#ifndef HvDfaQualityFlagCheck_h
#define HvDfaQualityFlagCheck_h

#include <vector>

#include "HvDatCode.h"
#include "HvDatDefs.h"

// The quality that the MEDATLAS reader gives a value whose data line has no flag character for
// it; the file leaves such a quality cell at its fill value, as for a flag never set.
inline constexpr char HvDfa_k_noFlag = '\0';
// The fill value of the quality variables, as netCDF reads it (the byte 0x80).
inline constexpr int HvDfa_k_qualityFill = -128;

// Watches the quality flags that a reader gives its measures. The OceanSITES scale has the digits
// 0 to 9 only: any other flag (a letter such as A or Q) is stored as its character code minus 48,
// outside the quality variable's valid range, so that netCDF readers mask it; the NUL of a missing
// flag character is stored as the fill value. The flag is kept as it is; the first flag of each
// kind (outside the scale, missing) of each parameter code is reported as a warning that names the
// code and its line, and the flag outside the scale with the byte stored for it.
class HvDfaQualityFlagCheck
{
public:
  // A new file: every code may be reported again.
  void Clear()
  {
    reported.clear();
    missing.clear();
  }
  void Check(const HvDatCode& code, char quality, int line)
  {
    // A flag never set writes no quality.
    if ((quality >= '0' && quality <= '9') || quality == HvDat_k_undefinedChar)
      return;
    Report(code, quality, line);
  }

private:
  void Report(const HvDatCode& code, char quality, int line);

  std::vector<HvDatCode> reported; // the codes warned about for a flag outside the scale, few
  std::vector<HvDatCode> missing;  // the codes warned about for a missing flag, few
};

#endif

#include "HvDatMeasure.h"

#include "HvStcTools.h"

void HvDatMeasure::RoundValue(double precision)
{
  // A precision of 0 means no rounding, and an undefined value stays the marker.
  if (precision == 0.0 || value == HvDat_k_undefinedDouble)
    return;
  value = HvStcTools_Round(value, precision);
}

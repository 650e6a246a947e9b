#ifndef HvDatLongitude_h
#define HvDatLongitude_h

#include "HvDatAngle.h"

// A longitude: hemispheres "E" and "W"; normalising wraps a value into (-180, 180] (the rule of
// the angle).
class HvDatLongitude : public HvDatAngle
{
public:
  explicit HvDatLongitude(HvDat_e_normalize normalize = HvDat_e_normalizeOn);
  explicit HvDatLongitude(double degrees, int normalize = 1);
  HvDatLongitude(int degrees, double minutes, int normalize = 1);
  HvDatLongitude(char hemisphere, int degrees, double minutes, int normalize = 1);
  HvDatLongitude(const HvDatLongitude& other) = default;
  HvDatLongitude& operator=(const HvDatLongitude& other) = default;
  ~HvDatLongitude() override;

  using HvDatAngle::Set;
  void Set(char hemisphere, int degrees, double minutes);
  HvDatLongitude& operator=(double degrees);

  // "W" below 0, else "E" (also for an undefined value and for -0).
  char GetDirection() const;
  // A defined value outside [-180, 180] becomes undefined, whatever the switch.
  void Check();
};

#endif

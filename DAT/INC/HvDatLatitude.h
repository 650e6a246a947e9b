#ifndef HvDatLatitude_h
#define HvDatLatitude_h

#include "HvDatAngle.h"

// A latitude: hemispheres "N" and "S"; normalising makes a value beyond [-90, 90] undefined (no
// wrapping). Every constructor that takes a value normalises by this rule when the switch is 1.
class HvDatLatitude : public HvDatAngle
{
public:
  explicit HvDatLatitude(HvDat_e_normalize normalize = HvDat_e_normalizeOn);
  explicit HvDatLatitude(double degrees, int normalize = 1);
  HvDatLatitude(int degrees, double minutes, int normalize = 1);
  HvDatLatitude(char hemisphere, int degrees, double minutes, int normalize = 1);
  HvDatLatitude(const HvDatLatitude& other) = default;
  HvDatLatitude& operator=(const HvDatLatitude& other) = default;
  ~HvDatLatitude() override;

  using HvDatAngle::Set;
  void Set(char hemisphere, int degrees, double minutes);
  HvDatLatitude& operator=(double degrees);

  // "S" below 0, else "N" (also for an undefined value and for -0).
  char GetDirection() const;
  // A defined value outside [-90, 90] becomes undefined, whatever the switch.
  void Check();

  void Normalize() override;
};

#endif

#include "HvDatLongitude.h"

namespace
{
constexpr double k_limit = 180.0;
} // namespace

// Set from the constructors' own body, like the latitude, so that a longitude keeps normalising
// through whatever Normalize the class has.
HvDatLongitude::HvDatLongitude(HvDat_e_normalize normalize) : HvDatAngle(normalize) {}

HvDatLongitude::HvDatLongitude(double degrees, int normalize) : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(degrees);
}

HvDatLongitude::HvDatLongitude(int degrees, double minutes, int normalize)
    : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(degrees, minutes);
}

HvDatLongitude::HvDatLongitude(char hemisphere, int degrees, double minutes, int normalize)
    : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(hemisphere, degrees, minutes);
}

HvDatLongitude::~HvDatLongitude() = default;

void HvDatLongitude::Set(char hemisphere, int degrees, double minutes)
{
  SetHemisphere(hemisphere, degrees, minutes, 'E', 'W');
}

HvDatLongitude& HvDatLongitude::operator=(double degrees)
{
  Set(degrees);
  return *this;
}

char HvDatLongitude::GetDirection() const { return Direction('E', 'W'); }

void HvDatLongitude::Check() { CheckRange(k_limit); }

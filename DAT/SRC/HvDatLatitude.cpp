#include "HvDatLatitude.h"

#include "HvDatDefs.h"

namespace
{
constexpr double k_limit = 90.0;
} // namespace

// The value constructors set the value in their own body, where Normalize is already the
// latitude's: a base constructor would normalise by the angle rule.
HvDatLatitude::HvDatLatitude(HvDat_e_normalize normalize) : HvDatAngle(normalize) {}

HvDatLatitude::HvDatLatitude(double degrees, int normalize) : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(degrees);
}

HvDatLatitude::HvDatLatitude(int degrees, double minutes, int normalize)
    : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(degrees, minutes);
}

HvDatLatitude::HvDatLatitude(char hemisphere, int degrees, double minutes, int normalize)
    : HvDatAngle(static_cast<HvDat_e_normalize>(normalize))
{
  Set(hemisphere, degrees, minutes);
}

HvDatLatitude::~HvDatLatitude() = default;

void HvDatLatitude::Set(char hemisphere, int degrees, double minutes)
{
  SetHemisphere(hemisphere, degrees, minutes, 'N', 'S');
}

HvDatLatitude& HvDatLatitude::operator=(double degrees)
{
  Set(degrees);
  return *this;
}

char HvDatLatitude::GetDirection() const { return Direction('N', 'S'); }

void HvDatLatitude::Check() { CheckRange(k_limit); }

// Only called when the switch is 1; no wrapping: a latitude beyond the poles is no latitude.
void HvDatLatitude::Normalize() { CheckRange(k_limit); }

/*
 * Longitudes are angles in degrees with east positive: the hemisphere form reads 'E' as positive
 * and 'W' as negative, and GetDirection gives back the letter from the sign, 'W' only below zero.
 */
#include "HvDatLongitude.h"

namespace
{
constexpr double k_limit = 180.0;
} // namespace

// A longitude normalises by the angle rule, so the angle's constructors serve as they are.
HvDatLongitude::HvDatLongitude(HvDat_e_normalize normalize) : HvDatAngle(normalize) {}

HvDatLongitude::HvDatLongitude(double degrees, int normalize) : HvDatAngle(degrees, normalize) {}

HvDatLongitude::HvDatLongitude(int degrees, double minutes, int normalize) : HvDatAngle(degrees, minutes, normalize) {}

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

// Check keeps -180 and 180 but makes 180.5 undefined; it never wraps, unlike normalising.
void HvDatLongitude::Check() { CheckRange(k_limit); }

#include "HvDatAngle.h"

#include <cmath>

#include "HvDatDefs.h"

namespace
{
// Truncates toward zero; a value the int cannot hold (or NaN) has no degrees.
int TruncatedDegrees(double value)
{
  const double truncated = std::trunc(value);
  if (!(std::fabs(truncated) < 2147483648.0))
    return HvDat_k_undefinedInt;
  return static_cast<int>(truncated);
}
} // namespace

HvDatAngle::HvDatAngle(HvDat_e_normalize normalize) : value(HvDat_k_undefinedDouble), normalize(normalize) {}

HvDatAngle::HvDatAngle(double degrees, int normalize) : value(HvDat_k_undefinedDouble), normalize(normalize)
{
  Set(degrees);
}

HvDatAngle::HvDatAngle(int degrees, double minutes, int normalize)
    : value(HvDat_k_undefinedDouble), normalize(normalize)
{
  Set(degrees, minutes);
}

HvDatAngle::~HvDatAngle() = default;

void HvDatAngle::Assign(double degrees)
{
  // Not a number or infinite (read from a file as "nan" or "inf"): no angle, whatever the switch.
  value = std::isfinite(degrees) ? degrees : HvDat_k_undefinedDouble;
  if (normalize == 1)
    Normalize();
}

void HvDatAngle::Set(double degrees) { Assign(degrees); }

void HvDatAngle::Set(int degrees, double minutes)
{
  // Undefined minutes (the largest double) and not a number fall outside the range too.
  if (degrees == HvDat_k_undefinedInt || !(minutes >= 0.0 && minutes < 60.0))
  {
    Assign(HvDat_k_undefinedDouble);
    return;
  }
  // The sign rides on the degrees: degrees 0 always gives a positive angle. The absolute value is
  // taken in double so that the lowest int does not overflow.
  const double magnitude = std::fabs(static_cast<double>(degrees)) + minutes / 60.0;
  Assign(degrees < 0 ? -magnitude : magnitude);
}

HvDatAngle& HvDatAngle::operator=(double degrees)
{
  Set(degrees);
  return *this;
}

void HvDatAngle::SetHemisphere(char hemisphere, int degrees, double minutes, char positive, char negative)
{
  if ((hemisphere != positive && hemisphere != negative) || degrees == HvDat_k_undefinedInt || degrees < 0 ||
      minutes == HvDat_k_undefinedDouble || minutes < 0.0 || minutes >= 60.0)
  {
    Assign(HvDat_k_undefinedDouble);
    return;
  }
  const double magnitude = degrees + minutes / 60.0;
  Assign(hemisphere == negative ? -magnitude : magnitude);
}

void HvDatAngle::CheckRange(double limit)
{
  if (value != HvDat_k_undefinedDouble && (value < -limit || value > limit))
    value = HvDat_k_undefinedDouble;
}

char HvDatAngle::Direction(char positive, char negative) const { return value < 0.0 ? negative : positive; }

int HvDatAngle::IsBad() const { return value == HvDat_k_undefinedDouble; }

int HvDatAngle::GetDegrees() const
{
  if (IsBad())
    return HvDat_k_undefinedInt;
  return TruncatedDegrees(value);
}

int HvDatAngle::GetAbsDegrees() const
{
  if (IsBad())
    return HvDat_k_undefinedInt;
  return TruncatedDegrees(std::fabs(value));
}

double HvDatAngle::GetMinutes() const
{
  if (IsBad())
    return HvDat_k_undefinedDouble;
  const double magnitude = std::fabs(value);
  return (magnitude - std::trunc(magnitude)) * 60.0;
}

void HvDatAngle::Normalize()
{
  if (value == HvDat_k_undefinedDouble || normalize != 1)
    return;
  double wrapped = std::fmod(value, 360.0);
  if (wrapped <= -180.0)
    wrapped += 360.0;
  else if (wrapped > 180.0)
    wrapped -= 360.0;
  value = wrapped;
}

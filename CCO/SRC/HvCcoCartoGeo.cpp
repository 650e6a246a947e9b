/*
 * Converts a geographic point between signed decimal degrees, sexagesimal parts and text. The
 * setters add degrees, minutes and seconds into one value, then negate it for south or west. The
 * getters turn the sign into a hemisphere letter and truncate the unsigned value to whole degrees
 * and minutes. Both text forms are built on that degree-minute split, run inside k_unit.Guard with
 * an error code of their own. GetHalfLong finds a middle longitude and wraps across the 180 degree
 * meridian.
 */
#include "HvCcoCartoGeo.h"

#include <cstdio>

#include "HvCcoErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvCcoCartoGeo", "1.1");

constexpr int k_system = HvStc_k_systemCartography;

// Minutes that round to 60.0000 at four decimals, scaled by 10000.
constexpr int k_sixtyMinutes = 600000;

// The parts are added before the sign is applied: 45 degrees and 30 minutes, with negative set,
// give -45.5.
double FromDegreesMinutes(bool negative, int degrees, double minutes)
{
  const double value = degrees + TLX_CCO_DEGREE_MINUTE * minutes;
  return negative ? -value : value;
}

// For example, 45 degrees, 30 minutes and 36 seconds give 45 + 0.5 + 0.01 = 45.51.
double FromDegreesMinutesSeconds(bool negative, int degrees, int minutes, double seconds)
{
  const double value = degrees + TLX_CCO_DEGREE_MINUTE * minutes + TLX_CCO_DEGREE_SECOND * seconds;
  return negative ? -value : value;
}

// Hemisphere letter and the unsigned value of a coordinate.
double Unsigned(double value, const char* positive, const char* negative, std::string& hemisphere)
{
  // Zero, including -0.0, is not below zero, so it takes the positive letter.
  if (value < 0)
  {
    hemisphere = negative;
    return -value;
  }
  hemisphere = positive;
  return value;
}

void SplitDM(double value, const char* positive, const char* negative, std::string& hemisphere, int& degrees,
             double& minutes)
{
  const double v = Unsigned(value, positive, negative, hemisphere);
  // v is never negative, so the cast truncates down: -45.5 gives "S", 45 and 30 minutes.
  degrees = static_cast<int>(v);
  minutes = (v - degrees) * 60;
}

void SplitDMS(double value, const char* positive, const char* negative, std::string& hemisphere, int& degrees,
              int& minutes, double& seconds)
{
  const double v = Unsigned(value, positive, negative, hemisphere);
  degrees = static_cast<int>(v);
  // 45.51 gives 30.6 minutes, so 30 whole minutes and 36 seconds, up to rounding error.
  const double allMinutes = (v - degrees) * 60;
  minutes = static_cast<int>(allMinutes);
  seconds = (allMinutes - minutes) * 60;
}

std::string Format(const char* format, int degrees, double minutes)
{
  char buffer[64];
  // snprintf stops at 63 characters and always ends the buffer with a terminator.
  std::snprintf(buffer, sizeof buffer, format, degrees, minutes);
  return buffer;
}

// Short form of one coordinate: minutes that round to 60 carry into the degrees, and a whole
// number of degrees has no minutes part.
std::string ShortText(double value, const char* positive, const char* negative)
{
  std::string hemisphere;
  int degrees = 0;
  double minutes = 0;
  SplitDM(value, positive, negative, hemisphere, degrees, minutes);
  // Adding 0.00005 and truncating rounds to four decimals: 45.9999994 has 59.999964 minutes, which
  // gives 600000.14 and then 600000, so the text becomes 46 with no minutes.
  if (static_cast<int>((minutes + 0.00005) * 10000) == k_sixtyMinutes)
  {
    minutes = 0;
    ++degrees;
  }
  // Only minutes that are exactly zero, or carried, drop the minutes part: -3.0 gives "W3", but
  // 0.00001 minutes still prints "0.0000".
  if (minutes == 0)
    return hemisphere + std::to_string(degrees);
  return hemisphere + Format("%i %.4f", degrees, minutes);
}

// Fixed-width form of one coordinate (no carry: the width stays the same for every value).
std::string FixedText(double value, const char* positive, const char* negative, const char* format)
{
  std::string hemisphere;
  int degrees = 0;
  double minutes = 0;
  SplitDM(value, positive, negative, hemisphere, degrees, minutes);
  return hemisphere + Format(format, degrees, minutes);
}
} // namespace

void HvCcoCartoGeo::SetLatDMS(TLX_CCO_e_POSITION hemisphere, int degrees, int minutes, double seconds)
{
  // Only TLX_CCO_e_SOUTH gives a negative value; any other value, even TLX_CCO_e_WEST, counts as
  // north.
  latitude = FromDegreesMinutesSeconds(hemisphere == TLX_CCO_e_SOUTH, degrees, minutes, seconds);
}

void HvCcoCartoGeo::SetLongDMS(TLX_CCO_e_POSITION hemisphere, int degrees, int minutes, double seconds)
{
  longitude = FromDegreesMinutesSeconds(hemisphere == TLX_CCO_e_WEST, degrees, minutes, seconds);
}

void HvCcoCartoGeo::SetLatDM(TLX_CCO_e_POSITION hemisphere, int degrees, double minutes)
{
  latitude = FromDegreesMinutes(hemisphere == TLX_CCO_e_SOUTH, degrees, minutes);
}

void HvCcoCartoGeo::SetLongDM(TLX_CCO_e_POSITION hemisphere, int degrees, double minutes)
{
  longitude = FromDegreesMinutes(hemisphere == TLX_CCO_e_WEST, degrees, minutes);
}

void HvCcoCartoGeo::GetLatDMI(std::string& hemisphere, int& degrees, double& minutes) const
{
  SplitDM(latitude, "N", "S", hemisphere, degrees, minutes);
}

void HvCcoCartoGeo::GetLongDMI(std::string& hemisphere, int& degrees, double& minutes) const
{
  SplitDM(longitude, "E", "W", hemisphere, degrees, minutes);
}

void HvCcoCartoGeo::GetLatDM(std::string& hemisphere, int& degrees, double& minutes) const
{
  GetLatDMI(hemisphere, degrees, minutes);
}

void HvCcoCartoGeo::GetLongDM(std::string& hemisphere, int& degrees, double& minutes) const
{
  GetLongDMI(hemisphere, degrees, minutes);
}

void HvCcoCartoGeo::GetLatDMS(std::string& hemisphere, int& degrees, int& minutes, double& seconds) const
{
  SplitDMS(latitude, "N", "S", hemisphere, degrees, minutes, seconds);
}

void HvCcoCartoGeo::GetLongDMS(std::string& hemisphere, int& degrees, int& minutes, double& seconds) const
{
  SplitDMS(longitude, "E", "W", hemisphere, degrees, minutes, seconds);
}

int HvCcoCartoGeo::GetLatLonString(std::string& latitudeText, std::string& longitudeText) const
{
  // The lambda fills both texts and returns 0, and this method returns what Guard returns.
  return k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_writeTextFailed, [&] {
    latitudeText = ShortText(latitude, "N", "S");
    longitudeText = ShortText(longitude, "E", "W");
    return 0;
  });
}

int HvCcoCartoGeo::GetFormatLatLonString(std::string& latitudeText, std::string& longitudeText) const
{
  return k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_writeFixedWidthFailed, [&] {
    // The widths pad the fields: 45 degrees 30.5 minutes gives "N45  30.5000", and -3.25 gives "W
    // 3  15.0000".
    latitudeText = FixedText(latitude, "N", "S", "%2i %8.4f");
    longitudeText = FixedText(longitude, "E", "W", "%3i %8.4f");
    return 0;
  });
}

double HvCcoCartoGeo::GetHalfLong(double const west, double const east)
{
  // When east is not below west, the middle is west plus half the span: 10 and 30 give 20.
  double half = (east - west) / 2;
  if (half >= 0)
    return west + half;
  // The interval crosses the 180 degree meridian: go the other way round.
  half = half + TLX_CCO_PI_DEGREE + west;
  // For west 160 and east -140, half is -150; -150 + 180 + 160 = 190, which wraps to -170, the
  // middle of the 60 degree span.
  return half > TLX_CCO_PI_DEGREE ? half - TLX_CCO_2_PI_DEGREE : half;
}

/*
 * Tests HvCcoCartoGeo, a point held as latitude and longitude in degrees, by building points
 * through the constructor or setters and comparing what its getters return with worked values. The
 * cases cover its two text forms, its degree, minute, second and radian accessors, the inclusive
 * ±90 and ±180 range checks, the static midpoint of a longitude span, and exact equality.
 */
#include <gtest/gtest.h>

#include <string>

#include "HvCcoCartoGeo.h"

namespace
{
// Expected output for one point: the short strings come from GetLatLonString and the fixed-width
// ones from GetFormatLatLonString.
struct TextCase
{
  double latitude;
  double longitude;
  const char* shortLatitude;
  const char* shortLongitude;
  const char* fixedLatitude;
  const char* fixedLongitude;
};

TEST(HvCcoCartoGeo, TextForms)
{
  // Minutes are the fraction of a degree times 60, printed with four decimals: 45.5083333 gives
  // 0.5083333 × 60 = 30.499998, shown as 30.5000. The short form drops zero minutes (W3), while
  // the fixed form pads the degrees to two or three columns and prints zero minutes too.
  const TextCase cases[] = {
      {45.5, -3, "N45 30.0000", "W3", "N45  30.0000", "W  3   0.0000"},
      {45.5083333, -3.25, "N45 30.5000", "W3 15.0000", "N45  30.5000", "W  3  15.0000"},
      // Exactly 0 is north and east.
      {0, 0, "N0", "E0", "N 0   0.0000", "E  0   0.0000"},
      {-0.5, 179.5, "S0 30.0000", "E179 30.0000", "S 0  30.0000", "E179  30.0000"},
      // Minutes that round to 60 carry in the short form only.
      {12.9999999, -10.9999999, "N13", "W11", "N12  60.0000", "W 10  60.0000"},
      {12.999999, 0, "N12 59.9999", "E0", "N12  59.9999", "E  0   0.0000"},
      {12, 12.00001, "N12", "E12 0.0006", "N12   0.0000", "E 12   0.0006"},
  };
  for (const TextCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
    const HvCcoCartoGeo point(c.latitude, c.longitude);
    std::string latitude, longitude;
    EXPECT_EQ(0, point.GetLatLonString(latitude, longitude));
    EXPECT_EQ(c.shortLatitude, latitude);
    EXPECT_EQ(c.shortLongitude, longitude);
    EXPECT_EQ(0, point.GetFormatLatLonString(latitude, longitude));
    EXPECT_EQ(c.fixedLatitude, latitude);
    EXPECT_EQ(c.fixedLongitude, longitude);
  }
}

// The parts are summed and then signed by hemisphere: 3° 15′ 36″ is 3 + 0.25 + 0.01 = 3.26,
// negated for west.
TEST(HvCcoCartoGeo, SexagesimalSetters)
{
  HvCcoCartoGeo point(0, 0);
  point.SetLatDMS(TLX_CCO_e_SOUTH, 12, 30, 0);
  EXPECT_DOUBLE_EQ(-12.5, point.GetLatDeg());
  point.SetLongDM(TLX_CCO_e_EAST, 5, 15.0);
  EXPECT_DOUBLE_EQ(5.25, point.GetLongDeg());
  point.SetLongDMS(TLX_CCO_e_WEST, 3, 15, 36);
  EXPECT_DOUBLE_EQ(-3.26, point.GetLongDeg());
  // The hemisphere is read per coordinate: 'W' on a latitude and 'S' on a longitude are
  // positive, and negative parts enter the sum unchanged.
  point.SetLatDM(TLX_CCO_e_WEST, 10, -30);
  EXPECT_DOUBLE_EQ(9.5, point.GetLatDeg());
  point.SetLongDMS(TLX_CCO_e_SOUTH, 1, 0, 0);
  EXPECT_DOUBLE_EQ(1, point.GetLongDeg());
}

TEST(HvCcoCartoGeo, SexagesimalGetters)
{
  // −12.5125 splits into 12° and 0.5125 × 60 = 30.75′, that is 30′ and 0.75 × 60 = 45″; 3.26 gives
  // 15.6′, that is 15′ 36″.
  const HvCcoCartoGeo point(-12.5125, 3.26);
  std::string hemisphere;
  int degrees = 0, minutes = 0;
  double decimalMinutes = 0, seconds = 0;

  point.GetLatDMS(hemisphere, degrees, minutes, seconds);
  EXPECT_EQ("S", hemisphere);
  EXPECT_EQ(12, degrees);
  EXPECT_EQ(30, minutes);
  EXPECT_NEAR(45, seconds, 1e-9);
  point.GetLatDM(hemisphere, degrees, decimalMinutes);
  EXPECT_EQ("S", hemisphere);
  EXPECT_NEAR(30.75, decimalMinutes, 1e-9);

  point.GetLongDMS(hemisphere, degrees, minutes, seconds);
  EXPECT_EQ("E", hemisphere);
  EXPECT_EQ(3, degrees);
  EXPECT_EQ(15, minutes);
  EXPECT_NEAR(36, seconds, 1e-9);
  point.GetLongDMI(hemisphere, degrees, decimalMinutes);
  EXPECT_EQ(3, degrees);
  EXPECT_NEAR(15.6, decimalMinutes, 1e-9);

  // Radians in and out.
  HvCcoCartoGeo radians(0, 0);
  // π/4 reads back as 45 degrees, and −π as −180 degrees and unchanged in radians.
  radians.SetLatRad(TLX_CCO_PI_S_4_RADIAN);
  radians.SetLongRad(-TLX_CCO_PI_RADIAN);
  EXPECT_DOUBLE_EQ(45, radians.GetLatDeg());
  EXPECT_DOUBLE_EQ(-180, radians.GetLongDeg());
  EXPECT_DOUBLE_EQ(-TLX_CCO_PI_RADIAN, radians.GetLongRad());
}

TEST(HvCcoCartoGeo, Validation)
{
  // Both limits are inclusive, and 1e-7 degree beyond them fails.
  EXPECT_EQ(1, HvCcoCartoGeo(90, 180).ValidateLat());
  EXPECT_EQ(1, HvCcoCartoGeo(-90, 0).ValidateLat());
  EXPECT_EQ(0, HvCcoCartoGeo(90.0000001, 0).ValidateLat());
  EXPECT_EQ(0, HvCcoCartoGeo(-90.0000001, 0).ValidateLat());
  EXPECT_EQ(1, HvCcoCartoGeo(0, 180).ValidateLong());
  EXPECT_EQ(1, HvCcoCartoGeo(0, -180).ValidateLong());
  EXPECT_EQ(0, HvCcoCartoGeo(0, 180.0000001).ValidateLong());
}

// GetHalfLong gives the midpoint of the span going east from west to east, wrapping across ±180:
// 170 to −170 spans 20° centred on 180, and 120 to −20 runs 220° up to 340°, centred on 230 and
// reported as −130.
TEST(HvCcoCartoGeo, HalfLongitude)
{
  const struct
  {
    double west, east, half;
  } cases[] = {
      {-10, 10, 0},     {10, 20, 15},     {10, -10, 180},   {170, -170, 180},
      {100, -120, 170}, {-170, -10, -90}, {150, -150, 180}, {120, -20, -130},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(c.half, HvCcoCartoGeo::GetHalfLong(c.west, c.east)) << c.west << " " << c.east;
}

TEST(HvCcoCartoGeo, Equality)
{
  // Equality compares both coordinates exactly, so a 1e-10 degree difference or swapped latitude
  // and longitude makes points unequal.
  HvCcoCartoGeo a(1, 2);
  const HvCcoCartoGeo b(1, 2);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == HvCcoCartoGeo(1, 2.0000000001));
  EXPECT_FALSE(a == HvCcoCartoGeo(2, 1));
  a = HvCcoCartoGeo(2, 1);
  EXPECT_TRUE(a == HvCcoCartoGeo(2, 1));
}

} // namespace

// The accessors of the coordinate types and the ellipsoid's squared eccentricity: each value set
// reads back in every unit and form that the types offer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HvCcoCartoGeo.h"
#include "HvCcoCartoGeoCen.h"
#include "HvCcoCartoLib.h"
#include "HvCcoCartoXY.h"
#include "HvCcoEllipsoid.h"

namespace
{
// Each point starts with other values, so the setters are seen to overwrite them, and radians must
// equal degrees times TLX_CCO_DEGREE_RADIAN exactly. Minutes are the fraction of the absolute
// value times 60: −179.75 gives W, 179 and 0.75 × 60 = 45.
TEST(HvCcoCoordinateAccess, DegreesReadBackInRadiansAndInHemisphereDegreesAndMinutes)
{
  const struct
  {
    double latitude;
    double longitude;
    const char* latitudeHemisphere;
    int latitudeDegrees;
    double latitudeMinutes;
    const char* longitudeHemisphere;
    int longitudeDegrees;
    double longitudeMinutes;
  } cases[] = {
      {-45.5, -3.25, "S", 45, 30.0, "W", 3, 15.0},
      // Exactly 0 is north and east; the degrees are truncated toward zero on both sides.
      {0.0, 0.0, "N", 0, 0.0, "E", 0, 0.0},
      {10.75, 179.5, "N", 10, 45.0, "E", 179, 30.0},
      {-0.5, -179.75, "S", 0, 30.0, "W", 179, 45.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.latitude);
    HvCcoCartoGeo point(1.0, 2.0);
    point.SetLatDeg(c.latitude);
    point.SetLongDeg(c.longitude);
    EXPECT_EQ(point.GetLatDeg(), c.latitude);
    EXPECT_EQ(point.GetLongDeg(), c.longitude);
    EXPECT_EQ(point.GetLatRad(), c.latitude * TLX_CCO_DEGREE_RADIAN);
    EXPECT_EQ(point.GetLongRad(), c.longitude * TLX_CCO_DEGREE_RADIAN);

    // Sentinel values make a getter that leaves an output untouched fail the comparison.
    std::string hemisphere = "?";
    int degrees = -1;
    double minutes = -1;
    point.GetLatDMI(hemisphere, degrees, minutes);
    EXPECT_EQ(hemisphere, c.latitudeHemisphere);
    EXPECT_EQ(degrees, c.latitudeDegrees);
    EXPECT_DOUBLE_EQ(minutes, c.latitudeMinutes);
    point.GetLongDM(hemisphere, degrees, minutes);
    EXPECT_EQ(hemisphere, c.longitudeHemisphere);
    EXPECT_EQ(degrees, c.longitudeDegrees);
    EXPECT_DOUBLE_EQ(minutes, c.longitudeMinutes);
    // The DM and DMI forms give the same parts.
    std::string other;
    // GetLongDMI is compared bit for bit with what GetLongDM already returned.
    int otherDegrees = -1;
    double otherMinutes = -1;
    point.GetLongDMI(other, otherDegrees, otherMinutes);
    EXPECT_EQ(other, hemisphere);
    EXPECT_EQ(otherDegrees, degrees);
    EXPECT_EQ(otherMinutes, minutes);
  }
}

// Setting one axis must leave the other axes as they were.
TEST(HvCcoCoordinateAccess, PlaneAndGeocentricCoordinatesAreSetOneByOne)
{
  HvCcoCartoGeoCen geocentric(1.0, 2.0, 3.0);
  geocentric.SetX(-4.5);
  EXPECT_EQ(geocentric.GetX(), -4.5);
  EXPECT_EQ(geocentric.GetY(), 2.0);
  geocentric.SetY(6e6);
  geocentric.SetZ(-7.25);
  EXPECT_EQ(geocentric.GetX(), -4.5);
  EXPECT_EQ(geocentric.GetY(), 6e6);
  EXPECT_EQ(geocentric.GetZ(), -7.25);

  HvCcoCartoXY plane(1.0, 2.0);
  plane.SetX(500000.5);
  EXPECT_EQ(plane.GetY(), 2.0);
  plane.SetY(-3.0);
  EXPECT_EQ(plane.GetX(), 500000.5);
  EXPECT_EQ(plane.GetY(), -3.0);
}

// The expected values follow b = a·√(1 − e2) and flattening f = 1 − b/a, so setting e2 alone
// changes both while the semi-major axis stays.
TEST(HvCcoCoordinateAccess, TheSquaredEccentricitySetsTheSemiMinorAxisAndTheFlattening)
{
  // WGS-84: a = 6378137, e2 = 0.00669437999014, b = 6356752.3142, flattening 1/298.257223563.
  HvCcoEllipsoid ellipsoid(6378137.0, 0.0);
  ellipsoid.SetExcent2(0.00669437999014);
  EXPECT_EQ(ellipsoid.GetExcent2(), 0.00669437999014);
  EXPECT_EQ(ellipsoid.GetHalf_A(), 6378137.0);
  EXPECT_NEAR(ellipsoid.GetHalf_B(), 6356752.3142, 1e-4);
  EXPECT_NEAR(ellipsoid.GetAplat(), 1.0 / 298.257223563, 1e-12);
  // A sphere.
  ellipsoid.SetExcent2(0.0);
  // With e2 = 0 the semi-minor axis equals the semi-major one and the flattening is zero.
  EXPECT_EQ(ellipsoid.GetHalf_B(), 6378137.0);
  EXPECT_EQ(ellipsoid.GetAplat(), 0.0);
}
} // namespace

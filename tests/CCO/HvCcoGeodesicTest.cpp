#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HvCcoEllipsoid.h"

namespace
{
struct GeodesicCase
{
  double latitude1, longitude1, latitude2, longitude2;
  double distance;             // metres
  double azimuth12, azimuth21; // degrees
};

void Solve(const GeodesicCase& c, double& distance, double& azimuth12, double& azimuth21)
{
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  wgs84.GetGeodeticDist(HvCcoCartoGeo(c.latitude1, c.longitude1), HvCcoCartoGeo(c.latitude2, c.longitude2), distance,
                        azimuth12, azimuth21);
}

std::string Name(const GeodesicCase& c)
{
  return std::to_string(c.latitude1) + " " + std::to_string(c.longitude1) + " to " + std::to_string(c.latitude2) + " " +
         std::to_string(c.longitude2);
}

// Difference of two azimuths, degrees, in [0, 180].
double AngleBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(HvCcoGeodesic, DistanceMatchesReference)
{
  // Distances and azimuths from GeographicLib's GeodSolve on the table's WGS-84 ellipsoid
  // (azimuth21 as the back azimuth at point2). The method is second order in the flattening:
  // its distances hold to about f^3 of the length. Its azimuths take the longitude difference
  // on the ellipsoid for the one on the auxiliary sphere, which costs up to a few tenths of a
  // degree on long lines.
  const GeodesicCase cases[] = {
      {0, 0, 0, 1, 111319.490793274, 90, 270},
      {0, 0, 1, 0, 110574.388549270, 0, 180},
      {0, 0, 90, 0, 10001965.729120322, 0, 180},
      {90, 0, 0, 0, 10001965.729120322, 180, 0},
      {45, 10, 46, 11, 135869.091246066, 34.76040696527649, 215.47369355760736},
      {-33.9, 18.4, 51.5, -0.13, 9632525.080534261, 348.51825688883456, 164.6249174194755},
      {40.7, -74, 35.7, 139.7, 10872922.618691074, 333.00374606834709, 25.08084325996515},
      {10, 20, 10.00001, 20.00001, 1.557397428, 44.74807742879094, 224.74807916527357},
      {-20, 170, -10, -175, 1953957.190452434, 57.70089715255219, 233.78270354626439},
      {60, -30, -50, 120, 17820259.428679235, 72.55206983220864, 312.05693017832726},
      // Near a quarter turn on the auxiliary sphere.
      {30, 0, -60, 0, 9974186.216919996, 180, 0},
      // Across the pole: the same latitude on opposite meridians.
      {45, 0, 45, 180, 10034042.702845326, 0, 0},
      // Pole to pole.
      {90, 0, -90, 0, 20003931.458240643, 180, 0},
  };
  const double f = HvCcoEllipsoid(TLX_CCO_e_WGS_84).GetAplat();
  for (const GeodesicCase& c : cases)
  {
    SCOPED_TRACE(Name(c));
    double distance = -1, azimuth12 = -1, azimuth21 = -1;
    Solve(c, distance, azimuth12, azimuth21);
    EXPECT_NEAR(c.distance, distance, 2 * f * f * f * c.distance);
    EXPECT_LE(AngleBetween(c.azimuth12, azimuth12), 0.35);
    EXPECT_LE(AngleBetween(c.azimuth21, azimuth21), 0.35);
    EXPECT_GE(azimuth12, 0);
    EXPECT_LT(azimuth12, 360);
    EXPECT_GE(azimuth21, 0);
    EXPECT_LE(azimuth21, 360);
  }
}

TEST(HvCcoGeodesic, MethodValues)
{
  // The method's own values, to the millimetre and the thousandth of a degree.
  const GeodesicCase cases[] = {
      {0, 0, 0, 1, 111319.4866, 90, 270},
      {0, 0, 1, 0, 110574.3885, 0, 180},
      {0, 0, 90, 0, 10001965.5049, 0, 180},
      {90, 0, 0, 0, 10001965.5049, 180, 0},
      {45, 10, 46, 11, 135869.087, 34.716, 215.429},
  };
  for (const GeodesicCase& c : cases)
  {
    SCOPED_TRACE(Name(c));
    double distance = -1, azimuth12 = -1, azimuth21 = -1;
    Solve(c, distance, azimuth12, azimuth21);
    EXPECT_NEAR(c.distance, distance, 1e-3);
    EXPECT_NEAR(c.azimuth12, azimuth12, 1e-3);
    EXPECT_NEAR(c.azimuth21, azimuth21, 1e-3);
  }
}

TEST(HvCcoGeodesic, CoincidentPoints)
{
  // The same point, also after normalising the longitude: a pole whatever its longitude, or
  // longitudes a full turn apart.
  const GeodesicCase cases[] = {
      {12.5, 7, 12.5, 7, 0, 0, 0}, {90, 0, 90, 45, 0, 0, 0},       {-90, 10, -90, -170, 0, 0, 0},
      {10, 0, 10, 360, 0, 0, 0},   {-45, -180, -45, 180, 0, 0, 0},
  };
  for (const GeodesicCase& c : cases)
  {
    SCOPED_TRACE(Name(c));
    double distance = -1, azimuth12 = -1, azimuth21 = -1;
    Solve(c, distance, azimuth12, azimuth21);
    EXPECT_NEAR(0, distance, 1e-6);
    EXPECT_FALSE(std::isnan(azimuth12));
    EXPECT_FALSE(std::isnan(azimuth21));
  }
}

TEST(HvCcoGeodesic, NeverNotANumberNearAQuarterTurn)
{
  // Points a quarter turn apart on the auxiliary sphere, where the sine of the arc can round
  // above 1.
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  for (double latitude = -89.5; latitude <= 0; latitude += 0.25)
    for (double longitude : {0.0, 0.5, 90.0, 179.5})
    {
      double distance = -1, azimuth12 = -1, azimuth21 = -1;
      wgs84.GetGeodeticDist(HvCcoCartoGeo(latitude + 90, 0), HvCcoCartoGeo(latitude, longitude), distance, azimuth12,
                            azimuth21);
      EXPECT_TRUE(std::isfinite(distance) && std::isfinite(azimuth12) && std::isfinite(azimuth21))
          << latitude << " " << longitude;
    }
}
} // namespace

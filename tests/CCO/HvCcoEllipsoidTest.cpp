/*
 * Checks the ellipsoid class on four fronts: building a shape from the table by kind or from an
 * axis and a squared eccentricity, how each setter changes the other values and the kind, the
 * static name and axis lookups, and the geocentric and latitude conversions against reference
 * values. The fixture resets the services before each test, so the failure messages that a refused
 * kind sends can be captured and compared. Most shape checks go through ExpectShape, which
 * compares all five reported values at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HvCcoEllipsoid.h"
#include "HvCcoTestSupport.h"

namespace
{
class HvCcoEllipsoidTest : public HvCcoTest::ServicesTest
{
};
using HvCcoTest::Kind;

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so callers pass derived values
// computed the same way the class computes them, or read back from the object itself.
void ExpectShape(const HvCcoEllipsoid& e, double a, double b, double e2, double f, int kind)
{
  EXPECT_DOUBLE_EQ(a, e.GetHalf_A());
  EXPECT_DOUBLE_EQ(b, e.GetHalf_B());
  EXPECT_DOUBLE_EQ(e2, e.GetExcent2());
  EXPECT_DOUBLE_EQ(f, e.GetAplat());
  EXPECT_EQ(kind, e.GetType());
}

TEST_F(HvCcoEllipsoidTest, TableKinds)
{
  // For the table's row, f = 1 - b/a with a 6378137 and b 6356752.314, which is 0.0033528107...;
  // because b is rounded to the millimetre, the next line ties it to 1/298.25722014 only within
  // 1e-13.
  ExpectShape(HvCcoEllipsoid(TLX_CCO_e_WGS_84), 6378137, 6356752.314, 0.006694380066764658, 0.003352810703188047, 14);
  EXPECT_NEAR(1 / 298.25722014, HvCcoEllipsoid(TLX_CCO_e_WGS_84).GetAplat(), 1e-13);
  EXPECT_DOUBLE_EQ(std::sqrt(0.006694380066764658), HvCcoEllipsoid(TLX_CCO_e_WGS_84).GetExcent());
  // The international ellipsoid of 1924 has a flattening of 1/297 (to the table's rounding).
  EXPECT_NEAR(1 / 297.0, HvCcoEllipsoid(TLX_CCO_ELLIPSOID_ED50).GetAplat(), 1e-10);
  // Kind 0 is empty, and the user-defined row, which has no axes, gives no shape either rather
  // than zero divided by zero.
  ExpectShape(HvCcoEllipsoid(TLX_CCO_e_NO_ELLIPSOID), 0, 0, 0, 0, 0);
  // The user-defined row yields kind 16 with every value left at zero.
  ExpectShape(HvCcoEllipsoid(TLX_CCO_e_USER_DEFINED), 0, 0, 0, 0, 16);
  // The string constructor gives an empty shape of kind 0, while the static GetType lookup of the
  // same name returns 14.
  ExpectShape(HvCcoEllipsoid("WGS-84"), 0, 0, 0, 0, 0);
}

TEST_F(HvCcoEllipsoidTest, KindOutsideTableIsRefused)
{
  // Both ends of the table are probed: 17 is one past the user-defined row, and -1 is below kind
  // 0.
  for (int kind : {17, -1, 1000})
  {
    // Construction and SetType report the same code with different location texts.
    EXPECT_EQ(std::vector<std::string>{"00700107 @ HvCcoEllipsoid 1.1 98"},
              HvCcoTest::FailureMessages([&] { HvCcoEllipsoid e(Kind(kind)); }))
        << kind;
  }
  HvCcoEllipsoid e(TLX_CCO_e_CLARKE_1866);
  EXPECT_EQ(std::vector<std::string>{"00700107 @ HvCcoEllipsoid 1.1 281"},
            HvCcoTest::FailureMessages([&] { e.SetType(Kind(17)); }));
  // The refused SetType leaves the Clarke 1866 axes and kind 6 as they were; the eccentricity and
  // flattening are compared with themselves, so only the axes and kind are checked here.
  ExpectShape(e, 6378206.4, 6356583.8, e.GetExcent2(), e.GetAplat(), 6);
}

TEST_F(HvCcoEllipsoidTest, UserDefinedAndSetters)
{
  const double e2 = 0.00669438;
  // From a and e2 the constructor derives b = a·sqrt(1 - e2) and f = 1 - sqrt(1 - e2), and marks
  // the kind as user-defined.
  ExpectShape(HvCcoEllipsoid(6378137, e2), 6378137, 6378137 * std::sqrt(1 - e2), e2, 1 - std::sqrt(1 - e2), 16);

  HvCcoEllipsoid e(TLX_CCO_e_WGS_84);
  const double wgs84e2 = e.GetExcent2();
  const double wgs84f = e.GetAplat();
  // SetHalf_A keeps the eccentricity and flattening, rescales b, and drops the kind to 0.
  e.SetHalf_A(6378000);
  ExpectShape(e, 6378000, 6378000 * std::sqrt(1 - wgs84e2), wgs84e2, wgs84f, 0);
  const double b = e.GetHalf_B();
  // SetHalf_B keeps the shape ratio and derives a from b, so a returns to 6378000 even after being
  // set to 1.
  e.SetHalf_A(1);
  e.SetHalf_B(b);
  EXPECT_NEAR(6378000, e.GetHalf_A(), 1e-8);
  // A user-defined kind keeps the changed shape.
  e.SetType(TLX_CCO_e_USER_DEFINED);
  EXPECT_NEAR(6378000, e.GetHalf_A(), 1e-8);
  EXPECT_EQ(16, e.GetType());

  // SetAplat derives e2 = f(2 - f) = 0.00669437999014 and b = a(1 - f).
  e.SetAplat(1 / 298.257223563);
  EXPECT_NEAR(0.0066943799901413165, e.GetExcent2(), 1e-16);
  EXPECT_DOUBLE_EQ(e.GetHalf_A() * (1 - 1 / 298.257223563), e.GetHalf_B());
  // SetExcent takes e, not e2: 0.1 gives e2 0.01 and f = 1 - sqrt(0.99), about 0.0050126, and
  // drops the kind back to 0.
  e.SetExcent(0.1);
  EXPECT_DOUBLE_EQ(0.01, e.GetExcent2());
  EXPECT_DOUBLE_EQ(1 - std::sqrt(0.99), e.GetAplat());
  EXPECT_EQ(0, e.GetType());

  // A table kind replaces the whole shape.
  e.SetType(TLX_CCO_e_EUROPE_50);
  // Setting a table kind reloads both axes and sets kind 2.
  ExpectShape(e, 6378388, 6356911.946, HvCcoEllipsoid(TLX_CCO_e_EUROPE_50).GetExcent2(),
              HvCcoEllipsoid(TLX_CCO_e_EUROPE_50).GetAplat(), 2);
  e.SetType(TLX_CCO_e_NO_ELLIPSOID);
  ExpectShape(e, 0, 0, 0, 0, 0);
}

TEST_F(HvCcoEllipsoidTest, TableLookups)
{
  // Name lookup is exact: case, trailing blanks and unknown names all give 0.
  EXPECT_EQ(14, HvCcoEllipsoid::GetType("WGS-84"));
  EXPECT_EQ(0, HvCcoEllipsoid::GetType("wgs-84"));
  EXPECT_EQ(0, HvCcoEllipsoid::GetType("WGS-84 "));
  EXPECT_EQ(16, HvCcoEllipsoid::GetType("UserDefined"));
  EXPECT_EQ(4, HvCcoEllipsoid::GetType("Bessel 1841"));
  EXPECT_EQ(0, HvCcoEllipsoid::GetType("Unknown\n"));
  // Indices outside the table name themselves "Unknown\n", yet looking up that text gives 0.
  EXPECT_EQ("Unknown\n", HvCcoEllipsoid::GetNameEllipsoid(99));
  EXPECT_EQ("Unknown\n", HvCcoEllipsoid::GetNameEllipsoid(-1));
  EXPECT_EQ("Clarke-1880(RGS)", HvCcoEllipsoid::GetNameEllipsoid(15));
  EXPECT_EQ(6378388, HvCcoEllipsoid::GetHalfAEllipsoid(TLX_CCO_ELLIPSOID_INTERNATIONAL1924));
  EXPECT_EQ(6356515, HvCcoEllipsoid::GetHalfBEllipsoid(TLX_CCO_ELLIPSOID_EG010));
  EXPECT_EQ(0, HvCcoEllipsoid::GetHalfAEllipsoid(17));
  // The loop runs one step past each end of the table; only kinds 1, 2, 3, 14 and 15 are flagged.
  for (int kind = -1; kind <= 17; ++kind)
  {
    const bool datum = kind == 1 || kind == 2 || kind == 3 || kind == 14 || kind == 15;
    EXPECT_EQ(datum ? 1 : 0, HvCcoEllipsoid::IsAConversionEllipsoid(Kind(kind))) << kind;
  }
}

// Reference values from GeographicLib's CartConvert on the table's WGS-84 ellipsoid.
struct GeocentricCase
{
  double latitude, longitude; // degrees
  double x, y, z;             // metres
};

TEST_F(HvCcoEllipsoidTest, GeocentricForward)
{
  const GeocentricCase cases[] = {
      {45, 0, 4517590.878936, 0, 4487348.408606},
      {45, 10, 4448958.522513, 784471.423572, 4487348.408606},
      {-33.5, -70.25, 1799092.117767, -5010886.589111, -3500334.287793},
      {0, 0, 6378137, 0, 0},
      {89.9, 120, -5584.696086, 9672.977365, 6356742.566864},
      {-60, 179.99, -3197104.538322, 558.000013, -5500477.133673},
      {10, -100, -1090835.769197, -6186437.066037, 1100248.547652},
  };
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  for (const GeocentricCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
    // The point has no height, so it lies on the surface; each coordinate must match to a
    // micrometre.
    const HvCcoCartoGeoCen xyz = wgs84.GetXYZ(HvCcoCartoGeo(c.latitude, c.longitude));
    EXPECT_NEAR(c.x, xyz.GetX(), 1e-6);
    EXPECT_NEAR(c.y, xyz.GetY(), 1e-6);
    EXPECT_NEAR(c.z, xyz.GetZ(), 1e-6);
  }
}

TEST_F(HvCcoEllipsoidTest, GeocentricInverse)
{
  // Points on, above and below the surface; the height is dropped.
  const GeocentricCase cases[] = {
      {44.999999999998380, 0, 4517590.878936, 0, 4487348.408606},
      {-33.500000000000689, -70.250000000001990, 1799092.117767, -5010886.589111, -3500334.287793},
      {89.899999999997448, 120.000000002008406, -5584.696086, 9672.977365, 6356742.566864},
      {-59.999999999995993, 179.989999999998332, -3197104.538322, 558.000013, -5500477.133673},
      {0.000000999997506, 45, 4510023.924037, 4510023.924037, 0.110574},
      // 1000 km above, 100 m below, 5 km above the equator, near a pole, 20000 km above.
      {45.000000000003361, 10.000000000001295, 5145322.762833, 907259.227541, 5194455.189793},
      {45.000000000001037, 10.000000000006002, 4448888.886089, 784459.144792, 4487277.697928},
      {0.000001000004136, 30.000000000001751, 5527958.797836, 3191568.5, 0.110662},
      {-89.999900000000466, -45, 7.897957, -7.897957, -6356752.313990},
      {29.999999999999005, -170.000000000000597, -22501640.638118, -3967646.354706, 13170373.735169},
      // 378 km below the surface, one metre off the equatorial plane.
      {0.000009617739099, -0.000000000009549, 6000000, -0.000001, 1},
      {89.955234838865564, 53.130102354155980, 3000, 4000, 6356752.314},
      // On the equatorial plane the latitude is 0, with the longitude from the quadrant.
      {0, 0, 6378137, 0, 0},
      {0, 179.999999999991019, -6378137, 0.000001, 0},
  };
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  for (const GeocentricCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
    // A tolerance of 1e-8 degrees of latitude is about a millimetre on the ground.
    const HvCcoCartoGeo point = wgs84.GetGeo(HvCcoCartoGeoCen(c.x, c.y, c.z));
    EXPECT_NEAR(c.latitude, point.GetLatDeg(), 1e-8);
    EXPECT_NEAR(c.longitude, point.GetLongDeg(), 1e-10);
  }
}

TEST_F(HvCcoEllipsoidTest, GeocentricInverseDegenerate)
{
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  const struct
  {
    double x, y, z, latitude;
  } cases[] = {
      {0, 0, 6356752.314, 90}, {0, 0, -7000000, -90}, {0, 0, 1, 90}, {0, 0, 0, 0}, {0, -1e-300, 0, 0},
  };
  for (const auto& c : cases)
  {
    const HvCcoCartoGeo point = wgs84.GetGeo(HvCcoCartoGeoCen(c.x, c.y, c.z));
    EXPECT_EQ(c.latitude, point.GetLatDeg()) << c.z;
    EXPECT_FALSE(std::isnan(point.GetLongDeg()));
  }
}

TEST_F(HvCcoEllipsoidTest, GeocentricRoundTrip)
{
  // The third ellipsoid takes 0.08 as e2, far flatter than the Earth, to stress the inverse.
  const HvCcoEllipsoid ellipsoids[] = {HvCcoEllipsoid(TLX_CCO_e_WGS_84), HvCcoEllipsoid(TLX_CCO_e_CLARKE_1880_IGN),
                                       HvCcoEllipsoid(6378137, 0.08)};
  // Latitudes run from -89.75 to 84.25 and longitudes from -179.5 to 174.5, so the poles and the
  // antimeridian are never hit exactly.
  for (const HvCcoEllipsoid& e : ellipsoids)
    for (double latitude = -89.75; latitude < 90; latitude += 7.25)
      for (double longitude = -179.5; longitude <= 180; longitude += 29.5)
      {
        const HvCcoCartoGeo back = e.GetGeo(e.GetXYZ(HvCcoCartoGeo(latitude, longitude)));
        EXPECT_NEAR(latitude, back.GetLatDeg(), 1e-8) << longitude;
        EXPECT_NEAR(longitude, back.GetLongDeg(), 1e-10) << latitude;
      }
}

TEST_F(HvCcoEllipsoidTest, NormalAndIsometricLatitude)
{
  // Independent values: N = a / sqrt(1 - e2 sin^2) and exp(asinh(tan phi) - e atanh(e sin phi)).
  const struct
  {
    double latitude, normal, isometric;
  } cases[] = {
      {45, 6388838.290243942, 2.402799830329714},
      {60, 6394209.174032551, 3.710440718889766},
      {-30, 6383480.917751352, 0.5792870908699089},
      {0, 6378137, 1},
  };
  const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  for (const auto& c : cases)
  {
    // At the equator N equals a, and the isometric value, an exponential, equals 1.
    EXPECT_NEAR(c.normal, wgs84.GetNormal(c.latitude), 1e-6) << c.latitude;
    EXPECT_NEAR(c.isometric, wgs84.GetLatIsometric(c.latitude), 1e-13) << c.latitude;
  }
}
} // namespace

/*
 * Tests datum conversion on HvCcoEllipsoid: SetConversionEllipsoid picks the source for an
 * ellipsoid built from a kind, after which ConversionGeoCenEllipsoid applies the translation
 * between the two and ConversionEllipsoid moves a geodetic point, checked against reference
 * values. Failures are read through HvCcoTest::FailureCodes, which yields the codes a call
 * reports, in every case here a specific code followed by 00700105. Converting before any
 * conversion is set, on a copy, or after the shape changed reports 00700106. The static WGS-72 to
 * WGS-84 shift and its inverse are tested on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HvCcoEllipsoid.h"
#include "HvCcoTestSupport.h"

namespace
{
using HvCcoTest::Codes;

class HvCcoDatumTest : public HvCcoTest::ServicesTest
{
};
using HvCcoTest::Kind;

// The translation that a conversion holds, read back through a geocentric origin.
void ExpectTranslation(const HvCcoEllipsoid& e, double x, double y, double z)
{
  // A geocentric origin moves by exactly the stored translation, so the result is that
  // translation.
  const HvCcoCartoGeoCen t = e.ConversionGeoCenEllipsoid(HvCcoCartoGeoCen(0, 0, 0));
  EXPECT_NEAR(x, t.GetX(), 1e-9);
  EXPECT_NEAR(y, t.GetY(), 1e-9);
  EXPECT_NEAR(z, t.GetZ(), 1e-9);
}

// Reading WGS-84's own term as zero, the translation is the target's term minus the source's:
// ED50's (84, 103, 127) minus RGS's (−83.13, −104.95, 110.13) is (167.13, 207.95, 16.87).
TEST_F(HvCcoDatumTest, TranslationIsTargetMinusSource)
{
  HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  wgs84.SetConversionEllipsoid(TLX_CCO_e_EUROPE_50);
  ExpectTranslation(wgs84, -84, -103, -127);

  HvCcoEllipsoid ign(TLX_CCO_e_CLARKE_1880_IGN);
  ign.SetConversionEllipsoid(TLX_CCO_e_WGS_84);
  ExpectTranslation(ign, 170, 66, -311);

  HvCcoEllipsoid ed50(TLX_CCO_e_EUROPE_50);
  ed50.SetConversionEllipsoid(TLX_CCO_e_CLARKE_1880_RGS);
  ExpectTranslation(ed50, 84 + 83.13, 103 + 104.95, 127 - 110.13);

  // A non-zero point gets the same translation added: 1 + 167.13 and 3 + 16.87.
  const HvCcoCartoGeoCen moved = ed50.ConversionGeoCenEllipsoid(HvCcoCartoGeoCen(1, 2, 3));
  EXPECT_NEAR(1 + 167.13, moved.GetX(), 1e-9);
  EXPECT_NEAR(3 + 16.87, moved.GetZ(), 1e-9);
}

// Kinds 4 and 13 give 00700101 as target and 00700103 as source; kinds 0 and 16 give 00700102 as
// target, and 0, 16 and 99 give 00700104 as source.
TEST_F(HvCcoDatumTest, ConversionFailures)
{
  const struct
  {
    int target, source;
    const char* first;
  } cases[] = {
      {4, 14, "00700101"}, {13, 2, "00700101"}, {0, 14, "00700102"},  {16, 14, "00700102"}, {14, 4, "00700103"},
      {1, 13, "00700103"}, {14, 0, "00700104"}, {14, 16, "00700104"}, {3, 99, "00700104"},
  };
  for (const auto& c : cases)
  {
    HvCcoEllipsoid e(Kind(c.target));
    EXPECT_EQ((Codes{c.first, "00700105"}), HvCcoTest::FailureCodes([&] { e.SetConversionEllipsoid(Kind(c.source)); }))
        << c.target << " <- " << c.source;
  }

  // No conversion set, on a new ellipsoid or on a copy of one that had a conversion.
  HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  EXPECT_EQ((Codes{"00700106", "00700105"}),
            HvCcoTest::FailureCodes([&] { wgs84.ConversionGeoCenEllipsoid(HvCcoCartoGeoCen(0, 0, 0)); }));
  wgs84.SetConversionEllipsoid(TLX_CCO_e_EUROPE_50);
  // The copy is made after a conversion was set, yet it converts as if none was.
  const HvCcoEllipsoid copy(wgs84);
  EXPECT_EQ((Codes{"00700106", "00700105"}),
            HvCcoTest::FailureCodes([&] { copy.ConversionEllipsoid(HvCcoCartoGeo(1, 1), HvCcoCartoGeoCen(0, 0, 0)); }));
  // A changed shape has kind 0, which no conversion accepts.
  wgs84.SetHalf_A(6378000);
  EXPECT_EQ((Codes{"00700106", "00700105"}),
            HvCcoTest::FailureCodes([&] { wgs84.ConversionGeoCenEllipsoid(HvCcoCartoGeoCen(0, 0, 0)); }));
}

TEST_F(HvCcoDatumTest, FailedSourceKeepsTargetTermAndConversionEllipsoid)
{
  HvCcoEllipsoid ign(TLX_CCO_e_CLARKE_1880_IGN);
  ign.SetConversionEllipsoid(TLX_CCO_e_EUROPE_50);
  // After the failed call the translation reads as IGN's own term (170, 66, −311), not IGN minus
  // ED50, (86, −37, −438), and converting still reports no failure.
  EXPECT_EQ((Codes{"00700103", "00700105"}),
            HvCcoTest::FailureCodes([&] { ign.SetConversionEllipsoid(TLX_CCO_e_MERCURY_59); }));
  ExpectTranslation(ign, 170, 66, -311);
}

// Reference values from PROJ: geocentric translations between the datums' ellipsoids of the
// table; where WGS-84 takes part, the WGS-72 to WGS-84 Helmert transformation (4.5 m in z,
// 0.554" about z, 0.219 ppm) in place of the shift formula, whose own accuracy is about 2e-7
// degrees.
struct ShiftCase
{
  double latitude, longitude;
  double toLatitude, toLongitude;
};

// One target and source pair, with the points to convert between them.
struct DatumCase
{
  TLX_CCO_e_ELLIPSOID target, source;
  double dx, dy, dz; // geocentric offset added on the way
  double tolerance;  // degrees
  std::vector<ShiftCase> points;
};

// The source is set once per case and reused for every point, the offset goes in as the second
// argument of ConversionEllipsoid, and each result is compared in degrees within the case's
// tolerance.
TEST_F(HvCcoDatumTest, ConversionMatchesReference)
{
  const DatumCase cases[] = {
      {TLX_CCO_e_CLARKE_1880_IGN,
       TLX_CCO_e_EUROPE_50,
       0,
       0,
       0,
       1e-8,
       {{48.85, 2.35, 48.849138140854, 2.349448265832},
        {36, -5.5, 35.998544483637, -5.500317036349},
        {60, 10, 59.999435966278, 9.999079430073},
        {-33, -70, -33.005120280998, -69.999270704227},
        {-80, 150, -80.002293998497, 149.999434996128}}},
      {TLX_CCO_e_EUROPE_50,
       TLX_CCO_e_WGS_72,
       0,
       0,
       0,
       1e-8,
       {{48.85, 2.35, 48.850970955507, 2.351355297549},
        {36, -5.5, 36.001319408912, -5.498773615945},
        {-80, 150, -80.000271191797, 149.993234678233}}},
      {TLX_CCO_e_WGS_72,
       TLX_CCO_e_CLARKE_1880_RGS,
       10,
       -20,
       30,
       1e-8,
       {{48.85, 2.35, 48.845753662874, 2.351104410288},
        {60, 10, 59.996089086135, 10.001209343234},
        {-33, -70, -32.997964179735, -69.998752688288}}},
      {TLX_CCO_e_WGS_84,
       TLX_CCO_e_WGS_72,
       0,
       0,
       0,
       2e-7,
       {{48.85, 2.35, 48.850028422031, 2.350153888889},
        {36, -5.5, 36.000034533742, -5.499846111111},
        {60, 10, 60.000021762640, 10.000153888889},
        {-33, -70, -32.999967626474, -69.999846111111},
        {-80, 150, -79.999993620362, 150.000153888889}}},
      {TLX_CCO_e_WGS_84,
       TLX_CCO_e_EUROPE_50,
       0,
       0,
       0,
       2e-7,
       {{48.85, 2.35, 48.849057430925, 2.348798599211},
        {36, -5.5, 35.998715114114, -5.501072475511},
        {60, 10, 59.999520843083, 9.998597488559},
        {-33, -70, -32.999840501919, -70.001067640321},
        {-80, 150, -79.999722302621, 150.006918590001}}},
      {TLX_CCO_e_CLARKE_1880_IGN,
       TLX_CCO_e_WGS_84,
       0,
       0,
       0,
       2e-7,
       {{48.85, 2.35, 48.850080706805, 2.350649638742},
        {36, -5.5, 35.999829413731, -5.499244567196},
        {60, 10, 59.999915103556, 10.000481874979},
        {-33, -70, -33.005280055123, -69.998202952937},
        {-80, 150, -80.002571618959, 149.992515163384}}},
  };
  for (const DatumCase& c : cases)
  {
    HvCcoEllipsoid target(c.target);
    target.SetConversionEllipsoid(c.source);
    for (const ShiftCase& p : c.points)
    {
      SCOPED_TRACE(std::to_string(c.target) + " <- " + std::to_string(c.source) + " at " + std::to_string(p.latitude) +
                   " " + std::to_string(p.longitude));
      const HvCcoCartoGeo result =
          target.ConversionEllipsoid(HvCcoCartoGeo(p.latitude, p.longitude), HvCcoCartoGeoCen(c.dx, c.dy, c.dz));
      EXPECT_NEAR(p.toLatitude, result.GetLatDeg(), c.tolerance);
      EXPECT_NEAR(p.toLongitude, result.GetLongDeg(), c.tolerance);
    }
  }
}

TEST_F(HvCcoDatumTest, WgsToWgsIsIdentity)
{
  // The flattening difference between WGS-72 and WGS-84 is counted once: converting WGS-84
  // into WGS-84 gives the point back (counted twice, it moves by up to 2e-6 degrees).
  HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
  wgs84.SetConversionEllipsoid(TLX_CCO_e_WGS_84);
  // Both hemispheres are sampled, with longitude held at 12.
  for (double latitude : {-80.0, -45.0, -10.0, 0.5, 22.5, 45.0, 70.0})
  {
    const HvCcoCartoGeo result = wgs84.ConversionEllipsoid(HvCcoCartoGeo(latitude, 12), HvCcoCartoGeoCen(0, 0, 0));
    EXPECT_NEAR(latitude, result.GetLatDeg(), 1e-8);
    EXPECT_NEAR(12, result.GetLongDeg(), 1e-10);
  }
}

TEST_F(HvCcoDatumTest, Wgs72ToWgs84Shift)
{
  const HvCcoCartoGeo shifted = HvCcoEllipsoid::ConversionGeo7284(HvCcoCartoGeo(0, 0));
  // At the origin the shift is 0.145527121 arc seconds north and 0.554 arc seconds east, 0.554 /
  // 3600 = 0.0001538888889 degrees.
  EXPECT_NEAR(0.145527121 / 3600, shifted.GetLatDeg(), 1e-15);
  EXPECT_DOUBLE_EQ(0.0001538888889, shifted.GetLongDeg());
  for (double latitude : {-89.0, -45.0, 0.0, 30.0, 60.0, 89.0})
  {
    const HvCcoCartoGeo point(latitude, -170);
    // ConversionGeo8472 must undo ConversionGeo7284 at every sampled latitude, ±89 included, at
    // longitude −170.
    const HvCcoCartoGeo back = HvCcoEllipsoid::ConversionGeo8472(HvCcoEllipsoid::ConversionGeo7284(point));
    EXPECT_NEAR(latitude, back.GetLatDeg(), 1e-10);
    EXPECT_NEAR(-170, back.GetLongDeg(), 1e-12);
  }
}
} // namespace

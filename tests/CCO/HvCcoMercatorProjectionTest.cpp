/*
 * Checks the Mercator projection: forward and inverse against PROJ values, round trips, the
 * wrapping of longitude differences, scale and convergence, the parameter exports, equality and
 * copying, and the failure defaults of the base interface. Each projection is built from a central
 * meridian and a reference latitude, then InitProjection computes what it needs from the
 * ellipsoid; GetXY and GetGeo are used only after that. BareProjection overrides only what the
 * interface requires, so the base class defaults can be exercised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HvCcoMercatorProjection.h"
#include "HvCcoTestSupport.h"

namespace
{
using HvCcoTest::Codes;

class HvCcoMercatorTest : public HvCcoTest::ServicesTest
{
protected:
  // The constructor takes the central meridian first, then the reference latitude.
  static HvCcoMercatorProjection Initialised(double meridian, double latitude)
  {
    HvCcoMercatorProjection projection(meridian, latitude);
    projection.InitProjection(HvCcoEllipsoid(TLX_CCO_e_WGS_84));
    return projection;
  }
};

// A projection that overrides nothing but what the interface requires.
class BareProjection : public HvCcoProjection
{
public:
  void InitProjection(const HvCcoEllipsoid&) override {}
  // Equality takes a pointer and returns an int; this forwards to the base rule.
  int operator==(const HvCcoProjection* other) const override { return HvCcoProjection::operator==(other); }
};

// Reference values from PROJ (+proj=merc on the table's WGS-84 axes).
struct MercatorCase
{
  double meridian, referenceLatitude;
  double latitude, longitude;
  double x, y;
};

// With reference latitude 47.25 the scale on that parallel is cos φ0 / sqrt(1 - e2 sin² φ0), about
// 0.680, so half a degree east of -4.5 gives 37850 m; there is no false northing, and ±89 degrees
// map to ±30198185 m.
const MercatorCase k_cases[] = {
    {0, 0, 0, 1, 111319.490793, 0},
    {0, 0, 45, 0, 0, 5591295.918207},
    {0, 0, 60, 10, 1113194.907933, 8362698.548076},
    {0, 0, -89, -20, -2226389.815865, -30198185.169386},
    {0, 0, 89, 179, 19926188.851996, 30198185.169386},
    {0, 0, -30.25, -45.5, -5065036.831094, -3514203.489237},
    {-4.5, 47.25, 47, -4, 37850.254502, 4019523.388268},
    {-4.5, 47.25, 40, -10, -416352.799521, 3290302.039647},
    {-4.5, 47.25, 60, 5, 719154.835536, 5686879.559214},
};

TEST_F(HvCcoMercatorTest, ForwardMatchesReference)
{
  for (const MercatorCase& c : k_cases)
  {
    SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
    HvCcoMercatorProjection projection = Initialised(c.meridian, c.referenceLatitude);
    const HvCcoCartoXY xy = projection.GetXY(HvCcoCartoGeo(c.latitude, c.longitude));
    EXPECT_NEAR(c.x, xy.GetX(), 1e-6);
    EXPECT_NEAR(c.y, xy.GetY(), 1e-6);
  }
  // One degree on the equator is a·π/180 = 111319.4908 m, checked here to a nanometre.
  EXPECT_NEAR(111319.49079327357, Initialised(0, 0).GetXY(HvCcoCartoGeo(0, 1)).GetX(), 1e-9);
}

TEST_F(HvCcoMercatorTest, InverseMatchesReference)
{
  const MercatorCase cases[] = {
      {0, 0, 53.276311905472, 8.983152841195, 1000000, 7000000},
      {0, 0, -26.159363873626, -22.457882102988, -2500000, -3000000},
      {-4.5, 47.25, 55.132942308197, -3.179004919306, 100000, 5000000},
  };
  for (const MercatorCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    HvCcoMercatorProjection projection = Initialised(c.meridian, c.referenceLatitude);
    const HvCcoCartoGeo point = projection.GetGeo(HvCcoCartoXY(c.x, c.y));
    // The inverse latitude comes from a series good to about 3e-8 degrees, looser than the
    // longitude.
    EXPECT_NEAR(c.latitude, point.GetLatDeg(), 3e-8);
    EXPECT_NEAR(c.longitude, point.GetLongDeg(), 1e-10);
  }
  // The forward reference table is inverted too, including the ±89 degree rows.
  for (const MercatorCase& c : k_cases)
  {
    HvCcoMercatorProjection projection = Initialised(c.meridian, c.referenceLatitude);
    const HvCcoCartoGeo point = projection.GetGeo(HvCcoCartoXY(c.x, c.y));
    EXPECT_NEAR(c.latitude, point.GetLatDeg(), 3e-8) << c.y;
    EXPECT_NEAR(c.longitude, point.GetLongDeg(), 1e-10) << c.x;
  }
}

TEST_F(HvCcoMercatorTest, RoundTrip)
{
  // The series of the inverse holds to about 3e-8 degrees of latitude.
  for (double reference : {0.0, 47.25, -60.0})
  {
    // A central meridian of 10 with longitudes 189 and -169 forces wrapping; 189 must come back as
    // -171.
    HvCcoMercatorProjection projection = Initialised(10, reference);
    for (double latitude = -89; latitude <= 89; latitude += 0.5)
      for (double longitude : {-169.0, 0.0, 10.0, 95.5, 189.0})
      {
        const HvCcoCartoGeo back = projection.GetGeo(projection.GetXY(HvCcoCartoGeo(latitude, longitude)));
        EXPECT_NEAR(latitude, back.GetLatDeg(), 3e-8) << reference << " " << longitude;
        EXPECT_NEAR(std::remainder(longitude, 360.0), back.GetLongDeg(), 1e-9) << reference << " " << latitude;
      }
  }
}

TEST_F(HvCcoMercatorTest, LongitudeDifferenceWrapsOnce)
{
  // Around 170 the difference to -170 is taken as 20 degrees east, not 340 west, and the point at
  // 10 lies 160 degrees west.
  HvCcoMercatorProjection projection = Initialised(170, 0);
  const double degree = 111319.49079327357;
  EXPECT_NEAR(20 * degree, projection.GetXY(HvCcoCartoGeo(0, -170)).GetX(), 1e-6);
  EXPECT_NEAR(-160 * degree, projection.GetXY(HvCcoCartoGeo(0, 10)).GetX(), 1e-6);
  // The other way: central meridian -170, a point at 175 is 15 degrees west.
  EXPECT_NEAR(-15 * degree, Initialised(-170, 0).GetXY(HvCcoCartoGeo(0, 175)).GetX(), 1e-6);
  // Back from the plane, the longitude is brought into [-180, 180].
  EXPECT_NEAR(-170, projection.GetGeo(HvCcoCartoXY(20 * degree, 0)).GetLongDeg(), 1e-9);
}

TEST_F(HvCcoMercatorTest, ScaleAndConvergence)
{
  HvCcoMercatorProjection equator = Initialised(0, 0);
  EXPECT_NEAR(1, equator.GetScaleRatio(HvCcoCartoGeo(0, 50)), 1e-15);
  // At 60 degrees with an equator reference, k = sqrt(1 - e2·0.75)/0.5 = 1.994973.
  EXPECT_NEAR(1.994972897, equator.GetScaleRatio(HvCcoCartoGeo(60, 1)), 1e-9);
  HvCcoMercatorProjection brittany = Initialised(-4.5, 47.25);
  // The scale depends on the latitude's sine squared and its cosine, so the mirrored parallel
  // -47.25 is also true to scale.
  EXPECT_NEAR(1, brittany.GetScaleRatio(HvCcoCartoGeo(47.25, 3)), 1e-15);
  EXPECT_NEAR(1, brittany.GetScaleRatio(HvCcoCartoGeo(-47.25, 3)), 1e-15);
  // Convergence on this projection is zero and is returned as a float.
  EXPECT_EQ(0.0f, brittany.GetConvergence(HvCcoCartoGeo(60, 40)));
}

TEST_F(HvCcoMercatorTest, Parameters)
{
  HvCcoMercatorProjection projection(-4.5, 47.25);
  EXPECT_EQ(1, projection.GetType());
  EXPECT_EQ(-4.5, projection.GetMeridienCentral());
  EXPECT_EQ(47.25, projection.GetCtrLat());

  long type = 0;
  long values[2] = {0, 0};
  std::vector<std::string*> names;
  // Values are in micro-degrees, the latitude first and then the meridian; the name strings are
  // allocated for the caller, which deletes them.
  projection.GetValues(type, values, names);
  EXPECT_EQ(1, type);
  EXPECT_EQ(47250000, values[0]);
  EXPECT_EQ(-4500000, values[1]);
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ("Mercator_Reference_latitude", *names[0]);
  EXPECT_EQ("Mercator_Central_meridian", *names[1]);
  for (std::string* name : names)
    delete name;
  names.clear();

  TLX_CCO_e_PROJECTION kind = TLX_CCO_e_UNDEFINED_PROJECTION;
  int count = 0;
  std::string keys;
  double* angles = nullptr;
  // The angle array is allocated with new[] and handed to the caller; here the meridian comes
  // before the latitude, the reverse of GetValues.
  projection.GetMBValues(kind, count, keys, &angles);
  const std::unique_ptr<double[]> owned(angles);
  EXPECT_EQ(TLX_CCO_e_MERCATOR, kind);
  EXPECT_EQ(2, count);
  EXPECT_EQ("MB_M0,MB_L0", keys);
  EXPECT_EQ(-4.5, angles[0]);
  EXPECT_EQ(47.25, angles[1]);

  HvCcoCartoGeo reference(0, 0);
  projection.GetGeoRef(reference);
  EXPECT_EQ(47.25, reference.GetLatDeg());
  EXPECT_EQ(-4.5, reference.GetLongDeg());

  // Micro-degrees are truncated toward zero.
  HvCcoMercatorProjection fine(-0.0000019, 0.0000019);
  // 1.9 micro-degrees becomes 1 and -1.9 becomes -1.
  fine.GetValues(type, values, names);
  EXPECT_EQ(1, values[0]);
  EXPECT_EQ(-1, values[1]);
  for (std::string* name : names)
    delete name;

  // The meridian is the midpoint of 170 and -170 taken across the antimeridian, giving 180 rather
  // than 0.
  projection.SetGeoValues(40, 50, 170, -170);
  EXPECT_EQ(45, projection.GetCtrLat());
  EXPECT_EQ(180, projection.GetMeridienCentral());
}

TEST_F(HvCcoMercatorTest, Equality)
{
  HvCcoMercatorProjection a = Initialised(3, 20);
  HvCcoMercatorProjection b = Initialised(3, 20);
  EXPECT_EQ(1, a == &b);
  EXPECT_EQ(0, a == nullptr);
  // A copy must be initialised again.
  HvCcoMercatorProjection copy(a);
  EXPECT_EQ(1, copy.GetType());
  // Copy construction does not carry over what InitProjection computed, so the copy compares
  // unequal until it is initialised.
  EXPECT_EQ(0, a == &copy);
  copy.InitProjection(HvCcoEllipsoid(TLX_CCO_e_WGS_84));
  EXPECT_EQ(1, a == &copy);
  // Assignment takes everything, derived fields included.
  HvCcoMercatorProjection assigned(0, 0);
  assigned = a;
  EXPECT_EQ(1, assigned == &a);
  // A different ellipsoid or angle makes them differ.
  copy.InitProjection(HvCcoEllipsoid(TLX_CCO_e_WGS_72));
  EXPECT_EQ(0, a == &copy);
  // A reference latitude 0.5 degrees off is enough to differ.
  EXPECT_EQ(0, a == &static_cast<const HvCcoProjection&>(Initialised(3, 20.5)));
  // Another kind, or no kind, is never equal.
  BareProjection bare;
  EXPECT_EQ(0, a == &bare);
  // A projection with no kind is unequal even to itself.
  EXPECT_EQ(0, bare == &bare);
}

TEST_F(HvCcoMercatorTest, InterfaceDefaultsReportFailure)
{
  BareProjection bare;
  // The base conversions send two codes each, the second telling which conversion was called.
  EXPECT_EQ((Codes{"00701004", "00701006"}), HvCcoTest::FailureCodes([&] { bare.GetGeo(HvCcoCartoXY(0, 0)); }));
  EXPECT_EQ((Codes{"00701004", "00701005"}), HvCcoTest::FailureCodes([&] { bare.GetXY(HvCcoCartoGeo(0, 0)); }));
  // Each other base member sends one code and leaves its outputs untouched: no names added and no
  // array allocated.
  const Codes notOffered{"00101007"};
  long type = 0;
  long values[2];
  std::vector<std::string*> names;
  TLX_CCO_e_PROJECTION kind;
  int count = 0;
  std::string keys;
  double* angles = nullptr;
  HvCcoCartoGeo point(0, 0);
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetMeridienCentral(); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetValues(type, values, names); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetMBValues(kind, count, keys, &angles); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetGeoRef(point); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetConvergence(point); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetScaleRatio(point); }));
  EXPECT_EQ(notOffered, HvCcoTest::FailureCodes([&] { bare.GetType(); }));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(nullptr, angles);
  const std::vector<std::string> messages = HvCcoTest::FailureMessages([&] { bare.GetType(); });
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(0u, messages[0].find("00101007 @ HvCcoProjection 1.2 ")) << messages[0];
}
} // namespace

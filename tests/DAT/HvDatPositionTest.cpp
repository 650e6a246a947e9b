#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatPosition.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;
constexpr double k_undef = HvDat_k_undefinedDouble;

class HvDatPositionTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
};

TEST(HvDatDefsTest, MarkersAreTheReservedValues)
{
  std::uint64_t bits;
  std::memcpy(&bits, &HvDat_k_undefinedDouble, sizeof bits);
  EXPECT_EQ(bits, 0x7FEFFFFFFFFFFFFFull);
  EXPECT_EQ(HvDat_k_undefinedInt, 2147483647);
  EXPECT_EQ(HvDat_k_undefinedChar, '\x7f');
  EXPECT_EQ(std::string(HvDat_k_undefinedString), "");
  // The undefined date-time is second 0 of the clock, invalid and unformattable, never "now".
  EXPECT_EQ(HvDat_k_undefinedDateTime.Seconds(), 0);
  EXPECT_FALSE(HvDat_k_undefinedDateTime.IsValid());
  EXPECT_EQ(HvDat_k_undefinedDateTime, HvPltTime());
  // Codes are exact texts.
  EXPECT_STREQ(HvDat_k_GF3Depth, "DEPH");
  EXPECT_STREQ(HvDat_k_ppTemperature, "35");
  EXPECT_STREQ(HvDat_k_ppStandartOxygen, "163");
  EXPECT_STREQ(HvDat_k_ppRafosTime6, "RAFOS_TIME_6");
  EXPECT_NE(std::string(" 35"), HvDat_k_ppTemperature);
}

// An int argument is degrees, never the switch, and a latitude normalises by its own rule from
// every constructor (a base constructor would apply the wrapping of the angle).
TEST(HvDatAngleTest, ConstructorsChooseDegreesAndTheClassRule)
{
  static_assert(!std::is_convertible<int, HvDatLatitude>::value, "an int must not silently become a latitude");
  static_assert(!std::is_constructible<HvDatLatitude, int, int>::value, "degrees-or-switch pair must not compile");
  EXPECT_EQ(HvDatLatitude(45).Get(), 45.0);
  EXPECT_EQ(HvDatLongitude(190).Get(), -170.0);
  EXPECT_EQ(HvDatAngle(190).Get(), -170.0);
  EXPECT_TRUE(HvDatLatitude(95).IsBad());
  EXPECT_TRUE(HvDatLatitude(200.0, 1).IsBad());
  EXPECT_TRUE(HvDatLatitude(200, 0.0, 1).IsBad());
  EXPECT_EQ(HvDatLatitude(-45, 30.0, 1).Get(), -45.5);
  EXPECT_TRUE(HvDatLatitude('N', 200, 0.0, 1).IsBad());
  EXPECT_EQ(HvDatAngle(200.0, 1).Get(), -160.0);
  // Built from the switch alone: undefined, and later sets follow the switch.
  HvDatLatitude off(HvDat_e_normalizeOff);
  EXPECT_TRUE(off.IsBad());
  off = 95.0;
  EXPECT_EQ(off.Get(), 95.0);
  HvDatLatitude on;
  on = 95.0;
  EXPECT_TRUE(on.IsBad());
  on.Set(-3, 30.0);
  EXPECT_EQ(on.Get(), -3.5);
  // A bad hemisphere form replaces what the angle held.
  on.Set('X', 45, 0.0);
  EXPECT_TRUE(on.IsBad());
  HvDatAngle angle;
  angle = 200.0;
  EXPECT_EQ(angle.Get(), -160.0);
  HvDatLongitude longitude;
  longitude = 190.0;
  EXPECT_EQ(longitude.Get(), -170.0);
}

TEST(HvDatAngleTest, NormalisationTable)
{
  struct Case
  {
    double in;
    int normalize;
    double longitude;
    double latitude;
  } const cases[] = {
      {190.0, 1, -170.0, k_undef},    {-180.0, 1, 180.0, k_undef}, {540.0, 1, 180.0, k_undef},
      {190.0, 0, 190.0, 190.0},       {-90.0, 1, -90.0, -90.0},    {95.0, 0, 95.0, 95.0},
      {95.0, 1, 95.0, k_undef},       {-720.5, 1, -0.5, k_undef},  {180.0, 1, 180.0, k_undef},
      {k_undef, 1, k_undef, k_undef}, {12.0, 2, 12.0, 12.0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(HvDatLongitude(c.in, c.normalize).Get(), c.longitude) << c.in << " switch " << c.normalize;
    EXPECT_EQ(HvDatLatitude(c.in, c.normalize).Get(), c.latitude) << c.in << " switch " << c.normalize;
  }
  // Not a number and the infinities are no angles, whatever the switch (a wrapped infinity would
  // be not a number, and not a number passes every range test).
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    for (int normalize : {0, 1})
    {
      EXPECT_TRUE(HvDatLongitude(bad, normalize).IsBad()) << bad << " switch " << normalize;
      EXPECT_TRUE(HvDatLatitude(bad, normalize).IsBad()) << bad << " switch " << normalize;
      EXPECT_TRUE(HvDatLatitude('N', 42, bad, normalize).IsBad()) << bad << " minutes, switch " << normalize;
      EXPECT_TRUE(HvDatLongitude(4, bad, normalize).IsBad()) << bad << " minutes, switch " << normalize;
    }
  // Check applies the range whatever the switch; copies never normalise.
  HvDatLatitude lat(95.0, 0);
  HvDatLatitude copy(lat);
  EXPECT_EQ(copy.Get(), 95.0);
  lat.Check();
  EXPECT_TRUE(lat.IsBad());
  HvDatLongitude lon(-181.0, 0);
  lon.Check();
  EXPECT_TRUE(lon.IsBad());
  HvDatLongitude edge(-180.0, 0);
  edge.Check();
  EXPECT_EQ(edge.Get(), -180.0);
}

TEST(HvDatAngleTest, DegreeMinuteAndHemisphereForms)
{
  struct Case
  {
    char hemisphere;
    int degrees;
    double minutes;
    double expected;
  } const latitudes[] = {
      {'S', 45, 30.0, -45.5},      {'N', 45, 30.0, 45.5},
      {'X', 45, 30.0, k_undef},    {'n', 45, 30.0, k_undef},
      {'S', -45, 0.0, k_undef},    {'N', 45, 60.0, k_undef},
      {'N', 45, -0.5, k_undef},    {'N', HvDat_k_undefinedInt, 0.0, k_undef},
      {'N', 45, k_undef, k_undef}, {'E', 45, 0.0, k_undef},
  };
  for (const Case& c : latitudes)
    EXPECT_EQ(HvDatLatitude(c.hemisphere, c.degrees, c.minutes, 1).Get(), c.expected)
        << c.hemisphere << c.degrees << " " << c.minutes;
  EXPECT_EQ(HvDatLongitude('W', 0, 30.0, 1).Get(), -0.5);
  EXPECT_EQ(HvDatLongitude('E', 179, 30.0, 1).Get(), 179.5);
  EXPECT_TRUE(HvDatLongitude('N', 10, 0.0, 1).IsBad());
  // Hemisphere form past the range: the longitude wraps, the latitude is rejected.
  EXPECT_EQ(HvDatLongitude('W', 190, 0.0, 1).Get(), 170.0);

  const HvDatAngle a(-3, 30.0, 1);
  EXPECT_EQ(a.Get(), -3.5);
  EXPECT_EQ(a.GetDegrees(), -3);
  EXPECT_EQ(a.GetAbsDegrees(), 3);
  EXPECT_EQ(a.GetMinutes(), 30.0);
  EXPECT_EQ(HvDatAngle(0, 30.0, 1).Get(), 0.5);
  EXPECT_TRUE(HvDatAngle(3, 60.0, 1).IsBad());
  EXPECT_TRUE(HvDatAngle(HvDat_k_undefinedInt, 0.0, 1).IsBad());
  // A bad pair replaces what the angle held.
  HvDatAngle replaced(10.0, 0);
  replaced.Set(3, 60.0);
  EXPECT_TRUE(replaced.IsBad());
  // The lowest int has no absolute value in int; the angle is still computed (and wrapped).
  EXPECT_FALSE(std::isnan(HvDatAngle(-2147483647 - 1, 0.0, 0).Get()));

  // A southern zero is a negative zero, which still points north.
  const HvDatLatitude zero('S', 0, 0.0, 1);
  EXPECT_TRUE(std::signbit(zero.Get()));
  EXPECT_EQ(zero.GetDirection(), 'N');
  EXPECT_EQ(HvDatLatitude(-0.1, 1).GetDirection(), 'S');
  EXPECT_EQ(HvDatLongitude(-0.1, 1).GetDirection(), 'W');
  EXPECT_EQ(HvDatLongitude().GetDirection(), 'E');
  EXPECT_EQ(HvDatLatitude().GetDirection(), 'N');

  // Undefined and unrepresentable values have no degrees or minutes.
  EXPECT_EQ(HvDatAngle().GetDegrees(), HvDat_k_undefinedInt);
  EXPECT_EQ(HvDatAngle().GetAbsDegrees(), HvDat_k_undefinedInt);
  EXPECT_EQ(HvDatAngle().GetMinutes(), k_undef);
  EXPECT_EQ(HvDatAngle(1e300, 0).GetDegrees(), HvDat_k_undefinedInt);
  EXPECT_EQ(HvDatAngle(-1e10, 0).GetAbsDegrees(), HvDat_k_undefinedInt);
}

TEST(HvDatAngleTest, ComparisonsUseTheValueOnly)
{
  const HvDatAngle undefined;
  const HvDatAngle big(1e300, 0);
  EXPECT_TRUE(undefined > big);
  EXPECT_TRUE(undefined == HvDatAngle(HvDat_e_normalizeOff));
  EXPECT_TRUE(HvDatAngle(10.0, 0) == HvDatAngle(10.0, 1));
  EXPECT_TRUE(HvDatAngle(10.0, 0) <= HvDatAngle(10.0, 1));
  EXPECT_TRUE(HvDatAngle(10.0, 0) >= HvDatAngle(10.0, 1));
  EXPECT_FALSE(HvDatAngle(10.0, 0) < HvDatAngle(10.0, 1));
  EXPECT_TRUE(HvDatAngle(9.0, 0) < HvDatAngle(10.0, 1));
  EXPECT_TRUE(HvDatAngle(9.0, 0) != HvDatAngle(10.0, 1));
  EXPECT_EQ(static_cast<double>(HvDatLatitude(12.5, 1)), 12.5);
}

TEST_F(HvDatPositionTest, OceanCodesAtBoxEdges)
{
  struct Case
  {
    double latitude;
    double longitude;
    char code;
  } const cases[] = {
      {45, -30, 'A'},
      {45, -150, 'P'},
      {-20, 80, 'I'},
      {70, 100, 'A'},
      {0, -75, 'P'},
      {0, -60, 'A'},
      {55, 80, '\x7f'},
      {95, 0, '\x7f'},
      {30, 45, 'A'},
      {10, -85, 'A'},
      {0, 100, 'P'},
      {-10, 20, 'A'},
      {90, 180, 'A'},
      {-90, -180, 'P'},
      {-8, 145, 'P'},
      {-8, 144.9, 'I'},
      {-7.5, 145, 'P'},
      {50, 70, 'I'},
      {50.1, 70, '\x7f'},
      // The southern edge of each strip belongs to the strip; half a degree past a divide is the
      // ocean on the other side.
      {66, 150, 'A'},
      {18, -95, 'A'},
      {15, -88, 'A'},
      {8, -80, 'A'},
      {18.5, -150, 'P'},
      {0.5, 80, 'I'},
      {-3, 104, 'P'},
      {-6, 105, 'I'},
      {30, -100.5, 'P'},
      {15.5, -90.5, 'P'},
      {8.5, -85.5, 'P'},
      {-6, -70.5, 'P'},
      {18, 20.5, 'I'},
      {15, 21, 'I'},
      {-4, 20.5, 'I'},
      {-5.5, 20.5, 'I'},
      {-7.5, 20.5, 'I'},
      {30.5, 45.5, 'I'},
      {31, 71, '\x7f'},
      {-5.5, 107, 'P'},
      {-7.5, 120, 'I'},
      // Just past each edge of the world nothing is an ocean, though a box reaches that edge.
      {90.5, 0, '\x7f'},
      {-90.5, 0, '\x7f'},
      {0, 180.5, '\x7f'},
      {0, -180.5, '\x7f'},
  };
  for (const Case& c : cases)
  {
    // Switch 0 so that the table reaches the range test itself.
    const HvDatPosition position(HvDatLatitude(c.latitude, 0), HvDatLongitude(c.longitude, 0));
    EXPECT_EQ(position.GetOceanCode(), c.code) << c.latitude << ", " << c.longitude;
  }
  EXPECT_EQ(HvDatPosition().GetOceanCode(), HvDat_k_undefinedChar);
  EXPECT_EQ(HvDatPosition(HvDatLatitude(10.0, 0), HvDatLongitude(190.0, 0)).GetOceanCode(), HvDat_k_undefinedChar);
  const double table[][4] = {{0, 0, 1, 1}, {99, 0, 99, 0}, {2, 2, 3, 3}};
  const HvDatPosition inSecondBox(HvDatLatitude(2.5, 1), HvDatLongitude(2.5, 1));
  EXPECT_EQ(inSecondBox.IsInOcean(table), 0);
  EXPECT_EQ(HvDatPosition(HvDatLatitude(1.0, 1), HvDatLongitude(0.0, 1)).IsInOcean(table), 1);
}

TEST_F(HvDatPositionTest, CheckResetsAnInvalidPosition)
{
  HvDatPosition bad(HvDatLatitude(100.0, 0), HvDatLongitude(10.0, 0), 'a', 'b', '1', 'd');
  EXPECT_EQ(bad.Check(), 0);
  EXPECT_TRUE(bad.GetLatitude().IsBad());
  EXPECT_TRUE(bad.GetLongitude().IsBad());
  EXPECT_EQ(bad.GetQuality(), '9');
  // Reset with the switch on; the other codes untouched.
  HvDatLatitude reset = bad.GetLatitude();
  reset = 95.0;
  EXPECT_TRUE(reset.IsBad());
  EXPECT_EQ(bad, HvDatPosition(HvDatLatitude(), HvDatLongitude(), 'a', 'b', '9', 'd'));

  HvDatPosition good(HvDatLatitude(10.0, 0), HvDatLongitude(10.0, 0), 'a', 'b', '1', 'd');
  const HvDatPosition before(good);
  EXPECT_EQ(good.Check(), 1);
  EXPECT_EQ(good, before);
  HvDatPosition badLongitude(HvDatLatitude(10.0, 0), HvDatLongitude(181.0, 0));
  EXPECT_EQ(badLongitude.Check(), 0);
  EXPECT_TRUE(badLongitude.GetLatitude().IsBad());
}

TEST_F(HvDatPositionTest, EqualityCopyAndAccessors)
{
  const HvDatPosition p(HvDatLatitude(10.0, 0), HvDatLongitude(20.0, 1), 'a', 'b', '1', 'd');
  HvDatPosition q;
  EXPECT_EQ(q.GetQuality(), HvDat_k_undefinedChar);
  EXPECT_NE(p, q);
  q = p;
  EXPECT_EQ(p, q);
  // The switches travel with the angles but take no part in equality.
  HvDatLatitude lat = q.GetLatitude();
  lat = 95.0;
  EXPECT_EQ(lat.Get(), 95.0);
  q.SetLatitude(HvDatLatitude(10.0, 1));
  EXPECT_EQ(p, q);
  // Setting does not normalise.
  q.SetLongitude(HvDatLongitude(200.0, 0));
  EXPECT_EQ(q.GetLongitude().Get(), 200.0);
  for (int field = 0; field < 4; ++field)
  {
    char codes[4] = {'a', 'b', '1', 'd'};
    codes[field] = 'z';
    EXPECT_NE(p, HvDatPosition(p.GetLatitude(), p.GetLongitude(), codes[0], codes[1], codes[2], codes[3]))
        << "code " << field;
  }
  q = p;
  q.SetQuality('4');
  EXPECT_EQ(q.GetQuality(), '4');
  EXPECT_NE(p, q);
}

TEST_F(HvDatPositionTest, ClassComparison)
{
  struct Case
  {
    char a;
    char b;
    int expected;
  } const cases[] = {
      {'3', 'A', 1}, {'B', 'B', 0}, {HvDat_k_undefinedChar, 'Z', 0}, {'0', '1', -1}, {'Z', '3', -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HvDatPosition::CompareClass(c.a, c.b), c.expected) << c.a << c.b;

  for (const char bad : {'X', 'a', '\0'})
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatPosition::CompareClass(bad, '1'); }, &texts),
              (Numbers{5601, 5602}));
    ASSERT_EQ(texts.size(), 2u);
    // The complement is the one character; a control character, NUL included, written escaped.
    const std::string shown = bad == '\0' ? "\\x00" : std::string(1, bad);
    EXPECT_EQ(texts[0].substr(texts[0].size() - 2 - shown.size()), ": " + shown) << int(bad);
  }
  // The first argument is tested first.
  std::vector<std::string> texts;
  EXPECT_EQ(HvDatTest::FailureMessages([] { HvDatPosition::CompareClass('x', 'y'); }, &texts), (Numbers{5601, 5602}));
  EXPECT_EQ(texts.at(0).back(), 'x');
}
} // namespace

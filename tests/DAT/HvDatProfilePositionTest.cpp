#include <gtest/gtest.h>

#include <cmath>

#include "HvDatDefs.h"
#include "HvDatProfile.h"

namespace
{
struct PositionCase
{
  const char* what;
  HvDatLatitude latitude;
  HvDatLongitude longitude;
  char codes[4];
};

// The angle's value bit for bit: -0.0 and 0.0 differ here.
bool SameBits(double a, double b) { return std::signbit(a) == std::signbit(b) && (a == b || a != a); }
} // namespace

// A profile gives back the position it was given: both values exactly, each angle's switch (seen
// through what a later set of the value does) and the four characters, also through a copy of the
// profile and an assignment.
TEST(HvDatProfilePositionTest, PositionComesBackWholeThroughProfilesAndCopies)
{
  const PositionCase cases[] = {
      {"undefined", HvDatLatitude(), HvDatLongitude(), {'\0', '\0', '\0', '\0'}},
      {"plain", HvDatLatitude(43.0937, 1), HvDatLongitude(5.9167, 1), {'a', 'b', '1', 'd'}},
      {"limits", HvDatLatitude(-90.0, 1), HvDatLongitude(-180.0, 1), {'1', '2', '3', '4'}},
      {"negative zero", HvDatLatitude(-0.0, 1), HvDatLongitude(-0.0, 1), {' ', ' ', '9', ' '}},
      {"out of range, switch off", HvDatLatitude(123.5, 0), HvDatLongitude(-725.25, 0), {'x', 'y', 'z', 'w'}},
      {"undefined, switch off",
       HvDatLatitude(HvDat_e_normalizeOff),
       HvDatLongitude(HvDat_e_normalizeOff),
       {'\x7f', '\x01', '5', '\xff'}},
  };
  for (const PositionCase& c : cases)
  {
    const HvDatPosition given(c.latitude, c.longitude, c.codes[0], c.codes[1], c.codes[2], c.codes[3]);
    HvDatProfile profile;
    profile.SetPosition(given);
    const HvDatProfile copied(profile);
    HvDatProfile assigned;
    assigned = profile;
    const HvDatProfile* const holders[] = {&profile, &copied, &assigned};
    for (const HvDatProfile* holder : holders)
    {
      const HvDatPosition back = holder->GetPosition();
      EXPECT_TRUE(back == given) << c.what;
      EXPECT_TRUE(SameBits(back.GetLatitude().Get(), c.latitude.Get())) << c.what;
      EXPECT_TRUE(SameBits(back.GetLongitude().Get(), c.longitude.Get())) << c.what;
      EXPECT_EQ(back.GetQuality(), c.codes[2]) << c.what;
      // The switches: a value out of range is normalised (or dropped) only where the switch is 1.
      HvDatLatitude latitude = back.GetLatitude();
      HvDatLatitude expectedLatitude = c.latitude;
      latitude = 95.0;
      expectedLatitude = 95.0;
      EXPECT_TRUE(SameBits(latitude.Get(), expectedLatitude.Get())) << c.what;
      HvDatLongitude longitude = back.GetLongitude();
      HvDatLongitude expectedLongitude = c.longitude;
      longitude = 190.0;
      expectedLongitude = 190.0;
      EXPECT_TRUE(SameBits(longitude.Get(), expectedLongitude.Get())) << c.what;
    }
    EXPECT_TRUE(copied == profile) << c.what;
  }

  // One character apart: not the same profile.
  HvDatProfile a;
  HvDatProfile b;
  a.SetPosition(HvDatPosition(HvDatLatitude(1.0), HvDatLongitude(2.0), 'a', 'b', 'c', 'd'));
  b.SetPosition(HvDatPosition(HvDatLatitude(1.0), HvDatLongitude(2.0), 'a', 'b', 'c', 'e'));
  EXPECT_FALSE(a == b);
  // A new profile has the undefined position.
  EXPECT_TRUE(HvDatProfile().GetPosition() == HvDatPosition());
}

// Normalize called on its own: the rule of the angle's own class, through a base reference too,
// and the measure's value setter.

#include <gtest/gtest.h>

#include "HvDatAngle.h"
#include "HvDatDefs.h"
#include "HvDatLatitude.h"
#include "HvDatLongitude.h"
#include "HvDatMeasure.h"

namespace
{
TEST(HvDatAngleNormalize, EachClassKeepsItsOwnRule)
{
  const struct
  {
    const char* name;
    double value;
    int normalize; // the switch of the angle
    bool latitude;
    double expected;
  } cases[] = {
      {"a longitude wrapped into (-180, 180] stays there", 540.0, 1, false, 180.0},
      {"a longitude left alone by its switch", 540.0, 0, false, 540.0},
      {"a latitude beyond the pole is undefined, switch or not", 95.0, 0, true, HvDat_k_undefinedDouble},
      {"a latitude at the pole stays", -90.0, 0, true, -90.0},
      {"an undefined longitude stays undefined", HvDat_k_undefinedDouble, 1, false, HvDat_k_undefinedDouble},
  };
  for (const auto& c : cases)
  {
    // Normalised through the base class.
    HvDatLatitude latitude(c.value, c.normalize);
    HvDatLongitude longitude(c.value, c.normalize);
    HvDatAngle& angle = c.latitude ? static_cast<HvDatAngle&>(latitude) : static_cast<HvDatAngle&>(longitude);
    angle.Normalize();
    EXPECT_EQ(angle.Get(), c.expected) << c.name;
  }
}

TEST(HvDatAngleNormalize, AMeasureTakesTheValueSet)
{
  HvDatMeasure measure("TEMP", 1.0, '1');
  measure.SetValue(-2.5);
  EXPECT_EQ(measure.GetValue(), -2.5);
  EXPECT_EQ(measure.GetQuality(), '1');
  measure.SetValue(HvDat_k_undefinedDouble);
  EXPECT_EQ(measure.GetValue(), HvDat_k_undefinedDouble);
}
} // namespace

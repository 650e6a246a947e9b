/*
 * Checks HvDatRecord's derived-quantity formulas against UNESCO check values, and checks the
 * record methods that apply those formulas. The static Compute functions get plain numbers. The
 * ComputeAndAdd methods run on records built by Make. For those, the tests check which measure is
 * appended or replaced, its quality, and the message numbers raised when an input is missing or
 * undefined. On failure the record must still equal a copy taken before the call. Temperatures
 * given on IPTS-68 are divided by k_t68 before they reach a formula. The last two tests cover
 * ComputeSpeed between records built by At.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLatitude.h"
#include "HvDatLongitude.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatPosition.h"
#include "HvDatRecord.h"
#include "HvDatTestMessages.h"
#include "HvStcTools.h"
#include "HvTestMessages.h"

// Check values of the UNESCO 1983 algorithms (Fofonoff and Millard, UNESCO technical papers in
// marine science 44) are given on the IPTS-68 scale; the formulas take ITS-90 temperatures.
namespace
{
using Numbers = std::vector<int>;
using Inputs = std::vector<std::pair<std::string, double>>;

// The IPTS-68 to ITS-90 factor, T68 = 1.00024 × T90. Dividing a check-value temperature by it
// gives the ITS-90 value the formulas take; 15 becomes about 14.9964.
constexpr double k_t68 = 1.00024;
// The undefined value. The formula tests expect it back, compared with ==, whenever an argument
// carries it.
constexpr double k_undefined = HvDat_k_undefinedDouble;

class HvDatRecordDerivedTest : public testing::Test
{
protected:
  // Runs before each test, so every test starts from HvTest::ResetServices rather than from what
  // an earlier test left behind.
  void SetUp() override { HvTest::ResetServices(); }

  // Every input becomes a measure with the same quality. AddMeasure replaces a type already
  // present and moves it last, so a repeated type in inputs keeps only its last value.
  static HvDatRecord Make(const Inputs& inputs, char quality = '1')
  {
    HvDatRecord record;
    for (const auto& input : inputs)
      record.AddMeasure(HvDatMeasure(input.first, input.second, quality));
    return record;
  }

  // Measure types in the record's order. Tests use it to check where the add methods put their
  // results.
  static std::vector<std::string> Types(const HvDatRecord& record)
  {
    std::vector<std::string> types;
    for (int i = 0; i < record.GetMeasureCount(); ++i)
      types.push_back(record.GetMeasure(i).GetType());
    return types;
  }
};

// PSS-78 check values. The conductivity passed is the ratio times 42.914, the reference
// conductivity at S 35, T68 15, P 0. So {0, 15, 1} must give exactly the reference salinity 35
// within 3e-5.
TEST_F(HvDatRecordDerivedTest, PracticalSalinityMatchesPss78CheckValues)
{
  struct Case
  {
    double pressure, t68, ratio, salinity;
  } const cases[] = {
      {0, 15, 1, 35.0},
      {2000, 20, 1.2, 37.245628},
      {1500, 5, 0.65, 27.995347},
      {10000, 40, 1.888091, 40.0},
  };
  // The temperature is converted to ITS-90 first. Passing the IPTS-68 value directly would shift
  // each result by more than the tolerance at warm temperatures.
  for (const Case& c : cases)
    EXPECT_NEAR(HvDatRecord::ComputePsalValue(c.pressure, c.t68 / k_t68, c.ratio * 42.914), c.salinity, 3e-5)
        << "P " << c.pressure << " T68 " << c.t68 << " R " << c.ratio;

  // The fixed-ratio variant has its own reference conductivity and no pressure term.
  EXPECT_NEAR(HvDatRecord::ComputePsalValueByVarnok(15, 42.924), 35.0044, 1e-4);
  // The two conductivities differ by 0.010 and give salinities 35.0044 and 34.9953, 0.0091 apart.
  // This shows the variant's reference sits at 42.924 rather than 42.914.
  EXPECT_NEAR(HvDatRecord::ComputePsalValueByVarnok(15, 42.914), 34.9953, 1e-4);
}

TEST_F(HvDatRecordDerivedTest, DensityMatchesEos80CheckValues)
{
  struct Case
  {
    double pressure, t68, salinity, density; // density in kg/m3
  } const cases[] = {
      {0, 5, 0, 999.96675},       {10000, 5, 0, 1044.12802},   {0, 25, 0, 997.04796},
      {10000, 25, 0, 1037.90204}, {0, 5, 35, 1027.67547},      {10000, 5, 35, 1069.48914},
      {0, 25, 35, 1023.34306},    {10000, 25, 35, 1062.53817}, {10000, 40, 40, 1059.82037},
  };
  // EOS-80 check densities are in kg/m3. The formula returns them divided by 1000, so 1027.67547
  // is expected as 1.02767547, to 1.5e-8.
  for (const Case& c : cases)
    EXPECT_NEAR(HvDatRecord::ComputeDensValue(c.pressure, c.t68 / k_t68, c.salinity), c.density / 1000, 1.5e-8)
        << "P " << c.pressure << " T68 " << c.t68 << " S " << c.salinity;
  // At P, T and S all zero only the constant term of the pure-water polynomial remains, so the
  // result must be exactly 0.999842594.
  EXPECT_DOUBLE_EQ(HvDatRecord::ComputeDensValue(0, 0, 0), 0.999842594);
}

TEST_F(HvDatRecordDerivedTest, DepthMatchesUnescoTable)
{
  struct Case
  {
    double pressure, latitude, depth;
  } const cases[] = {
      {500, 0, 496.65},    {500, 30, 496.00},    {500, 45, 495.34},    {500, 90, 494.03},
      {5000, 0, 4915.04},  {5000, 30, 4908.56},  {5000, 45, 4902.08},  {5000, 90, 4889.13},
      {10000, 0, 9725.47}, {10000, 30, 9712.65}, {10000, 45, 9699.84}, {10000, 90, 9674.23},
  };
  // The table gives depths to centimetres, hence the 0.006 tolerance. Depth falls with latitude
  // because gravity grows toward the poles: 10000 dbar gives 9725.47 m at 0° and 9674.23 m at 90°.
  for (const Case& c : cases)
    EXPECT_NEAR(HvDatRecord::ComputeDephValueByFofonoff(c.pressure, c.latitude), c.depth, 0.006)
        << "P " << c.pressure << " latitude " << c.latitude;
  // The unrounded value tightens one entry to half a millimetre.
  EXPECT_NEAR(HvDatRecord::ComputeDephValueByFofonoff(10000, 30), 9712.653, 5e-4);
  // The southern hemisphere mirrors the northern one.
  EXPECT_DOUBLE_EQ(HvDatRecord::ComputeDephValueByFofonoff(5000, -45),
                   HvDatRecord::ComputeDephValueByFofonoff(5000, 45));
}

TEST_F(HvDatRecordDerivedTest, PressureFromDepthInvertsDepthOverFullOceanDepth)
{
  // 11500 dbar lies beyond the deepest table entry, so the round trip is checked past the range of
  // the check values too.
  for (const double latitude : {0.0, 30.0, 90.0})
    for (const double pressure : {0.5, 1000.0, 5000.0, 11500.0})
    {
      const double depth = HvDatRecord::ComputeDephValueByFofonoff(pressure, latitude);
      // Tolerance is relative, 1e-6 of the pressure: 0.0005 dbar at 0.5 and 0.0115 at 11500.
      EXPECT_NEAR(HvDatRecord::ComputePresValueByFofonoffInv(depth, latitude), pressure, 1e-6 * pressure)
          << "P " << pressure << " latitude " << latitude;
    }
  // Pressure exceeds depth by about 1%: 1000 m at 45° gives about 1010.6 dbar.
  EXPECT_NEAR(HvDatRecord::ComputePresValueByFofonoffInv(1000, 45), 1010.6, 0.05);
  // Zero depth returns exactly 0, not a value left over from an iteration.
  EXPECT_EQ(HvDatRecord::ComputePresValueByFofonoffInv(0, 45), 0);
  // Undefined depth passes through as undefined, with no failure.
  EXPECT_EQ(HvDatRecord::ComputePresValueByFofonoffInv(k_undefined, 45), k_undefined);

  // Above the surface or below any ocean there is no pressure: a failure, not 0.
  for (const double depth : {-10.0, 20000.0})
  {
    // Collects the message texts so the first can be checked for the offending depth.
    std::vector<std::string> texts;
    // A depth out of range returns no usable value. Two messages are raised instead.
    EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatRecord::ComputePresValueByFofonoffInv(depth, 45); }, &texts),
              (Numbers{4539, 4528}));
    // ASSERT stops here if no text came back, so texts[0] below is never read from an empty
    // vector.
    ASSERT_FALSE(texts.empty());
    // The first text ends with the depth printed by "%g", e.g. " : -10" or " : 20000".
    EXPECT_TRUE(HvTest::EndsWith(texts[0], " : " + HvStcTools_ToString(depth, "%g"))) << texts[0];
  }
}

// The lapse rate is checked with T68 and yields 3.255976e-4 °C per dbar. The potential temperature
// converts 40 T68 to ITS-90 and compares with 36.89073 T68 converted the same way.
TEST_F(HvDatRecordDerivedTest, LapseRateAndPotentialTemperatureMatchCheckValues)
{
  // The lapse rate takes its temperature on the IPTS-68 scale.
  EXPECT_NEAR(HvDatRecord::ComputeAdiabaticTempValue(10000, 40, 40), 3.255976e-4, 1e-10);
  EXPECT_NEAR(HvDatRecord::ComputePotentialTempValue(10000, 40 / k_t68, 40, 0), 36.89073 / k_t68, 1e-5);
  // No pressure difference, no change; and the way back up returns to the start.
  EXPECT_NEAR(HvDatRecord::ComputePotentialTempValue(3000, 4, 35, 3000), 4, 1e-12);
  // Bringing 3° water up from 4000 dbar and back down must give 3° again within 1e-5. This bounds
  // the error of the integration both ways.
  const double theta = HvDatRecord::ComputePotentialTempValue(4000, 3, 34.7, 0);
  EXPECT_NEAR(HvDatRecord::ComputePotentialTempValue(0, theta, 34.7, 4000), 3, 1e-5);
}

// Direction is measured clockwise from north: north is 0, east 90, south 180, west 270. (3, 4)
// gives atan(3/4) = 36.87° and speed hypot(3, 4) = 5. (-1, 1) gives 315 and speed √2.
TEST_F(HvDatRecordDerivedTest, CurrentDirectionAndSpeed)
{
  struct Case
  {
    double east, north, direction, speed;
  } const cases[] = {
      {0, 1, 0, 1},
      {1, 0, 90, 1},
      {0, -1, 180, 1},
      {-1, 0, 270, 1},
      {3, 4, 36.86989764584402, 5},
      {-1, 1, 315, 1.4142135623730951},
      {0, 0, 90, 0}, // a still current: the direction given for it is east
  };
  for (const Case& c : cases)
  {
    // Outputs start at -1, a value no case expects, so a path that leaves them unwritten fails the
    // check.
    double direction = -1;
    double speed = -1;
    HvDatRecord::ComputeCurrentDvFromCurrentUv(c.east, c.north, direction, speed);
    EXPECT_NEAR(direction, c.direction, 1e-12) << c.east << ", " << c.north;
    EXPECT_NEAR(speed, c.speed, 1e-12) << c.east << ", " << c.north;
  }
}

TEST_F(HvDatRecordDerivedTest, OxygenCompensations)
{
  // Zero salinity leaves the oxygen value exactly as given.
  EXPECT_DOUBLE_EQ(HvDatRecord::ComputeOxygenValueBySalinityCompensation(300, 10, 0), 300);
  // At 10° and salinity 35, 300 drops to about 240.001.
  EXPECT_NEAR(HvDatRecord::ComputeOxygenValueBySalinityCompensation(300, 10, 35), 240.001, 1e-3);
  // At 1000 the depth compensation multiplies by 1.032: 300 becomes exactly 309.6.
  EXPECT_DOUBLE_EQ(HvDatRecord::ComputeOxygenValueByDepthCompensation(300, 1000), 309.6);
}

TEST_F(HvDatRecordDerivedTest, UndefinedArgumentGivesUndefinedResult)
{
  const double u = k_undefined;
  // Each lambda puts the undefined value in a different argument position, covering every formula
  // at least once.
  const std::vector<std::function<double()>> formulas = {
      [&] { return HvDatRecord::ComputePsalValue(u, 15, 42.914); },
      [&] { return HvDatRecord::ComputePsalValue(0, 15, u); },
      [&] { return HvDatRecord::ComputePsalValueByVarnok(u, 42.914); },
      [&] { return HvDatRecord::ComputeDensValue(0, 10, u); },
      [&] { return HvDatRecord::ComputeDephValueByFofonoff(1000, u); },
      [&] { return HvDatRecord::ComputeDephValueByFofonoff(u, 45); },
      [&] { return HvDatRecord::ComputePotentialTempValue(1000, u, 35, 0); },
      [&] { return HvDatRecord::ComputeAdiabaticTempValue(1000, 10, u); },
      [&] { return HvDatRecord::ComputeOxygenValueBySalinityCompensation(300, u, 35); },
      [&] { return HvDatRecord::ComputeOxygenValueByDepthCompensation(300, u); },
  };
  // The index in the message names the lambda that failed.
  for (std::size_t i = 0; i < formulas.size(); ++i)
    EXPECT_EQ(formulas[i](), k_undefined) << "formula " << i;

  double direction = 0;
  double speed = 0;
  // An undefined east component makes both outputs undefined, overwriting the zeros they held.
  HvDatRecord::ComputeCurrentDvFromCurrentUv(u, 0, direction, speed);
  EXPECT_EQ(direction, k_undefined);
  EXPECT_EQ(speed, k_undefined);
}

// The switch is tried with 1, 0 and 2. Only 1 keeps the quality of the salinity already in the
// record; 0 and 2 both give '0'.
TEST_F(HvDatRecordDerivedTest, SalinityKeepsQualityOnlyWithSwitchOne)
{
  const Inputs inputs = {{HvDat_k_ppPressure, 2000},
                         {HvDat_k_ppTemperature, 20 / k_t68},
                         {HvDat_k_ppSalinity, 1},
                         {HvDat_k_ppConductivity, 1.2 * 42.914}};
  for (const int keep : {1, 0, 2})
  {
    HvDatRecord record = Make(inputs);
    record.ComputeAndAddPsalMeasure(keep);
    // The computed salinity replaces the existing one and is moved last. The count stays 4, not 5.
    const HvDatMeasure salinity = record.GetMeasure(record.GetMeasureCount() - 1);
    EXPECT_EQ(salinity.GetType(), HvDat_k_ppSalinity);
    EXPECT_NEAR(salinity.GetValue(), 37.245628, 3e-5);
    EXPECT_EQ(salinity.GetQuality(), keep == 1 ? '1' : '0') << "switch " << keep;
    EXPECT_EQ(record.GetMeasureCount(), 4);
  }
  // With the switch on and no salinity to keep, the computed one starts afresh: quality "0".
  HvDatRecord record =
      Make({{HvDat_k_ppPressure, 2000}, {HvDat_k_ppTemperature, 20 / k_t68}, {HvDat_k_ppConductivity, 1.2 * 42.914}});
  // Capture records what the call writes. A missing salinity to keep must not print an error; the
  // computed measure simply takes quality '0'.
  const HvTest::Output output = HvTest::Capture([&] { record.ComputeAndAddPsalMeasure(1); });
  EXPECT_EQ(output.err, "");
  ASSERT_EQ(record.GetMeasureCount(), 4);
  EXPECT_EQ(record.GetMeasure(3),
            HvDatMeasure(HvDat_k_ppSalinity, HvDatRecord::ComputePsalValue(2000, 20 / k_t68, 1.2 * 42.914), '0'));
}

TEST_F(HvDatRecordDerivedTest, DepthStandsInForMissingOrUndefinedPressure)
{
  // The expected salinity is computed with 1500 as pressure. The depth value is therefore expected
  // to serve as the pressure unchanged, not converted to dbar.
  const double expected = HvDatRecord::ComputePsalValue(1500, 5 / k_t68, 0.65 * 42.914);
  // The sentinel -1 is never added as a measure. Only k_undefined is added, as a pressure measure
  // carrying the undefined value.
  for (const double pressure : {-1.0, k_undefined}) // -1: no pressure measure at all
  {
    HvDatRecord record =
        Make({{HvDat_k_ppDepth, 1500}, {HvDat_k_ppTemperature, 5 / k_t68}, {HvDat_k_ppConductivity, 0.65 * 42.914}});
    if (pressure != -1.0)
      record.AddMeasure(HvDatMeasure(HvDat_k_ppPressure, pressure, '1'));
    record.ComputeAndAddPsalMeasure(0);
    EXPECT_DOUBLE_EQ(record.GetMeasure(HvDat_k_ppSalinity).GetValue(), expected);
  }
  // A pressure wins over the depth.
  HvDatRecord record = Make({{HvDat_k_ppDepth, 1},
                             {HvDat_k_ppPressure, 10000},
                             {HvDat_k_ppTemperature, 25 / k_t68},
                             {HvDat_k_ppSalinity, 35}});
  // With pressure 10000 and depth 1, the density equals the EOS-80 check value for 10000 dbar. A
  // depth-based result would be near the surface value instead.
  record.ComputeAndAddDensMeasure();
  const HvDatMeasure density = record.GetMeasure(record.GetMeasureCount() - 1);
  EXPECT_EQ(density.GetType(), HvDat_k_ppDensity);
  // A computed density takes quality '0' even though every input has quality '1'.
  EXPECT_EQ(density.GetQuality(), '0');
  EXPECT_NEAR(density.GetValue(), 1.06253817, 1e-8);
}

TEST_F(HvDatRecordDerivedTest, VarnokSalinityNeedsBothInputsAndNeverFails)
{
  // Three records that each lack a usable input: temperature only, conductivity only, and
  // conductivity undefined.
  for (const Inputs& inputs : {Inputs{{HvDat_k_ppTemperature, 15}}, Inputs{{HvDat_k_ppConductivity, 42.924}},
                               Inputs{{HvDat_k_ppTemperature, 15}, {HvDat_k_ppConductivity, k_undefined}}})
  {
    HvDatRecord record = Make(inputs);
    const HvDatRecord before = record;
    const HvTest::Output output = HvTest::Capture([&] { record.ComputeAndAddPsalMeasureByVarnok(); });
    EXPECT_EQ(output.err, "");
    // The method fails silently: nothing is added, nothing written to the error stream, and the
    // record still equals its copy.
    EXPECT_EQ(record, before);
  }
  HvDatRecord record = Make({{HvDat_k_ppTemperature, 15}, {HvDat_k_ppConductivity, 42.924}});
  record.ComputeAndAddPsalMeasureByVarnok();
  EXPECT_EQ(record.GetMeasure(HvDat_k_ppSalinity),
            HvDatMeasure(HvDat_k_ppSalinity, HvDatRecord::ComputePsalValueByVarnok(15, 42.924), '0'));
}

TEST_F(HvDatRecordDerivedTest, DepthCurrentAndPotentialDensityAddTheirMeasures)
{
  // Current components 3 east and 4 north give direction 36.87° and speed 5.
  HvDatRecord record = Make({{HvDat_k_ppPressure, 10000}, {HvDat_k_ppCurrentEast, 3}, {HvDat_k_ppCurrentNorth, 4}});
  // The depth method takes its quality from the caller, here '5', not the '0' the salinity and
  // density methods set.
  record.ComputeAndAddDephMeasureByFofonoff(HvDatLatitude(30.0), '5');
  EXPECT_EQ(record.GetMeasure(HvDat_k_ppDepth),
            HvDatMeasure(HvDat_k_ppDepth, HvDatRecord::ComputeDephValueByFofonoff(10000, 30), '5'));
  record.ComputeAndAddCurrentDvFromCurrentUv('2');
  // Depth is appended after the three inputs, then direction and speed in that order, each last as
  // it is added.
  EXPECT_EQ(Types(record),
            (std::vector<std::string>{HvDat_k_ppPressure, HvDat_k_ppCurrentEast, HvDat_k_ppCurrentNorth,
                                      HvDat_k_ppDepth, HvDat_k_ppCurrentDirection, HvDat_k_ppCurrentSpeed}));
  EXPECT_NEAR(record.GetMeasure(HvDat_k_ppCurrentDirection).GetValue(), 36.86989764584402, 1e-12);
  EXPECT_EQ(record.GetMeasure(HvDat_k_ppCurrentDirection).GetQuality(), '2');
  EXPECT_EQ(record.GetMeasure(HvDat_k_ppCurrentSpeed), HvDatMeasure(HvDat_k_ppCurrentSpeed, 5, '2'));

  // Potential density: the density at the surface of the water brought up adiabatically.
  HvDatRecord deep = Make({{HvDat_k_ppPressure, 4000}, {HvDat_k_ppTemperature, 3}, {HvDat_k_ppSalinity, 34.7}});
  deep.ComputeAndAddPotentialDensMeasure();
  // Theta is lower than 3° because water brought up from 4000 dbar expands and cools.
  const double theta = HvDatRecord::ComputePotentialTempValue(4000, 3, 34.7, 0);
  EXPECT_LT(theta, 3);
  // Potential density is the density at pressure 0 of theta, with the record's salinity unchanged.
  EXPECT_EQ(deep.GetMeasure(HvDat_k_ppPotentialDensity),
            HvDatMeasure(HvDat_k_ppPotentialDensity, HvDatRecord::ComputeDensValue(0, theta, 34.7), '0'));
}

TEST_F(HvDatRecordDerivedTest, PressureFromDepthAddsPressureOrFails)
{
  // 4902.080752 m is the depth that 5000 dbar gives at 45°, so the pressure added must come back
  // as 5000 within 1e-5.
  HvDatRecord record = Make({{HvDat_k_ppDepth, 4902.080752}});
  record.ComputeAndAddPresMeasureByFofonoffInv(HvDatLatitude(45.0), '4');
  // The new pressure goes after the depth, at index 1.
  const HvDatMeasure pressure = record.GetMeasure(1);
  EXPECT_EQ(pressure.GetType(), HvDat_k_ppPressure);
  EXPECT_EQ(pressure.GetQuality(), '4');
  EXPECT_NEAR(pressure.GetValue(), 5000, 1e-5);

  HvDatRecord tooDeep = Make({{HvDat_k_ppDepth, 20000}});
  const HvDatRecord before = tooDeep;
  // The two formula messages seen above for 20000 m are followed by a third from the record
  // method.
  EXPECT_EQ(
      HvDatTest::FailureMessages([&] { tooDeep.ComputeAndAddPresMeasureByFofonoffInv(HvDatLatitude(45.0), '1'); }),
      (Numbers{4539, 4528, 4527}));
  EXPECT_EQ(tooDeep, before);
}

TEST_F(HvDatRecordDerivedTest, OxygenLeavesPotentialDensityAlone)
{
  // A potential density of 1.5 is already present. The oxygen method must neither overwrite it nor
  // divide by it.
  HvDatRecord record = Make({{HvDat_k_ppPotentialDensity, 1.5},
                             {HvDat_k_ppPressure, 1000},
                             {HvDat_k_ppTemperature, 10},
                             {HvDat_k_ppSalinity, 35},
                             {HvDat_k_ppConcentOxygenMillimoleM3, 300}});
  // Aandera oxygen starts from the concentration, applies the salinity compensation, then the
  // depth compensation at the record's pressure, factor 1.032 at 1000. It then divides by the
  // potential density computed from theta at the surface.
  record.ComputeAndAddOxygenMeasureByAandera();
  EXPECT_EQ(record.GetMeasure(HvDat_k_ppPotentialDensity), HvDatMeasure(HvDat_k_ppPotentialDensity, 1.5, '1'));
  const HvDatMeasure oxygen = record.GetMeasure(record.GetMeasureCount() - 1);
  EXPECT_EQ(oxygen.GetType(), HvDat_k_ppDissolvedOxygenMicromoleKg);
  EXPECT_EQ(oxygen.GetQuality(), '0');
  const double theta = HvDatRecord::ComputePotentialTempValue(1000, 10, 35, 0);
  const double rho = HvDatRecord::ComputeDensValue(0, theta, 35);
  EXPECT_NEAR(rho, 1.0269, 1e-3);
  // Worked through: 300 × salinity factor gives about 240.001, times 1.032 about 247.68, divided
  // by rho near 1.0269 about 241.2.
  const double compensated = HvDatRecord::ComputeOxygenValueBySalinityCompensation(300, 10, 35) * 1.032;
  EXPECT_NEAR(oxygen.GetValue(), compensated / rho, 1e-9);
  EXPECT_NEAR(oxygen.GetValue(), 240.001 * 1.032 / rho, 2e-3);
}

// Each case pairs an operation with a record lacking one usable input. The first expected number
// depends on what is missing and recurs across operations: 4509 for a missing salinity in both
// density and oxygen. The second differs between operations: 4508 for salinity, 4510 for density.
TEST_F(HvDatRecordDerivedTest, MissingOrUndefinedInputFailsAndLeavesRecordUnchanged)
{
  // One temperature for every case, so no case fails for a temperature out of range.
  const double t = 10;
  struct Case
  {
    const char* what;
    Inputs inputs;
    std::function<void(HvDatRecord&)> operation;
    Numbers messages;
  } const cases[] = {
      {"salinity without level",
       {{HvDat_k_ppTemperature, t}, {HvDat_k_ppConductivity, 40}},
       [](HvDatRecord& r) { r.ComputeAndAddPsalMeasure(0); },
       {4505, 4508}},
      {"salinity, undefined pressure and depth",
       {{HvDat_k_ppPressure, k_undefined}, {HvDat_k_ppDepth, k_undefined}, {HvDat_k_ppTemperature, t}},
       [](HvDatRecord& r) { r.ComputeAndAddPsalMeasure(0); },
       {4505, 4508}},
      {"salinity without temperature",
       {{HvDat_k_ppDepth, 10}, {HvDat_k_ppConductivity, 40}},
       [](HvDatRecord& r) { r.ComputeAndAddPsalMeasure(1); },
       {4506, 4508}},
      {"salinity with undefined conductivity",
       {{HvDat_k_ppPressure, 10}, {HvDat_k_ppTemperature, t}, {HvDat_k_ppConductivity, k_undefined}},
       [](HvDatRecord& r) { r.ComputeAndAddPsalMeasure(0); },
       {4507, 4508}},
      {"density without salinity",
       {{HvDat_k_ppPressure, 10}, {HvDat_k_ppTemperature, t}},
       [](HvDatRecord& r) { r.ComputeAndAddDensMeasure(); },
       {4509, 4510}},
      {"density, first missing input",
       {{HvDat_k_ppSalinity, 35}},
       [](HvDatRecord& r) { r.ComputeAndAddDensMeasure(); },
       {4505, 4510}},
      {"depth from a depth only",
       {{HvDat_k_ppDepth, 10}},
       [](HvDatRecord& r) { r.ComputeAndAddDephMeasureByFofonoff(HvDatLatitude(45.0), '1'); },
       {4511, 4512}},
      {"pressure from a pressure only",
       {{HvDat_k_ppPressure, 10}},
       [](HvDatRecord& r) { r.ComputeAndAddPresMeasureByFofonoffInv(HvDatLatitude(45.0), '1'); },
       {4526, 4527}},
      {"current without north",
       {{HvDat_k_ppCurrentEast, 1}, {HvDat_k_ppCurrentNorth, k_undefined}},
       [](HvDatRecord& r) { r.ComputeAndAddCurrentDvFromCurrentUv('1'); },
       {4513, 4514}},
      {"potential density without temperature",
       {{HvDat_k_ppPressure, 10}, {HvDat_k_ppSalinity, 35}},
       [](HvDatRecord& r) { r.ComputeAndAddPotentialDensMeasure(); },
       {4506, 4532}},
      {"oxygen without salinity",
       {{HvDat_k_ppPressure, 10}, {HvDat_k_ppTemperature, t}, {HvDat_k_ppConcentOxygenMillimoleM3, 300}},
       [](HvDatRecord& r) { r.ComputeAndAddOxygenMeasureByAandera(); },
       {4509, 4533}},
      {"oxygen without concentration",
       {{HvDat_k_ppPotentialDensity, 1.02},
        {HvDat_k_ppPressure, 10},
        {HvDat_k_ppTemperature, t},
        {HvDat_k_ppSalinity, 35}},
       [](HvDatRecord& r) { r.ComputeAndAddOxygenMeasureByAandera(); },
       {4538, 4533}},
  };
  for (const Case& c : cases)
  {
    HvDatRecord record = Make(c.inputs);
    // Copied before the call so any partial change made before the failure is caught.
    const HvDatRecord before = record;
    std::vector<std::string> texts;
    // The texts are collected so each can be checked to be non-empty below.
    EXPECT_EQ(HvDatTest::FailureMessages([&] { c.operation(record); }, &texts), c.messages) << c.what;
    EXPECT_EQ(record, before) << c.what;
    for (const std::string& text : texts)
      EXPECT_FALSE(text.empty()) << c.what << ": a message without catalogue text";
  }
}
// A record at a position and a time (seconds after an arbitrary start).
HvDatRecord At(double latitude, double longitude, std::int64_t seconds)
{
  HvDatRecord record;
  // Both latitude and longitude are set. SpeedIsUndefinedWithoutPositionsOrDistinctTimes clears
  // one of them to test the undefined path.
  record.SetPosition(HvDatPosition(HvDatLatitude(latitude), HvDatLongitude(longitude)));
  // All records share one start time, so only the seconds argument separates them.
  record.SetDateTime(HvPltTime(HvPltDate(1, 1, 2000), 0, 0, 0) + seconds);
  return record;
}

// Speed is in knots, distance along the geodesic over elapsed time. One minute of latitude at the
// equator in one hour is 1842.9 / 1852 ≈ 0.9951 knots.
TEST_F(HvDatRecordDerivedTest, SpeedAlongTheGeodesic)
{
  struct Case
  {
    const char* what;
    HvDatRecord a, b;
    double knots;
  } const cases[] = {
      // One minute of latitude at the equator: 1842.9 m on the meridian.
      {"one minute north in an hour", At(0, 0, 0), At(1.0 / 60, 0, 3600), 1842.9 / 1852},
      {"the same backward in time", At(1.0 / 60, 0, 3600), At(0, 0, 0), 1842.9 / 1852},
      // Across the antimeridian: one degree of the equator, 111319.49 m.
      {"across 180 degrees", At(0, 179.5, 0), At(0, -179.5, 3600), 111319.49 / 1852},
      {"oblique, two hours", At(45, 10, 0), At(46, 11, 7200), 135869.087 / 2 / 1852},
  };
  // Order of the records does not matter: going back in time gives the same positive speed. The
  // antimeridian case uses the 1° arc, not the 359° one.
  for (const Case& c : cases)
    EXPECT_NEAR(HvDatRecord::ComputeSpeed(&c.a, &c.b), c.knots, 1e-4) << c.what;
}

TEST_F(HvDatRecordDerivedTest, SpeedIsUndefinedWithoutPositionsOrDistinctTimes)
{
  const HvDatRecord here = At(45, 10, 0);
  HvDatRecord noPosition;
  noPosition.SetDateTime(here.GetDateTime() + 3600);
  HvDatRecord noLongitude = At(46, 10, 3600);
  noLongitude.SetPosition(HvDatPosition(HvDatLatitude(46.0), HvDatLongitude()));
  HvDatRecord noTime = At(46, 10, 0);
  noTime.SetDateTime(HvDat_k_undefinedDateTime);
  const HvDatRecord sameTime = At(46, 10, 0);
  const HvDatRecord samePlaceAndTime = At(45, 10, 0);

  // Every bad record is tried as both first and second argument, since either one may be checked
  // first.
  for (const HvDatRecord* other :
       std::initializer_list<const HvDatRecord*>{&noPosition, &noLongitude, &noTime, &sameTime, &samePlaceAndTime})
  {
    // Without a defined position or time, or with both records at the same instant, the result is
    // undefined rather than 0 or an infinity. This holds even when the positions differ.
    EXPECT_EQ(HvDatRecord::ComputeSpeed(&here, other), k_undefined);
    EXPECT_EQ(HvDatRecord::ComputeSpeed(other, &here), k_undefined);
  }
  // A null second record also returns undefined rather than failing.
  EXPECT_EQ(HvDatRecord::ComputeSpeed(&here, nullptr), k_undefined);
  // Staying put is a speed of 0.
  const HvDatRecord later = At(45, 10, 600);
  // Same place at different times gives exactly 0, unlike same place at the same time, which is
  // undefined.
  EXPECT_EQ(HvDatRecord::ComputeSpeed(&here, &later), 0);
}
} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatProfile.h"
#include "HvDfaOceanSiteScan.h"
#include "HvDfaTestProfiles.h"
#include "HvPltDate.h"
#include "HvPltTime.h"

namespace
{
using Texts = std::vector<std::string>;
using Values = std::vector<double>;
constexpr double k_undefined = HvDat_k_undefinedDouble;
constexpr char k_none = HvDat_k_undefinedChar;

using HvDfaTest::Measure;
using HvDfaTest::Profiles;

HvPltTime Day(int day) { return HvPltTime(HvPltDate(day, 1, 2009), 0, 0, 0); }

// The codes in order of first appearance, PRES and DEPH in front (the one found later first);
// codes already known keep their places.
TEST(HvDfaOceanSiteScanTest, CodesInTheirOrderWithTheVerticalOnesInFront)
{
  const struct
  {
    Texts known;
    std::vector<std::vector<const char*>> profiles; // the codes of one record per profile
    Texts codes;
  } cases[] = {
      {{}, {{"TEMP", "PSAL", "DEPH"}, {"PRES", "TEMP"}}, {"PRES", "DEPH", "TEMP", "PSAL"}},
      {{}, {{"PRES", "TEMP"}, {"PSAL", "DEPH"}}, {"DEPH", "PRES", "TEMP", "PSAL"}},
      {{"CNDC"}, {{"TEMP", "CNDC"}}, {"CNDC", "TEMP"}},
      {{}, {{}}, {}},
  };
  for (const auto& c : cases)
  {
    Profiles profiles;
    for (const auto& codes : c.profiles)
    {
      HvDatProfile& profile = profiles.Add(Day(1), k_none, 10, 20);
      std::vector<Measure> measures;
      for (const char* code : codes)
        measures.push_back({code, 1.0, '1'});
      profiles.AddRecord(profile, 1, measures);
    }
    Texts codes = c.known;
    HvDfaOceanSiteScan::Extent(profiles.List(), codes);
    EXPECT_EQ(codes, c.codes);
  }
}

// Dates, position bounds, vertical bounds (DEPH, else PRES), the largest record count and the
// number of measures.
TEST(HvDfaOceanSiteScanTest, ExtentOfTheProfiles)
{
  Profiles profiles;
  HvDatProfile& first = profiles.Add(Day(5), k_none, 43.25, k_undefined);
  profiles.AddRecord(first, 1, {{"DEPH", 12.5, '1'}, {"PRES", 99, '1'}});
  profiles.AddRecord(first, 2, {{"PRES", 30, '1'}});
  HvDatProfile& second = profiles.Add(Day(2), k_none, -7.5, 7.5);
  profiles.AddRecord(second, 1, {{"TEMP", 5, '1'}}); // no vertical value, and below every one
  profiles.AddRecord(second, 2, {{"DEPH", k_undefined, '1'}, {"PRES", 2, '1'}});
  profiles.AddRecord(second, 3, {{"PRES", 1000, '1'}});
  HvDatProfile& third = profiles.Add(Day(9), k_none, 44, 8.75);
  profiles.AddRecord(third, 1, {{"PRES", 10, '1'}});
  Texts codes;
  const HvDfaOceanSiteScan::Result scan = HvDfaOceanSiteScan::Extent(profiles.List(), codes);
  EXPECT_EQ(scan.first, Day(2));
  EXPECT_EQ(scan.last, Day(9));
  EXPECT_EQ(Values({scan.latitude.min, scan.latitude.max}), Values({-7.5, 44}));
  // The first profile's undefined longitude leaves the bounds to the others.
  EXPECT_EQ(Values({scan.longitude.min, scan.longitude.max}), Values({7.5, 8.75}));
  // A DEPH measure stands for its record even undefined: PRES 2 and 99 never count.
  EXPECT_EQ(Values({scan.vertical.min, scan.vertical.max}), Values({10, 1000}));
  EXPECT_EQ(scan.levelCount, 3);
  EXPECT_EQ(scan.valueCount, 8u);
  EXPECT_TRUE(scan.axis.depths.empty());

  // An undated profile takes part as the earliest date; nothing at all leaves everything undefined.
  profiles.Add(HvDat_k_undefinedDateTime, k_none, 0, 0);
  EXPECT_EQ(HvDfaOceanSiteScan::Extent(profiles.List(), codes).first, HvDat_k_undefinedDateTime);
  const HvDfaOceanSiteScan::Result none = HvDfaOceanSiteScan::Extent({}, codes);
  EXPECT_EQ(none.first, HvDat_k_undefinedDateTime);
  EXPECT_EQ(none.last, HvDat_k_undefinedDateTime);
  EXPECT_EQ(Values({none.latitude.min, none.longitude.max, none.vertical.min}),
            Values({k_undefined, k_undefined, k_undefined}));
  EXPECT_EQ(none.levelCount, 0);
  EXPECT_EQ(none.valueCount, 0u);
}

// The depth axis: the distinct depths in increasing order with the quality of each depth's first
// occurrence, whatever the levels; a record without a depth takes no place in it.
TEST(HvDfaOceanSiteScanTest, DepthAxisMadeOfTheDepthsAlone)
{
  const struct
  {
    std::vector<std::vector<Measure>> records; // two profiles of these records, levels from 1
    int secondFirstLevel;                      // the first level of the second profile
    bool kept;
    Values depths;
    std::string qualities;
  } cases[] = {
      {{{{"DEPH", 30, '3'}}, {{"DEPH", 10, '1'}}, {{"DEPH", 20, '2'}}}, 1, true, {10, 20, 30}, "123"},
      // Levels 0 to 2 against 1 to 3 (an ODV profile's first line): the same depths, one axis.
      {{{{"DEPH", 10, '1'}}, {{"DEPH", 20, '2'}}, {{"DEPH", 30, '3'}}}, 0, true, {10, 20, 30}, "123"},
      // Records without DEPH, two of six: beyond the bound of records left out, so no axis (the
      // bounds test shows one such record taking no place on a kept axis).
      {{{{"DEPH", 10, '1'}}, {{"TEMP", 5, '1'}}, {{"DEPH", 30, '3'}}}, 1, false, {}, ""},
      // A depth that a float does not hold (the ODV reader's levels miscount it) and a 0 m sensor
      // that is not the first: the depths as DEPTH holds them, in order.
      {{{{"DEPH", 10.1, '1'}}, {{"DEPH", 20, '2'}}, {{"DEPH", 0, '3'}}}, 1, true, {0, 10.1f, 20}, "312"},
  };
  for (const auto& c : cases)
  {
    Profiles profiles;
    for (int p = 0; p < 2; ++p)
    {
      HvDatProfile& profile = profiles.Add(Day(1 + p), k_none, 1, 1);
      const int firstLevel = p == 0 ? 1 : c.secondFirstLevel;
      for (size_t j = 0; j < c.records.size(); ++j)
      {
        std::vector<Measure> measures = c.records[j];
        // The second profile's qualities differ: the first occurrence's stay.
        for (Measure& m : measures)
          m.quality = p == 0 ? m.quality : '9';
        profiles.AddRecord(profile, firstLevel + static_cast<int>(j), measures);
      }
    }
    const HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::MakeAxis(profiles.List(), 3);
    EXPECT_EQ(axis.fallback == HvDfaOceanSiteScan::Fallback::none, c.kept);
    EXPECT_EQ(axis.depths, c.depths);
    EXPECT_EQ(std::string(axis.qualities.begin(), axis.qualities.end()), c.qualities);

    // The whole scan takes the same axis when the codes hold DEPH.
    Texts codes;
    const HvDfaOceanSiteScan::Result scan = HvDfaOceanSiteScan::Scan(profiles.List(), codes);
    EXPECT_EQ(scan.axis.depths, c.depths);
    EXPECT_EQ(scan.axis.fallback, axis.fallback);
  }
}

// The axis of the whole scan, made on the extent's walk, is the one of MakeAxis after Extent: also
// when DEPH first comes in a later profile (the profiles before it are taken then), and when the
// codes given hold DEPH while no record has one.
TEST(HvDfaOceanSiteScanTest, ScanMakesTheAxisOfMakeAxisOnTheExtentsWalk)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<Measure>> profiles; // one record per measure
    Texts known;
  };
  const std::vector<Measure> twoDepths = {{"DEPH", 10, '1'}, {"DEPH", 20, '2'}};
  Case cases[] = {
      {"DEPH from the first profile on", {}, {}},
      {"DEPH first in the fourth profile", {{{"TEMP", 1, '1'}}, {{"TEMP", 2, '1'}}, {{"PRES", 3, '1'}}}, {}},
      {"a repeat before DEPH is found", {{{"TEMP", 1, '1'}, {"TEMP", 1, '1'}}}, {}},
      {"DEPH known, no depth anywhere", {{{"TEMP", 1, '1'}}}, {"DEPH"}},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Twenty profiles at 10 and 20 m after the case's own (none in the last case).
    if (c.known.empty())
      for (int p = 0; p < 20; ++p)
        c.profiles.push_back(p == 7 ? std::vector<Measure>{{"DEPH", 30, '3'}, {"DEPH", 10, '4'}, {"DEPH", 10, '4'}}
                                    : twoDepths);
    Profiles profiles;
    for (std::size_t p = 0; p < c.profiles.size(); ++p)
    {
      HvDatProfile& profile = profiles.Add(Day(1 + static_cast<int>(p)));
      for (const Measure& m : c.profiles[p])
        profiles.AddRecord(profile, 1, {m});
    }
    Texts extentCodes = c.known;
    const HvDfaOceanSiteScan::Result extent = HvDfaOceanSiteScan::Extent(profiles.List(), extentCodes);
    const HvDfaOceanSiteScan::Axis expected = HvDfaOceanSiteScan::MakeAxis(profiles.List(), extent.levelCount);
    Texts codes = c.known;
    const HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::Scan(profiles.List(), codes).axis;
    EXPECT_EQ(codes, extentCodes);
    EXPECT_EQ(axis.depths, expected.depths);
    EXPECT_EQ(axis.qualities, expected.qualities);
    EXPECT_EQ(axis.fallback, expected.fallback);
    EXPECT_EQ(std::vector<std::uint64_t>({axis.distinctDepths, axis.profileCount, axis.recordCount, axis.sharedCount,
                                          axis.undepthedCount, static_cast<std::uint64_t>(axis.levelCount)}),
              std::vector<std::uint64_t>({expected.distinctDepths, expected.profileCount, expected.recordCount,
                                          expected.sharedCount, expected.undepthedCount,
                                          static_cast<std::uint64_t>(expected.levelCount)}));
    EXPECT_EQ(axis.undepthed, expected.undepthed);
    ASSERT_EQ(axis.repeats.size(), expected.repeats.size());
    for (std::size_t k = 0; k < axis.repeats.size(); ++k)
      EXPECT_TRUE(axis.repeats[k].record == expected.repeats[k].record &&
                  axis.repeats[k].first == expected.repeats[k].first &&
                  axis.repeats[k].profile == expected.repeats[k].profile);
  }
}

// 0 and -0 are one depth, and hash alike.
TEST(HvDfaOceanSiteScanTest, ZeroAndMinusZeroHashAlike)
{
  const HvDfaOceanSiteScan::DepthHash hash;
  EXPECT_EQ(hash(0.0), hash(-0.0));
  EXPECT_NE(hash(1.0), hash(2.0));
}
} // namespace

// The bounds of the axis: at most one record in ten left out, at a depth that its profile has already or without a depth;
// a record at a taken depth is left out, named with the record that took it and whether it repeats
// it exactly.
TEST(HvDfaOceanSiteScanTest, DepthAxisBoundsAndRecordsLeftOut)
{
  using Fallback = HvDfaOceanSiteScan::Fallback;
  // Ten profiles of two records at 10 and 20 m, then the case's own profile.
  const struct
  {
    const char* name;
    std::vector<Measure> extra; // records of the last profile, one measure each
    Fallback fallback;
    std::size_t repeats;
    bool exact;
  } cases[] = {
      {"a line repeated", {{"DEPH", 10, '1'}, {"DEPH", 10, '1'}}, Fallback::none, 1, true},
      {"a date-time repeated with another flag", {{"DEPH", 10, '1'}, {"DEPH", 10, '4'}}, Fallback::none, 1, false},
      {"every depth 0 as without a level column",
       {{"DEPH", 0, '1'}, {"DEPH", 0, '1'}, {"DEPH", 0, '1'}, {"DEPH", 0, '1'}},
       Fallback::sharedDepths,
       0,
       false},
      // Records with values and no depth are left out of a kept axis, as the exception only.
      {"a record without a depth", {{"TEMP", 12, '1'}}, Fallback::none, 0, false},
      {"records without a depth as the rule",
       {{"TEMP", 12, '1'}, {"TEMP", 13, '1'}, {"TEMP", 14, '1'}},
       Fallback::missingDepths,
       0,
       false},
      {"a repeat and records without a depth, together beyond the bound",
       {{"DEPH", 10, '1'}, {"DEPH", 10, '1'}, {"TEMP", 12, '1'}, {"TEMP", 13, '1'}},
       Fallback::missingDepths,
       0,
       false},
  };
  for (const auto& c : cases)
  {
    Profiles profiles;
    for (int p = 0; p < 10; ++p)
    {
      HvDatProfile& profile = profiles.Add(Day(1 + p));
      profiles.AddRecord(profile, 0, {{"DEPH", 10, '1'}});
      profiles.AddRecord(profile, 1, {{"DEPH", 20, '1'}});
    }
    HvDatProfile& last = profiles.Add(Day(20));
    for (const Measure& m : c.extra)
      profiles.AddRecord(last, 0, {m});
    const int levelCount = std::max(2, static_cast<int>(c.extra.size()));
    const HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::MakeAxis(profiles.List(), levelCount);
    EXPECT_EQ(axis.fallback, c.fallback) << c.name;
    EXPECT_EQ(axis.depths.empty(), c.fallback != Fallback::none) << c.name;
    if (c.fallback == Fallback::none)
    {
      // The records without a depth take no place on a kept axis.
      EXPECT_EQ(axis.depths, Values({10, 20})) << c.name;
      const auto undepthed =
          std::count_if(c.extra.begin(), c.extra.end(), [](const Measure& m) { return std::string(m.code) != "DEPH"; });
      EXPECT_EQ(axis.undepthed.size(), static_cast<std::size_t>(undepthed)) << c.name;
    }
    ASSERT_EQ(axis.repeats.size(), c.repeats) << c.name;
    if (c.repeats > 0)
    {
      EXPECT_EQ(axis.repeats[0].exact, c.exact) << c.name;
      EXPECT_EQ(axis.repeats[0].first, last.GetRecord(0)) << c.name;
      EXPECT_EQ(axis.repeats[0].record, last.GetRecord(1)) << c.name;
    }
  }
}

// Whether repeats are the exception is told by all the records: repeats in the first profiles,
// more than one in ten of the records so far but not of all, are all listed on a kept axis, by
// MakeAxis and by the whole scan alike.
TEST(HvDfaOceanSiteScanTest, EarlyRepeatsListedOnAKeptAxis)
{
  for (int extraProfiles : {30, 5})
  {
    SCOPED_TRACE(extraProfiles);
    Profiles profiles;
    HvDatProfile& first = profiles.Add(Day(1));
    for (double depth : {10, 10, 10, 20})
      profiles.AddRecord(first, 0, {{"DEPH", depth, '1'}});
    HvDatProfile& second = profiles.Add(Day(2));
    for (double depth : {20, 10, 20})
      profiles.AddRecord(second, 0, {{"DEPH", depth, '1'}});
    for (int p = 0; p < extraProfiles; ++p)
    {
      HvDatProfile& profile = profiles.Add(Day(3 + p));
      profiles.AddRecord(profile, 0, {{"DEPH", 10, '1'}});
      profiles.AddRecord(profile, 1, {{"DEPH", 20, '1'}});
    }
    // Three repeats: within one in ten of 67 records, beyond it of 17.
    const bool kept = extraProfiles == 30;
    Texts codes;
    for (const HvDfaOceanSiteScan::Axis& axis :
         {HvDfaOceanSiteScan::MakeAxis(profiles.List(), 4), HvDfaOceanSiteScan::Scan(profiles.List(), codes).axis})
    {
      EXPECT_EQ(axis.sharedCount, 3u);
      EXPECT_EQ(axis.fallback == HvDfaOceanSiteScan::Fallback::none, kept);
      std::vector<const HvDatRecord*> repeated;
      for (const HvDfaOceanSiteScan::Repeat& repeat : axis.repeats)
        repeated.push_back(repeat.record);
      const std::vector<const HvDatRecord*> expected = {first.GetRecord(1), first.GetRecord(2), second.GetRecord(2)};
      EXPECT_EQ(repeated, kept ? expected : std::vector<const HvDatRecord*>());
    }
  }
}

// The grid that the axis makes, TIME x DEPTH, is kept within 20 cells a record, or within four
// distinct depths for each record of the fullest profile; beyond both, the depths make no axis.
TEST(HvDfaOceanSiteScanTest, DepthAxisKeptWhileItsGridIsSmall)
{
  using Fallback = HvDfaOceanSiteScan::Fallback;
  // Profiles of `records` records each at these depths, cycling through them over the records.
  struct Layout
  {
    int profiles;
    int records;
    std::vector<double> depths; // taken in turn, record after record
  };
  // 20 casts of 50 levels 5 m apart; the last four keep their first 10 levels and take 40 of their
  // own, 1 to 4 m lower: 50 + 4 x 40 = 210 depths.
  std::vector<double> ctdLevels;
  for (int cast = 0; cast < 20; ++cast)
    for (int level = 0; level < 50; ++level)
      ctdLevels.push_back(level * 5.0 + (cast >= 16 && level >= 10 ? cast - 15 : 0));
  std::vector<double> perLine(31);
  for (std::size_t k = 0; k < perLine.size(); ++k)
    perLine[k] = 100.0 + static_cast<double>(k);
  const struct
  {
    const char* name;
    Layout layout;
    std::size_t distinct;
    Fallback fallback;
  } cases[] = {
      {"five instruments on clocks of their own: a profile per record",
       {60, 1, {10, 50, 100, 250, 500}},
       5,
       Fallback::none},
      {"20 CTD casts whose levels differ", {20, 50, ctdLevels}, 210, Fallback::none},
      {"a depth per line over 20 lines: 400 cells for 20 records", {20, 1, perLine}, 20, Fallback::none},
      {"a depth per line over 21 lines: 441 cells for 21 records", {21, 1, perLine}, 21, Fallback::manyDepths},
      {"a depth per line over 31 lines", {31, 1, perLine}, 31, Fallback::manyDepths},
  };
  for (const auto& c : cases)
  {
    Profiles profiles;
    std::size_t next = 0;
    for (int p = 0; p < c.layout.profiles; ++p)
    {
      HvDatProfile& profile = profiles.Add(HvPltTime(HvPltDate(1, 1, 2009), 0, p, 0));
      for (int j = 0; j < c.layout.records; ++j)
        profiles.AddRecord(profile, j, {{"DEPH", c.layout.depths[next++ % c.layout.depths.size()], '1'}});
    }
    const HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::MakeAxis(profiles.List(), c.layout.records);
    EXPECT_EQ(axis.fallback, c.fallback) << c.name;
    EXPECT_EQ(axis.distinctDepths, c.distinct) << c.name;
    EXPECT_EQ(axis.depths.size(), c.fallback == Fallback::none ? c.distinct : 0u) << c.name;
    EXPECT_EQ(axis.profileCount, static_cast<std::uint64_t>(c.layout.profiles)) << c.name;
  }

  // The bound itself: profiles x depths cells for the records, the fullest profile's records.
  const struct
  {
    std::uint64_t profiles, depths, records;
    int levels;
    bool kept;
  } grids[] = {
      {100, 20, 100, 1, true},        // 20 cells a record
      {100, 21, 100, 1, false},       // 21
      {101, 20, 100, 1, false},       // 20.2
      {1000, 40, 1000, 10, true},     // 40 cells a record, but 4 depths for each of 10 records
      {1000, 41, 1000, 10, false},    // beyond both
      {1000, 21, 1000, 6, true},      // 21 cells a record, within 4 depths for each of 6 records
      {1000, 21, 1000, 0, false},     // no record in the fullest profile counts as one
      {~0ull, 1000, ~0ull, 1, false}, // a product past the largest value is beyond the bound
      {2, 1000, ~0ull, 1, true},      // records so many that any grid is within it
  };
  for (const auto& g : grids)
    EXPECT_EQ(HvDfaOceanSiteScan::GridKept(g.profiles, g.depths, g.records, g.levels), g.kept)
        << g.profiles << " x " << g.depths << " for " << g.records << " records, " << g.levels << " levels";
}

// Records of one depth and time that share no parameter (instruments side by side) keep the axis
// and are not left out; one that repeats a parameter of any of them, the first or one beside it,
// is, named with that record.
TEST(HvDfaOceanSiteScanTest, RecordsOfOneDepthWithOtherParametersShareTheColumn)
{
  Profiles profiles;
  for (int p = 0; p < 10; ++p)
  {
    HvDatProfile& profile = profiles.Add(Day(1 + p));
    profiles.AddRecord(profile, 0, {{"DEPH", 10, '1'}, {"TEMP", 12, '1'}});
    profiles.AddRecord(profile, 1, {{"DEPH", 10, '1'}, {"PSAL", 38, '1'}});
    profiles.AddRecord(profile, 2, {{"DEPH", 20, '1'}, {"TEMP", 11, '1'}});
  }
  HvDfaOceanSiteScan::Axis axis = HvDfaOceanSiteScan::MakeAxis(profiles.List(), 3);
  EXPECT_EQ(axis.fallback, HvDfaOceanSiteScan::Fallback::none);
  EXPECT_EQ(axis.depths, (Values{10, 20}));
  EXPECT_EQ(axis.sharedCount, 0u);
  EXPECT_TRUE(axis.repeats.empty());

  // A fourth record at 10 m with another salinity: it repeats the one beside the first.
  HvDatProfile& last = profiles.Add(Day(20));
  profiles.AddRecord(last, 0, {{"DEPH", 10, '1'}, {"TEMP", 12, '1'}});
  profiles.AddRecord(last, 1, {{"DEPH", 10, '1'}, {"PSAL", 38, '1'}});
  profiles.AddRecord(last, 2, {{"DEPH", 10, '1'}, {"PSAL", 37, '1'}});
  axis = HvDfaOceanSiteScan::MakeAxis(profiles.List(), 3);
  EXPECT_EQ(axis.fallback, HvDfaOceanSiteScan::Fallback::none);
  ASSERT_EQ(axis.repeats.size(), 1u);
  EXPECT_EQ(axis.repeats[0].record, last.GetRecord(2));
  EXPECT_EQ(axis.repeats[0].first, last.GetRecord(1));
  EXPECT_FALSE(axis.repeats[0].exact);
}

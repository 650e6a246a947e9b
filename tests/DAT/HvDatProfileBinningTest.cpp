#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "HvDatProfileFixture.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;
using Pointers = std::vector<HvDatRecord*>;

constexpr char u = HvDat_k_undefinedChar;
constexpr double undef = HvDat_k_undefinedDouble;

class HvDatProfileBinningTest : public HvTest::ProfileFixture
{
};

TEST_F(HvDatProfileBinningTest, ReduceBinsByRoundedValueInOrderOfFirstAppearance)
{
  for (double depth : {4.0, 6.0, 14.0, 15.0, 25.0, 26.0})
    Add({{"DEPH", depth, '1'}, {"TEMP", depth / 2.0, '1'}}, At(10, 0, 0));
  profile.Reduce(10.0, "DEPH");
  // 15 and 25 both go to 20: halfway cases round to the even multiple.
  EXPECT_EQ(Content(),
            (Texts{"DEPH=0/1 TEMP=2/1", "DEPH=10/1 TEMP=5/1", "DEPH=20/1 TEMP=10/1", "DEPH=30/1 TEMP=13/1"}));
  EXPECT_EQ(destroyed, 6);
  // Bins are plain records: nothing but the measures comes from the sources.
  for (HvDatRecord* bin : Records())
  {
    EXPECT_EQ(bin->GetDateTime(), HvDat_k_undefinedDateTime);
    EXPECT_EQ(dynamic_cast<HvDatLeveledRecord*>(bin), nullptr);
  }
}

TEST_F(HvDatProfileBinningTest, ReduceMeansAndWorstQualities)
{
  Add({{"TEMP", 10.0, '1'}, {"DEPH", 1.0, '5'}});
  Add({{"DEPH", 2.0, '2'}, {"PSAL", 38.0, '1'}, {"TEMP", 12.0, '3'}});
  Add({{"DEPH", 3.0, '1'}, {"PSAL", 37.0, '2'}});
  Add({{"DEPH", 12.0, '1'}, {"DOX1", 4.0, '1'}});
  profile.Reduce(10.0, "DEPH");
  // A code no source of a bin holds is absent from it; the others follow the profile's order.
  EXPECT_EQ(Content(), (Texts{"DEPH=0/2 TEMP=11/3 PSAL=37.5/2", "DEPH=10/1 DOX1=4/1"}));

  struct Case
  {
    char first;
    char second;
    char kept;
  } const cases[] = {{'5', '2', '2'},   {'2', '5', '2'}, {'4', '0', '0'}, {'4', u, u},
                     {'0', '\0', '\0'}, {'A', 'B', 'A'}, {u, '9', u},     {'1', '1', '1'}};
  for (const Case& c : cases)
  {
    profile.DeleteAllRecords();
    Add({{"DEPH", 1.0, c.first}, {"TEMP", 1.0, c.first}});
    Add({{"DEPH", 2.0, c.second}, {"TEMP", 3.0, c.second}});
    profile.Reduce(10.0, "DEPH");
    ASSERT_EQ(profile.GetRecordCount(), 1);
    EXPECT_EQ(profile.GetRecord(0)->GetMeasure("DEPH").GetQuality(), c.kept) << c.first << c.second;
    EXPECT_EQ(profile.GetRecord(0)->GetMeasure("TEMP").GetQuality(), c.kept) << c.first << c.second;
  }
}

TEST_F(HvDatProfileBinningTest, ReduceLeavesUndefinedValuesOutOfMeans)
{
  Add({{"DEPH", 1.0, '1'}, {"TEMP", undef, '9'}, {"PSAL", undef, '9'}});
  Add({{"DEPH", 2.0, '1'}, {"TEMP", 12.0, '2'}, {"PSAL", undef, '4'}});
  Add({{"DEPH", undef, '9'}, {"TEMP", 8.0, '1'}});
  Add({{"DEPH", undef, '9'}, {"TEMP", 10.0, '1'}});
  profile.Reduce(10.0, "DEPH");
  // A defined mean ignores the undefined ones; a bin without a defined value gets the marker;
  // records without a defined binning value share the bin keyed by the marker.
  EXPECT_EQ(Content(), (Texts{"DEPH=0/1 TEMP=12/2 PSAL=undef/9", "DEPH=undef/9 TEMP=9/1"}));
  EXPECT_EQ(destroyed, 4);
}

TEST_F(HvDatProfileBinningTest, ReduceStepZeroBinsByExactValue)
{
  Add({{"DEPH", 1.25, '1'}, {"TEMP", 1.0, '1'}});
  Add({{"DEPH", 1.5, '1'}, {"TEMP", 2.0, '1'}});
  Add({{"DEPH", 1.25, '1'}, {"TEMP", 3.0, '1'}});
  profile.Reduce(0.0, "DEPH");
  EXPECT_EQ(Content(), (Texts{"DEPH=1.25/1 TEMP=2/1", "DEPH=1.5/1 TEMP=2/1"}));
}

TEST_F(HvDatProfileBinningTest, ReduceFailuresLeaveTheProfileWhole)
{
  Texts texts;
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Reduce(10.0, "DEPH"); }, &texts), (Numbers{4605, 4607}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : DEPH")) << texts[0];

  Add({{"DEPH", 1.0, '1'}, {"TEMP", 1.0, '1'}});
  Add({{"DEPH", 2.0, '1'}});
  Add({{"TEMP", 3.0, '1'}});
  const Texts before = Content();
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Reduce(10.0, "DEPH"); }, &texts), (Numbers{4606, 4607}));
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : DEPH")) << texts[0];
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Reduce(10.0, "PSAL"); }), (Numbers{4605, 4607}));
  profile.DeleteRecord(2);
  destroyed = 0;
  for (double step : {std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Reduce(step, "DEPH"); }), (Numbers{4624, 4607})) << step;
  EXPECT_EQ(Content(), (Texts{before[0], before[1]}));
  EXPECT_EQ(destroyed, 0);
}

TEST_F(HvDatProfileBinningTest, AverageOverFixedIntervals)
{
  // Sources are unlinked, not destroyed: the test owns them.
  std::vector<std::unique_ptr<HvDatRecord>> sources;
  auto source = [&](std::initializer_list<HvDatMeasure> measures) {
    sources.push_back(std::make_unique<HvDatRecord>());
    for (const HvDatMeasure& m : measures)
      sources.back()->AddMeasure(m);
    profile.AddRecord(sources.back().get());
  };
  source({{"DEPH", 35.0, '1'}, {"TEMP", 9.0, '1'}});
  source({{"DEPH", 3.0, '1'}, {"TEMP", 14.0, '1'}, {"PSAL", 38.0, '2'}});
  source({{"DEPH", 10.0, '1'}, {"TEMP", 13.0, '1'}});
  source({{"DEPH", -7.0, '1'}, {"TEMP", 16.0, '4'}, {"PSAL", undef, '9'}});
  source({{"DEPH", 12.0, '1'}, {"TEMP", 12.0, '1'}, {"PSAL", undef, '9'}});
  source({{"DEPH", undef, '9'}, {"TEMP", 1.0, '1'}});
  profile.Average(10.0, "DEPH");
  // 10 falls into the second interval, -7 into the first; 20 to 30 holds only its centre;
  // the undefined depth enters no interval.
  EXPECT_EQ(Content(), (Texts{"DEPH=5/u TEMP=15/u PSAL=38/u", "DEPH=15/u TEMP=12.5/u PSAL=undef/u", "DEPH=25/u",
                              "DEPH=35/u TEMP=9/u"}));
  for (const auto& record : sources)
  {
    EXPECT_FALSE(record->HasMeasure("DEPH"));
    EXPECT_TRUE(record->HasMeasure("TEMP"));
  }
}

TEST_F(HvDatProfileBinningTest, AverageRefusesWhatWouldNeverEnd)
{
  Add({{"DEPH", 3.0, '1'}, {"TEMP", 14.0, '1'}});
  Add({{"DEPH", 1.0, '1'}});
  const Pointers before = Records();
  const double inf = std::numeric_limits<double>::infinity();
  for (double step : {0.0, -10.0, inf, std::nan("")})
    EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(step, "DEPH"); }), (Numbers{4624, 4620})) << step;
  EXPECT_EQ(Records(), before);

  // Too many intervals up to the largest value, or an infinite value: refused after the sort.
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(1.0e-7, "DEPH"); }), (Numbers{4625, 4620}));
  Add({{"DEPH", inf, '1'}});
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(10.0, "DEPH"); }), (Numbers{4625, 4620}));
  EXPECT_EQ(Content(), (Texts{"DEPH=1/1", "DEPH=3/1 TEMP=14/1", "DEPH=inf/1"}));
  EXPECT_EQ(destroyed, 0);
}

// One value alone is enough to make too many intervals.
TEST_F(HvDatProfileBinningTest, AverageRefusesTooManyIntervalsUpToASingleValue)
{
  Add({{"DEPH", 1.5e7, '1'}, {"TEMP", 14.0, '1'}});
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(1.0, "DEPH"); }), (Numbers{4625, 4620}));
  EXPECT_EQ(destroyed, 0);
}

TEST_F(HvDatProfileBinningTest, AverageWithoutTheCodeKeepsTheRecords)
{
  Add({{"TEMP", 14.0, '1'}});
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(10.0, "DEPH"); }), (Numbers{4502, 4501, 4620}));
  Add({{"DEPH", 3.0, '1'}});
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.Average(10.0, "DEPH"); }), (Numbers{4502, 4519, 1200, 4620}));
  EXPECT_EQ(Content(), (Texts{"TEMP=14/1", "DEPH=3/1"}));
}

TEST_F(HvDatProfileBinningTest, MergeRecordsByValue)
{
  Add({{"DEPH", 1.0, '1'}, {"TEMP", 10.0, '1'}, {"PSAL", 38.0, '1'}});
  Add({{"DEPH", 1.4, '2'}, {"TEMP", 11.0, '2'}, {"DOX1", 5.0, '1'}}, At(10, 0, 0));
  Add({{"DEPH", 1.8, '1'}, {"TEMP", 12.0, '1'}});
  Add({{"TEMP", 13.0, '1'}});
  Add({{"DEPH", undef, '9'}, {"TEMP", 14.0, '1'}});
  Add({{"DEPH", undef, '9'}, {"TEMP", 15.0, '1'}});
  profile.MergeRecords("DEPH", 0.5);
  // The kept record keeps its value of the code, takes the other measures (placed last) and a
  // date and time it lacked; 1.8 is 0.8 from the run's first record. Records without the code
  // or without a defined value of it never merge.
  EXPECT_EQ(Content(), (Texts{"DEPH=1/1 PSAL=38/1 TEMP=11/2 DOX1=5/1", "DEPH=1.8/1 TEMP=12/1", "TEMP=13/1",
                              "DEPH=undef/9 TEMP=14/1", "DEPH=undef/9 TEMP=15/1"}));
  EXPECT_EQ(profile.GetRecord(0)->GetDateTime(), At(10, 0, 0));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(HvDatProfileBinningTest, MergeRecordsByDateTime)
{
  Add({{"DEPH", 1.0, '1'}, {"TEMP", 10.0, '1'}}, At(10, 0, 0));
  Add({{"DEPH", 2.0, '1'}, {"TEMP", 11.0, '2'}}, At(10, 0, 30));
  Add({{"TEMP", 12.0, '1'}}, At(10, 1, 10));
  Add({{"PSAL", 38.0, '1'}}, At(10, 1, 50));
  Add({{"TEMP", 13.0, '1'}});
  Add({{"TEMP", 14.0, '1'}});
  profile.MergeRecordsByDateTime("DEPH", 60.0);
  // 10:01:10 is 70 s from the first; the follower's measure of the code is dropped when it has
  // one; undefined dates and times never merge.
  EXPECT_EQ(Content(), (Texts{"DEPH=1/1 TEMP=11/2", "TEMP=12/1 PSAL=38/1", "TEMP=13/1", "TEMP=14/1"}));
  EXPECT_EQ(profile.GetRecord(0)->GetDateTime(), At(10, 0, 0));
  EXPECT_EQ(profile.GetRecord(1)->GetDateTime(), At(10, 1, 10));
  EXPECT_EQ(destroyed, 2);
}

TEST_F(HvDatProfileBinningTest, MergesLeaveShortProfilesAlone)
{
  profile.MergeRecords("DEPH", 1.0);
  profile.MergeRecordsByDateTime("DEPH", 1.0);
  EXPECT_EQ(profile.GetRecordCount(), 0);
  Add({{"DEPH", 1.0, '1'}}, At(10, 0, 0));
  profile.MergeRecords("DEPH", 1.0);
  profile.MergeRecordsByDateTime("DEPH", 1.0);
  EXPECT_EQ(Content(), (Texts{"DEPH=1/1"}));
  EXPECT_EQ(destroyed, 0);
}
} // namespace

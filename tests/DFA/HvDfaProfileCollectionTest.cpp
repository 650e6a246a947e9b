#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HvDfaProfileCollection.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
HvDatPosition At(double latitude)
{
  HvDatPosition position;
  position.SetLatitude(HvDatLatitude(latitude, 1));
  return position;
}

// The profiles a caller took: it owns them.
struct Taken
{
  void From(HvDfaProfileCollection& collection)
  {
    std::vector<HvDatProfile*> list;
    collection.Take(list);
    for (HvDatProfile* profile : list)
      owned.emplace_back(profile);
  }
  std::vector<std::unique_ptr<HvDatProfile>> owned;
};

class HvDfaProfileCollectionTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

// One profile per date and time, out of order too; the first line of each makes it, and the
// position is asked for only then.
TEST_F(HvDfaProfileCollectionTest, FindOrAddMakesOneProfilePerDateTimeWithItsFirstLinesFields)
{
  HvDfaProfileCollection collection;
  Taken taken;
  const struct
  {
    long seconds;
    char quality;
    double latitude;
    bool added;
  } lines[] = {{100, '1', 10.0, true}, {200, '2', 20.0, true},  {100, '4', 30.0, false},
               {50, '3', 40.0, true},  {200, '9', 50.0, false}, {50, '1', 60.0, false}};
  int positionsMade = 0;
  for (const auto& line : lines)
  {
    SCOPED_TRACE(line.seconds);
    bool added = !line.added;
    HvDatProfile* const profile = collection.FindOrAdd(
        HvPltTime(line.seconds), line.quality,
        [&] {
          ++positionsMade;
          return At(line.latitude);
        },
        added);
    EXPECT_EQ(added, line.added);
    EXPECT_EQ(profile->GetDateTime().Seconds(), line.seconds);
  }
  EXPECT_EQ(positionsMade, 3);
  const std::vector<HvDatProfile*>& profiles = collection.Profiles();
  ASSERT_EQ(profiles.size(), 3u);
  const struct
  {
    long seconds;
    char quality;
    double latitude;
  } expected[] = {{100, '1', 10.0}, {200, '2', 20.0}, {50, '3', 40.0}};
  for (std::size_t k = 0; k < 3; ++k)
  {
    EXPECT_EQ(profiles[k]->GetDateTime().Seconds(), expected[k].seconds);
    EXPECT_EQ(profiles[k]->GetDateTimeQuality(), expected[k].quality);
    EXPECT_EQ(profiles[k]->GetPosition().GetLatitude().Get(), expected[k].latitude);
    EXPECT_EQ(collection.FindIndex(HvPltTime(expected[k].seconds)), k);
  }
  EXPECT_EQ(collection.FindIndex(HvPltTime(150)), HvDfaProfileIndex::k_none);
  taken.From(collection);
}

// Taken or reset, the collection starts again from nothing: a date and time it held before makes
// a new profile (a stale index would find a place past the list), and the profiles taken stay the
// caller's.
TEST_F(HvDfaProfileCollectionTest, TakeAndResetStartAgainAndLeaveTheProfilesToTheirTaker)
{
  for (const bool reset : {false, true})
  {
    SCOPED_TRACE(reset);
    HvDfaProfileCollection collection;
    Taken taken;
    bool added = false;
    collection.FindOrAdd(
        HvPltTime(100), '1', [] { return At(1.0); }, added);
    collection.FindOrAdd(
        HvPltTime(200), '1', [] { return At(2.0); }, added);
    collection.techFileData.AddTechData(HvDatTechData("SHIP_CODE", std::string("35A3")));
    HvDatPhysicalParameter time;
    time.SetCode("TIME");
    collection.physicalParameters.AddPhysicalParameter(time);
    std::vector<HvDatProfile*> list = {nullptr};
    if (reset)
    {
      list = collection.Profiles();
      for (HvDatProfile* profile : list)
        taken.owned.emplace_back(profile);
      collection.Reset();
      EXPECT_EQ(collection.techFileData.GetTechDataCount(), 0);
      // A layout check registers the parameters before the read: they stay.
      EXPECT_EQ(collection.physicalParameters.HasPhysicalParameterByCode("TIME"), 1);
    }
    else
    {
      collection.Take(list);
      for (HvDatProfile* profile : list)
        taken.owned.emplace_back(profile);
    }
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(collection.Profiles().empty());
    EXPECT_EQ(collection.FindIndex(HvPltTime(200)), HvDfaProfileIndex::k_none);
    HvDatProfile* const again = collection.FindOrAdd(
        HvPltTime(200), '2', [] { return At(3.0); }, added);
    EXPECT_TRUE(added);
    EXPECT_NE(again, list[1]);
    EXPECT_EQ(list[1]->GetDateTime().Seconds(), 200);
    taken.From(collection);
  }
}

// A new read warns again of a flag already warned about in the last one.
TEST_F(HvDfaProfileCollectionTest, ResetWarnsAgainOfAFlagOutsideTheScale)
{
  HvDfaProfileCollection collection;
  const auto out = HvTest::Capture([&] {
    collection.flagCheck.Check(HvDatCode("TEMP"), 'A', 3);
    collection.flagCheck.Check(HvDatCode("TEMP"), 'A', 4);
    collection.Reset();
    collection.flagCheck.Check(HvDatCode("TEMP"), 'A', 5);
  });
  EXPECT_EQ(HvTest::MessageNumbers(out.err).size(), 2u) << out.err;
}
} // namespace

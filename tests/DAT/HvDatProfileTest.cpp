/*
 * Checks the profile's own state: defaults and accessors, the position round trip, record linking
 * by index, ownership, copy, equality, listings of codes and qualities, and attributes; a last
 * test ranks quality flags. Records here are owned by the fixture's vector of unique pointers and
 * only linked into profiles, so profiles never delete them. The ownership test is the exception:
 * it allocates counted records and lets the Delete calls destroy them. Index and name failures are
 * checked through the message numbers FailureMessages returns, with the record list compared
 * before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatProfile.h"
#include "HvDatProfileFixture.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;

using HvTest::CountedRecord;

// Unlike ProfileFixture, this fixture has no profile of its own and deletes nothing at teardown;
// each test makes the profiles it needs.
class HvDatProfileTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }

  // Records owned by the test, linked into profiles by pointer.
  HvDatLeveledRecord* NewRecord(const Texts& types, char quality = '1')
  {
    // The vector keeps every record alive until the fixture ends, outliving the local profiles
    // that link it, even when it is linked more than once.
    owned.push_back(std::make_unique<HvDatLeveledRecord>());
    for (const std::string& type : types)
      owned.back()->AddMeasure(HvDatMeasure(type, 1.0, quality));
    return owned.back().get();
  }

  static std::vector<HvDatRecord*> Records(const HvDatProfile& profile)
  {
    std::vector<HvDatRecord*> records;
    for (int i = 0; i < profile.GetRecordCount(); ++i)
      records.push_back(profile.GetRecord(i));
    return records;
  }

  std::vector<std::unique_ptr<HvDatLeveledRecord>> owned;
};

TEST_F(HvDatProfileTest, DefaultsAndAccessors)
{
  HvDatProfile profile;
  EXPECT_EQ(profile.GetDateTime(), HvDat_k_undefinedDateTime);
  EXPECT_EQ(profile.GetDateTimeQuality(), HvDat_k_undefinedChar);
  EXPECT_EQ(profile.GetPosition(), HvDatPosition());
  EXPECT_EQ(profile.GetRecordCount(), 0);
  EXPECT_EQ(profile.GetAttributeCount(), 0);
  const HvDatPosition where(HvDatLatitude(43.0, 1), HvDatLongitude(5.0, 1), 'a', 'b', '1', 'd');
  profile.SetPosition(where);
  profile.SetDateTime(HvPltTime(HvPltDate(1, 1, 2010)));
  profile.SetDateTimeQuality('1');
  EXPECT_EQ(profile.GetPosition(), where);
  EXPECT_EQ(profile.GetDateTime(), HvPltTime(HvPltDate(1, 1, 2010)));
  EXPECT_EQ(profile.GetDateTimeQuality(), '1');
}

// The position comes back as it was set, value and switch of each angle, whatever the switch
// let through; the value accessors give what GetPosition gives.
TEST_F(HvDatProfileTest, PositionComesBackAsStored)
{
  struct Case
  {
    double latitude;
    int latitudeSwitch;
    double longitude;
    int longitudeSwitch;
    char quality;
  };
  const double undefined = HvDat_k_undefinedDouble;
  // The cases cover a value out of range kept under switch 0, both limits, negative zero (whose
  // sign must survive) and an undefined latitude beside a defined longitude.
  const Case cases[] = {
      {43.5, 1, 5.25, 1, '1'},
      {95.0, 0, 190.0, 0, '4'},
      {-90.0, 1, 180.0, 1, '0'},
      {-0.0, 1, -0.0, 1, '9'},
      {undefined, 1, 7.0, 0, HvDat_k_undefinedChar},
  };
  for (const Case& c : cases)
  {
    HvDatProfile profile;
    profile.SetPosition(HvDatPosition(HvDatLatitude(c.latitude, c.latitudeSwitch),
                                      HvDatLongitude(c.longitude, c.longitudeSwitch), 'a', 'b', c.quality, 'd'));
    const HvDatPosition back = profile.GetPosition();
    EXPECT_EQ(back, HvDatPosition(HvDatLatitude(c.latitude, c.latitudeSwitch),
                                  HvDatLongitude(c.longitude, c.longitudeSwitch), 'a', 'b', c.quality, 'd'))
        << c.latitude << " " << c.longitude;
    // -0.0 equals 0.0 under ==, so only the sign bit shows whether the negative zero was kept.
    EXPECT_EQ(std::signbit(back.GetLongitude().Get()), std::signbit(c.longitude)) << c.longitude;
    EXPECT_EQ(profile.GetLatitudeValue(), back.GetLatitude().Get()) << c.latitude;
    EXPECT_EQ(profile.GetLongitudeValue(), back.GetLongitude().Get()) << c.longitude;
    EXPECT_EQ(profile.GetPositionQuality(), back.GetQuality());
    // Each angle keeps its switch: a later set normalises only where the switch is 1.
    HvDatLongitude moved = back.GetLongitude();
    // With switch 1, 370 wraps to 10 (370 - 360); with switch 0 it stays 370. This shows the
    // switch itself came back, not just the stored value.
    moved.Set(370.0);
    EXPECT_EQ(moved.Get(), c.longitudeSwitch == 1 ? 10.0 : 370.0) << c.longitude;
    HvDatLatitude high = back.GetLatitude();
    // Under switch 1 a latitude of 100 is flagged bad instead of wrapped.
    high.Set(100.0);
    EXPECT_EQ(high.IsBad(), c.latitudeSwitch == 1 ? 1 : 0) << c.latitude;
  }
}

TEST_F(HvDatProfileTest, InsertGetAndRemoveByIndex)
{
  HvDatProfile profile;
  HvDatRecord* a = NewRecord({"A"});
  HvDatRecord* b = NewRecord({"B"});
  HvDatRecord* c = NewRecord({"C"});
  profile.AddRecord(a);
  // Index 1 on a one-record profile equals the count and appends, so the list becomes a, c before
  // b is inserted in front.
  profile.InsertRecord(1, c);
  profile.InsertRecord(0, b);
  EXPECT_EQ(Records(profile), (std::vector<HvDatRecord*>{b, a, c}));
  // The same pointer may be linked twice, and RemoveRecord returns the pointer it unlinks.
  profile.InsertRecord(1, c);
  EXPECT_EQ(Records(profile), (std::vector<HvDatRecord*>{b, c, a, c}));
  EXPECT_EQ(profile.RemoveRecord(3), c);
  EXPECT_EQ(profile.RemoveRecord(0), b);
  EXPECT_EQ(Records(profile), (std::vector<HvDatRecord*>{c, a}));

  const std::vector<HvDatRecord*> before = Records(profile);
  struct Case
  {
    const char* what;
    std::function<void()> call;
    Numbers expected;
  } const cases[] = {
      {"get -1", [&] { profile.GetRecord(-1); }, {4600, 4601}},
      {"get count", [&] { profile.GetRecord(2); }, {4600, 4601}},
      {"insert count + 1", [&] { profile.InsertRecord(3, b); }, {4600, 4621}},
      {"insert -1", [&] { profile.InsertRecord(-1, b); }, {4600, 4621}},
      {"remove count", [&] { profile.RemoveRecord(2); }, {4600, 4602}},
      {"remove -1", [&] { profile.RemoveRecord(-1); }, {4600, 4602}},
      {"delete count", [&] { profile.DeleteRecord(2); }, {4600, 4603}},
      {"delete -1", [&] { profile.DeleteRecord(-1); }, {4600, 4603}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(HvDatTest::FailureMessages(c.call), c.expected) << c.what;
    EXPECT_EQ(Records(profile), before) << c.what;
  }
}

// Counts destructions to show that copy, assignment, Remove and profile destruction only unlink
// records, while DeleteRecord and DeleteAllRecords destroy them.
TEST_F(HvDatProfileTest, OnlyTheDeleteOperationsDestroyRecords)
{
  int destroyed = 0;
  auto* kept = new CountedRecord(destroyed);
  auto* dropped = new CountedRecord(destroyed);
  auto* last = new CountedRecord(destroyed);
  {
    HvDatProfile profile;
    profile.AddRecord(kept);
    profile.AddRecord(dropped);
    profile.AddRecord(last);
    HvDatProfile copy(profile);
    EXPECT_EQ(Records(copy), Records(profile));
    HvDatProfile assigned;
    assigned.AddRecord(kept);
    // Assignment replaces the earlier link to kept with the source's pointers, destroying nothing.
    assigned = profile;
    EXPECT_EQ(Records(assigned), Records(profile));
    profile.RemoveAllRecords();
    EXPECT_EQ(destroyed, 0);

    // After the remove, index 0 of copy is dropped, which DeleteRecord destroys; DeleteAllRecords
    // then destroys last.
    EXPECT_EQ(copy.RemoveRecord(0), kept);
    copy.DeleteRecord(0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Records(copy), (std::vector<HvDatRecord*>{last}));
    copy.DeleteAllRecords();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(copy.GetRecordCount(), 0);
  }
  // Profiles gone; the removed record is still valid and can join another profile.
  EXPECT_EQ(destroyed, 2);
  HvDatProfile other;
  other.AddRecord(kept);
  EXPECT_EQ(other.GetRecord(0), kept);
  other.DeleteAllRecords();
  EXPECT_EQ(destroyed, 3);
}

TEST_F(HvDatProfileTest, CopyAppendsRecordsAndReplacesTheRest)
{
  // Copy appends the source's pointers to the target's records. The date and time, its quality,
  // the position and the attribute list are taken over whole, so "mine" is gone.
  HvDatRecord* a = NewRecord({"A"});
  HvDatRecord* b = NewRecord({"B"});
  HvDatProfile source;
  source.AddRecord(b);
  source.SetDateTime(HvPltTime(HvPltDate(2, 3, 2004)));
  source.SetDateTimeQuality('2');
  source.SetPosition(HvDatPosition(HvDatLatitude(1.0, 1), HvDatLongitude(2.0, 1)));
  source.AddAttribute(HvDatAttribute("from", "source"));

  HvDatProfile target;
  target.AddRecord(a);
  target.AddAttribute(HvDatAttribute("mine", 1));
  target.Copy(source);
  EXPECT_EQ(Records(target), (std::vector<HvDatRecord*>{a, b}));
  EXPECT_EQ(target.GetDateTime(), source.GetDateTime());
  EXPECT_EQ(target.GetDateTimeQuality(), '2');
  EXPECT_EQ(target.GetPosition(), source.GetPosition());
  EXPECT_EQ(target.GetAttributeCount(), 1);
  EXPECT_EQ(target.HasAttribute("mine"), 0);

  // Copy into itself doubles the pointers; assignment to itself changes nothing.
  source.Copy(source);
  EXPECT_EQ(Records(source), (std::vector<HvDatRecord*>{b, b}));
  HvDatProfile& self = source;
  source = self;
  EXPECT_EQ(Records(source), (std::vector<HvDatRecord*>{b, b}));
  EXPECT_EQ(source.GetAttributeCount(), 1);

  // Assigning a fresh profile empties the records and attributes and resets the date and time.
  target = HvDatProfile();
  EXPECT_EQ(target.GetRecordCount(), 0);
  EXPECT_EQ(target.GetAttributeCount(), 0);
  EXPECT_EQ(target.GetDateTime(), HvDat_k_undefinedDateTime);
}

TEST_F(HvDatProfileTest, Equality)
{
  // Records compare by their measures, not by level, so two records differing only in level make
  // equal profiles; order and count of records still matter.
  HvDatLeveledRecord* one = NewRecord({"TEMP"});
  HvDatLeveledRecord* sameAsOneOtherLevel = NewRecord({"TEMP"});
  HvDatLeveledRecord* two = NewRecord({"PSAL"});
  one->SetLevel(1);
  sameAsOneOtherLevel->SetLevel(2);

  HvDatProfile left;
  left.AddRecord(one);
  left.AddRecord(two);
  HvDatProfile right;
  right.AddRecord(sameAsOneOtherLevel);
  right.AddRecord(two);
  EXPECT_EQ(left, right);

  HvDatProfile swapped;
  swapped.AddRecord(two);
  swapped.AddRecord(one);
  EXPECT_NE(left, swapped);
  HvDatProfile shorter;
  shorter.AddRecord(one);
  EXPECT_NE(left, shorter);

  // Attributes in any order; every other field counts.
  left.AddAttribute(HvDatAttribute("a", 1));
  left.AddAttribute(HvDatAttribute("b", 2));
  right.AddAttribute(HvDatAttribute("b", 2));
  right.AddAttribute(HvDatAttribute("a", 1));
  EXPECT_EQ(left, right);
  // Each change is made to a copy of right, so left == right afterwards shows the copy shares none
  // of its state with right.
  const std::function<void(HvDatProfile&)> changes[] = {
      [](HvDatProfile& p) { p.SetDateTime(HvPltTime(HvPltDate(1, 1, 2000))); },
      [](HvDatProfile& p) { p.SetDateTimeQuality('1'); },
      [](HvDatProfile& p) { p.SetPosition(HvDatPosition(HvDatLatitude(1.0, 1), HvDatLongitude(1.0, 1))); },
      [](HvDatProfile& p) { p.AddAttribute(HvDatAttribute("a", 2)); },
  };
  for (const auto& change : changes)
  {
    HvDatProfile changed(right);
    change(changed);
    EXPECT_NE(left, changed);
    EXPECT_TRUE(left == right);
  }
}

TEST_F(HvDatProfileTest, MeasureTypeAndQualityListings)
{
  HvDatProfile profile;
  EXPECT_EQ(profile.GetAllMeasureTypes(), Texts{});
  // Codes are listed once each in order of first appearance, and each record here gives every
  // measure the same quality.
  profile.AddRecord(NewRecord({"TEMP", "PSAL"}, '1'));
  profile.AddRecord(NewRecord({"PSAL", "TEMP", "DEPH"}, '2'));
  profile.AddRecord(NewRecord({"DEPH"}, '\0'));
  profile.AddRecord(NewRecord({"TEMP"}, HvDat_k_undefinedChar));
  profile.AddRecord(NewRecord({"TEMP"}, '1'));
  EXPECT_EQ(profile.GetAllMeasureTypes(), (Texts{"TEMP", "PSAL", "DEPH"}));
  // One-character texts, NUL and the undefined marker included.
  EXPECT_EQ(profile.GetAllQualityByMeasureType("TEMP"), (Texts{"1", "2", std::string(1, '\x7f')}));
  EXPECT_EQ(profile.GetAllQualityByMeasureType("DEPH"), (Texts{"2", std::string(1, '\0')}));
  EXPECT_EQ(profile.GetAllQualityByMeasureType("temp"), Texts{});
}

TEST_F(HvDatProfileTest, AttributesActOnTheListWithContextMessages)
{
  HvDatProfile profile;
  profile.AddAttribute(HvDatAttribute("a", 1));
  profile.AddAttribute(HvDatAttribute("b", "x"));
  EXPECT_EQ(profile.GetAttributeCount(), 2);
  EXPECT_EQ(profile.GetAttributeIndex("b"), 1);
  // Names are matched case-sensitively.
  EXPECT_EQ(profile.HasAttribute("B"), 0);
  EXPECT_EQ(profile.GetAttribute(1).GetStringValue(), "x");
  EXPECT_EQ(profile.GetAttribute("a"), HvDatAttribute("a", 1));
  EXPECT_EQ(profile.RemoveAttribute(0), HvDatAttribute("a", 1));
  EXPECT_EQ(profile.RemoveAttribute("b").GetStringValue(), "x");
  EXPECT_EQ(profile.GetAttributeCount(), 0);
  profile.AddAttribute(HvDatAttribute("c", 1.5));
  profile.RemoveAllAttributes();
  EXPECT_EQ(profile.GetAttributeCount(), 0);

  Texts texts;
  // The message for a missing name ends with that name, which is why its last 7 characters are
  // checked.
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.GetAttribute("missing"); }, &texts), (Numbers{4703, 4702, 4612}));
  EXPECT_EQ(texts.at(0).substr(texts[0].size() - 7), "missing");
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.GetAttribute(0); }), (Numbers{4701, 4702, 4612}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.AddAttribute(HvDatAttribute()); }), (Numbers{4704, 4705, 4613}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.RemoveAttribute(-1); }), (Numbers{4701, 4706, 4614}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.RemoveAttribute("x"); }), (Numbers{4703, 4706, 4614}));
  EXPECT_EQ(profile.GetAttributeCount(), 0);
}
} // namespace

// Best to worst 1, 5, 2, 3, 4, 0; every other flag (the undefined marker, NUL, a letter, 9) after
// all of them and alike.
TEST(HvDatQualityRankTest, RanksTheFlagsInTheirOrderAndEveryOtherLast)
{
  // sizeof order is 6, the array holding no terminating NUL, so every flag outside it ranks equal
  // to the count of listed flags, after all of them.
  const char order[] = {'1', '5', '2', '3', '4', '0'};
  for (std::size_t k = 0; k + 1 < sizeof order; ++k)
    EXPECT_LT(HvDatQualityRank(order[k]), HvDatQualityRank(order[k + 1])) << order[k];
  for (char outside : {HvDat_k_undefinedChar, '\0', 'A', '9', '6'})
    EXPECT_EQ(HvDatQualityRank(outside), sizeof order) << static_cast<int>(outside);
}

/*
 * Checks HvDatMeasure and HvDatRecord storage. A measure is a type, value and quality. Records add
 * measures with replace-and-move-last, look them up by case-sensitive type or index, remove, round
 * and transcribe them. Bad indexes and absent types raise pairs of numbered failure messages and
 * leave the record as it was. Further tests cover equality (order of measures ignored, position,
 * date and level not), independent copies, the sorting callbacks, and how HvDatLeveledRecord
 * clamps its line number.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatRecord.h"
#include "HvDatTestMessages.h"
#include "HvStcTools.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;

class HvDatRecordTest : public testing::Test
{
protected:
  // Runs before every test, as in the derived-quantity tests.
  void SetUp() override { HvTest::ResetServices(); }

  // "TYPE=value" for each measure, in the record's order.
  static Texts Content(const HvDatRecord& record)
  {
    Texts content;
    for (int i = 0; i < record.GetMeasureCount(); ++i)
    {
      const HvDatMeasure m = record.GetMeasure(i);
      // Values print with "%g". The undefined value therefore shows as 1.79769e+308 in the
      // expected lists.
      content.push_back(m.GetType() + "=" + HvStcTools_ToString(m.GetValue(), "%g"));
    }
    return content;
  }

  // Each measure's value is its index in types, so Content shows where each input ended up after
  // an operation.
  static HvDatRecord Make(const Texts& types)
  {
    HvDatRecord record;
    for (std::size_t i = 0; i < types.size(); ++i)
      record.AddMeasure(HvDatMeasure(types[i], static_cast<double>(i), '1'));
    return record;
  }
};

TEST_F(HvDatRecordTest, MeasureDefaultsEqualityAndRounding)
{
  // A default measure has an empty type and the undefined value and quality.
  const HvDatMeasure none;
  EXPECT_EQ(none.GetType(), "");
  EXPECT_EQ(none.GetValue(), HvDat_k_undefinedDouble);
  EXPECT_EQ(none.GetQuality(), HvDat_k_undefinedChar);
  // Equality compares the type case-sensitively and the value exactly: a difference of 1e-7 makes
  // two measures unequal.
  const HvDatMeasure m("TEMP", 12.5, '1');
  EXPECT_EQ(m, HvDatMeasure("TEMP", 12.5, '1'));
  EXPECT_NE(m, HvDatMeasure("temp", 12.5, '1'));
  EXPECT_NE(m, HvDatMeasure("TEMP", 12.5000001, '1'));
  EXPECT_NE(m, HvDatMeasure("TEMP", 12.5, '2'));

  struct Case
  {
    double value;
    double precision;
    double expected;
  } const cases[] = {
      {12.3456, 0.01, 12.35}, {12.3456, 0.0, 12.3456}, {HvDat_k_undefinedDouble, 0.01, HvDat_k_undefinedDouble},
      {-0.26, 0.5, -0.5},     {7.0, 5.0, 5.0},
  };
  // Rounding goes to the nearest multiple of the precision. 12.3456 by 0.01 gives 12.35; -0.26 by
  // 0.5 is -0.52 steps, rounded to -1, giving -0.5; 7 by 5 is 1.4 steps, giving 5. Precision 0 and
  // an undefined value both leave the value untouched.
  for (const Case& c : cases)
  {
    HvDatMeasure r("X", c.value, '1');
    r.RoundValue(c.precision);
    EXPECT_DOUBLE_EQ(r.GetValue(), c.expected) << c.value << " by " << c.precision;
  }
}

TEST_F(HvDatRecordTest, AddReplacesAndMovesLast)
{
  HvDatRecord record;
  EXPECT_EQ(record.GetDateTime(), HvDat_k_undefinedDateTime);
  record.AddMeasure(HvDatMeasure("TEMP", 12.5, '1'));
  record.AddMeasure(HvDatMeasure("PSAL", 38.1, '1'));
  // Adding TEMP again replaces the first TEMP in place of a second measure and moves it behind
  // PSAL.
  record.AddMeasure(HvDatMeasure("TEMP", 13.0, '2'));
  EXPECT_EQ(Content(record), (Texts{"PSAL=38.1", "TEMP=13"}));
  EXPECT_EQ(record.GetMeasure("TEMP").GetQuality(), '2');
  EXPECT_EQ(record.GetMeasureIndex("TEMP"), 1);
  EXPECT_EQ(record.GetMeasureIndex("temp"), -1);
  // HasMeasure returns an int, 1 or 0, not a bool.
  EXPECT_EQ(record.HasMeasure("temp"), 0);
  EXPECT_EQ(record.HasMeasure("PSAL"), 1);
  EXPECT_EQ(record.GetAllMeasureTypes(), (Texts{"PSAL", "TEMP"}));

  // An empty type is refused and the record kept.
  EXPECT_EQ(HvDatTest::FailureMessages([&] { record.AddMeasure(HvDatMeasure("", 1.0, '1')); }), (Numbers{4503, 4504}));
  // The failed add leaves both measures and their order intact.
  EXPECT_EQ(Content(record), (Texts{"PSAL=38.1", "TEMP=13"}));
}

TEST_F(HvDatRecordTest, BadIndexesAndMissingTypesFailThroughMessages)
{
  // Values are 0 and 1, so valid indexes are 0 and 1 only.
  HvDatRecord record = Make({"TEMP", "PSAL"});
  const HvDatRecord before(record);
  struct Case
  {
    const char* what;
    std::function<void()> call;
    Numbers expected;
    std::string complement;
  } const cases[] = {
      {"get -1", [&] { record.GetMeasure(-1); }, {4500, 4501}, ""},
      {"get count", [&] { record.GetMeasure(2); }, {4500, 4501}, ""},
      {"get absent", [&] { record.GetMeasure("DEPH"); }, {4502, 4501}, "DEPH"},
      {"remove -1", [&] { record.RemoveMeasure(-1); }, {4500, 4515}, ""},
      {"remove count", [&] { record.RemoveMeasure(2); }, {4500, 4515}, ""},
      {"remove absent", [&] { record.RemoveMeasure("temp"); }, {4502, 4515}, "temp"},
      {"round absent", [&] { record.RoundMeasureValue("DEPH", 0.1); }, {4502, 4518}, "DEPH"},
  };
  for (const Case& c : cases)
  {
    Texts texts;
    // Index -1 and index count both fail, as does an absent type. The first number tells a bad
    // index (4500) from an absent type (4502); the second names the operation.
    EXPECT_EQ(HvDatTest::FailureMessages(c.call, &texts), c.expected) << c.what;
    if (!c.complement.empty() && !texts.empty())
    {
      // Reads the last size + 3 characters, " : " followed by the complement, i.e. the type the
      // call asked for.
      EXPECT_EQ(texts[0].substr(texts[0].size() - c.complement.size() - 3), " : " + c.complement) << c.what;
    }
    EXPECT_EQ(record, before) << c.what;
    EXPECT_EQ(Content(record), Content(before)) << c.what;
  }
}

TEST_F(HvDatRecordTest, RemoveAndRound)
{
  HvDatRecord record;
  record.AddMeasure(HvDatMeasure("TEMP", 12.3456, '1'));
  record.AddMeasure(HvDatMeasure("PSAL", 38.0, '1'));
  record.AddMeasure(HvDatMeasure("DEPH", HvDat_k_undefinedDouble, '1'));
  // Rounding re-adds the measure, so TEMP becomes last. After PSAL is rounded the order is DEPH,
  // TEMP, PSAL.
  record.RoundMeasureValue("TEMP", 0.01);
  EXPECT_EQ(Content(record).back(), "TEMP=12.35");
  record.RoundMeasureValue("PSAL", 0.0);
  EXPECT_EQ(Content(record), (Texts{"DEPH=1.79769e+308", "TEMP=12.35", "PSAL=38"}));
  // The undefined DEPH value is left undefined by rounding, not rounded to a multiple of 0.1.
  record.RoundMeasureValue("DEPH", 0.1);
  EXPECT_EQ(record.GetMeasure("DEPH").GetValue(), HvDat_k_undefinedDouble);

  // RemoveMeasure returns the measure it took out. Index 0 is TEMP here because rounding moved
  // DEPH to the front.
  EXPECT_EQ(record.RemoveMeasure(0), HvDatMeasure("TEMP", 12.35, '1'));
  EXPECT_EQ(record.RemoveMeasure("DEPH").GetValue(), HvDat_k_undefinedDouble);
  EXPECT_EQ(Content(record), (Texts{"PSAL=38"}));
  record.RemoveAllMeasures();
  EXPECT_EQ(record.GetMeasureCount(), 0);

  // A measure between two others leaves both in their order.
  for (const char* type : {"TEMP", "PSAL", "CNDC"})
    record.AddMeasure(HvDatMeasure(type, 1.0, '1'));
  // Removing the middle measure keeps TEMP before CNDC.
  EXPECT_EQ(record.RemoveMeasure(1).GetType(), "PSAL");
  EXPECT_EQ(Content(record), (Texts{"TEMP=1", "CNDC=1"}));
}

TEST_F(HvDatRecordTest, TranscribeMeasures)
{
  // Old and new types are paired by position: "35" becomes TEMP, "30" becomes PSAL.
  const Texts oldTypes{"35", "30"};
  const Texts newTypes{"TEMP", "PSAL"};
  HvDatRecord dropping = Make({"35", "30", "9"});
  // With switch 1, the unmapped "9" is dropped without any message.
  dropping.TranscribeMeasures(oldTypes, newTypes, 1);
  EXPECT_EQ(Content(dropping), (Texts{"TEMP=0", "PSAL=1"}));

  HvDatRecord keeping = Make({"35", "30", "9"});
  Texts texts;
  // With switch 0, the unmapped "9" is kept under its own type, and messages name it as " : 9".
  EXPECT_EQ(HvDatTest::FailureMessages([&] { keeping.TranscribeMeasures(oldTypes, newTypes, 0); }, &texts),
            (Numbers{4516, 4517}));
  EXPECT_EQ(texts.at(0).substr(texts[0].size() - 4), " : 9");
  EXPECT_EQ(Content(keeping), (Texts{"TEMP=0", "PSAL=1", "9=2"}));

  // Each measure changes once, from its type before the call: two types exchange.
  HvDatRecord swapped = Make({"A", "B"});
  // Each type is looked up once, from its value before the call, so A and B swap instead of both
  // ending as A.
  swapped.TranscribeMeasures({"A", "B"}, {"B", "A"}, 0);
  EXPECT_EQ(Content(swapped), (Texts{"B=0", "A=1"}));
  // No check for a type already present: lookups then find the first; the types are listed once.
  HvDatRecord merged = Make({"A", "B"});
  // Both become B. The record then holds two B measures: GetMeasure finds the first (value 0) and
  // GetAllMeasureTypes lists B once.
  merged.TranscribeMeasures({"A", "B"}, {"B", "B"}, 0);
  EXPECT_EQ(Content(merged), (Texts{"B=0", "B=1"}));
  EXPECT_EQ(merged.GetMeasure("B").GetValue(), 0.0);
  EXPECT_EQ(merged.GetAllMeasureTypes(), (Texts{"B"}));

  // A type whose place has no new type is refused, never read past the list.
  HvDatRecord shortNew = Make({"A", "B"});
  // "B" sits at index 1 of the old types, but the new list has only one entry. That fails even
  // with switch 1, and B stays as it was.
  EXPECT_EQ(HvDatTest::FailureMessages([&] {
              shortNew.TranscribeMeasures({"A", "B"}, {"X"}, 1);
            }),
            (Numbers{4516, 4517}));
  EXPECT_EQ(Content(shortNew), (Texts{"X=0", "B=1"}));
}

TEST_F(HvDatRecordTest, NoLevelMeasure)
{
  struct Case
  {
    Texts types;
    int expected;
  } const cases[] = {
      {{"9", "28"}, 0}, {{"9", "35"}, 1}, {{}, 0}, {{"76", "77", "66", "67"}, 0}, {{"DEPH"}, 1}, {{"09"}, 1},
  };
  // Each case pairs a list of types with the int HasNoLevelMeasure returns. The empty record gives
  // 0, and "09" gives 1.
  for (const Case& c : cases)
    EXPECT_EQ(Make(c.types).HasNoLevelMeasure(), c.expected) << c.types.size();
}

TEST_F(HvDatRecordTest, EqualityIgnoresMeasureOrderButNotPositionFlagOrLevel)
{
  const HvPltTime when(HvPltDate(1, 2, 2003), 4, 5, 6);
  HvDatRecord a = Make({"TEMP", "PSAL"});
  HvDatRecord b;
  b.AddMeasure(HvDatMeasure("PSAL", 1.0, '1'));
  b.AddMeasure(HvDatMeasure("TEMP", 0.0, '1'));
  // Equal despite the reverse order: equality pairs measures by type, not by index.
  EXPECT_EQ(a, b);
  a.SetDateTime(when);
  EXPECT_NE(a, b);
  b.SetDateTime(when);
  EXPECT_EQ(a, b);

  const HvDatPosition where(HvDatLatitude(43.0, 1), HvDatLongitude(5.0, 1));
  a.SetPosition(where);
  // A position on one side only makes the records unequal in both argument orders.
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);
  b.SetPosition(where);
  EXPECT_EQ(a, b);
  b.SetPosition(HvDatPosition(HvDatLatitude(43.0, 1), HvDatLongitude(6.0, 1)));
  EXPECT_NE(a, b);

  // Same count, one value different or one type different.
  HvDatRecord c = Make({"TEMP", "PSAL"});
  HvDatRecord d = Make({"TEMP", "DEPH"});
  EXPECT_NE(c, d);
  d = Make({"TEMP", "PSAL"});
  // Replacing PSAL with quality '2' keeps the count and types, so only the quality makes the
  // records unequal.
  d.AddMeasure(HvDatMeasure("PSAL", 1.0, '2'));
  EXPECT_NE(c, d);
  EXPECT_NE(Make({"TEMP"}), Make({"TEMP", "PSAL"}));

  HvDatLeveledRecord l1;
  HvDatLeveledRecord l2;
  // A leveled record starts with the undefined level.
  EXPECT_EQ(l1.GetLevel(), HvDat_k_undefinedInt);
  l1.SetLevel(1);
  l2.SetLevel(2);
  EXPECT_NE(l1, l2);
  // Compared as plain records, levels are ignored and the two are equal. Only the leveled
  // comparison sees them.
  EXPECT_EQ(static_cast<const HvDatRecord&>(l1), static_cast<const HvDatRecord&>(l2));
  l2 = l1;
  EXPECT_EQ(l1, l2);
}

TEST_F(HvDatRecordTest, CopiesOwnTheirPosition)
{
  HvDatRecord none;
  // Reading the position of a record without one creates nothing.
  EXPECT_TRUE(none.GetPosition().GetLatitude().IsBad());
  // After the read, the record still equals a fresh one, so no position was stored by the getter.
  EXPECT_EQ(none, HvDatRecord());

  auto first = std::make_unique<HvDatRecord>(Make({"TEMP"}));
  first->SetPosition(HvDatPosition(HvDatLatitude(10.0, 1), HvDatLongitude(20.0, 1)));
  {
    HvDatRecord copy(*first);
    EXPECT_EQ(copy, *first);
    // Changing the copy's position leaves the original at 10, so copies do not share a position.
    copy.SetPosition(HvDatPosition(HvDatLatitude(11.0, 1), HvDatLongitude(20.0, 1)));
    EXPECT_EQ(first->GetPosition().GetLatitude().Get(), 10.0);
  }
  EXPECT_EQ(first->GetPosition().GetLatitude().Get(), 10.0);

  HvDatRecord assigned;
  assigned = *first;
  EXPECT_EQ(assigned, *first);
  // Setting an empty position on the assigned record leaves the source unchanged.
  assigned.SetPosition(HvDatPosition());
  EXPECT_EQ(first->GetPosition().GetLatitude().Get(), 10.0);
  // Assigning a record without a position drops this one's.
  assigned = none;
  EXPECT_EQ(assigned, none);
  // Self-assignment must keep the record as it was, here with no position.
  assigned = assigned;
  EXPECT_EQ(assigned, none);
  HvDatRecord& self = *first;
  *first = self;
  // Self-assignment through a reference keeps both the position and the measures.
  EXPECT_EQ(first->GetPosition().GetLatitude().Get(), 10.0);
  EXPECT_EQ(Content(*first), (Texts{"TEMP=0"}));
  // A leveled record destroyed through a record pointer goes as one.
  std::unique_ptr<HvDatRecord> leveled = std::make_unique<HvDatLeveledRecord>();
  leveled->SetPosition(HvDatPosition());
}

TEST_F(HvDatRecordTest, ComparisonCallbacks)
{
  HvDatRecord ten;
  ten.AddMeasure(HvDatMeasure("TEMP", 10.0, '1'));
  HvDatRecord twelve;
  twelve.AddMeasure(HvDatMeasure("TEMP", 12.0, '1'));
  HvDatRecord undefinedValue;
  undefinedValue.AddMeasure(HvDatMeasure("TEMP", HvDat_k_undefinedDouble, '1'));
  std::string temp = "TEMP";
  // The third argument names the measure type to compare by. The result is -1, 0 or 1 from the two
  // values.
  EXPECT_EQ(HvDatRecord::Compare(&ten, &twelve, &temp), -1);
  EXPECT_EQ(HvDatRecord::Compare(&twelve, &ten, &temp), 1);
  EXPECT_EQ(HvDatRecord::Compare(&ten, &ten, &temp), 0);
  // An undefined value compares as greater than 12, so records without a value sort to the end.
  EXPECT_EQ(HvDatRecord::Compare(&undefinedValue, &twelve, &temp), 1);

  std::vector<HvDatRecord*> list{&undefinedValue, &twelve, &ten};
  // HvStcTools_Sort orders ascending by Compare: 10, 12, then the undefined value.
  HvStcTools_Sort(list, &HvDatRecord::Compare, &temp);
  EXPECT_EQ(list, (std::vector<HvDatRecord*>{&ten, &twelve, &undefinedValue}));

  HvDatRecord noTemp;
  Texts texts;
  // A record lacking the type fails in either argument position, and the text ends " : TEMP".
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatRecord::Compare(&ten, &noTemp, &temp); }, &texts),
            (Numbers{4502, 4519}));
  EXPECT_EQ(texts.at(0).substr(texts[0].size() - 7), " : TEMP");
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatRecord::Compare(&noTemp, &ten, &temp); }), (Numbers{4502, 4519}));

  HvDatRecord early;
  early.SetDateTime(HvPltTime(HvPltDate(1, 1, 2000)));
  HvDatRecord late;
  late.SetDateTime(HvPltTime(HvPltDate(1, 1, 2000), 0, 0, 1));
  // CompareDateTime takes no third argument and is passed nullptr. Records one second apart still
  // order.
  EXPECT_EQ(HvDatRecord::CompareDateTime(&early, &late, nullptr), -1);
  EXPECT_EQ(HvDatRecord::CompareDateTime(&late, &early, nullptr), 1);
  EXPECT_EQ(HvDatRecord::CompareDateTime(&late, &late, nullptr), 0);
  HvDatRecord undated;
  // An undated record fails whether it is first or second, rather than sorting to an end.
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatRecord::CompareDateTime(&undated, &late, nullptr); }),
            (Numbers{4520, 4521}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatRecord::CompareDateTime(&late, &undated, nullptr); }),
            (Numbers{4520, 4521}));
}
} // namespace

// A record keeps its input line in 24 bits: a later line is held as the last one, which messages
// name as that line "or later"; a negative line is no line.
TEST(HvDatLeveledRecordTest, LinesBeyondWhatARecordHoldsAreNamedOrLater)
{
  HvDatLeveledRecord record;
  EXPECT_EQ(record.GetLine(), 0);
  record.SetLine(17);
  EXPECT_EQ(record.GetLine(), 17);
  EXPECT_EQ(HvDatLeveledRecord::LineNumberText(record.GetLine()), "17");
  // Any line past k_lastLine is stored as k_lastLine, 2^24 − 1 = 16777215.
  record.SetLine(HvDatLeveledRecord::k_lastLine + 5);
  EXPECT_EQ(record.GetLine(), HvDatLeveledRecord::k_lastLine);
  // LineNumberText adds " or later" only for k_lastLine, since a higher line stored there cannot
  // be told apart from it.
  EXPECT_EQ(HvDatLeveledRecord::LineNumberText(record.GetLine()), "16777215 or later");
  record.SetLine(-3);
  // -3 is stored as 0, "no line", not as a negative number.
  EXPECT_EQ(record.GetLine(), 0);
}

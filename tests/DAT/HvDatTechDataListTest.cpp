/*
 * Tests HvDatTechData values and the keyed list HvDatTechDataList, plus copying of
 * HvDatTechFileData. A list key is an entry's code plus its optional level, where
 * HvDat_k_undefinedInt means no level. The tests cover text conversion, constructor overloads,
 * lookups by key and by code alone, how adding, removing and setting in place move entries, speed
 * with many entries, failure messages that leave the list unchanged, the highest level of a code,
 * and equality that ignores order.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "HvDatTechFileData.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;
using Keys = std::vector<std::string>;

class HvDatTechDataListTest : public testing::Test
{
protected:
  // Each test starts from reset services, so messages or state left by an earlier test cannot
  // reach its checks.
  void SetUp() override { HvTest::ResetServices(); }

  // Entries as "CODE" or "CODE-level", in list order.
  static Keys KeysOf(const HvDatTechDataList& list)
  {
    Keys keys;
    for (int i = 0; i < list.GetTechDataCount(); ++i)
    {
      const HvDatTechData entry = list.GetTechData(i);
      // An entry with no level gives its code alone; otherwise the level is appended after a dash,
      // so TEMP at level 2 gives "TEMP-2" and a level of -2 gives "TEMP--2".
      keys.push_back(entry.GetDimLevel() == HvDat_k_undefinedInt
                         ? entry.GetCode()
                         : entry.GetCode() + "-" + std::to_string(entry.GetDimLevel()));
    }
    return keys;
  }
};

TEST_F(HvDatTechDataListTest, ConvertedTextComesFromTheFirstDefinedValue)
{
  // The expected text puts the day first: 17 November 2009 at 06:30 converts to "17/11/2009
  // 06:30:00".
  const HvPltTime when(HvPltDate(17, 11, 2009), 6, 30, 0);
  struct Case
  {
    HvDatTechData entry;
    const char* text;
  };
  // Doubles convert with six significant digits, so 123456789.0 becomes "1.23457e+08". Whole ints
  // convert in plain decimal.
  const Case cases[] = {
      {HvDatTechData("A", 7), "7"},
      {HvDatTechData("A", -12), "-12"},
      {HvDatTechData("A", 0.5), "0.5"},
      {HvDatTechData("A", 1.0e20), "1e+20"},
      {HvDatTechData("A", 123456789.0), "1.23457e+08"},
      {HvDatTechData("A", when), "17/11/2009 06:30:00"},
      {HvDatTechData("A", "text"), "text"},
      {HvDatTechData("A", std::string()), ""},
      // A value equal to its marker counts as no value.
      {HvDatTechData("A", HvDat_k_undefinedInt), ""},
      {HvDatTechData("A", HvDat_k_undefinedDouble), ""},
      {HvDatTechData("A", HvDat_k_undefinedDateTime), ""},
      {HvDatTechData(), ""},
  };
  // Streaming c.text names the failing case in the report.
  for (const Case& c : cases)
    EXPECT_EQ(c.entry.GetConvertedStringValue(), c.text) << c.text;

  // The plain text accessor does not convert.
  EXPECT_EQ(HvDatTechData("A", 7).GetStringValue(), "");
}

TEST_F(HvDatTechDataListTest, ConstructorsTakeTheValueOfTheirTypeAndAnOptionalLevel)
{
  // The third argument is the level. The text "12" stays text and is never parsed into the int
  // value.
  const HvDatTechData text("A", "12", 3);
  EXPECT_EQ(text.GetStringValue(), "12");
  EXPECT_EQ(text.GetIntValue(), HvDat_k_undefinedInt);
  EXPECT_EQ(text.GetDimLevel(), 3);
  // A char is an int value, a float a double value, never the level.
  const HvDatTechData fromChar("A", 'x');
  EXPECT_EQ(fromChar.GetIntValue(), 'x');
  EXPECT_EQ(fromChar.GetDimLevel(), HvDat_k_undefinedInt);
  const HvDatTechData fromFloat("A", 0.25f);
  EXPECT_EQ(fromFloat.GetDoubleValue(), 0.25);
  EXPECT_EQ(fromFloat.GetIntValue(), HvDat_k_undefinedInt);

  const HvDatTechData blank;
  EXPECT_EQ(blank.GetCode(), "");
  EXPECT_EQ(blank.GetDoubleValue(), HvDat_k_undefinedDouble);
  EXPECT_FALSE(blank.GetDateTimeValue().IsValid());
  EXPECT_EQ(blank.GetDateTimeValue().Seconds(), 0);

  // Equality compares the code case by case, the level and the value's type, so int 1 and double
  // 1.0 differ.
  EXPECT_EQ(HvDatTechData("A", 1, 2), HvDatTechData("A", 1, 2));
  EXPECT_NE(HvDatTechData("A", 1, 2), HvDatTechData("A", 1));
  EXPECT_NE(HvDatTechData("A", 1), HvDatTechData("A", 1.0));
  EXPECT_NE(HvDatTechData("A", 1), HvDatTechData("a", 1));
}

TEST_F(HvDatTechDataListTest, KeysAreCodeAndLevel)
{
  HvDatTechDataList list;
  // AddTechData returns the list itself, which allows the chained calls.
  list.AddTechData(HvDatTechData("TEMP", 2, 2))
      .AddTechData(HvDatTechData("TEMP", 0))
      .AddTechData(HvDatTechData("X", 1));
  // A lookup without a level matches only the entry that has no level: TEMP at index 1, not TEMP-2
  // at index 0.
  EXPECT_EQ(list.GetTechDataIndex("TEMP"), 1);
  EXPECT_EQ(list.GetTechDataIndex("TEMP", 2), 0);
  EXPECT_EQ(list.GetTechDataIndex("TEMP", 3), -1);
  EXPECT_EQ(list.GetTechDataIndex("temp"), -1);
  // The NoDim lookups match the code at any level or none and take the first in list order, here
  // TEMP-2 at index 0.
  EXPECT_EQ(list.GetTechDataIndexNoDim("TEMP"), 0);
  // HasTechData answers with an int, 1 or 0.
  EXPECT_EQ(list.HasTechData("X"), 1);
  EXPECT_EQ(list.HasTechData("X", 1), 0);
  EXPECT_EQ(list.HasTechDataNoDim("TEMP"), 1);
  EXPECT_EQ(list.HasTechDataNoDim("Y"), 0);
  EXPECT_EQ(list.GetTechData("TEMP").GetIntValue(), 0);
  EXPECT_EQ(list.GetTechData("TEMP", 2).GetIntValue(), 2);
  EXPECT_EQ(list.GetTechDataNoDim("TEMP").GetDimLevel(), 2);

  // Without a level, a key entry is not found by a level lookup, and the reverse.
  HvDatTechDataList noLevel;
  noLevel.AddTechData(HvDatTechData("TEMP", 1));
  EXPECT_EQ(noLevel.HasTechData("TEMP", 2), 0);
  EXPECT_EQ(noLevel.GetTechDataNoDim("TEMP").GetIntValue(), 1);
}

TEST_F(HvDatTechDataListTest, AddingAPresentKeyReplacesItAndMovesItLast)
{
  HvDatTechDataList list;
  list.AddTechData(HvDatTechData("A", 1)).AddTechData(HvDatTechData("PSAL", 1)).AddTechData(HvDatTechData("B", 1));
  // Re-adding PSAL removes the old entry at index 1 and appends the new one, so B moves up to
  // index 1.
  list.AddTechData(HvDatTechData("PSAL", "new"));
  EXPECT_EQ(KeysOf(list), (Keys{"A", "B", "PSAL"}));
  EXPECT_EQ(list.GetTechData("PSAL").GetConvertedStringValue(), "new");

  // Another level of the same code is another key.
  list.AddTechData(HvDatTechData("A", 2, 1));
  EXPECT_EQ(KeysOf(list), (Keys{"A", "B", "PSAL", "A-1"}));

  // RemoveTechData returns the entry it removed, whether it is given a position or a key.
  EXPECT_EQ(list.RemoveTechData(0), HvDatTechData("A", 1));
  EXPECT_EQ(list.RemoveTechData("A", 1), HvDatTechData("A", 2, 1));
  EXPECT_EQ(KeysOf(list), (Keys{"B", "PSAL"}));

  // Setting in place checks no key: the first of two equal keys wins the lookups.
  list.SetTechData(1, HvDatTechData("B", 9));
  EXPECT_EQ(KeysOf(list), (Keys{"B", "B"}));
  EXPECT_EQ(list.GetTechData("B").GetIntValue(), 1);
  list.RemoveAllTechDatas();
  EXPECT_EQ(list.GetTechDataCount(), 0);
}

TEST_F(HvDatTechDataListTest, LookupsFollowRemovalsAndKeysSharedBySettingInPlace)
{
  HvDatTechDataList list;
  for (const char* code : {"A", "B", "C", "D"})
    list.AddTechData(HvDatTechData(code, 1));
  // Positions close up behind a removed entry, for lookups by key and by position alike.
  list.RemoveTechData("B");
  EXPECT_EQ(list.GetTechDataIndex("D"), 2);
  EXPECT_EQ(list.GetTechData(1).GetCode(), "C");
  // A is present at index 0, so it is removed there and appended: C, D, A.
  list.AddTechData(HvDatTechData("A", 2));
  EXPECT_EQ(KeysOf(list), (Keys{"C", "D", "A"}));
  EXPECT_EQ(list.GetTechDataIndex("A"), 2);

  // C, D, A with D set to a second A: the first A answers, and once it is gone the other one.
  list.SetTechData(1, HvDatTechData("A", 3));
  EXPECT_EQ(list.GetTechDataIndex("A"), 1);
  EXPECT_EQ(list.HasTechData("D"), 0);
  list.SetTechData(0, HvDatTechData("D", 4));
  EXPECT_EQ(KeysOf(list), (Keys{"D", "A", "A"}));
  EXPECT_EQ(list.RemoveTechData("A").GetIntValue(), 3);
  EXPECT_EQ(list.GetTechData("A").GetIntValue(), 2);
  EXPECT_EQ(list.GetTechDataIndex("A"), 1);
  // Setting a shared key away leaves the later entry of that key to be found.
  list.AddTechData(HvDatTechData("A", 5)).SetTechData(0, HvDatTechData("A", 6)).SetTechData(0, HvDatTechData("E", 7));
  EXPECT_EQ(KeysOf(list), (Keys{"E", "A"}));
  EXPECT_EQ(list.GetTechData("A").GetIntValue(), 5);
  EXPECT_EQ(list.HasTechData("D"), 0);
}

TEST_F(HvDatTechDataListTest, ManyEntriesAreAddedReplacedAndFoundQuickly)
{
  // A scan per entry would take minutes for this many.
  const int count = 100000;
  const auto start = std::chrono::steady_clock::now();
  HvDatTechDataList list;
  for (int i = 0; i < count; ++i)
    list.AddTechData(HvDatTechData("k" + std::to_string(i), i, i % 2 == 0 ? HvDat_k_undefinedInt : i));
  // Replacing the first half, oldest first, moves each of them behind the second half.
  for (int i = 0; i < count / 2; ++i)
    list.AddTechData(HvDatTechData("k" + std::to_string(i), -i, i % 2 == 0 ? HvDat_k_undefinedInt : i));
  int found = 0;
  for (int i = 0; i < count; ++i)
    found += list.HasTechData("k" + std::to_string(i), i % 2 == 0 ? HvDat_k_undefinedInt : i);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The five-second bound holds only if adding, replacing and finding entries avoid a full scan
  // for each entry.
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(found, count);
  EXPECT_EQ(list.GetTechDataCount(), count);
  EXPECT_EQ(list.GetTechData(0).GetCode(), "k" + std::to_string(count / 2));
  EXPECT_EQ(list.GetTechData(count / 2).GetCode(), "k0");
  EXPECT_EQ(list.GetTechDataIndex("k1", 1), count / 2 + 1);
  EXPECT_EQ(list.GetTechData("k2").GetIntValue(), -2);
  EXPECT_EQ(list.GetTechData(count - 1).GetIntValue(), -(count / 2 - 1));
}

TEST_F(HvDatTechDataListTest, FailuresSendTheirMessagesAndLeaveTheListAsItWas)
{
  HvDatTechDataList list;
  list.AddTechData(HvDatTechData("TEMP", 1)).AddTechData(HvDatTechData("PSAL", 2, 4));
  // A copy taken before the failures, for comparison after each one.
  const HvDatTechDataList before(list);

  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers numbers;
    std::string complement; // of the first message
  };
  // The first number names the fault: 1000 for a bad position, 1002 for a missing key, 1003 for an
  // empty code. The second names the failed operation: 1001 get, 1004 add, 1005 remove, 1006 set.
  const Case cases[] = {
      {"get at -1", [&] { list.GetTechData(-1); }, {1000, 1001}, ""},
      {"get at the count", [&] { list.GetTechData(2); }, {1000, 1001}, ""},
      {"get a missing code", [&] { list.GetTechData("DEPH"); }, {1002, 1001}, "DEPH"},
      {"get a missing level", [&] { list.GetTechData("TEMP", 3); }, {1002, 1001}, "TEMP-3"},
      {"get a missing negative level", [&] { list.GetTechData("TEMP", -2); }, {1002, 1001}, "TEMP--2"},
      {"get the level-less key of a leveled code", [&] { list.GetTechData("PSAL"); }, {1002, 1001}, "PSAL"},
      {"get any level of a missing code", [&] { list.GetTechDataNoDim("DEPH"); }, {1002, 1001}, "DEPH"},
      {"add an empty code", [&] { list.AddTechData(HvDatTechData("", 1)); }, {1003, 1004}, ""},
      {"remove at -1", [&] { list.RemoveTechData(-1); }, {1000, 1005}, ""},
      {"remove at the count", [&] { list.RemoveTechData(2); }, {1000, 1005}, ""},
      {"remove a missing key", [&] { list.RemoveTechData("PSAL", 3); }, {1002, 1005}, "PSAL-3"},
      {"set at the count", [&] { list.SetTechData(2, HvDatTechData("X", 1)); }, {1000, 1006}, ""},
      {"set at -1", [&] { list.SetTechData(-1, HvDatTechData("X", 1)); }, {1000, 1006}, ""},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> texts;
    // FailureMessages also checks that every number falls in HvDatTechDataList's range and carries
    // its location text.
    EXPECT_EQ(HvDatTest::FailureMessages(c.body, &texts), c.numbers) << c.what;
    ASSERT_EQ(texts.size(), 2u) << c.what;
    // The complement follows " : ". With no complement the tail is empty, which any text ends
    // with.
    const std::string tail = c.complement.empty() ? std::string() : " : " + c.complement;
    EXPECT_TRUE(HvTest::EndsWith(texts[0], tail)) << c.what << ": " << texts[0];
    // Keys are compared as well as the lists, because list equality ignores order.
    EXPECT_EQ(KeysOf(list), KeysOf(before)) << c.what;
    EXPECT_EQ(list, before) << c.what;
  }
}

TEST_F(HvDatTechDataListTest, MaximumLevelOfACode)
{
  HvDatTechDataList list;
  // A code with no entries gives -1.
  EXPECT_EQ(list.GetMaxDimLevel("TEMP"), -1);
  list.AddTechData(HvDatTechData("TEMP", 1, 1)).AddTechData(HvDatTechData("TEMP", 3, 3));
  list.AddTechData(HvDatTechData("PSAL", 1, 7));
  EXPECT_EQ(list.GetMaxDimLevel("TEMP"), 3);
  list.AddTechData(HvDatTechData("TEMP", 0));
  // Once the code has an entry without a level, the answer is HvDat_k_undefinedInt, not the
  // highest level 3.
  EXPECT_EQ(list.GetMaxDimLevel("TEMP"), HvDat_k_undefinedInt);
}

TEST_F(HvDatTechDataListTest, EqualityIgnoresOrderButNotKeysOrValues)
{
  HvDatTechDataList ab;
  ab.AddTechData(HvDatTechData("A", 1)).AddTechData(HvDatTechData("B", "x", 2));
  HvDatTechDataList ba;
  ba.AddTechData(HvDatTechData("B", "x", 2)).AddTechData(HvDatTechData("A", 1));
  EXPECT_EQ(ab, ba);

  HvDatTechDataList otherLevel;
  otherLevel.AddTechData(HvDatTechData("A", 1)).AddTechData(HvDatTechData("B", "x", 3));
  EXPECT_NE(ab, otherLevel);
  HvDatTechDataList otherValue(ab);
  // Replacing A's value keeps the count and the keys but changes the value.
  otherValue.AddTechData(HvDatTechData("A", 2));
  EXPECT_NE(ab, otherValue);
  HvDatTechDataList longer(ab);
  longer.AddTechData(HvDatTechData("C", 1));
  EXPECT_NE(ab, longer);
  // Both directions are checked, so an extra entry on either side is caught.
  EXPECT_NE(longer, ab);

  // Self-assignment through the alias must keep both the entries and their order.
  HvDatTechDataList& alias = ab;
  ab = alias;
  EXPECT_EQ(KeysOf(ab), (Keys{"A", "B-2"}));
}

TEST_F(HvDatTechDataListTest, FileDataCopiesItsEntries)
{
  HvDatTechFileData file;
  file.AddTechData(HvDatTechData("SHIP_CODE", "FNCM"));
  HvDatTechFileData copy(file);
  EXPECT_EQ(copy, file);
  // Adding to the copy must leave the original at one entry, so the copy owns its own entries.
  copy.AddTechData(HvDatTechData("INSTITUTION", "X"));
  EXPECT_NE(copy, file);
  EXPECT_EQ(file.GetTechDataCount(), 1);
  copy = file;
  EXPECT_EQ(copy, file);
  EXPECT_EQ(copy.GetTechData("SHIP_CODE").GetStringValue(), "FNCM");
}
} // namespace

/*
 * Tests the HvStcTools helpers: number and time formatting, day counts between times, whole-text
 * pattern matching, replacing, splitting, trimming, rounding, list lookup and stable sorting. Each
 * test starts after the fixture's service reset. Failures are checked by capturing the error
 * stream and reading the message numbers written there, such as "00401202", with the location line
 * before each.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "HvStcTools.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
class HvStcToolsTest : public testing::Test
{
protected:
  // Runs before every test, so that state or messages left by an earlier test do not reach the
  // next one's captured output.
  void SetUp() override { HvTest::ResetServices(); }
};

// Day, month and year come first, then hours, minutes and seconds, which default to 0; At(2, 1,
// 1950, 12) is noon on 2 January 1950.
HvPltTime At(int d, int m, int y, int h = 0, int mi = 0, int s = 0) { return HvPltTime(HvPltDate(d, m, y), h, mi, s); }

TEST_F(HvStcToolsTest, ToStringFormatsAnyLength)
{
  EXPECT_EQ(HvStcTools_ToString(42), "42");
  EXPECT_EQ(HvStcTools_ToString(7, "-%d"), "-7");
  EXPECT_EQ(HvStcTools_ToString(1.5), "1.500000");
  EXPECT_EQ(HvStcTools_ToString(0.1, "%g"), "0.1");
  const std::string huge = HvStcTools_ToString(DBL_MAX);
  // DBL_MAX is about 1.8e308, so %f writes 309 integer digits, the point and six decimals: 309 + 1
  // + 6 = 316 characters.
  EXPECT_EQ(huge.size(), 316u);
  EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
  EXPECT_EQ(HvStcTools_ToString(At(2, 1, 1950, 12), "%Y-%m-%dT%H:%M:%SZ"), "1950-01-02T12:00:00Z");
  EXPECT_EQ(HvStcTools_ToString(At(2, 1, 2050, 12), "%Y%m%d%H%M%S"), "20500102120000");
}

TEST_F(HvStcToolsTest, DaysBetweenTimes)
{
  const HvPltTime ref = At(1, 1, 1950);
  // From midnight on 1 January to noon on 2 January is one day and a half; swapping the arguments
  // gives the negative count.
  EXPECT_DOUBLE_EQ(HvStcTools_ToJuld(At(2, 1, 1950, 12), ref), 1.5);
  EXPECT_DOUBLE_EQ(HvStcTools_ToJuld(ref, At(2, 1, 1950, 12)), -1.5);
  EXPECT_EQ(HvStcTools_ToDate(1.5, ref), At(2, 1, 1950, 12));
  EXPECT_EQ(HvStcTools_ToDate(-0.5, ref), At(31, 12, 1949, 12));
  EXPECT_EQ(HvStcTools_ToDate(1.0 / 172800.0, ref), ref); // half a second rounds to the even 0
  // 3 / 172800 of a day is 1.5 seconds, which rounds to the even 2, so the result is two seconds
  // past ref.
  EXPECT_EQ(HvStcTools_ToDate(3.0 / 172800.0, ref), ref + 2);
  // Beyond the 32-bit seconds range: 2100 is 150 years after 1950.
  EXPECT_DOUBLE_EQ(HvStcTools_ToJuld(At(1, 1, 2100), ref), 54787.0);
  // 150 years of 365 days is 54750 days, plus 37 leap days (1952 to 2096, and 2000 is one), gives
  // 54787.
  EXPECT_EQ(HvStcTools_ToDate(54787.0, ref), At(1, 1, 2100));
}

TEST_F(HvStcToolsTest, MatchCoversTheWholeText)
{
  EXPECT_EQ(HvStcTools_Match("-no_check", "-no_check", 1), 1);
  // The third argument 1 makes the match case-sensitive and 0 ignores case.
  EXPECT_EQ(HvStcTools_Match("-NO_CHECK", "-no_check", 1), 0);
  EXPECT_EQ(HvStcTools_Match("-NO_CHECK", "-no_check", 0), 1);
  EXPECT_EQ(HvStcTools_Match("x-no_checky", "-no_check", 1), 0);
  EXPECT_EQ(HvStcTools_Match("-no_check2", "-no_check", 1), 0);
  EXPECT_EQ(HvStcTools_Match("abab", "(ab)+", 1), 1);
  // An invalid pattern throws, and the expected chain holds two messages, 00401202 then 00401203,
  // under the same location line.
  const auto out = HvTest::Capture([] { EXPECT_THROW(HvStcTools_Match("x", "(", 1), HvStc_e_Error); });
  EXPECT_EQ(HvTest::Chain(out.err),
            (std::vector<std::string>{"00401202 @ HvStcTools 1.17 08/10/24", "00401203 @ HvStcTools 1.17 08/10/24"}))
      << out.err;
}

TEST_F(HvStcToolsTest, ReplaceAllAlwaysEnds)
{
  struct Case
  {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"1,5", ",", ".", "1.5"},
      {"abc", "x", "y", "abc"},
      {"a     b", "  ", " ", "a b"}, // runs collapse
      {"line #LINENUMBER#", "#LINENUMBER#", "12", "line 12"},
      {"aaa", "a", "aa", "aaaaaa"}, // the replacement holds the searched text
      {"xaax", "aa", "a", "xax"},
      {"abab", "ab", "x", "xx"}, // a second occurrence after the first replacement
      {"aab", "ab", "b", "b"},   // a new occurrence that begins before the replacement
      {"", ",", ".", ""},
  };
  // The cases show that text formed by a replacement is searched again ("aab" ends as "b", runs of
  // spaces collapse), yet a replacement that holds the searched text does not loop.
  for (const auto& c : cases)
    EXPECT_EQ(HvStcTools_ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
  // An empty search text is refused with message 00401204.
  const auto out = HvTest::Capture([] { EXPECT_THROW(HvStcTools_ReplaceAll("abc", "", "x"), HvStc_e_Error); });
  EXPECT_NE(out.err.find("00401204 "), std::string::npos);
}

TEST_F(HvStcToolsTest, SplitKeepsOrSkipsEmptyPieces)
{
  struct Case
  {
    const char* text;
    int skip;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a;;b", 0, {"a", "", "b"}}, {"a;;b", 1, {"a", "b"}}, {"a;b;", 0, {"a", "b"}},
      {";a", 0, {"", "a"}},        {";a", 1, {"a"}},        {"", 0, {}},
      {"abc", 0, {"abc"}},         {";;", 0, {"", ""}},
  };
  for (const auto& c : cases)
  {
    // Seeded with leftovers to check that Split empties the output before filling it; a trailing
    // separator adds no last piece, but ";;" still gives two.
    std::vector<std::string> pieces = {"left", "over"};
    HvStcTools_Split(c.text, ';', pieces, c.skip);
    EXPECT_EQ(pieces, c.pieces) << c.text << " skip " << c.skip;
  }
}

TEST_F(HvStcToolsTest, TextAndNumberTools)
{
  EXPECT_EQ(HvStcTools_TruncIfNeeded("abcdef", 3), "abc");
  EXPECT_EQ(HvStcTools_TruncIfNeeded("abcdef", 6), "abcdef");
  // Only ASCII letters change case; the byte above 127 stays as it is.
  EXPECT_EQ(HvStcTools_ToUpper("ab-Cd\xE9"), "AB-CD\xE9");
  EXPECT_EQ(HvStcTools_ToLower("AB-Cd"), "ab-cd");
  // 0.125 lies exactly halfway, and halves go to the even multiple: 0.12 here, -2 and 2 from -2.5
  // and 2.5, but 4 from 3.5; a step of 0 leaves the value.
  EXPECT_DOUBLE_EQ(HvStcTools_Round(0.125, 0.01), 0.12);
  EXPECT_DOUBLE_EQ(HvStcTools_Round(7.3, 0), 7.3);
  EXPECT_DOUBLE_EQ(HvStcTools_Round(-2.5, 1), -2);
  EXPECT_DOUBLE_EQ(HvStcTools_Round(2.5, 1), 2);
  EXPECT_DOUBLE_EQ(HvStcTools_Round(3.5, 1), 4);
}

// Only spaces are blanks, only ASCII digits are digits, and the first of equal texts is found.
TEST_F(HvStcToolsTest, StripBlanksDigitsAndPlaces)
{
  EXPECT_EQ(HvStcTools_StripBlanks("  a b  "), "a b");
  EXPECT_EQ(HvStcTools_StripBlanks("   "), "");
  EXPECT_EQ(HvStcTools_StripBlanks(""), "");
  EXPECT_EQ(HvStcTools_StripBlanks("\ta\n"), "\ta\n");
  // A blank set of the caller's: each of its characters, in any mix, at either end.
  EXPECT_EQ(HvStcTools_StripBlanks("\t \ra\tb \r\t", " \t\r"), "a\tb");
  EXPECT_EQ(HvStcTools_StripBlanks(" \t\r", " \t\r"), "");
  EXPECT_EQ(HvStcTools_StripBlanks("\na\n", " \t\r"), "\na\n");
  // The end only: leading spaces stay, other blanks are no spaces.
  EXPECT_EQ(HvStcTools_StripTrailingBlanks("  a b  "), "  a b");
  EXPECT_EQ(HvStcTools_StripTrailingBlanks("    "), "");
  EXPECT_EQ(HvStcTools_StripTrailingBlanks(""), "");
  EXPECT_EQ(HvStcTools_StripTrailingBlanks("a\t "), "a\t");
  EXPECT_TRUE(HvStcTools_IsDigit('0'));
  EXPECT_TRUE(HvStcTools_IsDigit('9'));
  for (char c : {'/', ':', 'A', ' ', '\0', static_cast<char>(0xB2)})
    EXPECT_FALSE(HvStcTools_IsDigit(c)) << static_cast<int>(c);
  const std::vector<std::string> list = {"TEMP", "PSAL", "TEMP"};
  EXPECT_EQ(HvStcTools_PlaceIn(list, "TEMP"), 0);
  EXPECT_EQ(HvStcTools_PlaceIn(list, "PSAL"), 1);
  EXPECT_EQ(HvStcTools_PlaceIn(list, "DEPH"), -1);
  EXPECT_EQ(HvStcTools_PlaceIn({}, ""), -1);
}

struct Item
{
  int key;
  char tag;
};

// Orders by key, ascending; when userData points to a key, a comparison whose first item has that
// key sends message 4 and throws, breaking off the sort midway.
int CompareItems(void* a, void* b, void* userData)
{
  if (userData != nullptr && static_cast<Item*>(a)->key == *static_cast<int*>(userData))
  {
    HvStc_g_error.Send(4, "test", 1, "");
    throw HvStc_e_errorRaised;
  }
  return static_cast<Item*>(a)->key - static_cast<Item*>(b)->key;
}

// The tags in list order, so a sorted order reads as one string.
std::string Tags(const std::vector<Item*>& list)
{
  std::string tags;
  for (const Item* item : list)
    tags += item->tag;
  return tags;
}

TEST_F(HvStcToolsTest, SortsAreStable)
{
  Item items[] = {{3, 'c'}, {1, 'a'}, {2, 'b'}, {1, 'A'}};
  std::vector<Item*> list = {&items[0], &items[1], &items[2], &items[3]};
  HvStcTools_Sort(list, CompareItems, nullptr);
  // 'a' and 'A' share key 1, and the stable sort keeps 'a' first.
  EXPECT_EQ(Tags(list), "aAbc");
  list = {&items[0], &items[1], &items[2], &items[3]};
  HvStcTools_SortInv(list, CompareItems, nullptr);
  // The inverse sort reverses by key but keeps equal keys in their first order.
  EXPECT_EQ(Tags(list), "cbaA");

  int poison = 2;
  list = {&items[0], &items[1], &items[2], &items[3]};
  const auto out = HvTest::Capture([&] { EXPECT_THROW(HvStcTools_Sort(list, CompareItems, &poison), HvStc_e_Error); });
  EXPECT_NE(out.err.find("00401200 "), std::string::npos);
  // After the failed sort the list still holds all four items in some order, so the sorted tags
  // check a permutation.
  EXPECT_EQ(list.size(), 4u); // nothing lost
  std::string tags = Tags(list);
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, "Aabc");
}
} // namespace

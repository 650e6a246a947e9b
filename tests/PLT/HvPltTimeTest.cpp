/*
 * Checks the clock, date and tokenizer rules of the PLT layer. Seconds count from 1 January 1901,
 * and a default time is invalid. Out-of-range fields carry into the next unit. Two-digit years
 * fall in the 1900s. February 29 follows the Gregorian rule. Words are split only on blanks, tabs
 * and line feeds. The local zone is set to UTC before each time test, so formatted fields are not
 * shifted.
 */
#include <gtest/gtest.h>

#include "HvPltDate.h"
#include "HvPltTime.h"
#include "HvPltTokenizer.h"
#include "HvPltZone.h"

namespace
{
class HvPltTimeTest : public testing::Test
{
protected:
  void SetUp() override { HvPltZone::SetLocal(HvPltZone::e_utc); }
};

TEST_F(HvPltTimeTest, ClockStartsIn1901AndZeroIsInvalid)
{
  EXPECT_FALSE(HvPltTime().IsValid());
  EXPECT_EQ(HvPltTime(HvPltDate(1, 1, 1901)).Seconds(), 0);
  EXPECT_EQ(HvPltTime(HvPltDate(1, 1, 1901), 0, 0, 1).Seconds(), 1);
  EXPECT_EQ(HvPltTime(HvPltDate(1, 1, 1970)).Seconds(), HvPltTime::k_unixEpoch);
  EXPECT_FALSE(HvPltTime(HvPltDate(31, 12, 1900), 23, 59, 59).IsValid());
  EXPECT_FALSE(HvPltTime(HvPltDate(30, 2, 2001)).IsValid());
}

TEST_F(HvPltTimeTest, DatesAfter2038AndFieldsCarryOver)
{
  // The fields carry: 3601 s is 1 h 1 s and 61 min is 1 h 1 min, so 25 h becomes 27:01:01, which
  // is 03:01:01 on the next day.
  const HvPltTime t(HvPltDate(1, 3, 2100), 25, 61, 3601);
  EXPECT_EQ(t.Format("%Y-%m-%dT%H:%M:%SZ"), "2100-03-02T03:01:01Z");
  // A negative second borrows from the previous day, here across the leap day.
  EXPECT_EQ(HvPltTime(HvPltDate(29, 2, 2000), 0, 0, -1).Format("%d/%m/%Y %H:%M:%S"), "28/02/2000 23:59:59");
  EXPECT_EQ(t.Date(), HvPltDate(2, 3, 2100));
  EXPECT_EQ(HvPltTime().Format("%Y"), "");
}

TEST(HvPltDateTest, TwoDigitYearsAndGregorianValidity)
{
  EXPECT_EQ(HvPltDate(1, 2, 99).Year(), 1999);
  EXPECT_TRUE(HvPltDate(29, 2, 2000).IsValid());
  EXPECT_FALSE(HvPltDate(29, 2, 1900).IsValid());
  EXPECT_FALSE(HvPltDate(29, 2, 2100).IsValid());
  EXPECT_TRUE(HvPltDate(29, 2, 2024).IsValid());
  EXPECT_FALSE(HvPltDate(0, 1, 2024).IsValid());
  EXPECT_FALSE(HvPltDate(31, 4, 2024).IsValid());
  EXPECT_FALSE(HvPltDate(1, 13, 2024).IsValid());
}

TEST(HvPltTokenizerTest, BlanksTabsAndLineFeedsSeparate)
{
  HvPltTokenizer words(" a\tbb \n\nccc  ");
  EXPECT_EQ(words.Next(), "a");
  EXPECT_EQ(words.Next(), "bb");
  EXPECT_EQ(words.Next(), "ccc");
  // Once the text is used up, Next keeps returning the empty string.
  EXPECT_EQ(words.Next(), "");
  EXPECT_EQ(words.Next(), "");
  HvPltTokenizer cr("x\ry");
  // A carriage return is not a separator, so it stays inside the word.
  EXPECT_EQ(cr.Next(), "x\ry");
}
} // namespace

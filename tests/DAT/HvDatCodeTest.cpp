#include <gtest/gtest.h>

#include <string>

#include "HvDatCode.h"
#include "HvDatMeasure.h"
#include "HvDatRecord.h"

namespace
{
TEST(HvDatCodeTest, EqualTextsShareOneEntry)
{
  const HvDatCode temp("TEMP");
  const HvDatCode again(std::string("TEMP"));
  const HvDatCode lower("temp");
  EXPECT_EQ(temp, again);
  EXPECT_EQ(temp.Number(), again.Number());
  EXPECT_EQ(&temp.Text(), &again.Text());
  // Exact text: case counts.
  EXPECT_NE(temp, lower);
  EXPECT_NE(temp.Number(), lower.Number());
  EXPECT_EQ(lower.Text(), "temp");
}

TEST(HvDatCodeTest, EmptyTextIsTheEmptyCode)
{
  const HvDatCode none;
  const HvDatCode empty("");
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none, empty);
  EXPECT_EQ(empty.Number(), 0);
  EXPECT_EQ(empty.Text(), "");
  EXPECT_GT(HvDatCode("PSAL").Number(), 0);
}

TEST(HvDatCodeTest, EntryLivesWhileACodeRefersToIt)
{
  HvDatMeasure measure;
  {
    HvDatCode code("XQ1Z");
    measure.SetType(code);
    HvDatCode copy = code;
    copy = copy; // a code assigned to itself keeps its entry
    HvDatCode moved(std::move(copy));
    EXPECT_EQ(moved, code);
  }
  // The measure's code alone keeps the text alive.
  EXPECT_EQ(measure.GetType(), "XQ1Z");
  const int number = measure.Code().Number();
  measure.SetType(std::string("PRES"));
  // Its last code gone, the text's number goes to the next new text, never to a live one.
  const HvDatCode next("XQ2Z");
  EXPECT_EQ(next.Number(), number);
  EXPECT_NE(HvDatCode("PRES").Number(), number);
}

TEST(HvDatCodeTest, RecordFindsMeasuresByCodeAndByText)
{
  HvDatRecord record;
  record.AddMeasure(HvDatMeasure(HvDatCode("TEMP"), 12.5, '1'));
  record.AddMeasure(HvDatMeasure("PSAL", 38.1, '2'));
  record.AddMeasure(HvDatMeasure(HvDatCode("TEMP"), 13.0, '1'));
  ASSERT_EQ(record.GetMeasureCount(), 2);
  EXPECT_EQ(record.GetMeasureIndex(HvDatCode("PSAL")), 0);
  EXPECT_EQ(record.GetMeasureIndex(std::string("TEMP")), 1);
  EXPECT_EQ(record.GetMeasure("TEMP").GetValue(), 13.0);
  EXPECT_EQ(record.Measures()[1].Code(), HvDatCode("TEMP"));
  EXPECT_EQ(record.HasMeasure(HvDatCode("DEPH")), 0);
  EXPECT_EQ(record.GetMeasureIndex(HvDatCode("DEPH")), -1);
}
} // namespace

/*
 * Tests HvDatPlatform's attribute operations, the message numbers its failures send, and its
 * equality. Each test runs after HvTest::ResetServices in SetUp. The failure cases compare the
 * platform with a copy taken beforehand to show that no failed call changed it.
 */
#include <gtest/gtest.h>

#include "HvDatPlatform.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;

class HvDatPlatformTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
};

TEST_F(HvDatPlatformTest, AttributeOperationsActOnThePlatformsList)
{
  HvDatPlatform platform;
  platform.AddAttribute(HvDatAttribute("a", 1));
  platform.AddAttribute(HvDatAttribute("b", "x"));
  platform.AddAttribute(HvDatAttribute("a", 2));
  // Adding name a again replaces the first a and moves it last, so b sits at index 0 and a at
  // index 1.
  EXPECT_EQ(platform.GetAttributeCount(), 2);
  EXPECT_EQ(platform.GetAttributeIndex("a"), 1);
  EXPECT_EQ(platform.HasAttribute("b"), 1);
  EXPECT_EQ(platform.HasAttribute("c"), 0);
  EXPECT_EQ(platform.GetAttribute(0).GetStringValue(), "x");
  EXPECT_EQ(platform.GetAttribute("a"), HvDatAttribute("a", 2));
  // Removing, by name or by index, returns the attribute that was taken out.
  EXPECT_EQ(platform.RemoveAttribute("b").GetStringValue(), "x");
  EXPECT_EQ(platform.RemoveAttribute(0), HvDatAttribute("a", 2));
  platform.AddAttribute(HvDatAttribute("c", 3.5));
  platform.RemoveAllAttributes();
  EXPECT_EQ(platform.GetAttributeCount(), 0);
}

TEST_F(HvDatPlatformTest, FailuresCarryThePlatformsContextMessage)
{
  HvDatPlatform platform;
  platform.AddAttribute(HvDatAttribute("a", 1));
  const HvDatPlatform before(platform);

  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers numbers;
  };
  // Every list ends with the platform's number for the operation; an index of -1 and an index
  // equal to the count send the same three numbers.
  const Case cases[] = {
      // A missing name is the platform's own message: the list's one is never sent on that road.
      {"get a missing name", [&] { platform.GetAttribute("z"); }, {4908, 4904}},
      {"get at the count", [&] { platform.GetAttribute(1); }, {4701, 4702, 4904}},
      {"get at -1", [&] { platform.GetAttribute(-1); }, {4701, 4702, 4904}},
      {"add an empty name", [&] { platform.AddAttribute(HvDatAttribute("", 1)); }, {4704, 4705, 4905}},
      {"remove a missing name", [&] { platform.RemoveAttribute("z"); }, {4703, 4706, 4906}},
      {"remove at the count", [&] { platform.RemoveAttribute(1); }, {4701, 4706, 4906}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(HvDatTest::FailureMessages(c.body), c.numbers) << c.what;
    EXPECT_EQ(platform, before) << c.what;
  }
  // The first text of a missing-name failure ends with " : " and the name asked for.
  std::vector<std::string> texts;
  HvDatTest::FailureMessages([&] { platform.GetAttribute("zz"); }, &texts);
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : zz")) << texts[0];
}

TEST_F(HvDatPlatformTest, EqualityComparesCodeAndAttributesOrderFree)
{
  HvDatPlatform first;
  first.SetCode("FNCM");
  first.AddAttribute(HvDatAttribute("a", 1));
  first.AddAttribute(HvDatAttribute("b", 2));
  HvDatPlatform second;
  second.SetCode("FNCM");
  second.AddAttribute(HvDatAttribute("b", 2));
  second.AddAttribute(HvDatAttribute("a", 1));
  EXPECT_EQ(first, second);

  HvDatPlatform otherCode(second);
  otherCode.SetCode("fncm");
  EXPECT_NE(first, otherCode);
  HvDatPlatform otherValue(second);
  // Attribute a now holds the double 1.0 in place of the int 1, and the platforms differ.
  otherValue.AddAttribute(HvDatAttribute("a", 1.0));
  EXPECT_NE(first, otherValue);

  // Clearing by assignment from a fresh platform, as a reader does before filling one.
  first = HvDatPlatform();
  EXPECT_EQ(first, HvDatPlatform());
  EXPECT_EQ(first.GetAttributeCount(), 0);
  // Assigning to first leaves second with its two attributes.
  EXPECT_EQ(second.GetAttributeCount(), 2);
}
} // namespace

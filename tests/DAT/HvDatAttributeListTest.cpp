/*
 * Checks the named attribute list and the attribute values it holds. An attribute is built from
 * one typed value and keeps the undefined markers in its other value fields. Adding a name that is
 * already present replaces that entry and moves it to the end. Lookups work by index or by
 * case-sensitive name, and each failure sends two message numbers and leaves the list unchanged.
 * Equality ignores order; copies and assignment give lists that change independently. The fixture
 * resets the services so that messages can be captured, and Names lists the names in index order.
 */
#include <gtest/gtest.h>

#include "HvDatAttributeList.h"
#include "HvDatDefs.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;

class HvDatAttributeListTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }

  static std::vector<std::string> Names(const HvDatAttributeList& list)
  {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetAttributeCount(); ++i)
      names.push_back(list.GetAttribute(i).GetName());
    return names;
  }
};

TEST_F(HvDatAttributeListTest, EachConstructorSetsOneValueAndLeavesTheOthersUndefined)
{
  const HvPltTime when(HvPltDate(17, 11, 2009), 6, 30, 0);
  const HvDatAttribute text("a", std::string("x"));
  // The other value fields of a text attribute are the markers: equal to an attribute built the
  // same way, unequal to one of the same name built from an int, a double or a date-time.
  EXPECT_EQ(text.GetStringValue(), "x");
  EXPECT_EQ(text, HvDatAttribute("a", "x"));
  EXPECT_NE(text, HvDatAttribute("a", 1));
  // An int and a double of equal value differ, since each fills a different value field.
  EXPECT_NE(HvDatAttribute("a", 1), HvDatAttribute("a", 1.0));
  EXPECT_NE(HvDatAttribute("a", when), HvDatAttribute("a", when + 1));
  EXPECT_EQ(HvDatAttribute("a", when), HvDatAttribute("a", when));
  // Built with the markers themselves, an attribute equals the default one renamed.
  HvDatAttribute renamed;
  renamed.SetName("a");
  // A value equal to a marker leaves the attribute indistinguishable from the default one with
  // only its name set.
  EXPECT_EQ(renamed, HvDatAttribute("a", HvDat_k_undefinedInt));
  EXPECT_EQ(renamed, HvDatAttribute("a", HvDat_k_undefinedDouble));
  EXPECT_EQ(renamed, HvDatAttribute("a", std::string()));
  EXPECT_EQ(renamed, HvDatAttribute("a", HvDat_k_undefinedDateTime));
  EXPECT_EQ(HvDatAttribute().GetName(), "");
  // A literal text is a text value, never a number; names compare case-sensitively.
  EXPECT_EQ(HvDatAttribute("a", "12").GetStringValue(), "12");
  // An int attribute reports an empty text value.
  EXPECT_EQ(HvDatAttribute("a", 12).GetStringValue(), "");
  EXPECT_NE(HvDatAttribute("a", 1), HvDatAttribute("A", 1));
}

TEST_F(HvDatAttributeListTest, AddingAPresentNameReplacesItAndMovesItLast)
{
  HvDatAttributeList list;
  list.AddAttribute(HvDatAttribute("a", 1));
  list.AddAttribute(HvDatAttribute("b", 2));
  list.AddAttribute(HvDatAttribute("c", 3));
  list.AddAttribute(HvDatAttribute("b", "new"));
  // Replacing "b" removes it from the middle, so "c" moves down to index 1.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(list.GetAttribute("b").GetStringValue(), "new");
  EXPECT_EQ(list.GetAttributeIndex("c"), 1);
  // A missing name gives -1, and matching is case-sensitive.
  EXPECT_EQ(list.GetAttributeIndex("B"), -1);
  EXPECT_EQ(list.HasAttribute("a"), 1);
  EXPECT_EQ(list.HasAttribute("z"), 0);

  // Removing returns the removed attribute, whether it is chosen by index or by name.
  const HvDatAttribute removed = list.RemoveAttribute(0);
  EXPECT_EQ(removed, HvDatAttribute("a", 1));
  EXPECT_EQ(list.RemoveAttribute("b").GetStringValue(), "new");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c"}));
  list.RemoveAllAttributes();
  EXPECT_EQ(list.GetAttributeCount(), 0);
}

TEST_F(HvDatAttributeListTest, FailuresSendTheirMessagesAndLeaveTheListAsItWas)
{
  HvDatAttributeList list;
  list.AddAttribute(HvDatAttribute("a", 1));
  list.AddAttribute(HvDatAttribute("b", 2));
  const HvDatAttributeList before(list);

  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers numbers;
  };
  // Cases that share a cause share the first number, and cases that share an operation share the
  // second.
  const Case cases[] = {
      {"get at the count", [&] { list.GetAttribute(2); }, {4701, 4702}},
      {"get at -1", [&] { list.GetAttribute(-1); }, {4701, 4702}},
      {"get a missing name", [&] { list.GetAttribute("z"); }, {4703, 4702}},
      {"add an empty name", [&] { list.AddAttribute(HvDatAttribute("", 5)); }, {4704, 4705}},
      {"remove at the count", [&] { list.RemoveAttribute(2); }, {4701, 4706}},
      {"remove at -1", [&] { list.RemoveAttribute(-1); }, {4701, 4706}},
      {"remove a missing name", [&] { list.RemoveAttribute("z"); }, {4703, 4706}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(HvDatTest::FailureMessages(c.body), c.numbers) << c.what;
    // Names checks the order and operator== checks the contents, because equality alone ignores
    // order.
    EXPECT_EQ(Names(list), Names(before)) << c.what;
    EXPECT_EQ(list, before) << c.what;
  }

  std::vector<std::string> texts;
  // The first message text ends with the name that was looked up.
  HvDatTest::FailureMessages([&] { list.GetAttribute("missing"); }, &texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : missing")) << texts[0];
}

TEST_F(HvDatAttributeListTest, EqualityIgnoresOrderButNotLengthOrValues)
{
  HvDatAttributeList ab;
  ab.AddAttribute(HvDatAttribute("a", 1));
  ab.AddAttribute(HvDatAttribute("b", "x"));
  HvDatAttributeList ba;
  ba.AddAttribute(HvDatAttribute("b", "x"));
  ba.AddAttribute(HvDatAttribute("a", 1));
  // The same pairs in a different order are equal.
  EXPECT_EQ(ab, ba);

  HvDatAttributeList longer(ab);
  longer.AddAttribute(HvDatAttribute("c", 1));
  EXPECT_NE(ab, longer);
  // Checked both ways, since only one direction could have missed the extra entry.
  EXPECT_NE(longer, ab);

  HvDatAttributeList changed(ab);
  // The second "a" replaces the first, so the two lists differ only in that value.
  changed.AddAttribute(HvDatAttribute("a", 2));
  EXPECT_NE(ab, changed);

  HvDatAttributeList renamed;
  renamed.AddAttribute(HvDatAttribute("a", 1));
  renamed.AddAttribute(HvDatAttribute("c", "x"));
  // Same count and same values, but one name differs.
  EXPECT_NE(ab, renamed);
}

TEST_F(HvDatAttributeListTest, CopiesAreIndependentAndSelfAssignmentKeepsTheList)
{
  HvDatAttributeList list;
  list.AddAttribute(HvDatAttribute("a", 1));
  list.AddAttribute(HvDatAttribute("b", 2));
  HvDatAttributeList copy;
  copy.AddAttribute(HvDatAttribute("old", 0));
  // Assignment discards the old contents ("old") rather than merging.
  copy = list;
  EXPECT_EQ(Names(copy), Names(list));
  copy.RemoveAttribute("a");
  EXPECT_EQ(list.GetAttributeCount(), 2);

  HvDatAttributeList& alias = list;
  // Self-assignment through a reference must keep both entries and their order.
  list = alias;
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
}
} // namespace

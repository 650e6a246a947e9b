/*
 * Tests HvDatPhysicalParameter and HvDatPhysicalParameterList: parameter fields and equality,
 * adding with replacement or with duplicates, exact lookup by code and by GF3 code, the messages
 * that failures send, and list equality. Each test runs after HvTest::ResetServices in SetUp.
 * Failures are checked through HvDatTest::FailureMessages, whose result is compared with the
 * expected message numbers in order and which can also hand back the message texts.
 */
#include <gtest/gtest.h>

#include "HvDatPhysicalParameterList.h"
#include "HvDatTestMessages.h"
#include "HvTestMessages.h"

namespace
{
using Numbers = std::vector<int>;

// Builds a parameter from three texts with the unit fixed to "degC", so that parameters built here
// differ only in code, GF3 code and label.
HvDatPhysicalParameter Parameter(const std::string& code, const std::string& gf3Code, const std::string& label)
{
  HvDatPhysicalParameter parameter;
  parameter.SetCode(code);
  parameter.SetGf3Code(gf3Code);
  parameter.SetLabel(label);
  parameter.SetUnit("degC");
  return parameter;
}

class HvDatPhysicalParameterListTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
};

TEST_F(HvDatPhysicalParameterListTest, ParameterFieldsStartEmptyAndTakePartInEquality)
{
  const HvDatPhysicalParameter blank;
  EXPECT_EQ(blank.GetCode(), "");
  EXPECT_EQ(blank.GetGf3Code(), "");
  EXPECT_EQ(blank.GetLabel(), "");
  EXPECT_EQ(blank.GetUnit(), "");
  const HvDatPhysicalParameter p = Parameter("35", "TEMP", "Temperature");
  HvDatPhysicalParameter unit(p);
  unit.SetUnit("K");
  HvDatPhysicalParameter label(p);
  label.SetLabel("temperature");
  EXPECT_EQ(p, Parameter("35", "TEMP", "Temperature"));
  EXPECT_NE(p, unit);
  EXPECT_NE(p, label);
  // A trailing space makes a different GF3 code: texts compare exactly, with no trimming.
  EXPECT_NE(p, Parameter("35", "TEMP ", "Temperature"));
}

TEST_F(HvDatPhysicalParameterListTest, AddReplacesTheCodeAndMovesItLastWhileAddNoUniqueKeepsBoth)
{
  HvDatPhysicalParameterList unique;
  unique.AddPhysicalParameter(Parameter("35", "TEMP", "A"));
  unique.AddPhysicalParameter(Parameter("30", "PSAL", "S"));
  unique.AddPhysicalParameter(Parameter("35", "TEMP", "B"));
  // Adding code 35 again removes its entry and appends the new one: PSAL moves from index 1 to 0
  // and TEMP from 0 to 1.
  EXPECT_EQ(unique.GetPhysicalParameterIndexByCode("35"), 1);
  EXPECT_EQ(unique.GetPhysicalParameterByCode("35").GetLabel(), "B");
  EXPECT_EQ(unique.GetPhysicalParameterIndexByCode("30"), 0);

  HvDatPhysicalParameterList repeated;
  repeated.AddNoUniquePhysicalParameter(Parameter("35", "TEMP", "A"));
  repeated.AddNoUniquePhysicalParameter(Parameter("35", "TEMP", "B"));
  // With two entries of code 35, lookup by code returns the first one added.
  EXPECT_EQ(repeated.GetPhysicalParameterByCode("35").GetLabel(), "A");
  // The other entry is still there: replacing by code takes the first and leaves the second.
  repeated.AddPhysicalParameter(Parameter("35", "TEMP", "C"));
  EXPECT_EQ(repeated.GetPhysicalParameterByCode("35").GetLabel(), "B");
  repeated.RemoveAllPhysicalParameters();
  EXPECT_EQ(repeated.HasPhysicalParameterByCode("35"), 0);
}

TEST_F(HvDatPhysicalParameterListTest, LookupsByCodeAndByGf3CodeFindTheFirstExactMatch)
{
  HvDatPhysicalParameterList list;
  list.AddPhysicalParameter(Parameter("35", "TEMP", "first"));
  list.AddPhysicalParameter(Parameter("68", "TEMP", "second"));
  list.AddPhysicalParameter(Parameter("9", "DEPH", "depth"));

  struct Case
  {
    const char* text;
    int byCode;
    int byGf3Code;
  };
  // Matches are exact: a leading zero, a leading space, lower case and the empty text all miss,
  // giving index -1 and Has 0.
  const Case cases[] = {
      {"35", 0, -1},   {"68", 1, -1},   {"TEMP", -1, 0},  {"DEPH", -1, 2},
      {"035", -1, -1}, {" 35", -1, -1}, {"deph", -1, -1}, {"", -1, -1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(list.GetPhysicalParameterIndexByCode(c.text), c.byCode) << c.text;
    EXPECT_EQ(list.HasPhysicalParameterByCode(c.text), c.byCode != -1 ? 1 : 0) << c.text;
    EXPECT_EQ(list.GetPhysicalParameterIndexByGf3Code(c.text), c.byGf3Code) << c.text;
    EXPECT_EQ(list.HasPhysicalParameterByGf3Code(c.text), c.byGf3Code != -1 ? 1 : 0) << c.text;
  }
  // Two entries share GF3 code TEMP; lookup returns the first one added.
  EXPECT_EQ(list.GetPhysicalParameterByGf3Code("TEMP").GetLabel(), "first");
  EXPECT_EQ(list.GetPhysicalParameterByCode("9"), Parameter("9", "DEPH", "depth"));
}

TEST_F(HvDatPhysicalParameterListTest, FailuresSendTheirMessagesAndLeaveTheListAsItWas)
{
  HvDatPhysicalParameterList list;
  list.AddPhysicalParameter(Parameter("35", "TEMP", "T"));
  // A copy taken before the failures, compared after each case to show that no failure changed the
  // list.
  const HvDatPhysicalParameterList before(list);

  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers numbers;
    const char* tail;
  };
  // Each case gives the message numbers in order and the tail of the first text: a failed lookup
  // ends with " : " and the text asked for, while an add without a code has no tail.
  const Case cases[] = {
      {"missing code", [&] { list.GetPhysicalParameterByCode("30"); }, {1100, 1101}, " : 30"},
      {"missing GF3 code", [&] { list.GetPhysicalParameterByGf3Code("PSAL"); }, {1100, 1102}, " : PSAL"},
      {"add without a code", [&] { list.AddPhysicalParameter(Parameter("", "TEMP", "T")); }, {1103, 1104}, ""},
      {"add again without a code",
       [&] { list.AddNoUniquePhysicalParameter(Parameter("", "TEMP", "T")); },
       {1103, 1105},
       ""},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvDatTest::FailureMessages(c.body, &texts), c.numbers) << c.what;
    ASSERT_FALSE(texts.empty()) << c.what;
    EXPECT_TRUE(HvTest::EndsWith(texts[0], c.tail)) << c.what << ": " << texts[0];
    EXPECT_EQ(list, before) << c.what;
    // The one valid entry is still found at index 0 after every failed call.
    EXPECT_EQ(list.GetPhysicalParameterIndexByGf3Code("TEMP"), 0) << c.what;
  }
}

TEST_F(HvDatPhysicalParameterListTest, EqualityIgnoresOrderAndComparesTheFirstEntryOfACode)
{
  HvDatPhysicalParameterList ts;
  ts.AddPhysicalParameter(Parameter("35", "TEMP", "T"));
  ts.AddPhysicalParameter(Parameter("30", "PSAL", "S"));
  HvDatPhysicalParameterList st;
  st.AddPhysicalParameter(Parameter("30", "PSAL", "S"));
  st.AddPhysicalParameter(Parameter("35", "TEMP", "T"));
  // The same entries added in the opposite order still compare equal.
  EXPECT_EQ(ts, st);

  HvDatPhysicalParameterList changed(ts);
  // Replacing code 35 with another label makes the lists differ.
  changed.AddPhysicalParameter(Parameter("35", "TEMP", "other"));
  EXPECT_NE(ts, changed);
  HvDatPhysicalParameterList shorter;
  shorter.AddPhysicalParameter(Parameter("35", "TEMP", "T"));
  // One entry fewer makes the lists differ, compared either way round.
  EXPECT_NE(ts, shorter);
  EXPECT_NE(shorter, ts);
  // As many entries, one code the other list lacks.
  HvDatPhysicalParameterList otherCode;
  otherCode.AddPhysicalParameter(Parameter("35", "TEMP", "T"));
  otherCode.AddPhysicalParameter(Parameter("34", "CNDC", "C"));
  EXPECT_NE(ts, otherCode);

  // Where codes repeat, only the first entry of each code on the left is looked at.
  HvDatPhysicalParameterList left;
  left.AddNoUniquePhysicalParameter(Parameter("x", "", "A"));
  left.AddNoUniquePhysicalParameter(Parameter("x", "", "B"));
  HvDatPhysicalParameterList right;
  right.AddNoUniquePhysicalParameter(Parameter("x", "", "A"));
  right.AddNoUniquePhysicalParameter(Parameter("x", "", "A"));
  // Both entries on the right, A and A, match the left's first x entry, A. Swapped, the left's B
  // has only the right's first x, A, to match, so the lists differ.
  EXPECT_EQ(left, right);
  EXPECT_NE(right, left);

  HvDatPhysicalParameterList& alias = ts;
  // Self-assignment through a reference keeps the entries and their order, so code 30 stays at
  // index 1.
  ts = alias;
  EXPECT_EQ(ts, st);
  EXPECT_EQ(ts.GetPhysicalParameterIndexByCode("30"), 1);
}
} // namespace

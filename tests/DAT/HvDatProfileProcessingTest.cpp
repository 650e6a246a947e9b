/*
 * Checks profile processing beyond binning: stable sorts by a code or by date and time, the
 * date-time comparison callback, transcription of codes in records and attributes, measure
 * removal, quality grading and checksums. Each test builds records through the fixture's Add,
 * which links counted records that the fixture deletes at teardown, and reads results back through
 * Content, Records and AttributeNames. Failing calls run inside FailureMessages, which returns the
 * numbers of the messages raised. Most failure tests then check that the profile is left as it
 * was.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HvDatProfileFixture.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;
using Pointers = std::vector<HvDatRecord*>;

class HvDatProfileProcessingTest : public HvTest::ProfileFixture
{
};

// Equal keys keep their insertion order in both directions, not reversed. TEMP 1 gives one then
// oneAgain ascending and descending alike, and the two 10:00 times give three then two in both
// date sorts.
TEST_F(HvDatProfileProcessingTest, SortsAreStableInBothDirections)
{
  // Values 3, 1, 2, 1' of TEMP; times 10:00, 09:00, 10:00', 08:00.
  HvDatRecord* three = Add({{"TEMP", 3.0, '1'}}, At(10, 0, 0));
  HvDatRecord* one = Add({{"TEMP", 1.0, '1'}}, At(9, 0, 0));
  HvDatRecord* two = Add({{"TEMP", 2.0, '1'}}, At(10, 0, 0));
  HvDatRecord* oneAgain = Add({{"TEMP", 1.0, '1'}}, At(8, 0, 0));
  const Pointers original = Records();

  struct Case
  {
    const char* name;
    std::function<void(HvDatProfile&)> sort;
    Pointers expected;
  } const cases[] = {
      {"ascending", [](HvDatProfile& p) { p.SortRecords("TEMP"); }, {one, oneAgain, two, three}},
      {"descending", [](HvDatProfile& p) { p.SortRecordsInv("TEMP"); }, {three, two, one, oneAgain}},
      {"by date", [](HvDatProfile& p) { p.SortRecordsByDateTime(); }, {oneAgain, one, three, two}},
      {"by date descending", [](HvDatProfile& p) { p.SortRecordsByDateTimeInv(); }, {three, two, one, oneAgain}},
  };
  for (const Case& c : cases)
  {
    // The profile unlinks without destroying and then relinks the same records in their first
    // order, so each case sorts from the same start and TearDown still deletes each record once.
    profile.RemoveAllRecords();
    for (HvDatRecord* record : original)
      profile.AddRecord(record);
    c.sort(profile);
    EXPECT_EQ(Records(), c.expected) << c.name;
  }
}

// The second record has no TEMP and no date and time, so every sort fails on it. The last message
// number differs between the ascending and descending sorts, and the order of the records stays as
// added.
TEST_F(HvDatProfileProcessingTest, SortFailuresComeFromTheRecordsAndTheSortTool)
{
  HvDatRecord* first = Add({{"TEMP", 2.0, '1'}}, At(10, 0, 0));
  HvDatRecord* second = Add({{"PSAL", 1.0, '1'}});
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.SortRecords("TEMP"); }), (Numbers{4502, 4519, 1200}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.SortRecordsInv("TEMP"); }), (Numbers{4502, 4519, 1201}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.SortRecordsByDateTime(); }), (Numbers{4520, 4521, 1200}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.SortRecordsByDateTimeInv(); }), (Numbers{4520, 4521, 1201}));
  EXPECT_EQ(Records(), (Pointers{first, second}));
}

// Records on the stack are never linked into a profile; the callback is static, returns -1, 1 or
// 0, and the third argument is passed as nullptr here.
TEST_F(HvDatProfileProcessingTest, CompareDateTimeCallback)
{
  HvDatRecord early;
  HvDatRecord late;
  HvDatRecord undefined;
  early.SetDateTime(At(9, 0, 0));
  late.SetDateTime(At(9, 0, 1));
  EXPECT_EQ(HvDatProfile::CompareDateTime(&early, &late, nullptr), -1);
  EXPECT_EQ(HvDatProfile::CompareDateTime(&late, &early, nullptr), 1);
  EXPECT_EQ(HvDatProfile::CompareDateTime(&late, &late, nullptr), 0);
  // An undefined date and time on either side raises the same two messages.
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatProfile::CompareDateTime(&early, &undefined, nullptr); }),
            (Numbers{4617, 4618}));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { HvDatProfile::CompareDateTime(&undefined, &early, nullptr); }),
            (Numbers{4617, 4618}));
}

// TEMP replaces the record's existing TEMP2 measure and lands last. TEMP2_QUALITY 22 gives way to
// TEMP's 17, and TEMP_PROFILE_ID is renamed. Every touched attribute, PROFILE_REFERENCE included,
// ends up after the untouched CRUISE, which is why CRUISE now comes first.
TEST_F(HvDatProfileProcessingTest, TranscribeOneCodeInRecordsAndAttributes)
{
  Add({{"TEMP", 12.5, '2'}, {"TEMP2", 99.0, '4'}, {"PSAL", 38.0, '1'}});
  Add({{"PSAL", 37.0, '1'}});
  profile.AddAttribute(HvDatAttribute("PROFILE_REFERENCE", std::string("TEMP")));
  profile.AddAttribute(HvDatAttribute("TEMP_QUALITY", 17));
  profile.AddAttribute(HvDatAttribute("TEMP_PROFILE_ID", std::string("id7")));
  profile.AddAttribute(HvDatAttribute("TEMP2_QUALITY", 22));
  profile.AddAttribute(HvDatAttribute("CRUISE", std::string("x")));

  profile.TranscribeMeasures("TEMP", "TEMP2");
  EXPECT_EQ(Content(), (Texts{"PSAL=38/1 TEMP2=12.5/2", "PSAL=37/1"}));
  EXPECT_EQ(AttributeNames(), (Texts{"CRUISE", "PROFILE_REFERENCE", "TEMP2_PROFILE_ID", "TEMP2_QUALITY"}));
  EXPECT_EQ(profile.GetAttribute("PROFILE_REFERENCE").GetStringValue(), "TEMP2");
  EXPECT_EQ(profile.GetAttribute("TEMP2_QUALITY"), HvDatAttribute("TEMP2_QUALITY", 17));
  EXPECT_EQ(profile.GetAttribute("TEMP2_PROFILE_ID"), HvDatAttribute("TEMP2_PROFILE_ID", std::string("id7")));

  // A reference naming another code stays; a code onto itself moves its measure and attribute last.
  profile.TranscribeMeasures("PSAL", "PSAL");
  EXPECT_EQ(Content(), (Texts{"TEMP2=12.5/2 PSAL=38/1", "PSAL=37/1"}));
  EXPECT_EQ(profile.GetAttribute("PROFILE_REFERENCE").GetStringValue(), "TEMP2");
}

// An empty target code fails with three messages before anything changes: the record keeps TEMP
// and the attribute keeps its name.
TEST_F(HvDatProfileProcessingTest, TranscribingToAnEmptyCodeLosesNothing)
{
  Add({{"TEMP", 12.5, '2'}, {"PSAL", 38.0, '1'}});
  profile.AddAttribute(HvDatAttribute("TEMP_QUALITY", 17));
  EXPECT_EQ(HvDatTest::FailureMessages([&] { profile.TranscribeMeasures("TEMP", ""); }), (Numbers{4503, 4504, 4604}));
  EXPECT_EQ(Content(), (Texts{"TEMP=12.5/2 PSAL=38/1"}));
  EXPECT_EQ(AttributeNames(), (Texts{"TEMP_QUALITY"}));
}

// Renames are computed from the names as they were before the call, so A becomes B and the old B
// becomes C without cascading on to C. The attribute count stays at 4.
TEST_F(HvDatProfileProcessingTest, TranscribeListRenamesAttributesFromTheirOriginalNames)
{
  Add({{"A", 1.0, '1'}, {"B", 2.0, '1'}});
  Add({{"B", 3.0, '1'}});
  profile.AddAttribute(HvDatAttribute("PROFILE_REFERENCE", std::string("B")));
  profile.AddAttribute(HvDatAttribute("A_QUALITY", 17));
  profile.AddAttribute(HvDatAttribute("B_QUALITY", 18));
  profile.AddAttribute(HvDatAttribute("B_ACCURACY_CODE", 4));

  // A chain A to B, B to C: each attribute follows its measure.
  profile.TranscribeMeasures(Texts{"A", "B"}, Texts{"B", "C"}, 0);
  EXPECT_EQ(Content(), (Texts{"B=1/1 C=2/1", "C=3/1"}));
  EXPECT_EQ(profile.GetAttribute("PROFILE_REFERENCE").GetStringValue(), "C");
  EXPECT_EQ(profile.GetAttribute("B_QUALITY"), HvDatAttribute("B_QUALITY", 17));
  EXPECT_EQ(profile.GetAttribute("C_QUALITY"), HvDatAttribute("C_QUALITY", 18));
  EXPECT_EQ(profile.GetAttribute("C_ACCURACY_CODE"), HvDatAttribute("C_ACCURACY_CODE", 4));
  EXPECT_EQ(profile.GetAttributeCount(), 4);

  // An exchange swaps them.
  profile.TranscribeMeasures(Texts{"B", "C"}, Texts{"C", "B"}, 0);
  EXPECT_EQ(Content(), (Texts{"C=1/1 B=2/1", "B=3/1"}));
  EXPECT_EQ(profile.GetAttribute("C_QUALITY"), HvDatAttribute("C_QUALITY", 17));
  EXPECT_EQ(profile.GetAttribute("B_QUALITY"), HvDatAttribute("B_QUALITY", 18));
  EXPECT_EQ(profile.GetAttribute("PROFILE_REFERENCE").GetStringValue(), "B");
}

// Codes named only by number are still plain codes, matched as text.
TEST_F(HvDatProfileProcessingTest, TranscribeListWithCodesOutsideTheList)
{
  Add({{"35", 13.0, '1'}, {"9", 5.0, '1'}});
  Add({{"35", 14.0, '1'}, {"30", 38.0, '1'}});
  Add({{"35", 15.0, '1'}});
  profile.AddAttribute(HvDatAttribute("35_QUALITY", 17));

  // Kept: the first record is transcribed, the second fails, attributes are untouched.
  EXPECT_EQ(HvDatTest::FailureMessages([&] {
              profile.TranscribeMeasures(Texts{"35", "9"}, Texts{"TEMP", "DEPH"}, 0);
            }),
            (Numbers{4516, 4517, 4604}));
  // Flag 0 keeps codes outside the list but fails on a record holding one. The first record stays
  // transcribed, the third is never reached and keeps 35, and the attributes are not renamed.
  EXPECT_EQ(Content(), (Texts{"TEMP=13/1 DEPH=5/1", "TEMP=14/1 30=38/1", "35=15/1"}));
  EXPECT_EQ(AttributeNames(), (Texts{"35_QUALITY"}));

  // Removed: codes outside the list go.
  profile.TranscribeMeasures(Texts{"35", "TEMP"}, Texts{"TEMP", "TEMP"}, 1);
  EXPECT_EQ(Content(), (Texts{"TEMP=13/1", "TEMP=14/1", "TEMP=15/1"}));
  EXPECT_EQ(AttributeNames(), (Texts{"TEMP_QUALITY"}));
}

// Only flag 1 deletes records that RemoveMeasures leaves with no measure, including one that was
// empty before; 2 behaves like 0 and destroys none.
TEST_F(HvDatProfileProcessingTest, RemoveMeasuresDeletesEmptyRecordsOnlyWithFlagOne)
{
  struct Case
  {
    int deleteEmpty;
    Texts content;
    int destroyed;
  } const cases[] = {
      {1, {"PSAL=38/1"}, 3},
      {0, {"", "PSAL=38/1", "", ""}, 0},
      {2, {"", "PSAL=38/1", "", ""}, 0},
  };
  for (const Case& c : cases)
  {
    profile.DeleteAllRecords();
    destroyed = 0;
    Add({{"TEMP", 1.0, '1'}});
    Add({{"TEMP", 2.0, '1'}, {"PSAL", 38.0, '1'}});
    Add({{"TEMP", 3.0, '1'}});
    Add({}); // empty before: deleted with flag 1 too
    profile.RemoveMeasures("TEMP", c.deleteEmpty);
    EXPECT_EQ(Content(), c.content) << c.deleteEmpty;
    EXPECT_EQ(destroyed, c.destroyed) << c.deleteEmpty;
  }
}

// In these cases 1, 2, 5 and 8 count as good, 0, 3, 4, NUL and the undefined flag count only in
// the total, and 9 is left out. So "1194" is 2 good of 3 (67 %) and grades C.
TEST_F(HvDatProfileProcessingTest, QualityGrades)
{
  struct Case
  {
    std::string qualities;
    int grade;
  } const cases[] = {
      {"1194", 19},                                      // 2 of 3 (9 left out): C
      {"99", 22},                                        // nothing graded: F
      {"2581", 17},                                      // all good: A
      {"1114", 18},                                      // 75 %: B
      {"1144", 19},                                      // 50 %: C
      {"1444", 20},                                      // 25 %: D
      {"14444", 21},                                     // 20 %: E
      {"0", 22},                                         // none good: F
      {std::string(1, '\0'), 22},                        // a missing flag character counts in the total
      {std::string(1, HvDat_k_undefinedChar) + "1", 19}, // so does a flag never set
  };
  for (const Case& c : cases)
  {
    profile.DeleteAllRecords();
    for (char q : c.qualities)
      Add({{"TEMP", 1.0, q}, {"PSAL", 2.0, '4'}});
    profile.ComputeAndAddPercentQc("TEMP");
    EXPECT_EQ(profile.GetAttribute("TEMP_QUALITY"), HvDatAttribute("TEMP_QUALITY", c.grade)) << c.qualities;
  }
}

// 1 good of 400 is 0.25 %, which still grades E, like 20 % does. A code held by no record has no
// total and grades F.
TEST_F(HvDatProfileProcessingTest, QualityGradeBoundaries)
{
  // One good of 400 is E; a code no record holds is F.
  Add({{"TEMP", 1.0, '1'}});
  for (int i = 0; i < 399; ++i)
    Add({{"TEMP", 1.0, '3'}});
  profile.ComputeAndAddPercentQc("TEMP");
  profile.ComputeAndAddPercentQc("DOX1");
  EXPECT_EQ(profile.GetAttribute("TEMP_QUALITY"), HvDatAttribute("TEMP_QUALITY", 21));
  EXPECT_EQ(profile.GetAttribute("DOX1_QUALITY"), HvDatAttribute("DOX1_QUALITY", 22));
}

// Without a code every code is graded, in the order of first appearance. PSAL holds only flag 4
// and grades F. The former string PSAL_QUALITY is replaced by an integer and moves after
// TEMP_QUALITY.
TEST_F(HvDatProfileProcessingTest, GradeEveryCodeReplacingFormerGrades)
{
  Add({{"TEMP", 1.0, '1'}, {"PSAL", 2.0, '4'}});
  Add({{"DEPH", 5.0, '1'}});
  profile.AddAttribute(HvDatAttribute("PSAL_QUALITY", std::string("old")));
  profile.ComputeAndAddPercentQc();
  EXPECT_EQ(AttributeNames(), (Texts{"TEMP_QUALITY", "PSAL_QUALITY", "DEPH_QUALITY"}));
  EXPECT_EQ(profile.GetAttribute("PSAL_QUALITY"), HvDatAttribute("PSAL_QUALITY", 22));
}

// The sum covers every measure of every record: 1.5 + 38.25 + 2.0 = 41.75, and TEMP alone gives
// 1.5 + 2.0 = 3.5. Both checksums of an empty profile are 0.
TEST_F(HvDatProfileProcessingTest, Checksums)
{
  EXPECT_EQ(profile.GetChecksum(), 0.0);
  Add({{"TEMP", 1.5, '1'}, {"PSAL", 38.25, '1'}});
  Add({{"TEMP", 2.0, '4'}});
  EXPECT_EQ(profile.GetChecksum(), 41.75);
  EXPECT_EQ(profile.GetChecksumByMeasureType("TEMP"), 3.5);
  EXPECT_EQ(profile.GetChecksumByMeasureType("DOX1"), 0.0);
  // The undefined marker takes part as stored.
  Add({{"DOX1", HvDat_k_undefinedDouble, '9'}});
  // The lone DOX1 sum is 0 plus the marker, which equals the marker.
  EXPECT_EQ(profile.GetChecksumByMeasureType("DOX1"), HvDat_k_undefinedDouble);
}
} // namespace

#ifndef HvDatProfileFixture_h
#define HvDatProfileFixture_h

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatProfile.h"
#include "HvDatTestMessages.h"
#include "HvStcTools.h"
#include "HvTestMessages.h"

namespace HvTest
{
// A leveled record that counts its destructions, to tell the operations that destroy records
// from those that only unlink them.
class CountedRecord : public HvDatLeveledRecord
{
public:
  explicit CountedRecord(int& destroyed) : destroyed(destroyed) {}
  ~CountedRecord() override { ++destroyed; }

private:
  int& destroyed;
};

// A profile whose records are allocated by the test and linked into it; whatever is still
// linked at the end is destroyed there, so the sanitizer build sees every leak the operations
// make.
class ProfileFixture : public testing::Test
{
protected:
  void SetUp() override { ResetServices(); }
  void TearDown() override { profile.DeleteAllRecords(); }

  // Links a new record holding these measures, at this date and time.
  HvDatRecord* Add(std::initializer_list<HvDatMeasure> measures, const HvPltTime& when = HvPltTime())
  {
    auto* record = new CountedRecord(destroyed);
    for (const HvDatMeasure& measure : measures)
      record->AddMeasure(measure);
    record->SetDateTime(when);
    profile.AddRecord(record);
    return record;
  }

  // "TYPE=value/quality" for each measure of a record, in its order; the undefined value shows
  // as "undef", the undefined quality as "u" and the NUL quality as "n".
  static std::string Describe(const HvDatRecord& record)
  {
    std::string text;
    for (int i = 0; i < record.GetMeasureCount(); ++i)
    {
      const HvDatMeasure m = record.GetMeasure(i);
      const char q = m.GetQuality();
      text += (i == 0 ? "" : " ") + m.GetType() + "=" +
              (m.GetValue() == HvDat_k_undefinedDouble ? "undef" : HvStcTools_ToString(m.GetValue(), "%g")) + "/" +
              (q == HvDat_k_undefinedChar ? std::string("u")
               : q == '\0'                ? std::string("n")
                                          : std::string(1, q));
    }
    return text;
  }

  std::vector<std::string> Content() const
  {
    std::vector<std::string> content;
    for (int i = 0; i < profile.GetRecordCount(); ++i)
      content.push_back(Describe(*profile.GetRecord(i)));
    return content;
  }

  std::vector<HvDatRecord*> Records() const
  {
    std::vector<HvDatRecord*> records;
    for (int i = 0; i < profile.GetRecordCount(); ++i)
      records.push_back(profile.GetRecord(i));
    return records;
  }

  std::vector<std::string> AttributeNames() const
  {
    std::vector<std::string> names;
    for (int i = 0; i < profile.GetAttributeCount(); ++i)
      names.push_back(profile.GetAttribute(i).GetName());
    return names;
  }

  // A time of day on one fixed date.
  static HvPltTime At(int hour, int minute, int second)
  {
    return HvPltTime(HvPltDate(1, 6, 2010), hour, minute, second);
  }

  HvDatProfile profile;
  int destroyed = 0;
};
} // namespace HvTest

#endif

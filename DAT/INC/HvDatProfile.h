#ifndef HvDatProfile_h
#define HvDatProfile_h

#include <string>
#include <vector>

#include "HvDatAttribute.h"
#include "HvDatAttributeList.h"
#include "HvDatDefs.h"
#include "HvDatPosition.h"
#include "HvDatRecord.h"
#include "HvPltTime.h"

// The records of one date and time of observation, in order, with the profile's date and time,
// the quality of that date and time, its position and its attributes. The profile holds record
// pointers it does not own: its destructor, RemoveRecord, RemoveAllRecords and assignment only
// unlink them; DeleteRecord and DeleteAllRecords destroy them. A copy shares its source's record
// pointers. Null pointers and pointers added twice are not checked.
class HvDatProfile
{
public:
  HvDatProfile();
  // Starts empty, then Copy of other.
  HvDatProfile(const HvDatProfile& other);
  // Unlinks every record and empties the attributes, then Copy of other; nothing on itself.
  HvDatProfile& operator=(const HvDatProfile& other);
  virtual ~HvDatProfile();

  HvPltTime GetDateTime() const { return dateTime; }
  void SetDateTime(const HvPltTime& newDateTime) { dateTime = newDateTime; }
  char GetDateTimeQuality() const { return dateTimeQuality; }
  void SetDateTimeQuality(char newQuality) { dateTimeQuality = newQuality; }
  HvDatPosition GetPosition() const { return position; }
  void SetPosition(const HvDatPosition& newPosition) { position = newPosition; }

  int GetRecordCount() const { return static_cast<int>(records.size()); }
  // The record itself, not a copy; index out of range: message 4600.
  HvDatRecord* GetRecord(int index) const;
  void AddRecord(HvDatRecord* record) { records.push_back(record); }
  // The record then stands at index; 0 to the count inclusive, else message 4600.
  void InsertRecord(int index, HvDatRecord* record);
  // Unlinks and returns the pointer; index out of range: message 4600.
  HvDatRecord* RemoveRecord(int index);
  // Unlinks and destroys the record; index out of range: message 4600.
  void DeleteRecord(int index);
  void RemoveAllRecords() { records.clear(); }
  void DeleteAllRecords();

  // The distinct measure types of all records, in order of first appearance.
  std::vector<std::string> GetAllMeasureTypes() const;
  // The distinct qualities (one-character texts) of the measures of that type, in order of
  // first appearance; records without such a measure are skipped.
  std::vector<std::string> GetAllQualityByMeasureType(const std::string& type) const;

  // The attribute list's operations, with its results and failures.
  int GetAttributeCount() const;
  int GetAttributeIndex(const std::string& name) const;
  int HasAttribute(const std::string& name) const;
  HvDatAttribute GetAttribute(int index) const;
  HvDatAttribute GetAttribute(const std::string& name) const;
  void AddAttribute(const HvDatAttribute& attribute);
  HvDatAttribute RemoveAttribute(int index);
  HvDatAttribute RemoveAttribute(const std::string& name);
  void RemoveAllAttributes();

  // Appends other's record pointers after this profile's own, then takes its date and time,
  // date-time quality, position and attribute list (replaced, not merged).
  void Copy(const HvDatProfile& other);

  // Date-time, its quality, positions, attributes (in any order) and records pairwise in order
  // (record equality; the levels of leveled records take no part).
  int operator==(const HvDatProfile& other) const;
  int operator!=(const HvDatProfile& other) const { return !(*this == other); }

private:
  // Fails with message 4600 unless 0 <= index < count (or <= count when end is allowed).
  void CheckIndex(int index, bool endAllowed, int line) const;

  std::vector<HvDatRecord*> records;
  HvPltTime dateTime;
  char dateTimeQuality;
  HvDatPosition position;
  HvDatAttributeList attributes;
};

#endif

#ifndef HvDatProfile_h
#define HvDatProfile_h

#include <memory>
#include <string>
#include <vector>

#include "HvDatAttribute.h"
#include "HvDatAttributeList.h"
#include "HvDatDefs.h"
#include "HvDatList.h"
#include "HvDatPool.h"
#include "HvDatPosition.h"
#include "HvDatRecord.h"
#include "HvPltTime.h"
#include <algorithm>
#include <cstddef>
#include <string_view>

// Quality flags from best to worst; a flag that is not in the text ranks after all of them.
inline constexpr char HvApp_k_qualityOrder[] = "152340";
// The place of a flag in the quality ranking; every flag outside it (the undefined marker, NUL,
// any other) ranks after all of them, alike.
inline std::size_t HvDatQualityRank(char quality)
{
  const std::string_view order(HvApp_k_qualityOrder);
  return std::min(order.find(quality), order.size());
}

// The records of one date and time of observation, in order, with the profile's date and time,
// the quality of that date and time, its position and its attributes. The profile holds record
// pointers it does not own: its destructor, RemoveRecord, RemoveAllRecords and assignment only
// unlink them; DeleteRecord and DeleteAllRecords destroy them. A copy shares its source's record
// pointers. Null pointers and pointers added twice are not checked.
class HvDatProfile
{
public:
  // The record pointers in order, in the pool of the data model.
  using RecordList = HvDatList<HvDatRecord*>;

  HvDatProfile();
  // Starts empty, then Copy of other.
  HvDatProfile(const HvDatProfile& other);
  // Unlinks every record and empties the attributes, then Copy of other; nothing on itself.
  HvDatProfile& operator=(const HvDatProfile& other);
  virtual ~HvDatProfile();

  // Profiles come from the pool of the data model: a series read one profile per line makes
  // millions of them.
  static void* operator new(std::size_t size) { return HvDatPool::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { HvDatPool::Give(block, size); }

  HvPltTime GetDateTime() const { return dateTime; }
  void SetDateTime(const HvPltTime& newDateTime) { dateTime = newDateTime; }
  char GetDateTimeQuality() const { return dateTimeQuality; }
  void SetDateTimeQuality(char newQuality) { dateTimeQuality = newQuality; }
  HvDatPosition GetPosition() const;
  void SetPosition(const HvDatPosition& newPosition);
  // The position's values as stored, without building a position (as GetPosition gives them):
  // latitude and longitude in signed decimal degrees (HvDat_k_undefinedDouble when undefined)
  // and the quality flag.
  double GetLatitudeValue() const { return latitude; }
  double GetLongitudeValue() const { return longitude; }
  char GetPositionQuality() const { return positionCodes[2]; }

  int GetRecordCount() const { return static_cast<int>(records.size()); }
  // The record pointers in order, read in place: a walk over every record needs no index check.
  const RecordList& Records() const { return records; }
  // The record itself, not a copy; index out of range: k_recordIndexOutOfRange.
  HvDatRecord* GetRecord(int index) const;
  void AddRecord(HvDatRecord* record) { records.push_back(record); }
  // The record then stands at index; 0 to the count inclusive, else k_recordIndexOutOfRange.
  void InsertRecord(int index, HvDatRecord* record);
  // Unlinks and returns the pointer; index out of range: k_recordIndexOutOfRange.
  HvDatRecord* RemoveRecord(int index);
  // Unlinks and destroys the record; index out of range: k_recordIndexOutOfRange.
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

  // Processing over all records.
  // Stable sorts by the value of the measure of that code (missing in a record: the record's
  // comparison fails) or by date and time (undefined: likewise).
  void SortRecords(const std::string& code);
  void SortRecordsInv(const std::string& code);
  void SortRecordsByDateTime();
  void SortRecordsByDateTimeInv();
  // Sort callback on two records' dates and times; undefined in either: k_profileUndefinedDate.
  static int CompareDateTime(void* a, void* b, void* userData);
  // Renames a parameter code in every record (the measure goes last, replacing one of the new
  // code) and in the reference and per-parameter attributes.
  void TranscribeMeasures(const std::string& oldCode, const std::string& newCode);
  // Renames oldCodes[i] to newCodes[i] through each record's transcription, then the attributes
  // of all the pairs at once.
  void TranscribeMeasures(const std::vector<std::string>& oldCodes, const std::vector<std::string>& newCodes,
                          int removeOthers);
  // Removes the measure of that code from every record; with deleteEmpty 1, destroys the records
  // left without measures.
  void RemoveMeasures(const std::string& code, int deleteEmpty);
  // Adds the attribute code + "_QUALITY" grading the qualities of that code (A 17 to F 22), for
  // every code of the profile or for one.
  void ComputeAndAddPercentQc();
  void ComputeAndAddPercentQc(const std::string& code);
  // Sum of the values of all measures, or of the measures of one code.
  double GetChecksum() const;
  double GetChecksumByMeasureType(const std::string& code) const;

  // Binning and merging.
  // One record per distinct value of the code rounded to the step, holding the means of the
  // other codes and the worst qualities; the source records are destroyed.
  void Reduce(double step, std::string code);
  // One record per interval of width step from 0 up to the largest value of the code, holding
  // the interval's centre and the means of the other codes; the source records are unlinked,
  // without their measure of the code, and not destroyed.
  void Average(double step, std::string code);
  // Folds each record into its predecessor when their values of the code, or their dates and
  // times, differ by at most the tolerance; the folded records are destroyed.
  void MergeRecords(const std::string& code, const double& tolerance);
  void MergeRecordsByDateTime(const std::string& code, const double& tolerance);

private:
  // Fails with k_recordIndexOutOfRange unless 0 <= index < count (or <= count when end is allowed).
  void CheckIndex(int index, bool endAllowed, int line) const;
  // The attribute list: an empty one while none was made; made for a change.
  const HvDatAttributeList& Attributes() const;
  HvDatAttributeList& EditAttributes();

  RecordList records;
  HvPltTime dateTime;
  // The position in parts, given back whole by GetPosition: an HvDatPosition carries three tables
  // of virtual functions and their padding, and a series read one profile per line holds millions.
  // The values and normalisation switches of both angles, then the four characters.
  double latitude;
  double longitude;
  int latitudeSwitch;
  int longitudeSwitch;
  char positionCodes[4];
  char dateTimeQuality;
  // Made when the first attribute is added: most profiles have none, and a series holds many.
  std::unique_ptr<HvDatAttributeList> attributes;
};

#endif

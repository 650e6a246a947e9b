#ifndef HvDatTechData_h
#define HvDatTechData_h

#include <string>

#include "HvDatDefs.h"
#include "HvPltTime.h"

// One technical-data entry: a code and an optional dimension level (HvDat_k_undefinedInt for
// none) as its key, and one value. There is no type tag: the constructor that built the entry
// sets one of the four value fields, the three others keep their undefined markers.
class HvDatTechData
{
public:
  HvDatTechData();
  HvDatTechData(const std::string& code, int value, int dimLevel = HvDat_k_undefinedInt);
  HvDatTechData(const std::string& code, double value, int dimLevel = HvDat_k_undefinedInt);
  HvDatTechData(const std::string& code, const std::string& value, int dimLevel = HvDat_k_undefinedInt);
  HvDatTechData(const std::string& code, const HvPltTime& value, int dimLevel = HvDat_k_undefinedInt);
  HvDatTechData(const HvDatTechData& other) = default;
  HvDatTechData& operator=(const HvDatTechData& other) = default;
  virtual ~HvDatTechData();

  std::string GetCode() const { return code; }
  int GetIntValue() const { return intValue; }
  double GetDoubleValue() const { return doubleValue; }
  // The text value as it stands: an entry built with a number or a date-time gives the empty text.
  std::string GetStringValue() const { return stringValue; }
  HvPltTime GetDateTimeValue() const { return dateTimeValue; }
  int GetDimLevel() const { return dimLevel; }

  // The value as text, from the first field that is not at its marker: the text, the int
  // ("%d"), the double ("%g"), the date-time ("%d/%m/%Y %H:%M:%S"); the empty text when none.
  std::string GetConvertedStringValue() const;

  // All eight fields equal: texts exactly, the double exactly, the date-time by its seconds.
  bool operator==(const HvDatTechData& other) const;
  bool operator!=(const HvDatTechData& other) const { return !(*this == other); }

private:
  std::string code;
  int intValue;
  double doubleValue;
  std::string stringValue;
  HvPltTime dateTimeValue;
  int dimLevel;
  int auxInt;          // always undefined; only copied and compared
  std::string auxText; // always undefined; only copied and compared
};

#endif

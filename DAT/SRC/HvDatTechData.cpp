/*
 * Holds one technical datum: a code, a dimension level, two auxiliary fields and a value that may
 * be an int, a double, a string or a date-time, with every unset field holding its HvDat undefined
 * sentinel. The typed constructors start from the all-undefined default and fill only the code,
 * one value and the level. GetConvertedStringValue turns whichever value is set into text, and
 * equality compares every field.
 */
#include "HvDatTechData.h"

#include "HvStcTools.h"

namespace
{
constexpr char k_intFormat[] = "%d";
// %g picks the shorter of fixed and exponent notation and drops trailing zeros, so 2.50 is written
// as 2.5.
constexpr char k_doubleFormat[] = "%g";
// Day, month and year separated by slashes, then hours, minutes and seconds separated by colons.
constexpr char k_dateTimeFormat[] = "%d/%m/%Y %H:%M:%S";
} // namespace

// Every field starts at its undefined sentinel, which is how GetConvertedStringValue later tells
// which value was set.
HvDatTechData::HvDatTechData()
    : code(HvDat_k_undefinedString), intValue(HvDat_k_undefinedInt), doubleValue(HvDat_k_undefinedDouble),
      stringValue(HvDat_k_undefinedString), dateTimeValue(HvDat_k_undefinedDateTime), dimLevel(HvDat_k_undefinedInt),
      auxInt(HvDat_k_undefinedInt), auxText(HvDat_k_undefinedString)
{
}

HvDatTechData::HvDatTechData(const std::string& code, int value, int dimLevel) : HvDatTechData()
{
  this->code = code;
  intValue = value;
  this->dimLevel = dimLevel;
}

HvDatTechData::HvDatTechData(const std::string& code, double value, int dimLevel) : HvDatTechData()
{
  this->code = code;
  doubleValue = value;
  this->dimLevel = dimLevel;
}

HvDatTechData::HvDatTechData(const std::string& code, const std::string& value, int dimLevel) : HvDatTechData()
{
  this->code = code;
  stringValue = value;
  this->dimLevel = dimLevel;
}

HvDatTechData::HvDatTechData(const std::string& code, const HvPltTime& value, int dimLevel) : HvDatTechData()
{
  this->code = code;
  dateTimeValue = value;
  this->dimLevel = dimLevel;
}

HvDatTechData::~HvDatTechData() = default;

std::string HvDatTechData::GetConvertedStringValue() const
{
  // Values are tried in the order string, int, double, date-time, so when several are set the
  // string wins, then the int; with none set, the undefined string is returned.
  if (stringValue != HvDat_k_undefinedString)
    return stringValue;
  if (intValue != HvDat_k_undefinedInt)
    return HvStcTools_ToString(intValue, k_intFormat);
  if (doubleValue != HvDat_k_undefinedDouble)
    return HvStcTools_ToString(doubleValue, k_doubleFormat);
  // The undefined date-time cannot be formatted: it is tested before.
  if (dateTimeValue != HvDat_k_undefinedDateTime)
    return HvStcTools_ToString(dateTimeValue, k_dateTimeFormat);
  return HvDat_k_undefinedString;
}

bool HvDatTechData::operator==(const HvDatTechData& other) const
{
  return code == other.code && intValue == other.intValue && doubleValue == other.doubleValue &&
         stringValue == other.stringValue && dateTimeValue == other.dateTimeValue && dimLevel == other.dimLevel &&
         auxInt == other.auxInt && auxText == other.auxText;
}

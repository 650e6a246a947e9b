#ifndef HvDatAttribute_h
#define HvDatAttribute_h

#include <string>

#include "HvPltTime.h"

// A named value attached to a profile or a platform. There is no type tag: the constructor
// that built the attribute sets one of the four value fields, the three others keep their
// undefined markers.
class HvDatAttribute
{
public:
  HvDatAttribute();
  HvDatAttribute(const std::string& name, int value);
  HvDatAttribute(const std::string& name, double value);
  HvDatAttribute(const std::string& name, const std::string& value);
  HvDatAttribute(const std::string& name, const HvPltTime& value);
  HvDatAttribute(const HvDatAttribute& other) = default;
  HvDatAttribute& operator=(const HvDatAttribute& other) = default;
  virtual ~HvDatAttribute();

  std::string GetName() const { return name; }
  void SetName(const std::string& newName) { name = newName; }
  virtual std::string GetStringValue() const;

  // All five fields equal: texts exactly, numbers by exact value, date-times by their seconds.
  bool operator==(const HvDatAttribute& other) const;
  bool operator!=(const HvDatAttribute& other) const { return !(*this == other); }

private:
  std::string name;
  int intValue;
  double doubleValue;
  std::string stringValue;
  HvPltTime dateTimeValue;
};

#endif

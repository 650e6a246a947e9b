#ifndef HvDatPlatform_h
#define HvDatPlatform_h

#include <string>

#include "HvDatAttributeList.h"

// An observing platform: its code, five further texts and its attributes. The attribute
// operations act on the platform's attribute list.
class HvDatPlatform
{
public:
  HvDatPlatform();
  HvDatPlatform(const HvDatPlatform& other) = default;
  HvDatPlatform& operator=(const HvDatPlatform& other) = default;
  virtual ~HvDatPlatform();

  void SetCode(const std::string& text) { code = text; }

  int GetAttributeCount() const;
  int GetAttributeIndex(const std::string& name) const;
  int HasAttribute(const std::string& name) const;
  HvDatAttribute GetAttribute(int index) const;
  HvDatAttribute GetAttribute(const std::string& name) const;
  void AddAttribute(const HvDatAttribute& attribute);
  HvDatAttribute RemoveAttribute(int index);
  HvDatAttribute RemoveAttribute(const std::string& name);
  void RemoveAllAttributes();

  // The six texts equal, exactly, and the attribute lists equal (order-free).
  bool operator==(const HvDatPlatform& other) const;
  bool operator!=(const HvDatPlatform& other) const { return !(*this == other); }

private:
  std::string code;
  std::string auxText1;
  std::string auxText2;
  std::string auxText3;
  std::string auxText4;
  std::string auxText5;
  HvDatAttributeList attributes;
};

#endif

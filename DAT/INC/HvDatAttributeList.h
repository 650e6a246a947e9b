#ifndef HvDatAttributeList_h
#define HvDatAttributeList_h

#include <string>
#include <vector>

#include "HvDatAttribute.h"

// An ordered list of attributes keyed by name (exact, case-sensitive text). No entry has an
// empty name and no two entries share a name; adding an attribute whose name is present
// replaces that entry and moves it to the end.
class HvDatAttributeList
{
public:
  HvDatAttributeList();
  HvDatAttributeList(const HvDatAttributeList& other);
  HvDatAttributeList& operator=(const HvDatAttributeList& other);
  virtual ~HvDatAttributeList();

  int GetAttributeCount() const;
  // Index of the first entry with that name, -1 when there is none.
  int GetAttributeIndex(const std::string& name) const;
  int HasAttribute(const std::string& name) const;
  HvDatAttribute GetAttribute(int index) const;
  HvDatAttribute GetAttribute(const std::string& name) const;
  void AddAttribute(const HvDatAttribute& attribute);
  HvDatAttribute RemoveAttribute(int index);
  HvDatAttribute RemoveAttribute(const std::string& name);
  void RemoveAllAttributes();

  // Same number of entries and each entry of other equal to this list's entry of that name;
  // the order does not matter.
  bool operator==(const HvDatAttributeList& other) const;
  bool operator!=(const HvDatAttributeList& other) const { return !(*this == other); }

private:
  std::vector<HvDatAttribute> attributes;
};

#endif

#ifndef HvDatPhysicalParameterList_h
#define HvDatPhysicalParameterList_h

#include <string>
#include <vector>

#include "HvDatPhysicalParameter.h"

// A list of physical parameters looked up by code or by GF3 code (exact text, first match in
// list order). No entry has an empty code; a code may appear more than once when added with
// AddNoUniquePhysicalParameter, and every lookup then finds the first of them.
class HvDatPhysicalParameterList
{
public:
  HvDatPhysicalParameterList();
  HvDatPhysicalParameterList(const HvDatPhysicalParameterList& other);
  HvDatPhysicalParameterList& operator=(const HvDatPhysicalParameterList& other);
  virtual ~HvDatPhysicalParameterList();

  // Index of the first entry with that code, -1 when there is none.
  int GetPhysicalParameterIndexByCode(const std::string& code) const;
  int HasPhysicalParameterByCode(const std::string& code) const;
  HvDatPhysicalParameter GetPhysicalParameterByCode(const std::string& code) const;

  // Index of the first entry with that GF3 code, -1 when there is none.
  int GetPhysicalParameterIndexByGf3Code(const std::string& gf3Code) const;
  int HasPhysicalParameterByGf3Code(const std::string& gf3Code) const;
  HvDatPhysicalParameter GetPhysicalParameterByGf3Code(const std::string& gf3Code) const;

  // Replaces the first entry with the same code, if any, and appends the parameter at the end.
  void AddPhysicalParameter(const HvDatPhysicalParameter& parameter);
  // Appends the parameter at the end without looking for its code.
  void AddNoUniquePhysicalParameter(const HvDatPhysicalParameter& parameter);
  void RemoveAllPhysicalParameters();

  // Same number of entries and each entry of other equal to this list's first entry of the
  // same code; the order does not matter.
  bool operator==(const HvDatPhysicalParameterList& other) const;
  bool operator!=(const HvDatPhysicalParameterList& other) const { return !(*this == other); }

private:
  std::vector<HvDatPhysicalParameter> parameters;
};

#endif

#ifndef HvDatPhysicalParameter_h
#define HvDatPhysicalParameter_h

#include <string>

// One measured quantity of a data file: the code under which its measures are typed, its GF3
// code, its label and its unit; all empty (undefined) until set.
class HvDatPhysicalParameter
{
public:
  HvDatPhysicalParameter();
  HvDatPhysicalParameter(const HvDatPhysicalParameter& other) = default;
  HvDatPhysicalParameter& operator=(const HvDatPhysicalParameter& other) = default;
  virtual ~HvDatPhysicalParameter();

  std::string GetCode() const { return code; }
  std::string GetGf3Code() const { return gf3Code; }
  std::string GetLabel() const { return label; }
  std::string GetUnit() const { return unit; }
  void SetCode(const std::string& text) { code = text; }
  void SetGf3Code(const std::string& text) { gf3Code = text; }
  void SetLabel(const std::string& text) { label = text; }
  void SetUnit(const std::string& text) { unit = text; }

  // The four texts equal, exactly.
  bool operator==(const HvDatPhysicalParameter& other) const;
  bool operator!=(const HvDatPhysicalParameter& other) const { return !(*this == other); }

private:
  std::string code;
  std::string gf3Code;
  std::string label;
  std::string unit;
};

#endif

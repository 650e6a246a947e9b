#ifndef HvDatMeasure_h
#define HvDatMeasure_h

#include <string>

#include "HvDatCode.h"
#include "HvDatDefs.h"

// One measured value of one physical parameter: the parameter code (the measure's key within a
// record, exact case-sensitive text), the value and the quality flag. The code is held as a shared
// HvDatCode, so a measure stays small and copies no text.
class HvDatMeasure
{
public:
  HvDatMeasure() : quality(HvDat_k_undefinedChar), value(HvDat_k_undefinedDouble) {}
  HvDatMeasure(const std::string& type, double value, char quality) : type(type), quality(quality), value(value) {}
  HvDatMeasure(const HvDatCode& type, double value, char quality) : type(type), quality(quality), value(value) {}
  HvDatMeasure(const HvDatMeasure& other) = default;
  HvDatMeasure(HvDatMeasure&& other) noexcept = default;
  HvDatMeasure& operator=(const HvDatMeasure& other) = default;
  HvDatMeasure& operator=(HvDatMeasure&& other) noexcept = default;
  // No virtual destructor: measures are values, held by the million in records, never through a
  // base pointer, and a table pointer would make each a quarter larger.
  ~HvDatMeasure() = default;

  // Type as exact text, value by exact equality, quality.
  int operator==(const HvDatMeasure& other) const
  {
    return value == other.value && quality == other.quality && type == other.type;
  }
  int operator!=(const HvDatMeasure& other) const { return !(*this == other); }

  std::string GetType() const { return type.Text(); }
  void SetType(const std::string& newType) { type = HvDatCode(newType); }
  void SetType(const HvDatCode& newType) { type = newType; }
  double GetValue() const { return value; }
  void SetValue(double newValue) { value = newValue; }
  char GetQuality() const { return quality; }
  void SetQuality(char newQuality) { quality = newQuality; }

  // The value becomes the nearest multiple of precision; nothing when precision is 0 or the
  // value is undefined.
  void RoundValue(double precision);

  // The type without a copy, as text and as code.
  const std::string& Type() const { return type.Text(); }
  const HvDatCode& Code() const { return type; }

private:
  // The quality beside the four-byte code, so that a measure takes sixteen bytes.
  HvDatCode type;
  char quality;
  double value;
};

// Records hold millions of measures: the size is part of the memory a reading costs.
static_assert(sizeof(HvDatMeasure) <= 16, "a measure takes at most sixteen bytes");

#endif

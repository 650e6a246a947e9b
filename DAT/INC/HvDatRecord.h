#ifndef HvDatRecord_h
#define HvDatRecord_h

#include <memory>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatList.h"
#include "HvDatMeasure.h"
#include "HvDatPool.h"
#include "HvDatPosition.h"
#include "HvPltTime.h"

// The measures of one time step or one level, keyed by parameter code (exact text), in the order
// of addition, with a date and time, a one-character flag and an optional position of its own.
// Adding a measure replaces one of the same type and puts it last, so no two measures share a
// type and none has the empty type (TranscribeMeasures alone may break the first rule). The
// record owns its position; copies get their own.
class HvDatRecord
{
public:
  // The measures in order, in the pool of the data model.
  using MeasureList = HvDatList<HvDatMeasure>;

  HvDatRecord();
  HvDatRecord(const HvDatRecord& other);
  HvDatRecord& operator=(const HvDatRecord& other);
  virtual ~HvDatRecord();

  // Records come from the pool of the data model: readers make one per line. The size given back
  // is the one of the record's own class, through the virtual destructor.
  static void* operator new(std::size_t size) { return HvDatPool::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { HvDatPool::Give(block, size); }

  HvPltTime GetDateTime() const { return dateTime; }
  void SetDateTime(const HvPltTime& newDateTime) { dateTime = newDateTime; }

  // A copy of the record's position; a default (undefined) position when it has none.
  HvDatPosition GetPosition() const;
  // Creates the record's position when it has none, then assigns.
  void SetPosition(const HvDatPosition& newPosition);

  int GetMeasureCount() const { return static_cast<int>(measures.size()); }
  // Index of the first measure of that type; -1 when none.
  int GetMeasureIndex(const std::string& type) const;
  int GetMeasureIndex(const HvDatCode& type) const;
  int HasMeasure(const std::string& type) const { return GetMeasureIndex(type) >= 0; }
  int HasMeasure(const HvDatCode& type) const { return GetMeasureIndex(type) >= 0; }
  // The measures in order, without copies, for readers of many records.
  const MeasureList& Measures() const { return measures; }
  // Room for that many measures in all, so that a reader that knows how many it will add makes
  // the list once.
  void ReserveMeasures(int count) { measures.reserve(count > 0 ? static_cast<std::size_t>(count) : 0); }
  // Index out of range: k_measureIndexOutOfRange.
  HvDatMeasure GetMeasure(int index) const;
  // No measure of that type: k_noMeasureOfType.
  HvDatMeasure GetMeasure(const std::string& type) const;
  // Empty type: k_measureWithoutType. A measure of the same type is removed first; the copy goes
  // last.
  void AddMeasure(const HvDatMeasure& measure);
  // The copy goes last, for a reader that knows the record holds no measure of its type and that
  // the type is not empty: AddMeasure without its look for one to replace.
  void AppendMeasure(const HvDatMeasure& measure);
  HvDatMeasure RemoveMeasure(int index);
  HvDatMeasure RemoveMeasure(const std::string& type);
  void RemoveAllMeasures() { measures.clear(); }
  // The types, each once, in the order of the measures.
  std::vector<std::string> GetAllMeasureTypes() const;
  // Each measure whose type stands in oldTypes takes the type at the same place of newTypes
  // (every measure changes once, from its type before the call); another measure is removed when
  // removeOthers is not 0, else k_typeNotTranscribed.
  void TranscribeMeasures(const std::vector<std::string>& oldTypes, const std::vector<std::string>& newTypes,
                          int removeOthers);
  // Rounds the measure of that type to the precision and moves it last; none: k_noMeasureOfType.
  void RoundMeasureValue(const std::string& type, double precision);
  // 1 when a measure's type is none of the depth and pressure codes.
  int HasNoLevelMeasure() const;

  // Date-time, flag, positions and the same measures in any order.
  int operator==(const HvDatRecord& other) const;
  int operator!=(const HvDatRecord& other) const { return !(*this == other); }

  // Sort callbacks (records a and b as HvDatRecord*): by the value of the measure whose type is
  // the std::string pointed to by userData (missing in either: k_noMeasureOfType), and by date-time
  // (undefined in either: k_undefinedDate).
  static int Compare(void* a, void* b, void* userData);
  static int CompareDateTime(void* a, void* b, void* userData);

  // Seawater formulas (UNESCO 1983). Units: pressure in decibars, temperature in degrees Celsius
  // on the ITS-90 scale (converted to IPTS-68 inside where the formula needs it), conductivity in
  // mS/cm, practical salinity, depth in metres, latitude in degrees. Densities are in kg/L
  // (kg/m3 divided by 1000). An argument holding HvDat_k_undefinedDouble gives that marker.
  static double ComputePsalValue(double pressure, double temperature, double conductivity);
  // Fixed-ratio salinity without pressure term (temperature used as given).
  static double ComputePsalValueByVarnok(double temperature, double conductivity);
  static double ComputeDensValue(double pressure, double temperature, double salinity);
  static double ComputeDephValueByFofonoff(double pressure, double latitude);
  // The pressure whose depth is the one given, over the full ocean depth; none:
  // k_noPressureAtDepth.
  static double ComputePresValueByFofonoffInv(double depth, double latitude);
  // Direction toward which the current flows (degrees clockwise from north) and speed.
  static void ComputeCurrentDvFromCurrentUv(double east, double north, double& direction, double& speed);
  static double ComputePotentialTempValue(double pressure, double temperature, double salinity,
                                          double referencePressure);
  // Adiabatic lapse rate in degrees per decibar; the temperature is on the IPTS-68 scale.
  static double ComputeAdiabaticTempValue(double pressure, double temperature68, double salinity);
  static double ComputeOxygenValueBySalinityCompensation(double oxygen, double temperature, double salinity);
  static double ComputeOxygenValueByDepthCompensation(double oxygen, double pressure);
  // Speed in knots from a to b along the WGS-84 geodesic; HvDat_k_undefinedDouble when a position
  // or a date-time is undefined or both date-times are equal.
  static double ComputeSpeed(const HvDatRecord* a, const HvDatRecord* b);

  // Each reads its inputs by physical-parameter code, computes one quantity and adds it as a new
  // measure; a missing input, or one holding the undefined marker, fails before anything is added.
  // Pressure inputs fall back on the depth, taken as decibars, when the record has no pressure.
  // keepQuality 1: the new salinity keeps the quality of the record's salinity.
  void ComputeAndAddPsalMeasure(int keepQuality);
  // Does nothing when the temperature or the conductivity is missing.
  void ComputeAndAddPsalMeasureByVarnok();
  void ComputeAndAddDensMeasure();
  void ComputeAndAddDephMeasureByFofonoff(const HvDatLatitude& latitude, char quality);
  void ComputeAndAddPresMeasureByFofonoffInv(const HvDatLatitude& latitude, char quality);
  void ComputeAndAddCurrentDvFromCurrentUv(char quality);
  void ComputeAndAddPotentialDensMeasure();
  // Dissolved oxygen in micromol/kg from the concentration in mmol/m3.
  void ComputeAndAddOxygenMeasureByAandera();

private:
  // The profile reads the measure types of its records without copies.
  friend class HvDatProfile;

  // The first measure of that type, null when none.
  const HvDatMeasure* Find(const std::string& type) const;

  MeasureList measures;
  HvPltTime dateTime;
  std::unique_ptr<HvDatPosition> position;
  // Last, so that a derived record's own fields can take the padding after it.
  char flag;
};

#endif

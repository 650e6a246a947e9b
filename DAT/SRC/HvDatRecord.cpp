#include "HvDatRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "HvCcoCartoGeo.h"
#include "HvCcoCartoLib.h"
#include "HvCcoEllipsoid.h"
#include "HvDatErrorMsg.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"
#include "SolveQuartic.h"

namespace
{
const HvStcUnit k_unit("HvDatRecord", "1.23");
constexpr int k_system = HvStc_k_systemDataModel;

// Codes of the measures that only say where a record stands (depth and pressure).
const char* const k_levelCodes[] = {HvDat_k_ppDepth,    HvDat_k_ppAdjustedDepth,    HvDat_k_ppAdjustedDepthError,
                                    HvDat_k_ppPressure, HvDat_k_ppAdjustedPressure, HvDat_k_ppAdjustedPressureError};

// Up to this many measures the list of a record grows one place at a time.
constexpr std::size_t k_smallMeasureCount = 4; // no-mutate: a capacity, not a limit

bool IsLevelCode(const std::string& type)
{
  return std::any_of(std::begin(k_levelCodes), std::end(k_levelCodes), [&](const char* code) { return type == code; });
}

} // namespace

HvDatRecord::HvDatRecord() : flag(HvDat_k_undefinedChar) {}

HvDatRecord::HvDatRecord(const HvDatRecord& other)
    : measures(other.measures), dateTime(other.dateTime),
      position(other.position ? std::make_unique<HvDatPosition>(*other.position) : nullptr), flag(other.flag)
{
}

HvDatRecord& HvDatRecord::operator=(const HvDatRecord& other)
{
  if (this == &other)
    return *this;
  dateTime = other.dateTime;
  flag = other.flag;
  measures = other.measures;
  if (!other.position)
    position.reset();
  else if (position)
    *position = *other.position;
  else
    position = std::make_unique<HvDatPosition>(*other.position);
  return *this;
}

HvDatRecord::~HvDatRecord() = default;

HvDatPosition HvDatRecord::GetPosition() const { return position ? *position : HvDatPosition(); }

void HvDatRecord::SetPosition(const HvDatPosition& newPosition)
{
  if (position)
    *position = newPosition;
  else
    position = std::make_unique<HvDatPosition>(newPosition);
}

int HvDatRecord::GetMeasureIndex(const std::string& type) const
{
  const int count = GetMeasureCount();
  for (int index = 0; index < count; ++index)
    if (measures[index].Type() == type)
      return index;
  return -1;
}

int HvDatRecord::GetMeasureIndex(const HvDatCode& type) const
{
  const int count = GetMeasureCount();
  for (int index = 0; index < count; ++index)
    if (measures[index].Code() == type)
      return index;
  return -1;
}

const HvDatMeasure* HvDatRecord::Find(const std::string& type) const
{
  const int index = GetMeasureIndex(type);
  return index < 0 ? nullptr : &measures[index];
}

HvDatMeasure HvDatRecord::GetMeasure(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getMeasureFailed, [&] {
    if (index < 0 || index >= GetMeasureCount())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_measureIndexOutOfRange);
    return measures[index];
  });
}

HvDatMeasure HvDatRecord::GetMeasure(const std::string& type) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getMeasureFailed, [&] {
    const HvDatMeasure* found = Find(type);
    if (found == nullptr)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noMeasureOfType, type);
    return *found;
  });
}

void HvDatRecord::AddMeasure(const HvDatMeasure& measure)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addMeasureFailed, [&] {
    if (measure.Code().IsEmpty())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_measureWithoutType);
    // Re-adding a type moves it last with its new value and quality.
    const int index = GetMeasureIndex(measure.Code());
    if (index >= 0)
      measures.erase(measures.begin() + index);
    AppendMeasure(measure);
  });
}

void HvDatRecord::AppendMeasure(const HvDatMeasure& measure)
{
  // Records hold a few measures each and live until the end of the run: the list grows one
  // place at a time up to four, so that it holds no unused places.
  if (measures.size() == measures.capacity() && measures.size() < k_smallMeasureCount) // no-mutate: a capacity only
    measures.reserve(measures.empty() ? 2 : measures.size() + 1);                      // no-mutate: a capacity only
  measures.push_back(measure);
}

HvDatMeasure HvDatRecord::RemoveMeasure(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeMeasureFailed, [&] {
    if (index < 0 || index >= GetMeasureCount())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_measureIndexOutOfRange);
    HvDatMeasure removed = std::move(measures[index]);
    measures.erase(measures.begin() + index);
    return removed;
  });
}

HvDatMeasure HvDatRecord::RemoveMeasure(const std::string& type)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeMeasureFailed, [&] {
    const int index = GetMeasureIndex(type);
    if (index < 0)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noMeasureOfType, type);
    HvDatMeasure removed = std::move(measures[index]);
    measures.erase(measures.begin() + index);
    return removed;
  });
}

std::vector<std::string> HvDatRecord::GetAllMeasureTypes() const
{
  std::vector<std::string> types;
  types.reserve(measures.size());
  // Types are unique unless a transcription made two alike.
  for (const HvDatMeasure& measure : measures)
    if (HvStcTools_PlaceIn(types, measure.Type()) < 0)
      types.push_back(measure.Type());
  return types;
}

void HvDatRecord::TranscribeMeasures(const std::vector<std::string>& oldTypes, const std::vector<std::string>& newTypes,
                                     int removeOthers)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_transcribeFailed, [&] {
    // Each measure is looked up by the type it had before the call, so exchanging two types works.
    auto measure = measures.begin();
    while (measure != measures.end())
    {
      const int place = HvStcTools_PlaceIn(oldTypes, measure->Type());
      // A type whose place has no new type (lists of unequal length) cannot be transcribed.
      if (place >= 0 && place < static_cast<int>(newTypes.size()))
      {
        measure->SetType(newTypes[place]);
        ++measure;
      }
      else if (place < 0 && removeOthers != 0)
        measure = measures.erase(measure);
      else
        k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_typeNotTranscribed, measure->Type());
    }
  });
}

void HvDatRecord::RoundMeasureValue(const std::string& type, double precision)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_roundFailed, [&] {
    if (Find(type) == nullptr)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noMeasureOfType, type);
    // The measure goes last even when the precision leaves its value unchanged.
    HvDatMeasure measure = RemoveMeasure(type);
    measure.RoundValue(precision);
    AddMeasure(measure);
  });
}

int HvDatRecord::HasNoLevelMeasure() const
{
  // no-mutate below: the search cannot fail, so its context message is never sent
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getMeasureFailed, [&] { // no-mutate: see above
    return static_cast<int>(std::any_of(measures.begin(), measures.end(),
                                        [](const HvDatMeasure& measure) { return !IsLevelCode(measure.Type()); }));
  });
}

int HvDatRecord::operator==(const HvDatRecord& other) const
{
  if (dateTime != other.dateTime || flag != other.flag || measures.size() != other.measures.size())
    return 0;
  if (static_cast<bool>(position) != static_cast<bool>(other.position))
    return 0;
  if (position && *position != *other.position)
    return 0;
  // The order of the measures does not matter.
  for (const HvDatMeasure& theirs : other.measures)
  {
    const HvDatMeasure* mine = Find(theirs.Type());
    if (mine == nullptr || *mine != theirs)
      return 0;
  }
  return 1;
}

int HvDatRecord::Compare(void* a, void* b, void* userData)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_compareByValueFailed, [&] {
    const std::string& type = *static_cast<const std::string*>(userData);
    const HvDatMeasure* measureA = static_cast<const HvDatRecord*>(a)->Find(type);
    const HvDatMeasure* measureB = static_cast<const HvDatRecord*>(b)->Find(type);
    if (measureA == nullptr || measureB == nullptr)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noMeasureOfType, type);
    const double valueA = measureA->GetValue();
    const double valueB = measureB->GetValue();
    if (valueA < valueB)
      return -1;
    return valueA == valueB ? 0 : 1;
  });
}

int HvDatRecord::CompareDateTime(void* a, void* b, void*)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_compareByDateFailed, [&] {
    const HvPltTime& timeA = static_cast<const HvDatRecord*>(a)->dateTime;
    const HvPltTime& timeB = static_cast<const HvDatRecord*>(b)->dateTime;
    if (timeA == HvDat_k_undefinedDateTime || timeB == HvDat_k_undefinedDateTime)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_undefinedDate);
    if (timeA < timeB)
      return -1;
    return timeA == timeB ? 0 : 1;
  });
}

// ---------------------------------------------------------------------------------------------
// Derived physical quantities of a record: the seawater formulas of the UNESCO 1983 collection
// (practical salinity PSS-78, equation of state EOS-80, depth from pressure and back, adiabatic
// lapse rate and potential temperature) with two oxygen compensations, the current's speed and
// direction and the speed between two records along the WGS-84 geodesic, and the record operations
// that read their inputs by physical-parameter code and add the result as a measure.

namespace
{

// Temperatures are given on the ITS-90 scale; the formulas were fitted on IPTS-68.
constexpr double k_its90ToIpts68 = 1.00024;

// Quality of a computed measure.
constexpr char k_computedQuality = '0';

// Value of a polynomial with coefficients in ascending powers.
template <std::size_t N>
double Polynomial(const double (&coefficients)[N], double x)
{
  double value = 0;
  for (std::size_t i = N; i-- > 0;)
    value = value * x + coefficients[i];
  return value;
}

bool AnyUndefined(std::initializer_list<double> values)
{
  for (const double value : values)
    if (value == HvDat_k_undefinedDouble)
      return true;
  return false;
}

// Practical Salinity Scale 1978: salinity from the conductivity ratio Rt at temperature T68.
namespace Pss78
{
constexpr double k_referenceConductivity = 42.914; // mS/cm, S 35 at 15 degrees and 0 dbar
constexpr double a[] = {0.008, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081};
constexpr double b[] = {0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144};
constexpr double c[] = {0.6766097, 2.00564e-2, 1.104259e-4, -6.9698e-7, 1.0031e-9}; // rt(T)
constexpr double d[] = {3.426e-2, 4.464e-4, 4.215e-1, -3.107e-3};
constexpr double e[] = {2.07e-5, -6.37e-10, 3.989e-15};

double SalinityFromRatio(double rt, double t68)
{
  const double k = (t68 - 15) / (1 + 0.0162 * (t68 - 15));
  const double powers[] = {1, std::sqrt(rt), rt, std::pow(rt, 1.5), rt * rt, std::pow(rt, 2.5)};
  double salinity = 0;
  for (std::size_t i = 0; i < std::size(powers); ++i)
    salinity += (a[i] + k * b[i]) * powers[i];
  return salinity;
}
} // namespace Pss78

// Fixed-ratio variant: its own reference conductivity and a shortened rt(T) polynomial.
namespace Varnok
{
constexpr double k_referenceConductivity = 42.924;
constexpr double rt[] = {0.67661, 0.020056, 0.00011, -7e-7, 1e-9};
} // namespace Varnok

// International Equation of State of Seawater 1980, in T68, S and p in bars.
namespace Eos80
{
constexpr double pureWater[] = {999.842594, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9};
constexpr double salinityTerm[] = {8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9};
constexpr double salinity15Term[] = {-5.72466e-3, 1.0227e-4, -1.6546e-6};
constexpr double salinity2Term = 4.8314e-4;

// Secant bulk modulus K(S, T, p) = K0 + A p + B p^2.
constexpr double kPureWater[] = {19652.21, 148.4206, -2.327105, 1.360477e-2, -5.155288e-5};
constexpr double kSalinity[] = {54.6746, -0.603459, 1.09987e-2, -6.1670e-5};
constexpr double kSalinity15[] = {7.944e-2, 1.6483e-2, -5.3009e-4};
constexpr double aPureWater[] = {3.239908, 1.43713e-3, 1.16092e-4, -5.77905e-7};
constexpr double aSalinity[] = {2.2838e-3, -1.0981e-5, -1.6078e-6};
constexpr double aSalinity15 = 1.91075e-4;
constexpr double bPureWater[] = {8.50935e-5, -6.12293e-6, 5.2787e-8};
constexpr double bSalinity[] = {-9.9348e-7, 2.0816e-8, 9.1697e-10};

// Density in kg/m3.
double Density(double s, double t68, double bars)
{
  const double s15 = std::sqrt(s * s * s);
  const double rho0 = Polynomial(pureWater, t68) + s * Polynomial(salinityTerm, t68) +
                      s15 * Polynomial(salinity15Term, t68) + salinity2Term * s * s;
  const double k0 = Polynomial(kPureWater, t68) + s * Polynomial(kSalinity, t68) + s15 * Polynomial(kSalinity15, t68);
  const double a = Polynomial(aPureWater, t68) + s * Polynomial(aSalinity, t68) + aSalinity15 * s15;
  const double b = Polynomial(bPureWater, t68) + s * Polynomial(bSalinity, t68);
  const double k = k0 + (a + b * bars) * bars;
  return rho0 / (1 - bars / k);
}
} // namespace Eos80

constexpr double k_decibarsPerBar = 10;
constexpr double k_litresPerCubicMetre = 1000;

// Depth from pressure (Saunders and Fofonoff): z g(lat, P) = sum of depthTerm[i] P^(i+1), with
// g(lat, P) = gravity(lat) + gravityGradient P.
namespace Fofonoff
{
constexpr double depthTerm[] = {9.72659, -2.2512e-5, 2.279e-10, -1.82e-15};
constexpr double gravityGradient = 1.092e-6;
// Upper bound of the pressure searched from a depth: beyond the deepest ocean (about 11,000 m,
// 11,350 dbar), below the quartic's other positive root (near 200,000 dbar).
constexpr double maxPressure = 15000;

double SurfaceGravity(double latitude)
{
  const double sine = std::sin(latitude * TLX_CCO_DEGREE_RADIAN);
  const double x = sine * sine;
  return 9.780318 * (1 + (5.2788e-3 + 2.36e-5 * x) * x);
}
} // namespace Fofonoff

constexpr double k_secondsPerHour = 3600;

// Garcia and Gordon (1992) salinity coefficients of oxygen solubility, reference salinity 0.
namespace Oxygen
{
constexpr double salinityB[] = {-6.24097e-3, -6.93498e-3, -6.90358e-3, -4.29155e-3};
constexpr double salinityC0 = -3.1168e-7;
constexpr double pressureFactor = 0.032 / 1000; // per decibar
} // namespace Oxygen

// The value of the record's measure of that type; none when the record has no such measure or
// it holds the undefined marker, which no formula may turn into a plausible number.
std::optional<double> DefinedValue(const HvDatRecord& record, const char* type)
{
  const int index = record.GetMeasureIndex(type);
  if (index < 0)
    return std::nullopt;
  const double value = record.GetMeasure(index).GetValue();
  if (value == HvDat_k_undefinedDouble)
    return std::nullopt;
  return value;
}

// The defined value of that type, or message number sent from line.
double RequiredValue(const HvDatRecord& record, const char* type, int line, int number)
{
  const std::optional<double> value = DefinedValue(record, type);
  if (!value)
    k_unit.Fail(k_system, line, number);
  return *value;
}

// The pressure, or the depth standing in for it (as decibars, without conversion) when the record
// has none; neither: k_noPressureNorDepth.
double RequiredPressure(const HvDatRecord& record, int line)
{
  std::optional<double> value = DefinedValue(record, HvDat_k_ppPressure);
  if (!value)
    value = DefinedValue(record, HvDat_k_ppDepth);
  if (!value)
    k_unit.Fail(k_system, line, HvDatErrorMsg::k_noPressureNorDepth);
  return *value;
}

// Density (kg/L) of the water brought adiabatically to the surface.
double PotentialDensity(double pressure, double temperature, double salinity)
{
  const double theta = HvDatRecord::ComputePotentialTempValue(pressure, temperature, salinity, 0);
  return HvDatRecord::ComputeDensValue(0, theta, salinity);
}
} // namespace

double HvDatRecord::ComputePsalValue(double pressure, double temperature, double conductivity)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_salinityFailed, [&] {
    if (AnyUndefined({pressure, temperature, conductivity}))
      return HvDat_k_undefinedDouble;
    // The inputs carry single precision at best.
    const double p = static_cast<float>(pressure);
    const double t68 = static_cast<float>(temperature) * k_its90ToIpts68;
    const double ratio = static_cast<float>(conductivity) / Pss78::k_referenceConductivity;
    const double rt = Polynomial(Pss78::c, t68);
    const double rp = 1 + p * Polynomial(Pss78::e, p) /
                              (1 + (Pss78::d[0] + Pss78::d[1] * t68) * t68 + (Pss78::d[2] + Pss78::d[3] * t68) * ratio);
    return Pss78::SalinityFromRatio(ratio / (rp * rt), t68);
  });
}

double HvDatRecord::ComputePsalValueByVarnok(double temperature, double conductivity)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_fixedRatioSalinityFailed, [&] {
    if (AnyUndefined({temperature, conductivity}))
      return HvDat_k_undefinedDouble;
    const double rt = conductivity / (Varnok::k_referenceConductivity * Polynomial(Varnok::rt, temperature));
    return Pss78::SalinityFromRatio(rt, temperature);
  });
}

double HvDatRecord::ComputeDensValue(double pressure, double temperature, double salinity)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_densityFailed, [&] {
    if (AnyUndefined({pressure, temperature, salinity}))
      return HvDat_k_undefinedDouble;
    return Eos80::Density(salinity, temperature * k_its90ToIpts68, pressure / k_decibarsPerBar) / k_litresPerCubicMetre;
  });
}

double HvDatRecord::ComputeDephValueByFofonoff(double pressure, double latitude)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_depthFailed, [&] {
    if (AnyUndefined({pressure, latitude}))
      return HvDat_k_undefinedDouble;
    const double gravity = Fofonoff::SurfaceGravity(latitude) + Fofonoff::gravityGradient * pressure;
    return Polynomial(Fofonoff::depthTerm, pressure) * pressure / gravity;
  });
}

double HvDatRecord::ComputePresValueByFofonoffInv(double depth, double latitude)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_pressureFailed, [&] {
    if (AnyUndefined({depth, latitude}))
      return HvDat_k_undefinedDouble;
    // The surface: its pressure 0 is the bound that the search excludes.
    if (depth == 0)
      return 0.0;
    // The depth formula solved for P: sum of depthTerm[i] P^(i+1) - depth g(lat, P) = 0.
    const double pressure = SolveQuartic(Fofonoff::depthTerm[3], Fofonoff::depthTerm[2], Fofonoff::depthTerm[1],
                                         Fofonoff::depthTerm[0] - Fofonoff::gravityGradient * depth,
                                         -Fofonoff::SurfaceGravity(latitude) * depth, 0, Fofonoff::maxPressure);
    // The solver gives 0 when no root lies within the bounds: a depth above the surface or
    // below any ocean, for which 0 would be a plausible but false pressure.
    if (pressure == 0)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noPressureAtDepth, HvStcTools_ToString(depth, "%g"));
    return pressure;
  });
}

void HvDatRecord::ComputeCurrentDvFromCurrentUv(double east, double north, double& direction, double& speed)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_currentFailed, [&] {
    if (AnyUndefined({east, north}))
    {
      direction = speed = HvDat_k_undefinedDouble;
      return;
    }
    speed = std::hypot(east, north);
    // A still current has no direction; it is given as east (90) like a current with no north part.
    if (speed == 0)
    {
      direction = 90;
      return;
    }
    direction = std::atan2(east, north) / TLX_CCO_DEGREE_RADIAN;
    if (direction < 0)
      direction += 360;
  });
}

double HvDatRecord::ComputeAdiabaticTempValue(double pressure, double temperature68, double salinity)
{
  if (AnyUndefined({pressure, temperature68, salinity}))
    return HvDat_k_undefinedDouble;
  // Bryden (1973) polynomial in P, T68 and S - 35.
  const double p = pressure;
  const double t = temperature68;
  const double ds = salinity - 35;
  return (((-2.1687e-16 * t + 1.8676e-14) * t - 4.6206e-13) * p +
          ((2.7759e-12 * t - 1.1351e-10) * ds + ((-5.4481e-14 * t + 8.733e-12) * t - 6.7795e-10) * t + 1.8741e-8)) *
             p +
         (-4.2393e-8 * t + 1.8932e-6) * ds + ((6.6228e-10 * t - 6.836e-8) * t + 8.5258e-6) * t + 3.5803e-5;
}

double HvDatRecord::ComputePotentialTempValue(double pressure, double temperature, double salinity,
                                              double referencePressure)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_potentialTemperatureFailed, [&] {
    if (AnyUndefined({pressure, temperature, salinity, referencePressure}))
      return HvDat_k_undefinedDouble;
    // Fourth-order Runge-Kutta integration of the lapse rate from P to the reference pressure
    // (Fofonoff 1977), on the IPTS-68 scale.
    const double h = referencePressure - pressure;
    double p = pressure;
    double t = temperature * k_its90ToIpts68;
    double xk = h * ComputeAdiabaticTempValue(p, t, salinity);
    t += 0.5 * xk;
    double q = xk;
    p += 0.5 * h;
    xk = h * ComputeAdiabaticTempValue(p, t, salinity);
    t += 0.29289322 * (xk - q);
    q = 0.58578644 * xk + 0.121320344 * q;
    xk = h * ComputeAdiabaticTempValue(p, t, salinity);
    t += 1.707106781 * (xk - q);
    q = 3.414213562 * xk - 4.121320344 * q;
    p += 0.5 * h;
    xk = h * ComputeAdiabaticTempValue(p, t, salinity);
    return (t + (xk - 2 * q) / 6) / k_its90ToIpts68;
  });
}

double HvDatRecord::ComputeOxygenValueBySalinityCompensation(double oxygen, double temperature, double salinity)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_oxygenCompensationFailed, [&] {
    if (AnyUndefined({oxygen, temperature, salinity}))
      return HvDat_k_undefinedDouble;
    const double ts = std::log((298.15 - temperature) / (273.15 + temperature));
    return oxygen * std::exp(salinity * Polynomial(Oxygen::salinityB, ts) + Oxygen::salinityC0 * salinity * salinity);
  });
}

double HvDatRecord::ComputeOxygenValueByDepthCompensation(double oxygen, double pressure)
{
  if (AnyUndefined({oxygen, pressure}))
    return HvDat_k_undefinedDouble;
  return oxygen * (1 + Oxygen::pressureFactor * pressure);
}

double HvDatRecord::ComputeSpeed(const HvDatRecord* a, const HvDatRecord* b)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_speedFailed, [&] {
    // Without two records there is no speed.
    if (a == nullptr || b == nullptr)
      return HvDat_k_undefinedDouble;
    const HvDatPosition from = a->GetPosition();
    const HvDatPosition to = b->GetPosition();
    if (AnyUndefined(
            {from.GetLatitude().Get(), from.GetLongitude().Get(), to.GetLatitude().Get(), to.GetLongitude().Get()}))
      return HvDat_k_undefinedDouble;
    if (a->dateTime == HvDat_k_undefinedDateTime || b->dateTime == HvDat_k_undefinedDateTime)
      return HvDat_k_undefinedDouble;
    const double seconds = static_cast<double>(b->dateTime.Seconds() - a->dateTime.Seconds());
    // No time between the two: no speed rather than a division by zero.
    if (seconds == 0)
      return HvDat_k_undefinedDouble;
    const HvCcoEllipsoid wgs84(TLX_CCO_e_WGS_84);
    double distance = 0;
    double azimuth12 = 0;
    double azimuth21 = 0;
    wgs84.GetGeodeticDist(HvCcoCartoGeo(from.GetLatitude().Get(), from.GetLongitude().Get()),
                          HvCcoCartoGeo(to.GetLatitude().Get(), to.GetLongitude().Get()), distance, azimuth12,
                          azimuth21);
    // Knots whatever the order of the two records in time.
    return std::fabs(distance / seconds * k_secondsPerHour / TLX_CCO_MILE_METER);
  });
}

void HvDatRecord::ComputeAndAddPsalMeasure(int keepQuality)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addSalinityFailed, [&] {
    const double pressure = RequiredPressure(*this, __LINE__);
    const double temperature = RequiredValue(*this, HvDat_k_ppTemperature, __LINE__, HvDatErrorMsg::k_noTemperature);
    const double conductivity = RequiredValue(*this, HvDat_k_ppConductivity, __LINE__, HvDatErrorMsg::k_noConductivity);
    HvDatMeasure salinity(HvDat_k_ppSalinity, 0, k_computedQuality);
    // Only the value 1 keeps the quality of the salinity already there.
    if (keepQuality == 1 && HasMeasure(HvDat_k_ppSalinity))
      salinity = GetMeasure(HvDat_k_ppSalinity);
    salinity.SetValue(ComputePsalValue(pressure, temperature, conductivity));
    AddMeasure(salinity);
  });
}

void HvDatRecord::ComputeAndAddPsalMeasureByVarnok()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addFixedRatioSalinityFailed, [&] {
    const std::optional<double> temperature = DefinedValue(*this, HvDat_k_ppTemperature);
    const std::optional<double> conductivity = DefinedValue(*this, HvDat_k_ppConductivity);
    // Without both inputs there is nothing to compute, and that is not a failure.
    if (!temperature || !conductivity)
      return;
    AddMeasure(
        HvDatMeasure(HvDat_k_ppSalinity, ComputePsalValueByVarnok(*temperature, *conductivity), k_computedQuality));
  });
}

void HvDatRecord::ComputeAndAddDensMeasure()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addDensityFailed, [&] {
    const double pressure = RequiredPressure(*this, __LINE__);
    const double temperature = RequiredValue(*this, HvDat_k_ppTemperature, __LINE__, HvDatErrorMsg::k_noTemperature);
    const double salinity = RequiredValue(*this, HvDat_k_ppSalinity, __LINE__, HvDatErrorMsg::k_noSalinity);
    AddMeasure(HvDatMeasure(HvDat_k_ppDensity, ComputeDensValue(pressure, temperature, salinity), k_computedQuality));
  });
}

void HvDatRecord::ComputeAndAddDephMeasureByFofonoff(const HvDatLatitude& latitude, char quality)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addDepthFailed, [&] {
    const double pressure = RequiredValue(*this, HvDat_k_ppPressure, __LINE__, HvDatErrorMsg::k_noPressure);
    AddMeasure(HvDatMeasure(HvDat_k_ppDepth, ComputeDephValueByFofonoff(pressure, latitude.Get()), quality));
  });
}

void HvDatRecord::ComputeAndAddPresMeasureByFofonoffInv(const HvDatLatitude& latitude, char quality)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addPressureFailed, [&] {
    const double depth = RequiredValue(*this, HvDat_k_ppDepth, __LINE__, HvDatErrorMsg::k_noDepth);
    AddMeasure(HvDatMeasure(HvDat_k_ppPressure, ComputePresValueByFofonoffInv(depth, latitude.Get()), quality));
  });
}

void HvDatRecord::ComputeAndAddCurrentDvFromCurrentUv(char quality)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addCurrentFailed, [&] {
    const std::optional<double> east = DefinedValue(*this, HvDat_k_ppCurrentEast);
    const std::optional<double> north = DefinedValue(*this, HvDat_k_ppCurrentNorth);
    if (!east || !north)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noCurrentComponent);
    double direction = 0;
    double speed = 0;
    ComputeCurrentDvFromCurrentUv(*east, *north, direction, speed);
    AddMeasure(HvDatMeasure(HvDat_k_ppCurrentDirection, direction, quality));
    AddMeasure(HvDatMeasure(HvDat_k_ppCurrentSpeed, speed, quality));
  });
}

void HvDatRecord::ComputeAndAddPotentialDensMeasure()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addPotentialDensityFailed, [&] {
    const double pressure = RequiredPressure(*this, __LINE__);
    const double temperature = RequiredValue(*this, HvDat_k_ppTemperature, __LINE__, HvDatErrorMsg::k_noTemperature);
    const double salinity = RequiredValue(*this, HvDat_k_ppSalinity, __LINE__, HvDatErrorMsg::k_noSalinity);
    AddMeasure(
        HvDatMeasure(HvDat_k_ppPotentialDensity, PotentialDensity(pressure, temperature, salinity), k_computedQuality));
  });
}

void HvDatRecord::ComputeAndAddOxygenMeasureByAandera()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addOxygenFailed, [&] {
    const double pressure = RequiredPressure(*this, __LINE__);
    const double temperature = RequiredValue(*this, HvDat_k_ppTemperature, __LINE__, HvDatErrorMsg::k_noTemperature);
    const double salinity = RequiredValue(*this, HvDat_k_ppSalinity, __LINE__, HvDatErrorMsg::k_noSalinity);
    const double concentration =
        RequiredValue(*this, HvDat_k_ppConcentOxygenMillimoleM3, __LINE__, HvDatErrorMsg::k_noOxygenConcentration);
    double oxygen = ComputeOxygenValueBySalinityCompensation(concentration, temperature, salinity);
    oxygen = ComputeOxygenValueByDepthCompensation(oxygen, pressure);
    // mmol/m3 divided by kg/L gives micromol/kg; the record's own potential density stays as it is.
    AddMeasure(HvDatMeasure(HvDat_k_ppDissolvedOxygenMicromoleKg,
                            oxygen / PotentialDensity(pressure, temperature, salinity), k_computedQuality));
  });
}

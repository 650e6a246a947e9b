#include "HvCcoEllipsoid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "HvCcoErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvCcoEllipsoid", "1.1");

constexpr int k_system = HvStc_k_systemCartography;
// Lines of the messages of a refused kind, as the location texts give them.
constexpr int k_lineConstructorKind = 98;
constexpr int k_lineSetTypeKind = 281;

// Geocentric translation of each datum from the common reference frame (WGS-72 and WGS-84
// are that frame). Only these kinds can take part in a datum conversion.
struct DatumShift
{
  TLX_CCO_e_ELLIPSOID kind;
  double x;
  double y;
  double z;
};
constexpr DatumShift k_datumShifts[] = {
    {TLX_CCO_e_CLARKE_1880_IGN, 170, 66, -311},
    {TLX_CCO_e_EUROPE_50, 84, 103, 127},
    {TLX_CCO_e_WGS_72, 0, 0, 0},
    {TLX_CCO_e_WGS_84, 0, 0, 0},
    {TLX_CCO_e_CLARKE_1880_RGS, -83.13, -104.95, 110.13},
};

const DatumShift* FindDatumShift(int kind)
{
  for (const DatumShift& shift : k_datumShifts)
    if (shift.kind == kind)
      return &shift;
  return nullptr;
}

bool InTable(int kind) { return kind >= 0 && kind < TLX_CCO_k_NB_ELLIPSOIDS; }

// A kind of the table that has no datum translation.
bool KnownWithoutShift(int kind) { return kind >= TLX_CCO_e_BESSEL_1841 && kind <= TLX_CCO_e_AIG_1975; }

const TLX_CCO_DefEllipsoid& Row(int kind) { return TLX_CCO_DefEllipsoidTab[InTable(kind) ? kind : 0]; }

// Squared eccentricity of two axes; rows without axes (0 and 16) have no shape, so 0 rather
// than zero divided by zero.
double Excent2Of(double a, double b) { return a == 0 ? 0 : (a * a - b * b) / (a * a); }

double AplatOf(double e2) { return 1 - std::sqrt(1 - e2); }

// The surface point of a geographic point on the ellipsoid (a, e2).
HvCcoCartoGeoCen ToGeocentric(double a, double e2, const HvCcoCartoGeo& point)
{
  const double e = std::sqrt(e2);
  const double phi = point.GetLatRad();
  const double lambda = point.GetLongRad();
  const double sinPhi = std::sin(phi);
  const double n = a / std::sqrt((1 - e * sinPhi) * (1 + e * sinPhi));
  return HvCcoCartoGeoCen(n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
                          n * sinPhi - e2 * n * sinPhi);
}

// Bounds the latitude search: far more than any point needs (a point 10000 km above the
// surface takes a few hundred steps), so a search that cannot settle still ends.
constexpr int k_maxSearchSteps = 100000;

// Geodetic latitude of a geocentric point off the equatorial plane and off the polar axis:
// start from a close estimate, then step along the residual of the latitude equation until
// the step falls below 1e-10 radians.
double SearchLatitude(double a, double e2, double p, double z)
{
  const double e = std::sqrt(e2);
  const double bPrime = a * std::sqrt((1 + e) * (1 - e));
  const double r = std::hypot(p, z);
  const double phiR = std::atan2(z, p * (1 - e2));
  const double psi = std::atan2(z, p);
  const double h0 = r - bPrime / std::sqrt((1 - e * std::cos(psi)) * (1 + e * std::cos(psi)));
  const double sinPhiR = std::sin(phiR);
  const double w = 1 - e2 * sinPhiR * sinPhiR;
  double t = phiR - std::sin(phiR - psi) * h0 * std::sqrt(w * w * w) / (a * (1 - e2));

  // Zero at the geodetic latitude of the point.
  auto residual = [&](double lat) {
    const double s = std::sin(lat);
    return std::sqrt((1 - e * s) * (1 + e * s)) * (z / s - p / std::cos(lat)) + e2 * a;
  };

  double f0 = residual(t);
  if (f0 == 0)
    return t;
  double h = 0.001;
  double t1 = t;
  for (int step = 0; step < k_maxSearchSteps; ++step)
  {
    t1 = t + h;
    const double f1 = residual(t1);
    const double q = f1 * f0;
    if (q == 0 || std::fabs(h) < 1e-10)
      return t1;
    if (q < 0)
    {
      // The root lies between t and t1.
      h = h / 2;
      continue;
    }
    const double d = std::fabs(f1) - std::fabs(f0);
    if (d == 0)
      h = h / 2;
    else if (d > 0)
      h = -h / 2; // moving away from the root
    else if (std::fabs(f1) < 1e-6)
      return t1;
    else
    {
      t = t1;
      f0 = f1;
    }
  }
  return t1;
}

// Geographic point of a geocentric point on the ellipsoid (a, e2).
HvCcoCartoGeo ToGeographic(double a, double e2, const HvCcoCartoGeoCen& point)
{
  const double x = point.GetX();
  const double y = point.GetY();
  const double z = point.GetZ();
  const double p = std::hypot(x, y);
  HvCcoCartoGeo result(0, 0);
  // atan2 holds on every meridian; on the polar axis it gives longitude 0.
  result.SetLongRad(std::atan2(y, x));
  if (z == 0)
    result.SetLatRad(0); // on the equatorial plane (or the centre): the residual has no root off 0
  else if (p == 0)
    result.SetLatRad(z > 0 ? TLX_CCO_PI_S_2_RADIAN : -TLX_CCO_PI_S_2_RADIAN); // on the polar axis
  else
    result.SetLatRad(SearchLatitude(a, e2, p, z));
  return result;
}

// Latitude shift from WGS-72 to WGS-84 at a latitude, degrees.
double LatitudeShift7284(double latitude)
{
  const double phi = latitude * TLX_CCO_DEGREE_RADIAN;
  const double seconds = HvCcoEllipsoid7284ASBT * std::cos(phi) + HvCcoEllipsoid7284BSBT * std::sin(2 * phi);
  return seconds * TLX_CCO_DEGREE_SECOND;
}

// Sine and cosine of the reduced latitude; at a pole the reduced latitude is the latitude,
// with a cosine of exactly 0.
void ReducedLatitude(double phi, double f, double& sinBeta, double& cosBeta)
{
  if (std::fabs(phi) == TLX_CCO_PI_S_2_RADIAN)
  {
    sinBeta = std::sin(phi);
    cosBeta = 0;
    return;
  }
  const double beta = std::atan2((1 - f) * std::sin(phi), std::cos(phi));
  sinBeta = std::sin(beta);
  cosBeta = std::cos(beta);
}

double ToAzimuthDegrees(double radians) { return radians * TLX_CCO_RADIAN_DEGREE; }
} // namespace

HvCcoEllipsoid::HvCcoEllipsoid(double halfA, double excent2)
    : halfA(halfA), halfB(halfA * std::sqrt(1 - excent2)), aplat(AplatOf(excent2)), excent2(excent2),
      type(TLX_CCO_e_USER_DEFINED), translation(0, 0, 0), conversionHalfA(0), conversionExcent2(0),
      conversionType(TLX_CCO_e_NO_ELLIPSOID)
{
}

HvCcoEllipsoid::HvCcoEllipsoid(TLX_CCO_e_ELLIPSOID type)
    : halfA(0), halfB(0), aplat(0), excent2(0), type(TLX_CCO_e_NO_ELLIPSOID), translation(0, 0, 0), conversionHalfA(0),
      conversionExcent2(0), conversionType(TLX_CCO_e_NO_ELLIPSOID)
{
  if (!InTable(type))
    k_unit.Fail(k_system, k_lineConstructorKind, HvCcoErrorMsg::k_unknownEllipsoidKind);
  // Kind 0 is the empty ellipsoid.
  if (type != TLX_CCO_e_NO_ELLIPSOID)
  {
    TakeTableShape(type);
    this->type = type;
  }
}

HvCcoEllipsoid::HvCcoEllipsoid(const char*)
    : halfA(0), halfB(0), aplat(0), excent2(0), type(TLX_CCO_e_NO_ELLIPSOID), translation(0, 0, 0), conversionHalfA(0),
      conversionExcent2(0), conversionType(TLX_CCO_e_NO_ELLIPSOID)
{
}

HvCcoEllipsoid::HvCcoEllipsoid(const HvCcoEllipsoid& other)
    : halfA(other.halfA), halfB(other.halfB), aplat(other.aplat), excent2(other.excent2), type(other.type),
      translation(0, 0, 0), conversionHalfA(0), conversionExcent2(0), conversionType(TLX_CCO_e_NO_ELLIPSOID)
{
}

HvCcoEllipsoid& HvCcoEllipsoid::operator=(const HvCcoEllipsoid& other)
{
  if (this != &other)
  {
    halfA = other.halfA;
    halfB = other.halfB;
    aplat = other.aplat;
    excent2 = other.excent2;
    type = other.type;
    translation = HvCcoCartoGeoCen(0, 0, 0);
    conversionHalfA = 0;
    conversionExcent2 = 0;
    conversionType = TLX_CCO_e_NO_ELLIPSOID;
  }
  return *this;
}

void HvCcoEllipsoid::TakeTableShape(TLX_CCO_e_ELLIPSOID row)
{
  halfA = TLX_CCO_DefEllipsoidTab[row].halfA;
  halfB = TLX_CCO_DefEllipsoidTab[row].halfB;
  excent2 = Excent2Of(halfA, halfB);
  aplat = AplatOf(excent2);
}

void HvCcoEllipsoid::SetHalf_A(double a)
{
  halfA = a;
  halfB = a * std::sqrt(1 - excent2);
  type = TLX_CCO_e_NO_ELLIPSOID;
}

void HvCcoEllipsoid::SetHalf_B(double b)
{
  halfB = b;
  halfA = b / std::sqrt(1 - excent2);
  type = TLX_CCO_e_NO_ELLIPSOID;
}

void HvCcoEllipsoid::SetAplat(double f)
{
  aplat = f;
  excent2 = 1 - (1 - f) * (1 - f);
  halfB = halfA * std::sqrt(1 - excent2);
  type = TLX_CCO_e_NO_ELLIPSOID;
}

void HvCcoEllipsoid::SetExcent2(double e2)
{
  excent2 = e2;
  halfB = halfA * std::sqrt(1 - e2);
  aplat = AplatOf(e2);
  type = TLX_CCO_e_NO_ELLIPSOID;
}

void HvCcoEllipsoid::SetExcent(double e) { SetExcent2(e * e); }

void HvCcoEllipsoid::SetType(TLX_CCO_e_ELLIPSOID type)
{
  if (!InTable(type))
    k_unit.Fail(k_system, k_lineSetTypeKind, HvCcoErrorMsg::k_unknownEllipsoidKind);
  // A user-defined kind keeps the shape the caller gave.
  if (type != TLX_CCO_e_USER_DEFINED)
    TakeTableShape(type);
  this->type = type;
}

double HvCcoEllipsoid::GetExcent() const { return std::sqrt(excent2); }

HvCcoCartoGeoCen HvCcoEllipsoid::GetXYZ(const HvCcoCartoGeo& point) const
{
  return ToGeocentric(halfA, excent2, point);
}

HvCcoCartoGeo HvCcoEllipsoid::GetGeo(const HvCcoCartoGeoCen& point) const
{
  return ToGeographic(halfA, excent2, point);
}

double HvCcoEllipsoid::GetNormal(double latitude) const
{
  const double s = std::sin(latitude * TLX_CCO_DEGREE_RADIAN);
  return halfA / std::sqrt(1 - excent2 * s * s);
}

double HvCcoEllipsoid::GetLatIsometric(double latitude) const
{
  const double e = std::sqrt(excent2);
  const double es = e * std::sin(latitude * TLX_CCO_DEGREE_RADIAN);
  const double x = (latitude / 2 + TLX_CCO_PI_S_4_DEGREE) * TLX_CCO_DEGREE_RADIAN;
  return std::sin(x) / std::cos(x) * std::pow((1 - es) / (1 + es), e / 2);
}

std::string HvCcoEllipsoid::GetNameEllipsoid(int type) { return Row(type).name; }

double HvCcoEllipsoid::GetHalfAEllipsoid(int type) { return Row(type).halfA; }

double HvCcoEllipsoid::GetHalfBEllipsoid(int type) { return Row(type).halfB; }

TLX_CCO_e_ELLIPSOID HvCcoEllipsoid::GetType(const std::string& name)
{
  for (int kind = 1; kind < TLX_CCO_k_NB_ELLIPSOIDS; ++kind)
    if (name == TLX_CCO_DefEllipsoidTab[kind].name)
      return static_cast<TLX_CCO_e_ELLIPSOID>(kind);
  return TLX_CCO_e_NO_ELLIPSOID;
}

int HvCcoEllipsoid::IsAConversionEllipsoid(TLX_CCO_e_ELLIPSOID type) { return FindDatumShift(type) != nullptr ? 1 : 0; }

void HvCcoEllipsoid::SetConversionEllipsoid(TLX_CCO_e_ELLIPSOID sourceType)
{
  k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_datumConversionFailed, [&] {
    const DatumShift* target = FindDatumShift(type);
    if (target == nullptr)
      k_unit.Fail(k_system, __LINE__,
                  KnownWithoutShift(type) ? HvCcoErrorMsg::k_targetWithoutTranslation
                                          : HvCcoErrorMsg::k_targetNotDatumEllipsoid);
    translation = HvCcoCartoGeoCen(target->x, target->y, target->z);

    const DatumShift* source = FindDatumShift(sourceType);
    if (source == nullptr)
      k_unit.Fail(k_system, __LINE__,
                  KnownWithoutShift(sourceType) ? HvCcoErrorMsg::k_sourceWithoutTranslation
                                                : HvCcoErrorMsg::k_sourceNotDatumEllipsoid);
    translation = HvCcoCartoGeoCen(target->x - source->x, target->y - source->y, target->z - source->z);

    // A WGS-84 source is converted on the WGS-72 ellipsoid, after its shift to WGS-72.
    const int row = sourceType == TLX_CCO_e_WGS_84 ? TLX_CCO_e_WGS_72 : sourceType;
    conversionHalfA = TLX_CCO_DefEllipsoidTab[row].halfA;
    conversionExcent2 = Excent2Of(conversionHalfA, TLX_CCO_DefEllipsoidTab[row].halfB);
    conversionType = sourceType;
  });
}

HvCcoCartoGeoCen HvCcoEllipsoid::ConversionGeoCenEllipsoid(const HvCcoCartoGeoCen& point) const
{
  return k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_datumConversionFailed, [&] {
    if (conversionType == TLX_CCO_e_NO_ELLIPSOID || type == TLX_CCO_e_NO_ELLIPSOID)
      k_unit.Fail(k_system, __LINE__, HvCcoErrorMsg::k_noDatumConversion);
    return HvCcoCartoGeoCen(point.GetX() + translation.GetX(), point.GetY() + translation.GetY(),
                            point.GetZ() + translation.GetZ());
  });
}

HvCcoCartoGeo HvCcoEllipsoid::ConversionEllipsoid(const HvCcoCartoGeo& point, const HvCcoCartoGeoCen& offset) const
{
  // WGS-84 coordinates take part as WGS-72 coordinates on the WGS-72 ellipsoid, on both
  // sides: the WGS-72/WGS-84 shift already holds the difference of flattening, so it must not
  // be counted again by the geocentric conversion on the WGS-84 ellipsoid.
  const HvCcoCartoGeo source = conversionType == TLX_CCO_e_WGS_84 ? ConversionGeo8472(point) : point;
  const HvCcoCartoGeoCen surface = ToGeocentric(conversionHalfA, conversionExcent2, source);
  const HvCcoCartoGeoCen shifted = ConversionGeoCenEllipsoid(
      HvCcoCartoGeoCen(surface.GetX() + offset.GetX(), surface.GetY() + offset.GetY(), surface.GetZ() + offset.GetZ()));
  if (type != TLX_CCO_e_WGS_84)
    return GetGeo(shifted);
  const TLX_CCO_DefEllipsoid& wgs72 = TLX_CCO_DefEllipsoidTab[TLX_CCO_e_WGS_72];
  return ConversionGeo7284(ToGeographic(wgs72.halfA, Excent2Of(wgs72.halfA, wgs72.halfB), shifted));
}

HvCcoCartoGeo HvCcoEllipsoid::ConversionGeo7284(const HvCcoCartoGeo& point)
{
  return HvCcoCartoGeo(point.GetLatDeg() + LatitudeShift7284(point.GetLatDeg()),
                       point.GetLongDeg() + HvCcoEllipsoid7284Long);
}

HvCcoCartoGeo HvCcoEllipsoid::ConversionGeo8472(const HvCcoCartoGeo& point)
{
  return HvCcoCartoGeo(point.GetLatDeg() - LatitudeShift7284(point.GetLatDeg()),
                       point.GetLongDeg() - HvCcoEllipsoid7284Long);
}

void HvCcoEllipsoid::GetGeodeticDist(const HvCcoCartoGeo& point1, const HvCcoCartoGeo& point2, double& distance,
                                     double& azimuth12, double& azimuth21) const
{
  const double f = aplat;
  const double b = halfA * std::sqrt(1 - excent2);
  const double phi1 = point1.GetLatRad();
  const double phi2 = point2.GetLatRad();
  double L = point1.GetLongRad() - point2.GetLongRad();
  if (phi1 == phi2 && L == 0)
  {
    distance = azimuth12 = azimuth21 = 0;
    return;
  }
  if (L > TLX_CCO_PI_RADIAN)
    L -= TLX_CCO_2_PI_RADIAN;
  if (L < -TLX_CCO_PI_RADIAN)
    L += TLX_CCO_2_PI_RADIAN;

  double sinBeta1 = 0, cosBeta1 = 0, sinBeta2 = 0, cosBeta2 = 0;
  ReducedLatitude(phi1, f, sinBeta1, cosBeta1);
  ReducedLatitude(phi2, f, sinBeta2, cosBeta2);

  // The distance terms use the unsigned difference N, the azimuths the signed L.
  double n = std::fabs(L);
  if (n >= TLX_CCO_PI_RADIAN)
    n = TLX_CCO_2_PI_RADIAN - n;

  // Auxiliary sphere.
  const double A = sinBeta1 * sinBeta2;
  const double B = cosBeta1 * cosBeta2;
  const double k = A + B * std::cos(n);
  const double s = std::hypot(std::sin(n) * cosBeta2, sinBeta2 * cosBeta1 - sinBeta1 * cosBeta2 * std::cos(n));
  // atan2 rather than asin: sin sigma may round above 1 near a quarter turn.
  const double sigma = std::atan2(s, k);

  if (s == 0 && k > 0)
  {
    // The same point after normalising the longitudes (a pole whatever its longitude, or
    // longitudes a full turn apart).
    distance = azimuth12 = azimuth21 = 0;
    return;
  }
  // With sin sigma 0 the points are antipodal; the geodesic is then taken along a meridian
  // (c = 0) rather than dividing zero by zero.
  const double c = s == 0 ? 0 : B * std::sin(n) / s;
  const double c2 = c * c;
  const double m = 1 - c2;

  const double f2 = f * f;
  const double ff = f + f2;
  const double sigma2 = sigma * sigma;
  const double T1 = (1 + ff) * sigma;
  const double T2 = A * ff * s;
  const double T3 = -m * (ff / 2) * (sigma + s * k);
  const double T4 = A * A * (f2 / 2) * s * k;
  const double T5 = m * m * ((f2 / 16) * (sigma + s * k) - (f2 / 8) * s * k * k * k);
  const double T6 = A * m * (f2 / 2) * s * k * k;
  // The four sigma squared / sin sigma terms of the second order gathered into one: together
  // they carry the factor 1 - m = c squared, so they vanish along a meridian, antipodal
  // points included, where each alone divides by a zero sin sigma.
  const double T7 = c2 == 0 ? 0 : (f2 / 2) * sigma2 * c2 * (m * k - A) / s;
  distance = b * (T1 + T2 + T3 - T4 + T5 + T6 + T7);

  // Both azimuths with the ellipsoidal longitude difference; the tangents of the reduced
  // latitudes are multiplied through by their cosines, so a point at a pole gives the meridian
  // direction rather than zero times infinity.
  const double sinL = std::sin(L);
  const double cosL = std::cos(L);
  azimuth12 = ToAzimuthDegrees(std::atan2(-sinL * cosBeta2, sinBeta2 * cosBeta1 - sinBeta1 * cosBeta2 * cosL));
  if (azimuth12 < 0)
    azimuth12 += TLX_CCO_2_PI_DEGREE;
  azimuth21 = ToAzimuthDegrees(std::atan2(-sinL * cosBeta1, sinBeta2 * cosBeta1 * cosL - sinBeta1 * cosBeta2) +
                               TLX_CCO_PI_RADIAN);
}

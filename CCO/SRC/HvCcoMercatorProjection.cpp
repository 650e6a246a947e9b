/*
 * Projects geographic points to Mercator plane coordinates on an ellipsoid and back, and reports
 * the projection's parameters. The constructors keep only the central meridian and the reference
 * latitude and leave every derived field at 0, and the copy constructor does the same.
 * InitProjection fills the derived fields from an ellipsoid, and GetXY, GetGeo and GetScaleRatio
 * read them, so InitProjection must run first. The radius is scaled so that the scale is exactly 1
 * along the reference latitude.
 */
#include "HvCcoMercatorProjection.h"

#include <cmath>

namespace
{
// Brings a longitude difference into [-180, 180] with one turn at most each way.
double WrapLongitude(double degrees)
{
  // A single turn is added or taken away: -190 becomes 170 and 200 becomes -160, but 600 only
  // comes down to 240.
  if (degrees < -TLX_CCO_PI_DEGREE)
    degrees += TLX_CCO_2_PI_DEGREE;
  if (degrees > TLX_CCO_PI_DEGREE)
    degrees -= TLX_CCO_2_PI_DEGREE;
  return degrees;
}

// Scale factor of the projection on the unit sphere's radius at a latitude of sine s.
double ParallelScale(double e2, double s) { return std::sqrt((1 - e2 * s * s) / (1 - s * s)); }
} // namespace

HvCcoMercatorProjection::HvCcoMercatorProjection(double meridienCentral, double ctrLat)
    : meridienCentral(meridienCentral), ctrLat(ctrLat), radius(0), excent(0), halfExcent(0), twoRadius(0), scaleK0(0),
      coefC1(0), coefC2(0), coefC3(0), halfA(0), excent2(0)
{
  type = TLX_CCO_e_MERCATOR;
}

HvCcoMercatorProjection::HvCcoMercatorProjection(const HvCcoMercatorProjection& other)
    : HvCcoProjection(other), meridienCentral(other.meridienCentral), ctrLat(other.ctrLat), radius(0), excent(0),
      halfExcent(0), twoRadius(0), scaleK0(0), coefC1(0), coefC2(0), coefC3(0), halfA(0), excent2(0)
{
  type = TLX_CCO_e_MERCATOR;
}

HvCcoMercatorProjection& HvCcoMercatorProjection::operator=(const HvCcoMercatorProjection& other)
{
  HvCcoProjection::operator=(other);
  meridienCentral = other.meridienCentral;
  ctrLat = other.ctrLat;
  radius = other.radius;
  excent = other.excent;
  halfExcent = other.halfExcent;
  twoRadius = other.twoRadius;
  scaleK0 = other.scaleK0;
  coefC1 = other.coefC1;
  coefC2 = other.coefC2;
  coefC3 = other.coefC3;
  halfA = other.halfA;
  excent2 = other.excent2;
  return *this;
}

void HvCcoMercatorProjection::InitProjection(const HvCcoEllipsoid& ellipsoid)
{
  halfA = ellipsoid.GetHalf_A();
  excent2 = ellipsoid.GetExcent2();
  excent = std::sqrt(excent2);
  halfExcent = excent / 2;
  // The scale at the reference latitude: with ctrLat 0 the sine is 0, scaleK0 is 1 and radius
  // equals halfA.
  scaleK0 = ParallelScale(excent2, std::sin(ctrLat * TLX_CCO_DEGREE_RADIAN));
  radius = halfA / scaleK0;
  twoRadius = 2 * radius;
  const double e4 = excent2 * excent2;
  // Coefficients in e2 of the series from conformal back to geodetic latitude that GetGeo uses;
  // with e2 0 all three are 0.
  coefC1 = excent2 * (1 + excent2 + e4) / 2;
  coefC2 = -e4 * (1 + (21.0 / 8) * excent2) / 3;
  coefC3 = (13.0 / 30) * e4 * excent2;
}

HvCcoCartoXY HvCcoMercatorProjection::GetXY(const HvCcoCartoGeo& point)
{
  // Wrapping keeps a point just across the antimeridian near the central meridian rather than a
  // full turn away.
  const double dl = WrapLongitude(point.GetLongDeg() - meridienCentral);
  const double phi = point.GetLatRad();
  const double es = excent * std::sin(phi);
  const double u = TLX_CCO_PI_S_4_RADIAN + phi / 2;
  // Isometric latitude times radius, which grows without bound toward a pole.
  const double y = radius * (std::log(std::sin(u) / std::cos(u)) + halfExcent * std::log((1 - es) / (1 + es)));
  return HvCcoCartoXY(radius * dl * TLX_CCO_DEGREE_RADIAN, y);
}

HvCcoCartoGeo HvCcoMercatorProjection::GetGeo(const HvCcoCartoXY& xy)
{
  // The inverse of the x formula in GetXY, with the central meridian added back before wrapping.
  HvCcoCartoGeo result(0, WrapLongitude(xy.GetX() / radius * TLX_CCO_RADIAN_DEGREE + meridienCentral));
  // t is the tangent of half the conformal latitude, s its sine; the series gives the
  // difference between geodetic and conformal latitude.
  const double t = std::tanh(xy.GetY() / twoRadius);
  const double s = 2 * t / (1 + t * t);
  const double s2 = s * s;
  const double d = s * (coefC1 + s2 * (coefC2 + s2 * coefC3));
  // The two atan2 arguments form the tangent addition formula, so the result is the conformal
  // latitude plus twice atan d; with d 0 it is the conformal latitude.
  result.SetLatRad(2 * std::atan2(d + t, d * t + 1));
  return result;
}

void HvCcoMercatorProjection::SetGeoValues(double latitude1, double latitude2, double longitude1, double longitude2)
{
  // Only the two parameters change here; the derived fields keep their old values until
  // InitProjection runs again.
  ctrLat = (latitude1 + latitude2) / 2;
  meridienCentral = HvCcoCartoGeo::GetHalfLong(longitude1, longitude2);
}

void HvCcoMercatorProjection::GetValues(long& type, long* values, std::vector<std::string*>& names)
{
  type = TLX_CCO_e_MERCATOR;
  // Millionths of a degree truncated toward zero by the cast: 45.5 gives 45500000.
  values[0] = static_cast<long>(ctrLat * TLX_CCO_k_ONE_MILLION);
  values[1] = static_cast<long>(meridienCentral * TLX_CCO_k_ONE_MILLION);
  // The name strings are allocated here and left to the caller.
  names.push_back(new std::string(TLX_CCO_k_M_REF_LAT));
  names.push_back(new std::string(TLX_CCO_k_M_CENTRAL_MERIDIAN));
}

void HvCcoMercatorProjection::GetMBValues(TLX_CCO_e_PROJECTION& type, int& count, std::string& keys, double** values)
{
  type = TLX_CCO_e_MERCATOR;
  count = 2;
  *values = new double[2]{meridienCentral, ctrLat};
  keys = std::string(TLX_CCO_k_MB_M0) + TLX_CCO_k_MB_SEPARATOR + TLX_CCO_k_MB_L0;
}

void HvCcoMercatorProjection::GetGeoRef(HvCcoCartoGeo& reference)
{
  reference.SetLatDeg(ctrLat);
  reference.SetLongDeg(meridienCentral);
}

double HvCcoMercatorProjection::GetScaleRatio(HvCcoCartoGeo point)
{
  // Relative to the reference latitude, so the ratio is 1 at ctrLat.
  return ParallelScale(excent2, std::sin(point.GetLatRad())) / scaleK0;
}

int HvCcoMercatorProjection::operator==(const HvCcoProjection* other) const
{
  if (HvCcoProjection::operator==(other) == 0)
    return 0;
  // The kinds are equal, so other should be a Mercator projection; anything else is unequal.
  const auto* mercator = dynamic_cast<const HvCcoMercatorProjection*>(other);
  if (mercator == nullptr)
    return 0;
  const HvCcoMercatorProjection& o = *mercator;
  // Exact equality of every field, derived ones included, so a projection that has been through
  // InitProjection never equals an otherwise equal one that has not, unless the ellipsoid gives
  // the same values as the zeros.
  return meridienCentral == o.meridienCentral && ctrLat == o.ctrLat && radius == o.radius && excent == o.excent &&
                 halfExcent == o.halfExcent && twoRadius == o.twoRadius && scaleK0 == o.scaleK0 && coefC1 == o.coefC1 &&
                 coefC2 == o.coefC2 && coefC3 == o.coefC3 && halfA == o.halfA && excent2 == o.excent2
             ? 1
             : 0;
}

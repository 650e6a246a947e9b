#ifndef HvCcoEllipsoid_h
#define HvCcoEllipsoid_h

#include <string>

#include "HvCcoCartoGeo.h"
#include "HvCcoCartoGeoCen.h"
#include "HvCcoCartoLib.h"

// Shift from WGS-72 to WGS-84 geographic coordinates: the latitude moves by
// ASBT cos(latitude) + BSBT sin(2 latitude) arc seconds (a 4.5 m origin shift and the
// difference of flattening), the longitude by 0.554 arc seconds.
constexpr double HvCcoEllipsoid7284ASBT = 0.145527121;
constexpr double HvCcoEllipsoid7284BSBT = 0.006437642174;
constexpr double HvCcoEllipsoid7284Long = 0.0001538888889; // degrees

// A reference ellipsoid of revolution, with the state of a datum conversion into it: a
// geocentric translation and the source datum's ellipsoid (the conversion ellipsoid).
// Angles are in degrees, lengths in metres.
class HvCcoEllipsoid
{
public:
  // Axes given by the caller: kind TLX_CCO_e_USER_DEFINED.
  HvCcoEllipsoid(double halfA, double excent2);
  // A row of the table; a kind outside the table is refused with k_unknownEllipsoidKind.
  explicit HvCcoEllipsoid(TLX_CCO_e_ELLIPSOID type);
  // An empty ellipsoid of kind 0; the name is not read.
  explicit HvCcoEllipsoid(const char* name);
  // A copy of the shape and kind only: no translation and no conversion ellipsoid.
  HvCcoEllipsoid(const HvCcoEllipsoid& other);
  HvCcoEllipsoid& operator=(const HvCcoEllipsoid& other);

  // Each setter keeps the shape consistent and sets the kind to 0.
  void SetHalf_A(double a);
  void SetHalf_B(double b);
  void SetAplat(double f);
  void SetExcent2(double e2);
  void SetExcent(double e);
  // The shape of a table row (16 keeps the current shape); a kind outside the table is
  // refused with k_unknownEllipsoidKind.
  void SetType(TLX_CCO_e_ELLIPSOID type);

  double GetHalf_A() const { return halfA; }
  double GetHalf_B() const { return halfB; }
  double GetAplat() const { return aplat; }
  double GetExcent2() const { return excent2; }
  double GetExcent() const;
  TLX_CCO_e_ELLIPSOID GetType() const { return type; }

  // Geocentric point of a point on the surface (height 0).
  HvCcoCartoGeoCen GetXYZ(const HvCcoCartoGeo& point) const;
  // Latitude and longitude of a geocentric point (its height is dropped).
  HvCcoCartoGeo GetGeo(const HvCcoCartoGeoCen& point) const;
  // Radius of curvature in the prime vertical at a latitude, metres.
  double GetNormal(double latitude) const;
  // Exponential of the isometric latitude.
  double GetLatIsometric(double latitude) const;

  // Table lookups; a kind outside the table gives row 0.
  static std::string GetNameEllipsoid(int type);
  static double GetHalfAEllipsoid(int type);
  static double GetHalfBEllipsoid(int type);
  // The first kind from 1 to 16 whose name is exactly the text; 0 when none is.
  static TLX_CCO_e_ELLIPSOID GetType(const std::string& name);
  // 1 for the kinds that have a datum translation, else 0.
  static int IsAConversionEllipsoid(TLX_CCO_e_ELLIPSOID type);

  // Datum conversion from the datum sourceType into this ellipsoid's datum.
  void SetConversionEllipsoid(TLX_CCO_e_ELLIPSOID sourceType);
  // The geocentric point translated from the source datum into this one.
  HvCcoCartoGeoCen ConversionGeoCenEllipsoid(const HvCcoCartoGeoCen& point) const;
  // A geographic point of the source datum in this datum, offset by a geocentric vector.
  HvCcoCartoGeo ConversionEllipsoid(const HvCcoCartoGeo& point, const HvCcoCartoGeoCen& offset) const;
  static HvCcoCartoGeo ConversionGeo7284(const HvCcoCartoGeo& point);
  static HvCcoCartoGeo ConversionGeo8472(const HvCcoCartoGeo& point);

  // Inverse geodetic problem (Sodano, second order in the flattening): geodesic length in
  // metres, azimuth at point1 toward point2 and at point2 toward point1, degrees clockwise
  // from north.
  void GetGeodeticDist(const HvCcoCartoGeo& point1, const HvCcoCartoGeo& point2, double& distance, double& azimuth12,
                       double& azimuth21) const;

private:
  void TakeTableShape(TLX_CCO_e_ELLIPSOID row);

  double halfA;   // semi-major axis a
  double halfB;   // semi-minor axis b
  double aplat;   // flattening 1 - sqrt(1 - e2)
  double excent2; // squared first eccentricity (a*a - b*b) / (a*a)
  TLX_CCO_e_ELLIPSOID type;
  HvCcoCartoGeoCen translation;
  double conversionHalfA;
  double conversionExcent2;
  TLX_CCO_e_ELLIPSOID conversionType; // 0 when no conversion is set
};

#endif

#ifndef HvCcoMercatorProjection_h
#define HvCcoMercatorProjection_h

#include "HvCcoProjection.h"

inline constexpr char TLX_CCO_k_M_REF_LAT[] = "Mercator_Reference_latitude";
inline constexpr char TLX_CCO_k_M_CENTRAL_MERIDIAN[] = "Mercator_Central_meridian";

// The ellipsoidal Mercator projection, true to scale along a reference latitude, about a
// central meridian, with no false origin: x east of the central meridian and y north of the
// equator, metres. InitProjection must run after construction, copy or SetGeoValues and before
// any projection.
class HvCcoMercatorProjection : public HvCcoProjection
{
public:
  HvCcoMercatorProjection(double meridienCentral, double ctrLat);
  // Copies the two angles; the copy must be initialised again.
  HvCcoMercatorProjection(const HvCcoMercatorProjection& other);
  HvCcoMercatorProjection& operator=(const HvCcoMercatorProjection& other);
  ~HvCcoMercatorProjection() override = default;

  void InitProjection(const HvCcoEllipsoid& ellipsoid) override;
  HvCcoCartoGeo GetGeo(const HvCcoCartoXY& xy) override;
  HvCcoCartoXY GetXY(const HvCcoCartoGeo& point) override;
  double GetMeridienCentral() override { return meridienCentral; }
  void GetValues(long& type, long* values, std::vector<std::string*>& names) override;
  void GetMBValues(TLX_CCO_e_PROJECTION& type, int& count, std::string& keys, double** values) override;
  void GetGeoRef(HvCcoCartoGeo& reference) override;
  // The meridians are parallel to the y axis.
  float GetConvergence(HvCcoCartoGeo) override { return 0.0f; }
  double GetScaleRatio(HvCcoCartoGeo point) override;
  int GetType() override { return TLX_CCO_e_MERCATOR; }
  int operator==(const HvCcoProjection* other) const override;
  virtual double GetCtrLat() { return ctrLat; }

  // Reference latitude half-way between the two latitudes, central meridian half-way eastward
  // from longitude1 to longitude2; the derived fields are not recomputed.
  void SetGeoValues(double latitude1, double latitude2, double longitude1, double longitude2);

private:
  double meridienCentral; // degrees
  double ctrLat;          // reference latitude (true scale), degrees
  // Derived by InitProjection, 0 before.
  double radius;     // R = a / k0
  double excent;     // e
  double halfExcent; // e / 2
  double twoRadius;  // 2R
  double scaleK0;    // k0 = sqrt((1 - e2 s s) / (1 - s s)), s the sine of the reference latitude
  double coefC1;     // latitude series from the conformal latitude
  double coefC2;
  double coefC3;
  double halfA;   // a
  double excent2; // e2
};

#endif

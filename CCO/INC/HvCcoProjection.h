#ifndef HvCcoProjection_h
#define HvCcoProjection_h

#include <string>
#include <vector>

#include "HvCcoCartoGeo.h"
#include "HvCcoCartoLib.h"
#include "HvCcoCartoXY.h"
#include "HvCcoEllipsoid.h"

// A map projection: geographic points to plane points and back, and its parameters in two
// exchange forms. The operations that a projection does not override report a failure.
class HvCcoProjection
{
public:
  HvCcoProjection() : type(TLX_CCO_e_UNDEFINED_PROJECTION) {}
  // Each derived constructor sets its own kind: a copy starts undefined.
  HvCcoProjection(const HvCcoProjection&) : type(TLX_CCO_e_UNDEFINED_PROJECTION) {}
  virtual ~HvCcoProjection() = default;

  virtual void InitProjection(const HvCcoEllipsoid& ellipsoid) = 0;
  virtual HvCcoCartoGeo GetGeo(const HvCcoCartoXY& xy);
  virtual HvCcoCartoXY GetXY(const HvCcoCartoGeo& point);
  virtual double GetMeridienCentral();
  // The kind, the parameters as whole micro-degrees in the caller's array, and their names as
  // newly allocated texts appended to names (owned by the caller).
  virtual void GetValues(long& type, long* values, std::vector<std::string*>& names);
  // The kind, the number of parameters, their keys separated by commas and their values in a
  // newly allocated array (owned by the caller, delete[]).
  virtual void GetMBValues(TLX_CCO_e_PROJECTION& type, int& count, std::string& keys, double** values);
  virtual void GetGeoRef(HvCcoCartoGeo& reference);
  virtual float GetConvergence(HvCcoCartoGeo point);
  virtual double GetScaleRatio(HvCcoCartoGeo point);
  virtual int GetType();
  // Implementations call this first: 1 when other is a projection of the same, defined kind.
  virtual int operator==(const HvCcoProjection* other) const = 0;

protected:
  HvCcoProjection& operator=(const HvCcoProjection& other)
  {
    type = other.type;
    return *this;
  }

  int type; // a TLX_CCO_e_PROJECTION value
};

#endif

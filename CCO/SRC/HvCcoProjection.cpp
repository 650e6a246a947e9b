/*
 * Holds the behaviour of the projection base class. Projecting and unprojecting fail under a guard
 * that names the failed operation. Every parameter query fails as an operation the interface does
 * not offer, reported under the interface's own unit and the application system. Equality compares
 * only the projection kinds.
 */
#include "HvCcoProjection.h"

#include "HvAppErrorMsg.h"
#include "HvCcoErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvCcoProjection", "1.1");
// The operations a projection has no meaning for report under the version of the interface.
const HvStcUnit k_interface("HvCcoProjection", "1.2");

constexpr int k_system = HvStc_k_systemCartography;

// An operation that this kind of projection does not offer.
[[noreturn]] void NotOffered(int line)
{
  // The [[noreturn]] declaration lets the value-returning functions below end without a return
  // statement, so Fail must not return.
  k_interface.Fail(HvStc_k_systemApplication, line, HvAppErrorMsg::k_projectionNotOffered);
}
} // namespace

HvCcoCartoGeo HvCcoProjection::GetGeo(const HvCcoCartoXY&)
{
  // The lambda names its return type so that Guard yields an HvCcoCartoGeo even though its body
  // only fails.
  return k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_unprojectFailed,
                      [&]() -> HvCcoCartoGeo { k_unit.Fail(k_system, __LINE__, HvCcoErrorMsg::k_noConversion); });
}

HvCcoCartoXY HvCcoProjection::GetXY(const HvCcoCartoGeo&)
{
  return k_unit.Guard(k_system, __LINE__, HvCcoErrorMsg::k_projectFailed,
                      [&]() -> HvCcoCartoXY { k_unit.Fail(k_system, __LINE__, HvCcoErrorMsg::k_noConversion); });
}

double HvCcoProjection::GetMeridienCentral() { NotOffered(__LINE__); }

void HvCcoProjection::GetValues(long&, long*, std::vector<std::string*>&) { NotOffered(__LINE__); }

void HvCcoProjection::GetMBValues(TLX_CCO_e_PROJECTION&, int&, std::string&, double**) { NotOffered(__LINE__); }

void HvCcoProjection::GetGeoRef(HvCcoCartoGeo&) { NotOffered(__LINE__); }

float HvCcoProjection::GetConvergence(HvCcoCartoGeo) { NotOffered(__LINE__); }

double HvCcoProjection::GetScaleRatio(HvCcoCartoGeo) { NotOffered(__LINE__); }

int HvCcoProjection::GetType() { NotOffered(__LINE__); }

int HvCcoProjection::operator==(const HvCcoProjection* other) const
{
  // A null pointer or an undefined kind never compares equal, not even to itself.
  return other != nullptr && type != TLX_CCO_e_UNDEFINED_PROJECTION && type == other->type ? 1 : 0;
}

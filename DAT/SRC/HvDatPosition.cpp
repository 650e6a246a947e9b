#include "HvDatPosition.h"

#include <cstring>
#include <string>

#include "HvDatErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatPosition", "1.14", "09/11/13");
constexpr int k_system = HvStc_k_systemDataModel;

// Location classes from best to worst.
constexpr char HvDat_k_classOrder[] = "3210ABZ";
// The class that the undefined marker counts as.
constexpr char k_undefinedClass = 'Z';

// Ocean boxes: latMin, lonMin, latMax, lonMax in degrees, bounds inclusive; a row whose first
// value is 99 ends a table. Every position at 66 degrees north or beyond is Atlantic.
constexpr double HvDat_k_atlantic[][4] = {
    {66, -180, 90, 180}, {30, -100, 66, 45}, {18, -100, 30, 20}, {15, -90, 18, 20},
    {8, -85, 15, 20},    {-90, -70, 8, 20},  {99, 0, 99, 0},
};
constexpr double HvDat_k_pacific[][4] = {
    {18, -180, 66, -100}, {15, -180, 18, -90}, {8, -180, 15, -85},  {-90, -180, 8, -70}, {0, 100, 66, 180},
    {-5, 104, 0, 180},    {-7, 107, -5, 180},  {-90, 145, -7, 180}, {99, 0, 99, 0},
};
constexpr double HvDat_k_indian[][4] = {
    {30, 45, 50, 70}, {0, 20, 30, 100}, {-5, 20, 0, 104}, {-7, 20, -5, 107}, {-90, 20, -7, 145}, {99, 0, 99, 0},
};
constexpr double k_endOfTable = 99.0;

constexpr char k_atlanticCode = 'A';
constexpr char k_pacificCode = 'P';
constexpr char k_indianCode = 'I';
constexpr char k_rejectedQuality = '9';

// Place of a class in the order; fails with k_unknownLocationClass (the character as complement)
// for another one.
int ClassRank(char location)
{
  if (location == HvDat_k_undefinedChar)
    location = k_undefinedClass;
  // strchr would also find the terminating NUL: test it apart.
  const char* found = location == '\0' ? nullptr : std::strchr(HvDat_k_classOrder, location);
  if (found == nullptr)
    k_unit.Fail(k_system, 0, HvDatErrorMsg::k_unknownLocationClass, std::string(1, location));
  return static_cast<int>(found - HvDat_k_classOrder);
}
} // namespace

HvDatPosition::HvDatPosition()
    : code1(HvDat_k_undefinedChar), code2(HvDat_k_undefinedChar), quality(HvDat_k_undefinedChar),
      code4(HvDat_k_undefinedChar)
{
}

HvDatPosition::HvDatPosition(const HvDatLatitude& latitude, const HvDatLongitude& longitude, char code1, char code2,
                             char quality, char code4)
    : latitude(latitude), longitude(longitude), code1(code1), code2(code2), quality(quality), code4(code4)
{
}

HvDatPosition::~HvDatPosition() = default;

int HvDatPosition::operator==(const HvDatPosition& other) const
{
  return latitude == other.latitude && longitude == other.longitude && code1 == other.code1 && code2 == other.code2 &&
         quality == other.quality && code4 == other.code4;
}

char HvDatPosition::GetOceanCode() const
{
  // An undefined angle is out of range too (the marker is the largest double).
  const double lat = latitude.Get();
  const double lon = longitude.Get();
  if (!(lat >= -90.0 && lat <= 90.0) || !(lon >= -180.0 && lon <= 180.0))
    return HvDat_k_undefinedChar;
  // On an edge shared by two oceans, the ocean tested first wins.
  if (IsInOcean(HvDat_k_atlantic))
    return k_atlanticCode;
  if (IsInOcean(HvDat_k_pacific))
    return k_pacificCode;
  if (IsInOcean(HvDat_k_indian))
    return k_indianCode;
  return HvDat_k_undefinedChar;
}

int HvDatPosition::IsInOcean(double const (*table)[4]) const
{
  const double lat = latitude.Get();
  const double lon = longitude.Get();
  for (; (*table)[0] != k_endOfTable; ++table)
  {
    const double* box = *table;
    if (box[0] <= lat && lat <= box[2] && box[1] <= lon && lon <= box[3])
      return 1;
  }
  return 0;
}

int HvDatPosition::Check()
{
  // no-mutate below: nothing in the range checks fails
  return k_unit.Guard(k_system, 0, HvDatErrorMsg::k_checkPositionFailed, [&] { // no-mutate: see above
    latitude.Check();
    longitude.Check();
    if (latitude.IsBad() || longitude.IsBad())
    {
      latitude = HvDatLatitude();
      longitude = HvDatLongitude();
      quality = k_rejectedQuality;
      return 0;
    }
    return 1;
  });
}

int HvDatPosition::CompareClass(char a, char b)
{
  return k_unit.Guard(k_system, 0, HvDatErrorMsg::k_checkPositionFailed, [&] {
    const int rankA = ClassRank(a);
    const int rankB = ClassRank(b);
    if (rankA < rankB)
      return 1;
    return rankA == rankB ? 0 : -1;
  });
}

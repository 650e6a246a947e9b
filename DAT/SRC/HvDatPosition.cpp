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

// The parallels and meridians along which the world is cut into ocean boxes, in degrees north and
// east. Each is written once, so that the boxes on either side of a divide cannot disagree about it;
// the world's edges bound the range check as well.
constexpr double k_90S = -90, k_7S = -7, k_5S = -5, k_equator = 0, k_8N = 8, k_15N = 15, k_18N = 18, k_30N = 30,
                 k_50N = 50, k_66N = 66, k_90N = 90;
constexpr double k_180W = -180, k_100W = -100, k_90W = -90, k_85W = -85, k_70W = -70, k_20E = 20, k_45E = 45,
                 k_70E = 70, k_100E = 100, k_104E = 104, k_107E = 107, k_145E = 145, k_180E = 180;

// The first value of the row that ends a table; the scan stops there without testing the row.
constexpr double k_endOfTable = 99; // no-mutate: the scan and every end row read this one constant

// Ocean boxes, a row each: latMin, lonMin, latMax, lonMax, bounds inclusive. A position on a divide
// belongs to the first box that holds it.
// clang-format off
constexpr double HvDat_k_atlantic[][4] = {
    {k_66N,     k_180W, k_90N,     k_180E}, // every position at 66 degrees north or beyond
    {k_30N,     k_100W, k_66N,     k_45E},
    {k_18N,     k_100W, k_30N,     k_20E},
    {k_15N,     k_90W,  k_18N,     k_20E},
    {k_8N,      k_85W,  k_15N,     k_20E},
    {k_90S,     k_70W,  k_8N,      k_20E},
    {k_endOfTable, 0,   k_endOfTable, 0}, // no-mutate: only the first value of an end row is read
};
constexpr double HvDat_k_pacific[][4] = {
    {k_18N,     k_180W, k_66N,     k_100W},
    {k_15N,     k_180W, k_18N,     k_90W},
    {k_8N,      k_180W, k_15N,     k_85W},
    {k_90S,     k_180W, k_8N,      k_70W},
    {k_equator, k_100E, k_66N,     k_180E},
    {k_5S,      k_104E, k_equator, k_180E},
    {k_7S,      k_107E, k_5S,      k_180E},
    {k_90S,     k_145E, k_7S,      k_180E},
    {k_endOfTable, 0,   k_endOfTable, 0}, // no-mutate: only the first value of an end row is read
};
constexpr double HvDat_k_indian[][4] = {
    {k_30N,     k_45E,  k_50N,     k_70E},
    {k_equator, k_20E,  k_30N,     k_100E},
    {k_5S,      k_20E,  k_equator, k_104E},
    {k_7S,      k_20E,  k_5S,      k_107E},
    {k_90S,     k_20E,  k_7S,      k_145E},
    {k_endOfTable, 0,   k_endOfTable, 0}, // no-mutate: only the first value of an end row is read
};
// clang-format on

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
    k_unit.Fail(k_system, HvStcUnit::k_stamped, HvDatErrorMsg::k_unknownLocationClass, std::string(1, location));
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
  // An undefined angle is out of range too (the marker is the largest double). Every box lies
  // inside these edges, so this test decides early what the tables would decide.
  const double lat = latitude.Get();
  const double lon = longitude.Get();
  if (!(lat >= k_90S && lat <= k_90N) || !(lon >= k_180W && lon <= k_180E))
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
  return k_unit.Guard(k_system, HvStcUnit::k_stamped, HvDatErrorMsg::k_checkPositionFailed, [&] {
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
  return k_unit.Guard(k_system, HvStcUnit::k_stamped, HvDatErrorMsg::k_checkPositionFailed, [&] {
    const int rankA = ClassRank(a);
    const int rankB = ClassRank(b);
    if (rankA < rankB)
      return 1;
    return rankA == rankB ? 0 : -1;
  });
}

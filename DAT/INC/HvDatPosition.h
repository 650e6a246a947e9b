#ifndef HvDatPosition_h
#define HvDatPosition_h

#include "HvDatDefs.h"
#include "HvDatLatitude.h"
#include "HvDatLongitude.h"

// A geographic position: latitude, longitude and four one-character codes, the third of which is
// the position's quality flag. code1, code2 and code4 are only built, copied and compared.
class HvDatPosition
{
public:
  // Undefined latitude and longitude with the switch 1; the four characters undefined.
  HvDatPosition();
  HvDatPosition(const HvDatLatitude& latitude, const HvDatLongitude& longitude, char code1 = HvDat_k_undefinedChar,
                char code2 = HvDat_k_undefinedChar, char quality = HvDat_k_undefinedChar,
                char code4 = HvDat_k_undefinedChar);
  HvDatPosition(const HvDatPosition& other) = default;
  HvDatPosition& operator=(const HvDatPosition& other) = default;
  virtual ~HvDatPosition();

  // The values of both angles and the four characters.
  int operator==(const HvDatPosition& other) const;
  int operator!=(const HvDatPosition& other) const { return !(*this == other); }

  HvDatLatitude GetLatitude() const { return latitude; }
  HvDatLongitude GetLongitude() const { return longitude; }
  // Value and switch, without normalising.
  void SetLatitude(const HvDatLatitude& newLatitude) { latitude = newLatitude; }
  void SetLongitude(const HvDatLongitude& newLongitude) { longitude = newLongitude; }
  char GetQuality() const { return quality; }
  void SetQuality(char newQuality) { quality = newQuality; }

  // "A", "P", "I" by the ocean box tables, tested in that order; HvDat_k_undefinedChar outside them
  // or for an angle out of range.
  char GetOceanCode() const;
  // 1 when the position lies in a box (latMin, lonMin, latMax, lonMax, bounds inclusive) of the
  // table, which ends with a row whose first value is 99.
  int IsInOcean(double const (*table)[4]) const;
  // Range check of both angles: 1 when valid; else 0 with both angles undefined (switch 1) and
  // the quality "9".
  int Check();
  // Location classes, best first "3210ABZ" (the undefined marker counts as "Z"): 1 when a is better
  // than b, 0 when equal, -1 when worse; another character fails with k_unknownLocationClass.
  static int CompareClass(char a, char b);

private:
  // A profile keeps its position in parts.
  friend class HvDatProfile;

  HvDatLatitude latitude;
  HvDatLongitude longitude;
  char code1;
  char code2;
  char quality;
  char code4;
};

#endif

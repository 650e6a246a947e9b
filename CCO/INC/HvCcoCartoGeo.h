#ifndef HvCcoCartoGeo_h
#define HvCcoCartoGeo_h

#include <string>

#include "HvCcoCartoLib.h"

// A geographic point in signed decimal degrees (north and east positive), with its
// sexagesimal forms and its two text forms. Any double is stored: no range is enforced.
class HvCcoCartoGeo
{
public:
  HvCcoCartoGeo(double latitude, double longitude) : latitude(latitude), longitude(longitude) {}
  HvCcoCartoGeo(const HvCcoCartoGeo& other) = default;
  HvCcoCartoGeo& operator=(const HvCcoCartoGeo& other) = default;

  double GetLatDeg() const { return latitude; }
  double GetLongDeg() const { return longitude; }
  void SetLatDeg(double value) { latitude = value; }
  void SetLongDeg(double value) { longitude = value; }

  double GetLatRad() const { return latitude * TLX_CCO_DEGREE_RADIAN; }
  double GetLongRad() const { return longitude * TLX_CCO_DEGREE_RADIAN; }
  void SetLatRad(double value) { latitude = value * TLX_CCO_RADIAN_DEGREE; }
  void SetLongRad(double value) { longitude = value * TLX_CCO_RADIAN_DEGREE; }

  // One coordinate from a hemisphere and sexagesimal parts; the parts enter the sum as given,
  // even negative or out of range.
  void SetLatDMS(TLX_CCO_e_POSITION hemisphere, int degrees, int minutes, double seconds);
  void SetLongDMS(TLX_CCO_e_POSITION hemisphere, int degrees, int minutes, double seconds);
  void SetLatDM(TLX_CCO_e_POSITION hemisphere, int degrees, double minutes);
  void SetLongDM(TLX_CCO_e_POSITION hemisphere, int degrees, double minutes);

  // One coordinate split into its hemisphere letter and unsigned parts (the DM and DMI forms
  // are the same).
  void GetLatDMI(std::string& hemisphere, int& degrees, double& minutes) const;
  void GetLongDMI(std::string& hemisphere, int& degrees, double& minutes) const;
  void GetLatDM(std::string& hemisphere, int& degrees, double& minutes) const;
  void GetLongDM(std::string& hemisphere, int& degrees, double& minutes) const;
  void GetLatDMS(std::string& hemisphere, int& degrees, int& minutes, double& seconds) const;
  void GetLongDMS(std::string& hemisphere, int& degrees, int& minutes, double& seconds) const;

  // Short text form ("N45 30.0000", "W3"); returns 0.
  int GetLatLonString(std::string& latitudeText, std::string& longitudeText) const;
  // Fixed-width text form ("N45  30.5000", "W  3  15.0000"); returns 0.
  int GetFormatLatLonString(std::string& latitudeText, std::string& longitudeText) const;

  // 1 when the coordinate lies within its range, bounds included, else 0.
  int ValidateLat() const { return latitude >= -90 && latitude <= 90 ? 1 : 0; }
  int ValidateLong() const { return longitude >= -180 && longitude <= 180 ? 1 : 0; }

  // The longitude half-way from west eastward to east.
  static double GetHalfLong(double const west, double const east);

  virtual bool operator==(const HvCcoCartoGeo& other) const
  {
    return latitude == other.latitude && longitude == other.longitude;
  }

private:
  double latitude;  // degrees, north positive
  double longitude; // degrees, east positive
};

#endif

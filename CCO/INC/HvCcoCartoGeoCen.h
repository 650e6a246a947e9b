#ifndef HvCcoCartoGeoCen_h
#define HvCcoCartoGeoCen_h

// A geocentric Cartesian point, metres: x through latitude 0 longitude 0, y through latitude 0
// longitude 90 east, z along the polar axis, north positive.
class HvCcoCartoGeoCen
{
public:
  HvCcoCartoGeoCen(double x, double y, double z) : x(x), y(y), z(z) {}
  HvCcoCartoGeoCen(const HvCcoCartoGeoCen& other) = default;
  HvCcoCartoGeoCen& operator=(const HvCcoCartoGeoCen& other) = default;

  double GetX() const { return x; }
  double GetY() const { return y; }
  double GetZ() const { return z; }
  void SetX(double value) { x = value; }
  void SetY(double value) { y = value; }
  void SetZ(double value) { z = value; }

private:
  double x;
  double y;
  double z;
};

#endif

#ifndef HvCcoCartoXY_h
#define HvCcoCartoXY_h

// A point of a projection plane: easting x and northing y (metres for the Mercator projection,
// x east of the central meridian, y north of the equator).
class HvCcoCartoXY
{
public:
  HvCcoCartoXY(double x, double y) : x(x), y(y) {}
  HvCcoCartoXY(const HvCcoCartoXY& other) = default;
  HvCcoCartoXY& operator=(const HvCcoCartoXY& other) = default;

  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetX(double value) { x = value; }
  void SetY(double value) { y = value; }

private:
  double x;
  double y;
};

#endif

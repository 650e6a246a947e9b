#ifndef HvDatAngle_h
#define HvDatAngle_h

// The automatic normalisation switch passed alone to the constructors that leave the value
// undefined. It is a type of its own so that an angle built from a single int takes the int as
// degrees, never as the switch.
enum HvDat_e_normalize : int
{
  HvDat_e_normalizeOff = 0,
  HvDat_e_normalizeOn = 1
};

// An angle in signed decimal degrees (HvDat_k_undefinedDouble when undefined) with an automatic
// normalisation switch: when the switch is 1, every set of the value is followed by the virtual
// Normalize of the most derived class. Bad input gives an undefined value, never a message.
class HvDatAngle
{
public:
  // Undefined value with the switch given.
  explicit HvDatAngle(HvDat_e_normalize normalize = HvDat_e_normalizeOn);
  // Decimal degrees.
  explicit HvDatAngle(double degrees, int normalize = 1);
  // Degrees and minutes; the sign rides on the degrees.
  HvDatAngle(int degrees, double minutes, int normalize = 1);
  HvDatAngle(const HvDatAngle& other) = default;
  HvDatAngle& operator=(const HvDatAngle& other) = default;
  virtual ~HvDatAngle();

  void Set(double degrees);
  void Set(int degrees, double minutes);
  HvDatAngle& operator=(double degrees);

  int IsBad() const;
  operator double() const { return value; }
  double Get() const { return value; }
  // Truncated toward zero; HvDat_k_undefinedInt when undefined or beyond the int range.
  int GetDegrees() const;
  int GetAbsDegrees() const;
  // Minutes of the absolute value; HvDat_k_undefinedDouble when undefined.
  double GetMinutes() const;

  // Compare the values only, never the switch.
  int operator==(const HvDatAngle& other) const { return value == other.value; }
  int operator!=(const HvDatAngle& other) const { return !(*this == other); }
  int operator<(const HvDatAngle& other) const { return value < other.value; }
  int operator>(const HvDatAngle& other) const { return other < *this; }
  int operator<=(const HvDatAngle& other) const { return !(*this > other); }
  int operator>=(const HvDatAngle& other) const { return !(*this < other); }

  // Wraps a defined value into (-180, 180] when the switch is 1.
  virtual void Normalize();

protected:
  // Hemisphere, degrees and minutes, positive for the letter positive, negative for negative;
  // then normalised when the switch is 1.
  void SetHemisphere(char hemisphere, int degrees, double minutes, char positive, char negative);
  // A defined value outside [-limit, limit] becomes undefined, whatever the switch.
  void CheckRange(double limit);
  // negative when the value is below 0, else positive.
  char Direction(char positive, char negative) const;

private:
  // A profile keeps its position in parts, each angle as its value and switch.
  friend class HvDatProfile;

  // Stores the value, then normalises through the virtual Normalize when the switch is 1. Called
  // from a base constructor it reaches the angle rule only: a derived class with a rule of its own
  // sets its value from its own constructor's body.
  void Assign(double degrees);

  double value;
  int normalize;
};

#endif

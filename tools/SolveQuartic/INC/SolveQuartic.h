#ifndef SolveQuartic_h
#define SolveQuartic_h

#include <complex>

// One real root x of a x^4 + b x^3 + c x^2 + d x + e = 0 with xmin < x < xmax (both bounds
// excluded), by Ferrari's method with the resolvent cubic solved by Cardano's formula; 0.0 when
// no root lies within the bounds. The caller guarantees a != 0. Where several roots lie within
// the bounds, the first of Ferrari's four candidates wins.
double SolveQuartic(double a, double b, double c, double d, double e, double xmin, double xmax);

// A cube root of z: for a real z its real cube root; otherwise the cube root of whichever of z
// and -z has a non-negative real part whose argument is a third of that number's, negated back
// for -z. Defined for every z (0 gives 0).
std::complex<double> CubicRoot(std::complex<double> z);

#endif

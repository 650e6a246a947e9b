#include "SolveQuartic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
using Complex = std::complex<double>;

// R squared counts as zero below this fraction of the size of its terms: above the rounding of
// the resolvent's root (the square root of the precision where that root is double).
constexpr double k_zeroR2 = 1e-8;
// A candidate counts as real while its imaginary part is below this fraction of the size of
// the roots (the square root of a radicand that rounding left slightly negative, for a double
// root); the residual test below then decides whether it is a root.
constexpr double k_realCandidate = 1e-4;
// A value is a root when the polynomial there is below this fraction of the sum of the sizes
// of its terms: far above the rounding of the evaluation, far below any value off a root.
constexpr double k_rootResidual = 64 * std::numeric_limits<double>::epsilon();
// A coefficient of the depressed quartic counts as zero below this many roundings of its
// terms: it is then noise, as for a multiple root whose coefficients could not be stored exactly.
constexpr double k_noise = 64 * std::numeric_limits<double>::epsilon();
// Newton steps that refine a candidate lost to cancellation in Ferrari's formula.
constexpr int k_refineSteps = 4;

// The monic polynomial x^4 + B x^3 + C x^2 + D x + E.
struct Monic
{
  double B, C, D, E;

  double Value(double x) const { return (((x + B) * x + C) * x + D) * x + E; }
  double Slope(double x) const { return ((4 * x + 3 * B) * x + 2 * C) * x + D; }
  double Size(double x) const
  {
    const double ax = std::fabs(x);
    return (((ax + std::fabs(B)) * ax + std::fabs(C)) * ax + std::fabs(D)) * ax + std::fabs(E);
  }
  // An upper bound of the size of the roots.
  double RootSize() const
  {
    return std::max(
        {std::fabs(B), std::sqrt(std::fabs(C)), std::cbrt(std::fabs(D)), std::sqrt(std::sqrt(std::fabs(E)))});
  }

  // Newton steps from x while they lower the residual.
  double Refine(double x) const
  {
    double fx = Value(x);
    for (int step = 0; step < k_refineSteps && fx != 0; ++step)
    {
      const double slope = Slope(x);
      if (slope == 0)
        break;
      const double next = x - fx / slope;
      const double fNext = Value(next);
      if (!(std::fabs(fNext) < std::fabs(fx)))
        break;
      x = next;
      fx = fNext;
    }
    return x;
  }

  bool IsRoot(double x) const { return std::fabs(Value(x)) <= k_rootResidual * Size(x); }
};

// The sum of the terms of a coefficient, or 0 when it is below their rounding.
double Depressed(std::initializer_list<double> terms)
{
  double sum = 0;
  double size = 0;
  for (double term : terms)
  {
    sum += term;
    size += std::fabs(term);
  }
  return std::fabs(sum) <= k_noise * size ? 0 : sum;
}
} // namespace

Complex CubicRoot(Complex z)
{
  const bool negative = z.real() < 0;
  const Complex w = negative ? -z : z;
  const Complex root = std::polar(std::cbrt(std::abs(w)), std::arg(w) / 3);
  return negative ? -root : root;
}

double SolveQuartic(double a, double b, double c, double d, double e, double xmin, double xmax)
{
  const Monic poly{b / a, c / a, d / a, e / a};
  const double B = poly.B, C = poly.C, D = poly.D, E = poly.E;

  // Ferrari's method is run on the depressed quartic t^4 + alpha t^2 + beta t + gamma = 0,
  // x = t - B / 4: the same candidates in the same order, with the tests on small numbers below
  // made relative to the spread of the roots rather than to their distance from 0.
  const double shift = -B / 4;
  const double B2 = B * B;
  const double alpha = Depressed({C, -3 * B2 / 8});
  const double beta = Depressed({D, -B * C / 2, B2 * B / 8});
  const double gamma = Depressed({E, -B * D / 4, B2 * C / 16, -3 * B2 * B2 / 256});

  // Resolvent cubic y^3 + p y^2 + q y + r = 0, in depressed form u^3 + P u + Q = 0.
  const double p = -alpha;
  const double q = -4 * gamma;
  const double r = 4 * alpha * gamma - beta * beta;
  const double P = (3 * q - p * p) / 3;
  const double Q = (2 * p * p * p - 9 * p * q + 27 * r) / 27;
  const double delta = Q * Q / 4 + P * P * P / 27;

  // Cardano: with three real roots the two terms are complex conjugates and their sum is real.
  Complex U, V;
  if (delta >= 0)
  {
    U = Complex(-Q / 2 + std::sqrt(delta), 0);
    V = Complex(-Q / 2 - std::sqrt(delta), 0);
  }
  else
  {
    U = Complex(-Q / 2, std::sqrt(-delta));
    V = Complex(-Q / 2, -std::sqrt(-delta));
  }
  const Complex y = CubicRoot(U) + CubicRoot(V) - p / 3;

  // t^4 + alpha t^2 + beta t + gamma = (t^2 + y / 2)^2 - (R t + S)^2 with R^2 = y - alpha.
  double R2 = (y - alpha).real();
  double R = 0;
  Complex dPrime, ePrime;
  if (std::fabs(R2) <= k_zeroR2 * (std::fabs(alpha) + std::abs(y)))
  {
    // R = 0: both factors share the term in t.
    R2 = 0;
    const Complex w = std::sqrt(y * y - 4.0 * gamma);
    dPrime = std::sqrt(-2 * alpha + 2.0 * w);
    ePrime = std::sqrt(-2 * alpha - 2.0 * w);
  }
  else if (R2 < 0)
  {
    // No real R: no real root.
    return 0.0;
  }
  else
  {
    R = std::sqrt(R2);
    const double N = -8 * beta;
    dPrime = std::sqrt(Complex(-R2 - 2 * alpha + N / (4 * R), 0));
    ePrime = std::sqrt(Complex(-R2 - 2 * alpha - N / (4 * R), 0));
  }

  const Complex candidates[] = {
      shift + R / 2 + dPrime / 2.0,
      shift + R / 2 - dPrime / 2.0,
      shift - R / 2 + ePrime / 2.0,
      shift - R / 2 - ePrime / 2.0,
  };
  const double realLimit = k_realCandidate * poly.RootSize();
  for (const Complex& candidate : candidates)
  {
    if (!(std::fabs(candidate.imag()) <= realLimit))
      continue;
    const double x = poly.Refine(candidate.real());
    if (x > xmin && x < xmax && poly.IsRoot(x))
      return x;
  }
  return 0.0;
}

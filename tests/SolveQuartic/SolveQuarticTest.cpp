#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "SolveQuartic.h"

namespace
{
// Coefficients a..e of scale (x - r1)(x - r2)(x - r3)(x - r4).
struct Quartic
{
  double a, b, c, d, e;
};

Quartic FromRoots(double r1, double r2, double r3, double r4, double scale = 1)
{
  double c[5] = {1, 0, 0, 0, 0};
  const double roots[4] = {r1, r2, r3, r4};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j > 0; --j)
      c[j] -= roots[i] * c[j - 1];
  return {scale * c[0], scale * c[1], scale * c[2], scale * c[3], scale * c[4]};
}

double Solve(const Quartic& q, double xmin, double xmax) { return SolveQuartic(q.a, q.b, q.c, q.d, q.e, xmin, xmax); }

struct Case
{
  const char* name;
  Quartic quartic;
  double xmin, xmax;
  double root; // 0 when none lies strictly within the bounds
  double tolerance;
};

TEST(SolveQuartic, Roots)
{
  const double sqrt2 = std::sqrt(2.0);
  const Case cases[] = {
      // Four distinct roots: the candidates come as 4, 3, 2, 1 and the first within the bounds wins.
      {"1234 wide", {1, -10, 35, -50, 24}, 0, 10, 4, 1e-12},
      {"1234 above 2.5", {1, -10, 35, -50, 24}, 2.5, 10, 4, 1e-12},
      {"1234 below 3.5", {1, -10, 35, -50, 24}, 0, 3.5, 3, 1e-12},
      {"1234 below 1.5", {1, -10, 35, -50, 24}, 0, 1.5, 1, 1e-12},
      {"1234 scaled", {-3e-7, 3e-6, -1.05e-5, 1.5e-5, -7.2e-6}, 1.5, 2.5, 2, 1e-12},
      {"x^4 - 1", {1, 0, 0, 0, -1}, 0, 10, 1, 1e-12},
      {"x^4 - 16", {1, 0, 0, 0, -16}, 0, 10, 2, 1e-12},
      {"x^4 - 16 negative", {1, 0, 0, 0, -16}, -10, 0, -2, 1e-12},
      // The bounds are excluded.
      {"x^4 - 16 from 2", {1, 0, 0, 0, -16}, 2, 10, 0, 0},
      {"x^4 - 16 up to 2", {1, 0, 0, 0, -16}, -1, 2, 0, 0},
      {"1234 between 1 and 2", {1, -10, 35, -50, 24}, 1, 2, 0, 0},
      // No real root.
      {"x^4 + x^2 + 1", {1, 0, 1, 0, 1}, -10, 10, 0, 0},
      {"two complex pairs", {1, -4, 10, -12, 9}, -100, 100, 0, 0},
      // A Cardano term of zero: x^4 - x, roots 0 and 1.
      {"x^4 - x", {1, 0, 0, -1, 0}, 0.5, 2, 1, 1e-12},
      // A purely imaginary Cardano term: x^4 - 6 x^2 + 1, roots +-1 +-sqrt(2).
      {"x^4 - 6x^2 + 1", {1, 0, -6, 0, 1}, 0, 10, 1 + sqrt2, 1e-12},
      {"x^4 - 6x^2 + 1 small", {1, 0, -6, 0, 1}, 0, 1, sqrt2 - 1, 1e-12},
      // Repeated roots.
      {"(x-1)^4", {1, -4, 6, -4, 1}, 0, 10, 1, 1e-12},
      {"(x-0.1)^4", FromRoots(0.1, 0.1, 0.1, 0.1), 0, 1, 0.1, 1e-3},
      {"(x-1)^3(x-5) low", FromRoots(1, 1, 1, 5), 0, 3, 1, 1e-4},
      {"(x-1)^3(x-5) high", FromRoots(1, 1, 1, 5), 3, 10, 5, 1e-12},
      {"(x-2)^2(x-3)^2 low", FromRoots(2, 2, 3, 3), 0, 2.5, 2, 1e-7},
      {"(x-2)^2(x-3)^2 high", FromRoots(2, 2, 3, 3), 2.5, 10, 3, 1e-7},
      {"(x-1)(x-2)^2(x-3)", FromRoots(1, 2, 2, 3), 1.5, 2.5, 2, 1e-7},
      {"(x+7.3)^2(x-0.2)(x-9)", FromRoots(-7.3, -7.3, 0.2, 9), -10, 0, -7.3, 1e-6},
      // The test for R = 0 is relative to the coefficients: roots a thousandth apart near 0,
      // and a million apart.
      {"1234 thousandths", FromRoots(0.001, 0.002, 0.003, 0.004), 0, 0.01, 0.004, 1e-15},
      {"1234 thousandths low", FromRoots(0.001, 0.002, 0.003, 0.004), 0.0015, 0.0025, 0.002, 1e-15},
      {"1234 millions", FromRoots(1e6, 2e6, 3e6, 4e6), 0, 1e7, 4e6, 1e-5},
      {"close roots far out",
       FromRoots(-7.2212641428723465, -7.2851624331694609, -7.7856994683916572, -6.6134817583538208), -7.25, -7,
       -7.2212641428723465, 1e-9},
  };
  for (const Case& c : cases)
  {
    const double x = Solve(c.quartic, c.xmin, c.xmax);
    if (c.root == 0)
      EXPECT_EQ(0.0, x) << c.name;
    else
      EXPECT_NEAR(c.root, x, c.tolerance) << c.name;
  }
}

TEST(SolveQuartic, PressureFromDepth)
{
  // The UNESCO 1983 depth polynomial for 1000 m at latitude 45; reference root by bisection in
  // 50-digit arithmetic. The first candidate (about 198175) lies outside the bounds.
  const double x = std::pow(std::sin(45 / 57.29578), 2);
  const double g = 9.780318 * (1 + (5.2788e-3 + 2.36e-5 * x) * x);
  auto pressure = [&](double depth) {
    return SolveQuartic(-1.82e-15, 2.279e-10, -2.2512e-5, 9.72659 - 1.092e-6 * depth, -g * depth, 0, 3000);
  };
  EXPECT_NEAR(1010.6371930226418, pressure(1000), 1e-9);
  // Deeper than 3000 decibars: no root within the bounds.
  EXPECT_EQ(0.0, pressure(5000));
}

TEST(SolveQuartic, ReturnedValueIsAlwaysARoot)
{
  std::mt19937 random(12);
  std::uniform_real_distribution<double> uniform(-10, 10);
  for (int trial = 0; trial < 3000; ++trial)
  {
    const double scale = std::pow(10.0, uniform(random));
    double roots[4] = {uniform(random) * scale, uniform(random) * scale, uniform(random) * scale, 0};
    // Every third quartic has a double root.
    roots[3] = trial % 3 == 0 ? roots[0] : uniform(random) * scale;
    const double low = *std::min_element(roots, roots + 4);
    const double high = *std::max_element(roots, roots + 4);
    const double x =
        Solve(FromRoots(roots[0], roots[1], roots[2], roots[3], uniform(random)), low - scale, high + scale);
    double nearest = HUGE_VAL;
    for (double root : roots)
      nearest = std::min(nearest, std::fabs(x - root));
    const double spread = std::max(std::fabs(low), std::fabs(high));
    ASSERT_LE(nearest, (trial % 3 == 0 ? 1e-6 : 1e-9) * spread)
        << roots[0] << " " << roots[1] << " " << roots[2] << " " << roots[3] << " -> " << x;
  }
  // Two real roots and a complex pair, and two complex pairs only.
  for (int trial = 0; trial < 2000; ++trial)
  {
    const double r1 = uniform(random), r2 = uniform(random), m = uniform(random);
    const double w = std::fabs(uniform(random)) + 0.1;
    const double pair[3] = {1, -2 * m, m * m + w * w};
    const double realPair[3] = {1, -(r1 + r2), r1 * r2};
    const double complexPair[3] = {1, -2 * r1, r1 * r1 + w * w};
    double mixed[5] = {0, 0, 0, 0, 0}, none[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
        mixed[i + j] += realPair[i] * pair[j];
        none[i + j] += complexPair[i] * pair[j];
      }
    const double x = SolveQuartic(mixed[0], mixed[1], mixed[2], mixed[3], mixed[4], -11, 11);
    ASSERT_LE(std::min(std::fabs(x - r1), std::fabs(x - r2)), 1e-9) << r1 << " " << r2 << " " << m << " " << w;
    ASSERT_EQ(0.0, SolveQuartic(none[0], none[1], none[2], none[3], none[4], -11, 11)) << r1 << " " << m << " " << w;
  }
}

TEST(SolveQuartic, CubicRoot)
{
  using Complex = std::complex<double>;
  // A real number has its real cube root.
  EXPECT_EQ(0, CubicRoot(Complex(-8, 0)).imag());
  EXPECT_NEAR(-2, CubicRoot(Complex(-8, 0)).real(), 1e-15);
  EXPECT_EQ(0, CubicRoot(Complex(27, 0)).imag());
  EXPECT_NEAR(3, CubicRoot(Complex(27, 0)).real(), 1e-15);
  EXPECT_EQ(Complex(0, 0), CubicRoot(Complex(0, 0)));
  // Defined on the imaginary axis: the principal root.
  const Complex i8 = CubicRoot(Complex(0, 8));
  EXPECT_NEAR(std::sqrt(3.0), i8.real(), 1e-15);
  EXPECT_NEAR(1, i8.imag(), 1e-15);
  // With a negative real part, the negated principal root of -z: its argument is a third of
  // atan(imag / real).
  const Complex z(-1, 1);
  const Complex root = CubicRoot(z);
  EXPECT_LT(root.real(), 0);
  EXPECT_NEAR(std::atan(-1.0) / 3, std::atan(root.imag() / root.real()), 1e-15);
  for (double re = -3; re <= 3; re += 0.75)
    for (double im = -3; im <= 3; im += 0.75)
    {
      const Complex w(re, im);
      const Complex r = CubicRoot(w);
      EXPECT_NEAR(0, std::abs(r * r * r - w), 1e-14) << re << " " << im;
    }
}
} // namespace

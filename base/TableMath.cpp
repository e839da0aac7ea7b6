/*
 * Evaluates sine, cosine, arc tangent and natural logarithm with fixed-order polynomial kernels.
 * Sine and cosine share Reduce, which folds x into [-pi/4, pi/4] and picks a kernel and sign by
 * quadrant. Arc tangent maps |x| into a small interval and adds a stored angle. The logarithm
 * splits x into a power of two and a mantissa near 1.
 */
#include "base/TableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The polynomial coefficients and the split constants are the well-known minimax sets of Sun's
// freely distributable fdlibm.

namespace Quarnholt {

namespace {

// pi/2 in three pieces; the first two have trailing zero bits, so n * piece is exact for
// |n| < 2^20.
constexpr double kPio2Part1 = 1.57079632673412561417e+00;
constexpr double kPio2Part2 = 6.07710050630396597660e-11;
constexpr double kPio2Part3 = 2.02226624871116645580e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// sin and cos on [-pi/4, pi/4].
double KernelSin(double x) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  // Odd series: x plus x^3 times a polynomial in z, so a tiny x comes back unchanged.
  return x + v * (S1 + z * r);
}

double KernelCos(double x) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  // w = 1 - x^2/2 is rounded; (1 - w) - hz recovers that rounding error, which is added back with
  // the higher terms.
  return w + (((1.0 - w) - hz) + z * r);
}

// x = n * pi/2 + r with |r| <= pi/4; answers n mod 4.
int Reduce(double x, double& r) {
  // Example: x = 3 gives n = round(1.9099) = 2 and r = 3 - pi ≈ -0.1416, so TableSin returns
  // -KernelSin(r) ≈ 0.1411.
  const double n = std::nearbyint(x * kTwoOverPi);
  r = ((x - n * kPio2Part1) - n * kPio2Part2) - n * kPio2Part3;
  // The 64-bit cast keeps a negative n in two's complement, so n = -1 masks to 3, the quadrant
  // before 0.
  return static_cast<int>(static_cast<std::int64_t>(n) & 3);
}

}  // namespace

double TableSin(double x) {
  // Infinities and NaN give NaN before Reduce converts n to an integer.
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  double r = 0.0;
  switch (Reduce(x, r)) {
    case 0: return KernelSin(r);
    case 1: return KernelCos(r);
    case 2: return -KernelSin(r);
    default: return -KernelCos(r);
  }
}

double TableCos(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  double r = 0.0;
  switch (Reduce(x, r)) {
    case 0: return KernelCos(r);
    case 1: return -KernelSin(r);
    case 2: return -KernelCos(r);
    default: return KernelSin(r);
  }
}

double TableAtan(double x) {
  constexpr double kHigh[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                              9.82793723247329054082e-01, 1.57079632679489655800e+00};
  constexpr double kLow[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                             1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                           -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                           6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                           -3.65315727442169155270e-02, 1.62858201153657823623e-02};
  if (std::isnan(x)) return x;
  const bool negative = x < 0.0;
  double a = std::fabs(x);
  // The same sum that range 3 gives with a = 0.
  if (a >= 7.3786976294838206464e19) return negative ? -(kHigh[3] + kLow[3]) : kHigh[3] + kLow[3];  // 2^66
  // Each range maps a into a small interval and offsets the series by kHigh[range] + kLow[range];
  // x = 1 takes range 1, a = 0 and returns kHigh[1] + kLow[1].
  int range = -1;
  if (a < 0.4375) {
    if (a < 7.450580596923828125e-9) return x;  // 2^-27: atan(x) rounds to x
    // a keeps x's sign here, so the odd series is already negative for negative x and this range
    // skips the final negation.
    a = x;
  } else if (a < 1.1875) {
    if (a < 0.6875) {
      range = 0;
      a = (2.0 * a - 1.0) / (2.0 + a);
    } else {
      range = 1;
      a = (a - 1.0) / (a + 1.0);
    }
  } else if (a < 2.4375) {
    range = 2;
    a = (a - 1.5) / (1.0 + 1.5 * a);
  } else {
    range = 3;
    a = -1.0 / a;
  }
  const double z = a * a;
  const double w = z * z;
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (range < 0) return a - a * (s1 + s2);
  // kLow is subtracted inside the parentheses before kHigh is added, so its small correction is
  // not lost against the larger value.
  const double result = kHigh[range] - ((a * (s1 + s2) - kLow[range]) - a);
  return negative ? -result : result;
}

double TableLog(double x) {
  constexpr double kLn2High = 6.93147180369123816490e-01, kLn2Low = 1.90821492927058770002e-10;
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                   Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  // NaN and negative x give NaN; +0 and -0 give -infinity; +infinity returns itself.
  if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  int k = 0;
  if (x < std::numeric_limits<double>::min()) {  // subnormal: scale into the normal range
    x *= 18014398509481984.0;                    // 2^54
    k = -54;
  }
  // x = 2^k * m with m in [sqrt(2)/2, sqrt(2)), taken from the bits.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
  high += 0x3ff00000u - 0x3fe6a09eu;
  // Example: x = 1 yields k = 0 and m = 1, so f = 0 and the result is 0; x = 2 yields k = 1, m = 1
  // and kLn2High + kLn2Low.
  k += static_cast<int>(high >> 20) - 0x3ff;
  high = (high & 0x000fffffu) + 0x3fe6a09eu;
  bits = (std::uint64_t(high) << 32) | (bits & 0xffffffffu);
  double m;
  std::memcpy(&m, &bits, sizeof m);

  const double f = m - 1.0;
  const double hfsq = 0.5 * f * f;
  // With s = f/(2+f), 1+f = (1+s)/(1-s), so the logarithm is an odd series in s, split over z and
  // w as in TableAtan.
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  const double dk = k;
  // The small terms (k times the low part of ln 2, minus hfsq) are summed before f and k times the
  // high part, keeping their bits.
  return s * (hfsq + (t2 + t1)) + dk * kLn2Low - hfsq + f + dk * kLn2High;
}

}  // namespace Quarnholt

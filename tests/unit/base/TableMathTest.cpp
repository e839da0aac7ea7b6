/*
 * Measures TableSin, TableCos, TableAtan and TableLog against the long double standard functions.
 * Across fixed ranges, their error must stay within two units in the last place. Exact points,
 * atan's limits, and log's zero, negative and subnormal inputs must come out as stated.
 */
#include "base/TableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using Quarnholt::TableAtan;
using Quarnholt::TableCos;
using Quarnholt::TableLog;
using Quarnholt::TableSin;

namespace {

// Distance from the exact value in units of the last place; long double stands in for exact.
double UlpsFrom(double a, long double exact) {
  const double b = static_cast<double>(exact);
  // unit is the spacing of doubles just above |b|; for b = 1.0 that is 2^-52.
  const double unit = std::nextafter(std::fabs(b), std::numeric_limits<double>::infinity()) - std::fabs(b);
  return static_cast<double>(std::fabs(static_cast<long double>(a) - exact) / unit);
}

}  // namespace

TEST(TableMath, WithinTwoUnitsInTheLastPlaceOverTheTablesRanges) {
  const struct {
    const char* name;
    double (*ours)(double);
    long double (*exact)(long double);
    double from, to;
  } cases[] = {
      {"sin", TableSin, [](long double x) { return std::sin(x); }, -250.0, 250.0},
      {"cos", TableCos, [](long double x) { return std::cos(x); }, -250.0, 250.0},
      {"atan", TableAtan, [](long double x) { return std::atan(x); }, -40.0, 40.0},
      {"log", TableLog, [](long double x) { return std::log(x); }, 1e-6, 4.0},
  };
  for (const auto& c : cases) {
    double worst = 0.0;
    for (int i = 0; i <= 200000; ++i) {
      // There are 200001 evenly spaced points, both ends included; over sin's range of 500 that is
      // a step of 0.0025.
      const double x = c.from + (c.to - c.from) * i / 200000.0;
      const long double exact = c.exact(x);
      // Near a zero the relative error means nothing; there the absolute error counts, at most
      // a few units in the last place of 1e-3.
      if (std::fabs(exact) < 1e-3L) {
        // 5e-19 is about 2.3 units in the last place of 1e-3, whose spacing is 2^-62, roughly
        // 2.17e-19.
        ASSERT_LE(std::fabs(c.ours(x) - exact), 5e-19L) << c.name << " at " << x;
        continue;
      }
      worst = std::max(worst, UlpsFrom(c.ours(x), exact));
    }
    EXPECT_LE(worst, 2.0) << c.name;
  }
}

TEST(TableMath, ExactPointsAndEdges) {
  EXPECT_EQ(TableSin(0.0), 0.0);
  EXPECT_EQ(TableCos(0.0), 1.0);
  EXPECT_EQ(TableSin(std::numbers::pi / 2.0), 1.0);
  EXPECT_EQ(TableAtan(0.0), 0.0);
  EXPECT_EQ(TableAtan(1.0), std::numbers::pi / 4.0);
  // Huge arguments must give exactly the double nearest ±pi/2.
  EXPECT_EQ(TableAtan(1e300), std::numbers::pi / 2.0);
  EXPECT_EQ(TableAtan(-1e300), -std::numbers::pi / 2.0);
  EXPECT_EQ(TableLog(1.0), 0.0);
  // 0.00390625 is 2^-8, so the exact result is -8 ln 2 and must match bit for bit.
  EXPECT_EQ(TableLog(0.00390625), -8.0 * std::numbers::ln2);
  // The smallest subnormal only needs to come within 1e-12 of std::log.
  EXPECT_NEAR(TableLog(std::numeric_limits<double>::denorm_min()), std::log(std::numeric_limits<double>::denorm_min()),
              1e-12);
  EXPECT_EQ(TableLog(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(TableLog(-1.0)));
  EXPECT_TRUE(std::isnan(TableSin(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(TableAtan(std::numeric_limits<double>::quiet_NaN())));
}

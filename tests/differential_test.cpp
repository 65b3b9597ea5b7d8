// Compares number rendering and decimal input with the exact big-integer
// model in tests/reference over millions of values: random bit patterns,
// typical magnitudes, and values on or next to every kind of rounding
// boundary. The seed is fixed; SHISOKU_DIFFERENTIAL_COUNT sets how many
// values each generator draws (default 200000).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "dialogue/output/render_number.hpp"
#include "reference/reference.hpp"
#include "support/environment.hpp"
#include "support/stored_operand.hpp"

namespace shisoku {
namespace {

constexpr std::uint64_t kDefaultCount = 200000;
constexpr int kReportedMismatches = 10;

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::string Describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016" PRIx64 ")", value,
                Bits(value));
  return text;
}

// Reports the first few mismatches in full and counts the rest, so one
// systematic fault does not bury the output.
class DifferentialTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(mismatches_, 0u) << "of " << checked_ << " values";
  }

  void CheckRendering(double value) {
    ++checked_;
    const std::string expected = reference::RenderReference(value);
    const RenderedNumber rendered = RenderNumber(value);
    if (rendered.view() == expected) return;
    if (++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << "RenderNumber(" << Describe(value) << ")\n  gives "
                    << rendered.view() << "\n  model " << expected;
    }
  }

  // Checks the value, its neighbours and their negatives.
  void CheckRenderingAround(double value) {
    for (const double v : {std::nextafter(value, -HUGE_VAL), value,
                           std::nextafter(value, HUGE_VAL)}) {
      if (!std::isfinite(v)) continue;
      CheckRendering(v);
      CheckRendering(-v);
    }
  }

  void CheckDecimal(std::uint64_t digits, int scale, bool negative) {
    ++checked_;
    const std::string text = digits == 0 ? "" : std::to_string(digits);
    const double got = test::StoredOperand(text, scale, negative);
    const double expected =
        reference::DecimalReference(digits, scale, negative);
    if (Bits(got) == Bits(expected)) return;
    if (++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << "DecimalToExtended(" << (negative ? "-" : "")
                    << (text.empty() ? "0" : text) << "e" << scale
                    << ") stored as a double\n  gives " << Describe(got)
                    << "\n  model " << Describe(expected)
                    << "\n  (rounded once: "
                    << Describe(reference::DecimalReferenceSingle(digits, scale,
                                                                  negative))
                    << ")";
    }
  }

  // Decimals of 15 to 19 digits at and just around the binary value
  // (significand + plus_half / 2) x 2^exponent.
  void CheckDecimalsAround(std::uint64_t significand, bool plus_half,
                           int exponent, int min_scale, int max_scale) {
    constexpr std::uint64_t kMaxDigits = 9999999999999999999u;
    for (int count = 15; count <= 19; ++count) {
      const reference::Decimal below =
          reference::DecimalAtOrBelow(significand, plus_half, exponent, count);
      if (below.scale < min_scale || below.scale > max_scale) continue;
      for (int delta = -2; delta <= 2; ++delta) {
        const std::uint64_t digits = below.digits + delta;
        if (digits == 0 || digits > kMaxDigits) continue;
        CheckDecimal(digits, below.scale, (digits & 4) != 0);
      }
    }
  }

  // Decimals close to the values that decide the roundings near d.
  void CheckDecimalsNearDouble(double d, int min_scale, int max_scale) {
    if (!std::isfinite(d) || d <= 0) return;
    const reference::RoundingPoints near = reference::RoundingPointsNear(d);
    for (const reference::BinaryPoint& p : near.points) {
      CheckDecimalsAround(p.significand, p.plus_half, near.exponent, min_scale,
                          max_scale);
    }
  }

  std::mt19937_64 rng_{20240611};
  const std::uint64_t count_ =
      test::CountFromEnvironment("SHISOKU_DIFFERENTIAL_COUNT", kDefaultCount);

 private:
  std::uint64_t checked_ = 0;
  std::uint64_t mismatches_ = 0;
};

// --- Rendering -----------------------------------------------------------

TEST_F(DifferentialTest, RenderingRandomBitPatterns) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const double value = std::bit_cast<double>(rng_());
    if (std::isfinite(value)) CheckRendering(value);
  }
}

TEST_F(DifferentialTest, RenderingTypicalMagnitudes) {
  std::uniform_int_distribution<int> binade(-40, 80);
  std::uniform_int_distribution<int> digit_count(1, 17);
  std::uniform_int_distribution<int> decimals(0, 8);
  for (std::uint64_t i = 0; i < count_; ++i) {
    // Any double between 2^-40 and 2^81.
    const std::uint64_t fraction = rng_() >> 12;
    const auto biased = static_cast<std::uint64_t>(1023 + binade(rng_));
    CheckRendering(std::bit_cast<double>((biased << 52) | fraction));
    // Typed numbers with a few decimals, and their sum, difference and
    // product.
    std::uint64_t limit = 1;
    for (int d = digit_count(rng_); d > 0; --d) limit *= 10;
    const double a =
        static_cast<double>(rng_() % limit) / std::pow(10.0, decimals(rng_));
    const double b =
        static_cast<double>(rng_() % limit) / std::pow(10.0, decimals(rng_));
    CheckRendering(a);
    CheckRendering(a + b);
    CheckRendering(a - b);
    CheckRendering(a * b);
  }
}

// Exact halves of the unit 10^t are dyadic only for t <= 2: odd multiples
// of 1/16 below 10^12, then of 1/8, 1/4, 1/2, 5 and 50 in the next
// decades; that is odd x 5^max(t,0) x 2^(t-1).
TEST_F(DifferentialTest, RenderingExactHalvesOfTheUnit) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const int t = static_cast<int>(rng_() % 6) - 3;
    const std::uint64_t five = t == 2 ? 25 : t == 1 ? 5 : 1;
    const double step = std::ldexp(static_cast<double>(five), t - 1);
    const double low = t == -3 ? 0.0 : std::pow(10.0, t + 14);
    // odd x five must stay below 2^53 to be exact.
    const double high = std::min(t == -3 ? 1e12 : std::pow(10.0, t + 15),
                                 std::ldexp(1.0, 52 + t));
    const auto first = static_cast<std::uint64_t>(std::ceil(low / step));
    const auto last = static_cast<std::uint64_t>(high / step);
    std::uint64_t odd = first + rng_() % (last - first);
    // Small values as often as large ones for the 10^-3 unit.
    if (t == -3 && rng_() % 2 == 0) odd = (rng_() >> 24) >> (rng_() % 40);
    odd |= 1;
    const double value = std::ldexp(static_cast<double>(odd * five), t - 1);
    if (value >= low && value < high) CheckRenderingAround(value);
  }
}

// Halfway points that are not doubles: their nearest doubles fall on
// either side, at every magnitude up to the largest double.
TEST_F(DifferentialTest, RenderingNearestToHalves) {
  std::uniform_int_distribution<int> magnitude(-4, 308);
  for (std::uint64_t i = 0; i < count_ / 4; ++i) {
    const int e = magnitude(rng_);
    const int unit = e <= 11 ? -3 : e - 14;
    // A random decimal of magnitude 10^e whose last digit, at unit / 10,
    // is 5.
    const int digits = e - unit + 1;  // up to the unit
    std::string text;
    for (int d = 0; d < digits; ++d) {
      const auto digit = static_cast<char>('0' + rng_() % 10);
      text += (d == 0 && digit == '0') ? '1' : digit;
    }
    if (rng_() % 4 == 0) {
      // Nines carry into a new leading digit when rounded up.
      for (std::size_t d = 0; d < text.size(); ++d) text[d] = '9';
    }
    text += "5e" + std::to_string(unit - 1);
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isfinite(value)) CheckRenderingAround(value);
  }
}

TEST_F(DifferentialTest, RenderingSubnormals) {
  for (std::uint64_t i = 0; i < count_ / 4; ++i) {
    const std::uint64_t fraction = (rng_() >> 12) >> (rng_() % 52);
    CheckRendering(std::bit_cast<double>(fraction));
    CheckRendering(-std::bit_cast<double>(fraction));
  }
}

TEST_F(DifferentialTest, RenderingPowersOfTenAndExtremes) {
  for (int p = -330; p <= 308; ++p) {
    const std::string text = "1e" + std::to_string(p);
    const double power = std::strtod(text.c_str(), nullptr);
    CheckRenderingAround(power);
    CheckRenderingAround(std::nextafter(std::nextafter(power, 0.0), 0.0));
    CheckRenderingAround(
        std::nextafter(std::nextafter(power, HUGE_VAL), HUGE_VAL));
  }
  using limits = std::numeric_limits<double>;
  for (const double value :
       {0.0, limits::denorm_min(), limits::min(), limits::max(), 0.0005, 0.0015,
        999999999999.9995, 999999999999999.5, 9007199254740992.0}) {
    CheckRenderingAround(value);
  }
}

// --- Decimal input -------------------------------------------------------

TEST_F(DifferentialTest, DecimalRandomFields) {
  std::uniform_int_distribution<int> digit_count(1, 19);
  std::uniform_int_distribution<int> scale(-27, 27);
  for (std::uint64_t i = 0; i < count_; ++i) {
    std::uint64_t limit = 1;
    for (int d = digit_count(rng_); d > 0; --d) limit *= 10;
    std::uint64_t digits = rng_() % limit;
    if (rng_() % 8 == 0) {
      // Short numbers padded with zeros, as typed: 120000 or 0.5000.
      while (digits != 0 && digits <= 999999999999999999u / 10 &&
             rng_() % 4 != 0) {
        digits *= 10;
      }
    }
    CheckDecimal(digits, scale(rng_), (rng_() & 1) != 0);
  }
}

TEST_F(DifferentialTest, DecimalNearRoundingBoundaries) {
  // Doubles whose 19-digit decimals keep the scale within -27..27.
  std::uniform_int_distribution<int> binade(-70, 150);
  for (std::uint64_t i = 0; i < count_ / 100; ++i) {
    const auto biased = static_cast<std::uint64_t>(1023 + binade(rng_));
    const double d = std::bit_cast<double>((biased << 52) | (rng_() >> 12));
    CheckDecimalsNearDouble(d, -27, 27);
  }
  // Integers from 2^53 on, whose 53-bit middles are short exact decimals.
  for (std::uint64_t i = 0; i < count_ / 100; ++i) {
    const auto biased = static_cast<std::uint64_t>(1023 + 53 + rng_() % 14);
    const double d = std::bit_cast<double>((biased << 52) | (rng_() >> 12));
    CheckDecimalsNearDouble(d, -27, 27);
  }
}

// Exponents well past the double range: subnormal results, underflow to
// zero and overflow to infinity, all decided after the 64-bit rounding.
TEST_F(DifferentialTest, DecimalWideScales) {
  std::uniform_int_distribution<int> digit_count(1, 19);
  std::uniform_int_distribution<int> scale(-400, 400);
  for (std::uint64_t i = 0; i < count_ / 4; ++i) {
    std::uint64_t limit = 1;
    for (int d = digit_count(rng_); d > 0; --d) limit *= 10;
    CheckDecimal(rng_() % limit, scale(rng_), (rng_() & 1) != 0);
  }
  for (std::uint64_t i = 0; i < count_ / 400; ++i) {
    // Any positive finite double, and more of the subnormal ones.
    const std::uint64_t bits = rng_() >> 1;
    CheckDecimalsNearDouble(std::bit_cast<double>(bits), -400, 400);
    CheckDecimalsNearDouble(std::bit_cast<double>(bits >> 12), -400, 400);
  }
  using limits = std::numeric_limits<double>;
  CheckDecimalsNearDouble(limits::max(), -400, 400);
  CheckDecimalsNearDouble(limits::min(), -400, 400);
  CheckDecimalsNearDouble(limits::denorm_min(), -400, 400);
}

}  // namespace
}  // namespace shisoku

// One operation on two doubles as the working precision takes it, its
// value alone: both widened exactly, the exact result rounded to 64 bits,
// then to 53, each to nearest with ties to even. Taken from the host's own
// double operation, which rounds once to 53 bits.
//
// The two roundings give another double than the one rounding only when
// the exact result lies within half a 64-bit unit of a point halfway
// between two doubles: rounding to 64 bits puts it on that point, and the
// tie goes to the even neighbour. Since the host's result is the neighbour
// nearer the exact one, that happens only when the host's result is odd,
// and the twice-rounded result is then one unit further in the direction
// of the exact remainder. So each step here computes the host's result,
// its remainder without rounding, and moves it by a unit when it must:
//
//   (1 + 2^-52) + (2^-53 - 2^-66): once rounded 1 + 2^-52, the sum being
//   below the halfway point 1 + 3 x 2^-53; twice rounded 1 + 2^-51, since
//   it is within 2^-64 of that point and 1 + 2^-52 is odd.
//
// Each returns false, with nothing stored, unless the operands are normal
// (for a sum, finite) and the host's result lies from 2^-959 up to below
// 2^1018: there no step underflows or overflows, at 53 or 64 bits, and
// every remainder is exact. The caller then takes the steps one by one.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include "console/number_formats/double_bits.hpp"
#include "console/number_formats/extended_bits.hpp"
#include "console/number_formats/uint128.hpp"

namespace shisoku::twice_rounded {

// A host that evaluates doubles with more precision (the x87 in 32-bit
// code) already rounds twice, and its own way: there every step returns
// false.
inline constexpr bool kHostRoundsOnce =
    std::numeric_limits<double>::is_iec559 &&
    (FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1);

namespace detail {

inline std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Exponent fields 64 to 2040: 2^-959 up to below 2^1018.
inline bool InRange(std::uint64_t result_bits) {
  return DoubleExponent(result_bits) - 64 < 2040 - 64 + 1;
}
inline bool IsNormal(std::uint64_t bits) {
  return DoubleExponent(bits) - 1 < 2046;
}

// What a product or a quotient needs to be taken from the host's step.
inline bool Takes(std::uint64_t x_bits, std::uint64_t y_bits,
                  std::uint64_t result_bits) {
  return kHostRoundsOnce && IsNormal(x_bits) && IsNormal(y_bits) &&
         InRange(result_bits);
}

inline std::uint64_t AbsoluteValue(std::int64_t remainder) {
  return static_cast<std::uint64_t>(remainder < 0 ? -remainder : remainder);
}

// The host's result moved one unit away from zero (up) or toward it, when
// `moves`.
inline double Moved(std::uint64_t result_bits, bool moves, bool up) {
  const std::uint64_t step = moves ? (up ? 1 : ~std::uint64_t{0}) : 0;
  return std::bit_cast<double>(result_bits + step);
}

// For a result significand with the exact value significand + remainder /
// 2^shift units, |remainder| at most half a unit (2^(shift - 1)): whether
// two roundings move it. The halfway point on the remainder's side is
// 2^(shift - 1) - |remainder| away; half a 64-bit unit is 2^(shift - 12).
inline bool TwiceMoves(std::uint64_t significand, std::int64_t remainder,
                       int shift) {
  const std::uint64_t to_halfway =
      (std::uint64_t{1} << (shift - 1)) - AbsoluteValue(remainder);
  const std::uint64_t half_a_64_bit_unit = std::uint64_t{1}
                                           << (shift - 1 - kBitsBelowDouble);
  return (significand & 1) != 0 && to_halfway <= half_a_64_bit_unit;
}

}  // namespace detail

inline bool Add(double x, double y, double& z) {
  using namespace detail;
  const double sum = x + y;
  // The sum's rounding error, exactly (the classic two-sum: six operations,
  // no comparison).
  const double x_part = sum - y;
  const double y_part = sum - x_part;
  const double error = (x - x_part) + (y - y_part);
  const std::uint64_t sum_bits = Bits(sum);
  if (!kHostRoundsOnce || !InRange(sum_bits)) return false;
  // With an odd sum the error is below half a unit, 2^(field - 1076); it
  // moves the sum when it is at least that less half a 64-bit unit: from
  // 2^(field - 1077) x (2 - 2^-10) up, the double with field - 54 and the
  // top ten fraction bits set.
  const std::uint64_t error_bits = Bits(error);
  const std::uint64_t threshold = (DoubleExponent(sum_bits) - 54)
                                      << kDoubleFractionBits |
                                  0x000F'FC00'0000'0000;
  const bool moves =
      (sum_bits & 1) != 0 && (error_bits & ~kDoubleSign) >= threshold;
  z = Moved(sum_bits, moves, ((sum_bits ^ error_bits) & kDoubleSign) == 0);
  return true;
}

inline bool Subtract(double x, double y, double& z) { return Add(x, -y, z); }

inline bool Multiply(double x, double y, double& z) {
  using namespace detail;
  const double product = x * y;
  const std::uint64_t x_bits = Bits(x);
  const std::uint64_t y_bits = Bits(y);
  const std::uint64_t product_bits = Bits(product);
  if (!Takes(x_bits, y_bits, product_bits)) return false;
  // The exact product is exact * 2^(x field + y field - 2150) and the
  // host's significand * 2^(product field - 1075): the product's units are
  // 2^shift of the exact one's, shift 52 to 54.
  const Uint128 exact = static_cast<Uint128>(DoubleSignificand(x_bits)) *
                        DoubleSignificand(y_bits);
  const std::uint64_t significand = DoubleSignificand(product_bits);
  const int shift =
      static_cast<int>(DoubleExponent(product_bits)) -
      static_cast<int>(DoubleExponent(x_bits) + DoubleExponent(y_bits)) +
      kDoubleUnitBias;
  const auto remainder = static_cast<std::int64_t>(static_cast<std::uint64_t>(
      exact - (static_cast<Uint128>(significand) << shift)));
  z = Moved(product_bits, TwiceMoves(significand, remainder, shift),
            remainder > 0);
  return true;
}

inline bool Divide(double x, double y, double& z) {
  using namespace detail;
  const double quotient = x / y;
  const std::uint64_t x_bits = Bits(x);
  const std::uint64_t y_bits = Bits(y);
  const std::uint64_t quotient_bits = Bits(quotient);
  if (!Takes(x_bits, y_bits, quotient_bits)) return false;
  // x / y is (x significand x 2^shift / y significand) units of the
  // quotient's significand, shift 51 to 53; the remainder of that division
  // is below the divisor, under 2^53.
  const std::uint64_t divisor = DoubleSignificand(y_bits);
  const std::uint64_t significand = DoubleSignificand(quotient_bits);
  const int shift =
      static_cast<int>(DoubleExponent(x_bits)) -
      static_cast<int>(DoubleExponent(y_bits) + DoubleExponent(quotient_bits)) +
      kDoubleUnitBias;
  const auto remainder = static_cast<std::int64_t>(static_cast<std::uint64_t>(
      (static_cast<Uint128>(DoubleSignificand(x_bits)) << shift) -
      static_cast<Uint128>(significand) * divisor));
  // The halfway point is (divisor / 2 - |remainder|) / divisor units away,
  // half a 64-bit unit 2^-12 of one; no quotient lies on the point itself.
  const bool moves =
      (significand & 1) != 0 &&
      (divisor - 2 * AbsoluteValue(remainder)) << kBitsBelowDouble <= divisor;
  z = Moved(quotient_bits, moves, remainder > 0);
  return true;
}

}  // namespace shisoku::twice_rounded

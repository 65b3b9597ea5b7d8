// A slow, plainly exact model of number rendering and of decimal input,
// used as an oracle by the differential tests and fuzz targets.
//
// Everything here is computed with exact big-integer arithmetic; the only
// floating-point operations are taking a double apart into its bits and
// building one from bits. It shares no code with the program itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace shisoku::reference {

// The result-line text of a finite double: the exact binary value rounded
// to a multiple of 10^-3, or of 10^(E-14) when 10^E <= |value| < 10^(E+1)
// with E >= 12, halfway cases away from zero; positions below the unit are
// zeros, three decimals always, and no "-" when the rounded value is zero.
std::string RenderReference(double value);

// digits x 10^scale rounded to nearest-even at 64 significant bits, and
// that result rounded to nearest-even at double precision (subnormals and
// overflow to infinity included), then negated when `negative` (zero
// becomes -0.0). The 64-bit step is unbounded in exponent, which matches
// the double-extended format for |scale| up to a few thousand.
double DecimalReference(std::uint64_t digits, int scale, bool negative);

// The same value rounded once, straight to double precision. Where it
// differs from DecimalReference the double rounding mattered.
double DecimalReferenceSingle(std::uint64_t digits, int scale, bool negative);

// A decimal number digits x 10^scale.
struct Decimal {
  std::uint64_t digits = 0;
  int scale = 0;
};

// The positive binary value (significand + (plus_half ? 1/2 : 0)) x
// 2^exponent truncated to `significant_digits` (1..19) decimal digits: the
// largest such decimal at or below it. Used to find decimal inputs close
// to rounding boundaries. `significand` must not be zero.
Decimal DecimalAtOrBelow(std::uint64_t significand, bool plus_half,
                         int exponent, int significant_digits);

// A binary value (significand + (plus_half ? 1/2 : 0)) x 2^exponent.
struct BinaryPoint {
  std::uint64_t significand;
  bool plus_half;
};

// The values that decide the two roundings near a positive finite double
// d = q x 2^exponent (q a 64-bit significand): d itself, the middle between
// d and the next double (where a tie left by the first rounding is the
// second rounding's trap), and the 64-bit middles next to both.
struct RoundingPoints {
  std::array<BinaryPoint, 6> points;
  int exponent;
};
RoundingPoints RoundingPointsNear(double d);

}  // namespace shisoku::reference

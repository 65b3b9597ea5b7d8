// The fields of a double as its 64 bits hold them, whatever the host's byte
// order: the sign in bit 63, an 11-bit biased exponent (bias 1023) and a
// 52-bit fraction, above which a normal value has an implicit leading 1.
// Exponent field 0 holds zero and the subnormals, 0x7FF infinity and NaN.
//
// Everything that takes a double apart does it with the names below.
#pragma once

#include <cstdint>

namespace shisoku {

inline constexpr int kDoubleSignBit = 63;
inline constexpr int kDoubleFractionBits = 52;
// The fraction and the implicit leading 1.
inline constexpr int kDoubleSignificandBits = kDoubleFractionBits + 1;
inline constexpr int kDoubleBias = 1023;
inline constexpr std::uint64_t kDoubleMaxBiased = 0x7FF;
inline constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << kDoubleSignBit;
inline constexpr std::uint64_t kDoubleFraction =
    (std::uint64_t{1} << kDoubleFractionBits) - 1;
// The leading 1 of a normal value, implicit in the format.
inline constexpr std::uint64_t kDoubleImplicitBit = kDoubleFraction + 1;
// Infinity's bits, which are also the exponent field's mask.
inline constexpr std::uint64_t kDoubleInfinity = kDoubleMaxBiased
                                                 << kDoubleFractionBits;
// The fraction's top bit, set in a quiet NaN.
inline constexpr std::uint64_t kDoubleQuietBit = kDoubleImplicitBit >> 1;

// The exponents of the least and the greatest normal value: 2^-1022 and
// 2^1023, exponent fields 1 and 2046.
inline constexpr int kDoubleMinExponent = 1 - kDoubleBias;
inline constexpr int kDoubleMaxExponent =
    static_cast<int>(kDoubleMaxBiased) - 1 - kDoubleBias;
// A normal value is its significand, an integer of 53 bits, times
// 2^(exponent field - kDoubleUnitBias): 1075.
inline constexpr int kDoubleUnitBias = kDoubleBias + kDoubleFractionBits;
// The unit of a subnormal's fraction, the least exponent a double's bits
// can weigh: 2^-1074.
inline constexpr int kDoubleLeastExponent = 1 - kDoubleUnitBias;

// The one decode of a double's bits.
constexpr bool DoubleIsNegative(std::uint64_t bits) {
  return (bits & kDoubleSign) != 0;
}
// The biased exponent field: the sign shifted out above, the fraction
// below. Written so, the magnitude doubled (bits << 1), which the renderer
// compares as well, is computed once for both.
constexpr std::uint64_t DoubleExponent(std::uint64_t bits) {
  return (bits << 1) >> (kDoubleFractionBits + 1);
}
constexpr std::uint64_t DoubleFraction(std::uint64_t bits) {
  return bits & kDoubleFraction;
}
// The fraction with the implicit leading 1: a normal value's significand.
constexpr std::uint64_t DoubleSignificand(std::uint64_t bits) {
  return DoubleFraction(bits) | kDoubleImplicitBit;
}
// The sign bit of a double, set when `negative`.
constexpr std::uint64_t DoubleSignBit(bool negative) {
  return static_cast<std::uint64_t>(negative) << kDoubleSignBit;
}

static_assert(kDoubleImplicitBit == std::uint64_t{1} << kDoubleFractionBits);
static_assert(kDoubleInfinity == 0x7FF0000000000000);
static_assert((kDoubleSign | kDoubleInfinity | kDoubleFraction) == ~0ull);
static_assert(kDoubleMinExponent == -1022 && kDoubleMaxExponent == 1023 &&
              kDoubleUnitBias == 1075 && kDoubleLeastExponent == -1074);

}  // namespace shisoku

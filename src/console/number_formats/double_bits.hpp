// The fields of a double as its 64 bits hold them, whatever the host's byte
// order: the sign in bit 63, an 11-bit biased exponent (bias 1023) and a
// 52-bit fraction, above which a normal value has an implicit leading 1.
// Exponent field 0 holds zero and the subnormals, 0x7FF infinity and NaN.
#pragma once

#include <cstdint>

namespace shisoku {

inline constexpr int kDoubleFractionBits = 52;
inline constexpr int kDoubleBias = 1023;
inline constexpr std::uint64_t kDoubleMaxBiased = 0x7FF;
inline constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kDoubleFraction = (std::uint64_t{1} << 52) - 1;
// The leading 1 of a normal value, implicit in the format.
inline constexpr std::uint64_t kDoubleImplicitBit = kDoubleFraction + 1;
// Infinity's bits, which are also the exponent field's mask.
inline constexpr std::uint64_t kDoubleInfinity = 0x7FF0000000000000;
// The fraction's top bit, set in a quiet NaN.
inline constexpr std::uint64_t kDoubleQuietBit = kDoubleImplicitBit >> 1;

// The biased exponent field.
constexpr std::uint64_t DoubleExponent(std::uint64_t bits) {
  return bits >> 52 & kDoubleMaxBiased;
}

static_assert(kDoubleImplicitBit == std::uint64_t{1} << kDoubleFractionBits);
static_assert(kDoubleInfinity == kDoubleMaxBiased << kDoubleFractionBits);
static_assert((kDoubleSign | kDoubleInfinity | kDoubleFraction) == ~0ull);

}  // namespace shisoku

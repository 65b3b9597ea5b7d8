// A typed decimal number rounded once to the double-extended format, in
// integer arithmetic alone: the same bits and flags on every processor.
//
//   DecimalToExtended({"1", 0})    1, exact
//   DecimalToExtended({"1", -1})   0.1: significand 0xCCCCCCCCCCCCCCCD,
//                                  biased exponent 0x3FFB, inexact
//   DecimalToExtended({"1", 5000}) infinity, overflow and inexact
//   DecimalToExtended({"", 9})     +0, no flags
#pragma once

#include <cstdint>
#include <string_view>

#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"

namespace shisoku {

struct DecimalNumber {
  // The significant digits as ASCII, leading zeros removed (may be empty,
  // which means zero). At most 255 of them.
  std::string_view digits;
  // The value is digits x 10^scale. Exponents too large to matter are
  // clamped, so this never overflows.
  std::int64_t scale = 0;
};

// The magnitude of `number` rounded once to the double-extended format
// (64-bit significand, nearest, ties to even). Raises inexact when the
// rounding changed the value; overflow and inexact with infinity beyond the
// largest finite value; underflow and inexact when the rounded result is
// below 2^-16382 (tininess after rounding, as the x87 detects it) and not
// exact. The sign bit is always clear.
Flagged<ExtendedBits> DecimalToExtended(const DecimalNumber& number);

// The same rounding, for the common short field whose digits are already
// an integer: significand x 10^scale, with significand below 10^19 and
// scale in -kMaxShortScale .. kMaxShortScale.
//
//   ShortDecimalToExtended(1, -1)    0.1, as DecimalToExtended({"1", -1})
//   ShortDecimalToExtended(0, 5)     +0, no flags
inline constexpr int kMaxShortScale = 27;

// ShortDecimalToExtended's result in two 64-bit words, which come back in
// registers where the 24-byte Flagged<ExtendedBits> goes through memory
// and costs the function a frame: the biased exponent in bits 0..15 and
// the flags from bit 16 up.
struct PackedExtended {
  std::uint64_t significand;
  std::uint64_t exponent_and_flags;
};
PackedExtended ShortDecimalToPacked(std::uint64_t significand, int scale);

inline Flagged<ExtendedBits> ShortDecimalToExtended(std::uint64_t significand,
                                                    int scale) {
  const PackedExtended packed = ShortDecimalToPacked(significand, scale);
  return {{static_cast<std::uint16_t>(packed.exponent_and_flags),
           packed.significand},
          static_cast<FloatFlags>(packed.exponent_and_flags >> 16)};
}

// The same by exact division alone, where the one above multiplies by a
// truncated power and falls back on this only near a rounding boundary.
// Slower; the tests and the fuzzer compare the one above with it.
Flagged<ExtendedBits> ShortDecimalToExtendedExactly(std::uint64_t significand,
                                                    int scale);

}  // namespace shisoku

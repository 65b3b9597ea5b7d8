// A typed decimal number rounded once to the double-extended format, in
// integer arithmetic alone: the same bits and flags on every processor.
// The digits come as a scan of the typed text leaves them: those before
// the point, those after it, and all of them as one integer.
//
//   DecimalToExtended(1, "1", "", 0)     1, exact
//   DecimalToExtended(1, "0", "1", -1)   0.1: significand 0xCCCCCCCCCCCCCCCD,
//                                        biased exponent 0x3FFB, inexact
//   DecimalToExtended(1, "1", "", 5000)  infinity, overflow and inexact
//   DecimalToExtended(0, "", "", 9)      +0, no flags
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/decimal_compare.hpp"
#include "console/working_precision/float_flags.hpp"
#include "console/working_precision/packed_extended.hpp"

namespace shisoku {

// The short decimals: at most 19 digits, leading zeros included, so that
// their integer is exact in 64 bits, and a scale of at most this either
// way. They take the short route by multiplication; every other decimal
// but zero takes the general one.
inline constexpr std::ptrdiff_t kMaxShortDigits = 19;
inline constexpr int kMaxShortScale = 27;

// DecimalToExtended's two routes, here because it is inline. Only it
// chooses between them; the tests hold one route against another.
namespace decimal_route {

// The short route: significand x 10^scale, significand below 10^19 and
// scale within kMaxShortScale; zero at any scale. Its result comes packed
// in two words (packed_extended.hpp).
PackedExtended ShortDecimalToPacked(std::uint64_t significand, int scale);

inline Flagged<ExtendedBits> ShortDecimalToExtended(std::uint64_t significand,
                                                    int scale) {
  return Unpacked(ShortDecimalToPacked(significand, scale));
}

// The general route, for any other decimal.
Flagged<ExtendedBits> LongDecimalToExtended(std::string_view integer_digits,
                                            std::string_view fraction_digits,
                                            std::int64_t scale);

// The short route by exact division alone, where ShortDecimalToPacked
// multiplies by a truncated power and falls back on this only near a
// rounding boundary. Slower; the tests and the fuzzer compare the two.
// `significand` is not zero.
Flagged<ExtendedBits> ShortDecimalToExtendedExactly(std::uint64_t significand,
                                                    int scale);

}  // namespace decimal_route

// The magnitude of (integer_digits fraction_digits) x 10^scale rounded once
// to the double-extended format (64-bit significand, nearest, ties to
// even). `significand` is the integer that all the digits spell, exact for
// up to 19 of them and wrapped modulo 2^64 beyond; the digits are ASCII, at
// most kMaxDecimalDigits in all, and exponents too large to matter may be
// clamped. Raises inexact when the rounding changed the value; overflow and
// inexact with infinity beyond the largest finite value; underflow and
// inexact when the rounded result is below 2^-16382 (tininess after
// rounding, as the x87 detects it) and not exact. The sign bit is always
// clear.
//
// On the path of every operand, so inline: only the digit count and the
// scale are tested here, and the common short decimal goes straight on.
inline Flagged<ExtendedBits> DecimalToExtended(std::uint64_t significand,
                                               std::string_view integer_digits,
                                               std::string_view fraction_digits,
                                               std::int64_t scale) {
  const auto digits = static_cast<std::ptrdiff_t>(integer_digits.size() +
                                                  fraction_digits.size());
  if (digits > kMaxShortDigits ||
      (significand != 0 && (scale < -kMaxShortScale || scale > kMaxShortScale)))
      [[unlikely]] {
    return decimal_route::LongDecimalToExtended(integer_digits, fraction_digits,
                                                scale);
  }
  return decimal_route::ShortDecimalToExtended(significand,
                                               static_cast<int>(scale));
}

}  // namespace shisoku

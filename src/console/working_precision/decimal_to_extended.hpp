// A typed decimal number rounded once to the double-extended format.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/working_precision/extended_bits.hpp"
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

// The magnitude of `number` rounded to 64 significant bits, with the flags
// of that rounding: inexact, and overflow (the result is then infinite)
// when the value lies beyond the double-extended range.
Flagged<ExtendedBits> DecimalToExtended(const DecimalNumber& number);

}  // namespace shisoku

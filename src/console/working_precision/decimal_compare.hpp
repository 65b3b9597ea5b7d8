// Exact comparison of a decimal number with a binary one, for the roundings
// that an approximation cannot decide.
//
//   CompareDecimalWithBinary("5", -1, 1, -1)  == 0   0.5 against 1 x 2^-1
//   CompareDecimalWithBinary("1", -1, 1, -4)  >  0   0.1 against 1/16
//   CompareDecimalWithBinary("1", -1, 0, 0)   >  0   anything against zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/number_formats/uint128.hpp"

namespace shisoku {

// The most digits a decimal may have, leading zeros included: the
// conversion takes no more, and the comparison is sized for them.
inline constexpr std::size_t kMaxDecimalDigits = 255;

}  // namespace shisoku

namespace shisoku::exact {

// The sign of digits x 10^scale - binary x 2^exponent: negative, zero or
// positive. `digits` are ASCII decimal digits, at most kMaxDecimalDigits
// and not all zero (a zero never needs the comparison), and |scale| is at
// most 5631 (the table of powers of five ends there); the caller keeps
// both values within the double-extended range or near it (binary
// exponents of about -16500 to 16400), which bounds the work and the
// storage (three integers of 2 KiB on the stack).
int CompareDecimalWithBinary(std::string_view digits, std::int64_t scale,
                             Uint128 binary, std::int64_t exponent);

}  // namespace shisoku::exact

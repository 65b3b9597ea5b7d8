// The value of a typed decimal number, computed in the working precision.
//
// A field's exact decimal value is rounded once to a 64-bit significand
// (long double, the IEEE double-extended format) and only then, by the
// caller's store, to a double: two roundings, both to nearest with ties to
// even. 982e-8 therefore becomes 9.8200000000000008e-06, not the nearest
// double 9.8199999999999992e-06.
#pragma once

#include <cstdint>
#include <string_view>

namespace shisoku {

struct DecimalNumber {
  // The significant digits as ASCII, leading zeros removed (may be empty,
  // which means zero). At most 255 of them.
  std::string_view digits;
  // The value is digits x 10^scale. Exponents too large to matter are
  // clamped, so this never overflows.
  std::int64_t scale = 0;
};

// The magnitude of `number` rounded to 64 significant bits. Raises the
// floating-point flags of that rounding: inexact, and overflow (the result
// is then infinite) when the value lies beyond the double-extended range.
// The value is never negative; the caller applies the sign.
long double WorkingValue(const DecimalNumber& number);

}  // namespace shisoku

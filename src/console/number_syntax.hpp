// The syntax of a typed operand, the number field, and the decimal value
// it stands for:
//
//   [+|-] digits [. digits] [e|E [+|-] digits]
//
// every part optional, at most 255 characters; missing digits count as
// zero.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/character_class.hpp"
#include "console/input_stream.hpp"

namespace shisoku {

inline constexpr std::size_t kMaxFieldLength = 255;
static_assert(kMaxFieldLength <= InputStream::kMaxKept + 1,
              "a field the scan has not finished fits in what Refill keeps");

// Exponent digits beyond this cannot change whether the value is zero,
// finite or too large, so the exponent saturates here and never overflows.
inline constexpr std::int64_t kExponentCeiling = 1'000'000'000;

// A field where it stands in memory, as one scan takes it apart. Its value
// is the digits before and after the point, read as one integer, times
// 10^scale.
struct NumberField {
  const char* start;
  const char* end;
  bool negative;
  const char* digits;          // the first digit, after the sign
  std::size_t digit_count;     // before and after the point
  std::size_t fraction_count;  // after the point
  // The exponent less the digits after the point; the exponent is within
  // -kExponentCeiling..kExponentCeiling.
  std::int64_t scale;
  // All the digits as one integer: exact for up to 19 of them, wrapped
  // beyond.
  std::uint64_t significand;

  std::size_t Length() const { return static_cast<std::size_t>(end - start); }
  std::string_view IntegerDigits() const {
    return {digits, digit_count - fraction_count};
  }
  // Behind the point; empty when no digit follows one, or no point.
  std::string_view FractionDigits() const {
    return {digits + (digit_count - fraction_count) + 1, fraction_count};
  }
};

namespace number_syntax {

// Takes `c` into `value` when it is a digit; `value` wraps modulo 2^64.
inline bool TakeDigit(char c, std::uint64_t& value) {
  if (!IsDigit(c)) return false;
  value = value * 10 + DigitValue(c);
  return true;
}

// Takes the digits at `p` into `value`, which wraps beyond 19 of them.
inline const char* TakeDigits(const char* p, std::uint64_t& value) {
  while (TakeDigit(*p, value)) ++p;
  return p;
}

inline const char* TakeExponentDigits(const char* p, std::int64_t& value) {
  for (; IsDigit(*p); ++p) {
    value = std::min(value * 10 + DigitValue(*p), kExponentCeiling);
  }
  return p;
}

inline const char* SkipSign(const char* p, bool& negative) {
  negative = *p == '-';
  return p + (*p == '-' || *p == '+');  // no branch on a sign
}

}  // namespace number_syntax

// Scans the longest field at `p`, of any length: up to the first byte that
// does not fit it (the field is empty when `p` holds none). A stop byte
// must follow, as the input stream's DataEnd() holds one, since nothing
// else bounds the scan.
inline NumberField ScanNumberField(const char* p) {
  using namespace number_syntax;
  NumberField field;
  field.start = p;
  p = SkipSign(p, field.negative);
  field.digits = p;
  std::uint64_t significand = 0;
  p = TakeDigits(p, significand);
  field.digit_count = static_cast<std::size_t>(p - field.digits);
  field.fraction_count = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    p = TakeDigits(p, significand);
    field.fraction_count = static_cast<std::size_t>(p - fraction);
    field.digit_count += field.fraction_count;
  }
  field.significand = significand;
  std::int64_t exponent = 0;
  if (*p == 'e' || *p == 'E') [[unlikely]] {
    bool negative_exponent;
    p = SkipSign(p + 1, negative_exponent);
    p = TakeExponentDigits(p, exponent);
    if (negative_exponent) exponent = -exponent;
  }
  field.scale = exponent - static_cast<std::int64_t>(field.fraction_count);
  field.end = p;
  return field;
}

}  // namespace shisoku

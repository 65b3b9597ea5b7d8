// The syntax of a typed operand, the number field, and the decimal value
// it stands for:
//
//   [+|-] digits [. digits] [e|E [+|-] digits]
//
// every part optional, at most 255 characters; missing digits count as
// zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/character_class.hpp"
#include "console/input_stream.hpp"
#include "console/working_precision/decimal_to_extended.hpp"

namespace shisoku {

inline constexpr std::size_t kMaxFieldLength = 255;
static_assert(kMaxFieldLength <= InputStream::kMaxKept + 1,
              "a field the scan has not finished fits in what Refill keeps");

// Exponent digits beyond this cannot change whether the value is zero,
// finite or too large, so the exponent saturates here and never overflows.
inline constexpr std::int64_t kExponentCeiling = 1'000'000'000;

// A field where it stands in memory, as one scan takes it apart.
struct NumberField {
  const char* start;
  const char* integer;  // the first digit, after the sign
  const char* end;
  bool negative;
  std::ptrdiff_t digits;           // before and after the point
  std::ptrdiff_t fraction_digits;  // after the point
  std::int64_t exponent;           // within -kExponentCeiling..kExponentCeiling
  // The digits before and after the point as one integer: exact for up to
  // 19 of them, wrapped beyond.
  std::uint64_t significand;

  std::size_t Length() const { return static_cast<std::size_t>(end - start); }
};

namespace number_syntax {

// Takes the digits at `p` into `value`, which wraps beyond 19 of them.
inline const char* TakeDigits(const char* p, std::uint64_t& value) {
  while (true) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return p;
    value = value * 10 + digit;
    ++p;
  }
}

inline const char* TakeExponentDigits(const char* p, std::int64_t& value) {
  for (; IsDigit(*p); ++p) {
    value = std::min(value * 10 + (*p - '0'), kExponentCeiling);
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
  field.integer = p;
  std::uint64_t significand = 0;
  p = TakeDigits(p, significand);
  field.digits = p - field.integer;
  field.fraction_digits = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    p = TakeDigits(p, significand);
    field.fraction_digits = p - fraction;
    field.digits += field.fraction_digits;
  }
  field.significand = significand;
  field.exponent = 0;
  if (*p == 'e' || *p == 'E') [[unlikely]] {
    bool negative_exponent;
    p = SkipSign(p + 1, negative_exponent);
    std::int64_t exponent = 0;
    p = TakeExponentDigits(p, exponent);
    field.exponent = negative_exponent ? -exponent : exponent;
  }
  field.end = p;
  return field;
}

// The value of the common short field, without its sign: significand x
// 10^scale, the significand from the scan. A field is short with at most 19
// digits (leading zeros included) and a scale within kMaxShortScale, or a
// value of zero.
struct ShortValue {
  std::uint64_t significand;
  int scale;
};

inline std::optional<ShortValue> ShortValueOf(const NumberField& field) {
  constexpr std::ptrdiff_t kMaxShortDigits = 19;
  if (field.digits > kMaxShortDigits) [[unlikely]]
    return std::nullopt;
  if (field.significand == 0) return ShortValue{0, 0};  // zero at any scale
  const std::int64_t scale = field.exponent - field.fraction_digits;
  if (scale < -kMaxShortScale || scale > kMaxShortScale) [[unlikely]] {
    return std::nullopt;
  }
  return ShortValue{field.significand, static_cast<int>(scale)};
}

// Room for a whole field and the stop byte after it.
using FieldCopy = std::array<char, kMaxFieldLength + 1>;

// The value of any whole field `text` (at most kMaxFieldLength characters),
// without its sign: its significant digits times 10^scale, leading zeros
// dropped and trailing ones moved into the scale, which keeps more fields
// on the short exact conversion. The digits are gathered in `copy`.
DecimalNumber DecimalValue(std::string_view text, FieldCopy& copy);

}  // namespace shisoku

// The syntax of a typed operand: at most 255 characters of
// [+-] digits [. digits] [eE [+-] digits], every part optional.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/character_class.hpp"
#include "console/input_stream.hpp"
#include "console/working_precision/decimal_to_extended.hpp"

namespace shisoku {

inline constexpr std::size_t kMaxFieldLength = 255;

// A typed number field, taken apart as it is read: the sign, the
// significant digits (leading zeros dropped) and the decimal scale.
struct NumberField {
  std::array<char, kMaxFieldLength> digit_chars;
  std::size_t digit_count = 0;
  std::int64_t fraction_digits = 0;
  std::int64_t exponent = 0;
  bool negative = false;
  bool negative_exponent = false;

  // digits x 10^scale; trailing zeros move into the scale.
  DecimalNumber Number() const;
};

// A field read in place in the input block: its sign, and its value
// without the sign. A short field (at most 19 digits, scale within
// kMaxShortScale, what people mostly type) has its digits' value already
// computed; any other keeps its digits, with room for them when they do
// not stand together in the block. TakeFieldInPlace sets what it finds.
struct FieldInPlace {
  bool negative;
  bool is_short;
  std::uint64_t significand;  // when short: significand x 10^scale
  int scale;
  DecimalNumber number;  // when not short
  std::array<char, kMaxFieldLength> gathered;
};

// Any field in place, its digits kept as they stand: what TakeFieldInPlace
// falls back on for a field that is not short. Returns false as
// TakeFieldInPlace does.
bool TakeLongFieldInPlace(InputStream& input, FieldInPlace& field);

namespace field_in_place {

// The most digits whose value is sure to fit in 64 bits, and the most
// exponent digits a short field takes (more, leading zeros and all, go the
// long way, which saturates the exponent).
inline constexpr std::ptrdiff_t kMaxShortDigits = 19;
inline constexpr std::ptrdiff_t kMaxShortExponentDigits = 2;

// Takes the digits at `p` into `value`, which wraps beyond 19 of them. The
// input block's sentinel stops the scan at its end.
inline const char* TakeDigits(const char* p, std::uint64_t& value) {
  while (true) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return p;
    value = value * 10 + digit;
    ++p;
  }
}

}  // namespace field_in_place

// Takes white space and the field after it where they stand in the input
// block. Returns false, having changed nothing in the stream, unless the
// whole field and the byte after it are in the block, that byte is not one
// the stream handles itself (InputStream::IsSpecial), the field is not
// empty and is shorter than 255 characters; the read then goes byte by
// byte through TakeField. Reads up to InputStream::kReadablePast bytes past
// the block's end and makes nothing of them.
//
// A short field is taken in one pass, its digits valued as they are scanned,
// with no bounds checks: the input block's sentinel stops every scan at its
// end. Anything a short field cannot be (too many digits, a long exponent,
// a scale out of range) goes the long way.
inline bool TakeFieldInPlace(InputStream& input, FieldInPlace& field) {
  static_assert((ClassesOf(InputStream::kSentinel) & byte_class::kWhiteSpace) ==
                    0 &&
                !IsDigit(InputStream::kSentinel));
  const char* const end = input.HeldEnd();
  const char* p = input.Ahead();
  while ((ClassesOf(static_cast<unsigned char>(*p)) &
          byte_class::kWhiteSpace) != 0) {
    ++p;
  }
  const char* const start = p;
  // No branch on the sign, which is there as often as not.
  const bool negative = *p == '-';
  p += negative | (*p == '+');
  std::uint64_t value = 0;
  const char* const integer = p;
  p = field_in_place::TakeDigits(p, value);
  std::ptrdiff_t digits = p - integer;
  std::ptrdiff_t fraction = 0;
  if (*p == '.') {
    const char* const fraction_digits = ++p;
    p = field_in_place::TakeDigits(p, value);
    fraction = p - fraction_digits;
    digits += fraction;
  }
  std::ptrdiff_t exponent = 0;
  if (*p == 'e' || *p == 'E') [[unlikely]] {
    ++p;
    const bool negative_exponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* const exponent_digits = p;
    std::uint64_t typed = 0;
    p = field_in_place::TakeDigits(p, typed);
    if (p - exponent_digits > field_in_place::kMaxShortExponentDigits) {
      return TakeLongFieldInPlace(input, field);
    }
    exponent = negative_exponent ? -static_cast<std::ptrdiff_t>(typed)
                                 : static_cast<std::ptrdiff_t>(typed);
  }
  if (p == end || p == start ||
      InputStream::IsSpecial(static_cast<unsigned char>(*p))) {
    return false;
  }
  std::ptrdiff_t scale = exponent - fraction;
  if (digits > field_in_place::kMaxShortDigits)
    return TakeLongFieldInPlace(input, field);
  if (value == 0) {
    scale = 0;  // zero at any scale
  } else if (scale < -kMaxShortScale || scale > kMaxShortScale) {
    return TakeLongFieldInPlace(input, field);
  }
  field.negative = negative;
  field.is_short = true;
  field.significand = value;
  field.scale = static_cast<int>(scale);
  input.GoOnFrom(p);
  return true;
}

// Takes the field that begins with `c`, which the caller has just taken.
// The first character that does not fit is put back, and so is the 256th.
// Returns false when not even `c` fits; then only `c` was put back.
bool TakeField(InputStream& input, int c, NumberField& field);

}  // namespace shisoku

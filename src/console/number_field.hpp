// The syntax of a typed operand: at most 255 characters of
// [+-] digits [. digits] [eE [+-] digits], every part optional.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// Takes white space and the field after it where they stand in the input
// block. Returns false, having changed nothing in the stream, unless the
// whole field and the byte after it are in the block, that byte is not one
// the stream handles itself (InputStream::IsSpecial), the field is not
// empty and is shorter than 255 characters; the read then goes byte by
// byte through TakeField. Reads up to InputStream::kReadablePast bytes past
// the block's end and makes nothing of them.
bool TakeFieldInPlace(InputStream& input, FieldInPlace& field);

// Takes the field that begins with `c`, which the caller has just taken.
// The first character that does not fit is put back, and so is the 256th.
// Returns false when not even `c` fits; then only `c` was put back.
bool TakeField(InputStream& input, int c, NumberField& field);

}  // namespace shisoku

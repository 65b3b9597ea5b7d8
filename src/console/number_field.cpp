#include "console/number_field.hpp"

#include <algorithm>

#include "console/character_class.hpp"

namespace shisoku {
namespace {

// Exponent digits beyond this cannot change whether the value is zero,
// finite or too large, so the exponent saturates here and never overflows.
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

}  // namespace

DecimalNumber NumberField::Number() const {
  // Trailing zeros move into the scale, which keeps more fields on the
  // short exact path.
  std::int64_t scale =
      (negative_exponent ? -exponent : exponent) - fraction_digits;
  std::size_t count = digit_count;
  while (count > 0 && digit_chars[count - 1] == '0') {
    --count;
    ++scale;
  }
  return {{digit_chars.data(), count}, scale};
}

bool TakeField(InputStream& input, int c, NumberField& field) {
  enum class Part { Start, Mantissa, Fraction, MarkerSeen, Exponent };
  Part part = Part::Start;
  for (std::size_t length = 0; length < kMaxFieldLength; ++length) {
    if (IsDigit(c)) {
      switch (part) {
        case Part::Start:
        case Part::Mantissa:
          part = Part::Mantissa;
          break;
        case Part::Fraction:
          ++field.fraction_digits;
          break;
        case Part::MarkerSeen:
        case Part::Exponent:
          part = Part::Exponent;
          field.exponent =
              std::min(field.exponent * 10 + (c - '0'), kExponentCeiling);
          break;
      }
      if (part != Part::Exponent && (field.digit_count > 0 || c != '0')) {
        field.digit_chars[field.digit_count++] = static_cast<char>(c);
      }
    } else if ((c == '+' || c == '-') &&
               (part == Part::Start || part == Part::MarkerSeen)) {
      if (part == Part::Start) {
        field.negative = c == '-';
        part = Part::Mantissa;
      } else {
        field.negative_exponent = c == '-';
        part = Part::Exponent;
      }
    } else if (c == '.' && (part == Part::Start || part == Part::Mantissa)) {
      part = Part::Fraction;
    } else if ((c == 'e' || c == 'E') && part != Part::MarkerSeen &&
               part != Part::Exponent) {
      part = Part::MarkerSeen;
    } else {
      input.PutBack(c);
      return length > 0;
    }
    if (length + 1 < kMaxFieldLength) c = input.Take();
  }
  return true;  // 255 characters: the next one stays in the input
}

}  // namespace shisoku

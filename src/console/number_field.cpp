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
  while (count > 0 && digits[count - 1] == '0') {
    --count;
    ++scale;
  }
  return {{digits, count}, scale};
}

namespace {

const char* SkipDigits(const char* p, const char* end) {
  while (p != end && IsDigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* SkipZeros(const char* p, const char* end) {
  while (p != end && *p == '0') ++p;
  return p;
}

}  // namespace

const char* ScanField(const char* const start, const char* const end,
                      NumberField& field) {
  const char* const limit =
      end - start > static_cast<std::ptrdiff_t>(kMaxFieldLength)
          ? start + kMaxFieldLength
          : end;
  const char* p = start;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const integer = p;
  p = SkipDigits(p, limit);
  const char* const integer_end = p;
  const char* fraction = p;
  if (p != limit && *p == '.') fraction = ++p;
  p = SkipDigits(p, limit);
  const char* const fraction_end = p;
  bool negative_exponent = false;
  std::int64_t exponent = 0;
  if (p != limit && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != limit && (*p == '+' || *p == '-')) {
      negative_exponent = *p == '-';
      ++p;
    }
    for (; p != limit && IsDigit(static_cast<unsigned char>(*p)); ++p) {
      exponent = std::min(exponent * 10 + (*p - '0'), kExponentCeiling);
    }
  }
  if (p == limit || p == start ||
      InputStream::IsSpecial(static_cast<unsigned char>(*p))) {
    return nullptr;
  }

  // The significant digits, leading zeros dropped, stand together unless
  // both parts have some.
  const char* const significant = SkipZeros(integer, integer_end);
  if (fraction == fraction_end) {
    field.digits = significant;
    field.digit_count = static_cast<std::size_t>(integer_end - significant);
  } else if (significant == integer_end) {
    field.digits = SkipZeros(fraction, fraction_end);
    field.digit_count = static_cast<std::size_t>(fraction_end - field.digits);
  } else {
    char* out = field.digit_chars.data();
    out = std::copy(significant, integer_end, out);
    out = std::copy(fraction, fraction_end, out);
    field.digits = field.digit_chars.data();
    field.digit_count = static_cast<std::size_t>(out - field.digits);
  }
  field.fraction_digits = fraction_end - fraction;
  field.exponent = exponent;
  field.negative = negative;
  field.negative_exponent = negative_exponent;
  return p;
}

bool TakeField(InputStream& input, int c, NumberField& field) {
  field.digits = field.digit_chars.data();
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

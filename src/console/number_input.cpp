#include "console/number_input.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/decimal_value.hpp"
#include "console/float_faults.hpp"

namespace shisoku {
namespace {

constexpr std::size_t kMaxIntegerDigits = 65535;
constexpr std::size_t kMaxFieldLength = 255;
// Exponent digits beyond this cannot change whether the value is zero,
// finite or too large, so the exponent saturates here and never overflows.
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

constexpr bool IsWhiteSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Takes white space; returns the first other character, or kEnd.
int SkipWhiteSpace(InputStream& input) {
  int c = input.Take();
  while (IsWhiteSpace(c)) c = input.Take();
  return c;
}

// A typed number field, taken apart as it is read: the sign, the
// significant digits (leading zeros dropped) and the decimal scale.
struct NumberField {
  std::array<char, kMaxFieldLength> digit_chars;
  std::size_t digit_count = 0;
  std::int64_t fraction_digits = 0;
  std::int64_t exponent = 0;
  bool negative = false;
  bool negative_exponent = false;

  DecimalNumber Number() {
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
};

// Takes the field that begins with `c`: at most 255 characters of
// [+-] digits [. digits] [eE [+-] digits], every part optional. The first
// character that does not fit is put back. Returns false when not even `c`
// fits.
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

}  // namespace

ReadOutcome ReadInteger(InputStream& input, std::int16_t& target) {
  int c = SkipWhiteSpace(input);
  if (c == InputStream::kEnd) return ReadOutcome::EndOfInput;
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = input.Take();

  // Wraps modulo 2^16 as it goes: only the low 16 bits of the value count.
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (IsDigit(c)) {
    value = (value * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFF;
    if (++digits == kMaxIntegerDigits) break;
    c = input.Take();
  }
  if (digits < kMaxIntegerDigits) input.PutBack(c);
  if (digits == 0) return ReadOutcome::NotANumber;
  if (negative) value = (0x10000 - value) & 0xFFFF;
  target = static_cast<std::int16_t>(value);
  return ReadOutcome::Stored;
}

ReadOutcome ReadDouble(InputStream& input, double& target) {
  const int c = SkipWhiteSpace(input);
  if (c == InputStream::kEnd) return ReadOutcome::EndOfInput;
  NumberField field;
  if (!TakeField(input, c, field)) return ReadOutcome::NotANumber;
  const DecimalNumber number = field.Number();

  BeginGuardedStep();
  long double working = WorkingValue(number);
  if (field.negative) working = -working;
  PinValue(working);
  CheckFloatFaults();

  double stored = static_cast<double>(working);
  PinValue(stored);
  CheckFloatFaults();
  target = stored;
  return ReadOutcome::Stored;
}

}  // namespace shisoku

#include "console/number_input.hpp"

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

// A typed number field: at most 255 characters of [+-] digits [. digits]
// [eE [+-] digits], each part optional.
struct NumberField {
  std::array<char, kMaxFieldLength> chars;
  std::size_t size = 0;

  std::string_view view() const { return {chars.data(), size}; }
};

// Takes the field whose first character is `c`; puts back the first
// character that does not fit. Returns false when not even `c` fits.
bool TakeField(InputStream& input, int c, NumberField& field) {
  bool seen_point = false;
  bool seen_marker = false;
  while (c != InputStream::kEnd) {
    const bool at_sign_position =
        field.size == 0 || (seen_marker && (field.chars[field.size - 1] == 'e' ||
                                            field.chars[field.size - 1] == 'E'));
    bool fits = IsDigit(c);
    if (c == '+' || c == '-') {
      fits = at_sign_position;
    } else if (c == '.') {
      fits = !seen_point && !seen_marker;
      seen_point = seen_point || fits;
    } else if (c == 'e' || c == 'E') {
      fits = !seen_marker;
      seen_marker = true;
    }
    if (!fits) break;
    field.chars[field.size++] = static_cast<char>(c);
    if (field.size == kMaxFieldLength) return true;  // take no more
    c = input.Take();
  }
  input.PutBack(c);
  return field.size > 0;
}

// Splits a field into sign, significant digits and scale. The digits are
// copied without leading zeros; trailing zeros move into the scale.
struct ParsedField {
  std::array<char, kMaxFieldLength> digit_chars;
  DecimalNumber number;
  bool negative = false;
};

void ParseField(std::string_view field, ParsedField& parsed) {
  std::size_t i = 0;
  if (field[0] == '+' || field[0] == '-') {
    parsed.negative = field[0] == '-';
    ++i;
  }
  std::size_t count = 0;
  std::int64_t fraction_digits = 0;
  bool in_fraction = false;
  for (; i < field.size() && field[i] != 'e' && field[i] != 'E'; ++i) {
    if (field[i] == '.') {
      in_fraction = true;
      continue;
    }
    fraction_digits += in_fraction;
    if (count == 0 && field[i] == '0') continue;
    parsed.digit_chars[count++] = field[i];
  }
  std::int64_t exponent = 0;
  if (i < field.size()) {  // at the exponent marker
    ++i;
    bool negative_exponent = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
      negative_exponent = field[i] == '-';
      ++i;
    }
    for (; i < field.size(); ++i) {
      exponent = exponent * 10 + (field[i] - '0');
      if (exponent > kExponentCeiling) exponent = kExponentCeiling;
    }
    if (negative_exponent) exponent = -exponent;
  }
  std::int64_t scale = exponent - fraction_digits;
  while (count > 0 && parsed.digit_chars[count - 1] == '0') {
    --count;
    ++scale;
  }
  parsed.number.digits = {parsed.digit_chars.data(), count};
  parsed.number.scale = scale;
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
  ParsedField parsed;
  ParseField(field.view(), parsed);

  BeginGuardedStep();
  long double working = WorkingValue(parsed.number);
  if (parsed.negative) working = -working;
  PinValue(working);
  CheckFloatFaults();

  double stored = static_cast<double>(working);
  PinValue(stored);
  CheckFloatFaults();
  target = stored;
  return ReadOutcome::Stored;
}

}  // namespace shisoku

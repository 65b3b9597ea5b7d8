#include "console/number_input.hpp"

#include "console/character_class.hpp"
#include "console/number_field.hpp"
#include "console/working_precision/operand_conversion.hpp"

namespace shisoku {
namespace {

constexpr std::size_t kMaxIntegerDigits = 65535;

// Takes white space; returns the first other character, or kEnd.
int SkipWhiteSpace(InputStream& input) {
  int c = input.Take();
  while (IsWhiteSpace(c)) c = input.Take();
  return c;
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
  target = ConvertOperand(field.Number(), field.negative);
  return ReadOutcome::Stored;
}

}  // namespace shisoku

#include "console/number_input.hpp"

#include <optional>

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

// The same, over bytes in place: the input block's sentinel stops it at
// the block's end. A carriage return is white space, so skipping it here
// is dropping it as Take would.
const char* SkipWhiteSpace(const char* p) {
  while (IsWhiteSpace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

std::int16_t Signed(bool negative, std::uint32_t value) {
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<std::int16_t>(value);
}

// Both reads first try the bytes in place in the input block: white space,
// the number and the byte after it, the common case of a short line. When
// any of that is not in the block, or a byte the stream handles itself
// comes first, they read byte by byte through the stream instead, from
// where they began.

// A block holds fewer than kMaxIntegerDigits bytes, so the digit limit
// never applies in place.
std::optional<ReadOutcome> ReadIntegerInPlace(InputStream& input,
                                              std::int16_t& target) {
  const char* const end = input.HeldEnd();
  const char* p = SkipWhiteSpace(input.Ahead());
  if (p == end) return std::nullopt;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const char* const digits = p;
  std::uint32_t value = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p) {
    value = (value * 10 + static_cast<std::uint32_t>(*p - '0')) & 0xFFFF;
  }
  if (p == end || InputStream::IsSpecial(static_cast<unsigned char>(*p))) {
    return std::nullopt;
  }
  // Without digits the sign, if any, is taken all the same.
  input.GoOnFrom(p);
  if (p == digits) return ReadOutcome::NotANumber;
  target = Signed(negative, value);
  return ReadOutcome::Stored;
}

[[gnu::noinline]] ReadOutcome ReadIntegerByBytes(InputStream& input,
                                                 std::int16_t& target) {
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
  target = Signed(negative, value);
  return ReadOutcome::Stored;
}

[[gnu::noinline]] ReadOutcome ReadDoubleByBytes(InputStream& input,
                                                double& target) {
  const int c = SkipWhiteSpace(input);
  if (c == InputStream::kEnd) return ReadOutcome::EndOfInput;
  NumberField field;
  if (!TakeField(input, c, field)) return ReadOutcome::NotANumber;
  target = ConvertOperand(DecimalToExtended(field.Number()), field.negative);
  return ReadOutcome::Stored;
}

}  // namespace

ReadOutcome ReadIntegerOfAnyForm(InputStream& input, std::int16_t& target) {
  if (const auto outcome = ReadIntegerInPlace(input, target)) [[likely]]
    return *outcome;
  return ReadIntegerByBytes(input, target);
}

ReadOutcome ReadDouble(InputStream& input, double& target) {
  FieldInPlace field;
  if (!TakeFieldInPlace(input, field)) [[unlikely]]
    return ReadDoubleByBytes(input, target);
  target = ConvertOperand(
      field.is_short ? ShortDecimalToExtended(field.significand, field.scale)
                     : DecimalToExtended(field.number),
      field.negative);
  return ReadOutcome::Stored;
}

}  // namespace shisoku

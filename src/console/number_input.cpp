#include "console/number_input.hpp"

#include <array>
#include <cstddef>
#include <cstring>

#include "console/character_class.hpp"
#include "console/number_syntax.hpp"
#include "console/operand_conversion.hpp"
#include "console/working_precision/decimal_to_extended.hpp"

namespace shisoku {
namespace {

constexpr std::size_t kMaxIntegerDigits = 65535;
static_assert(kMaxFieldLength <= kMaxDecimalDigits,
              "every digit of a field goes to the conversion");

// Takes white space; returns the first other byte where it stands, or
// nullptr at the end of the input. The white space of each block is taken
// before the next block is read, so endless white space keeps memory flat.
[[gnu::noinline]] const char* SkipWhiteSpaceAcrossBlocks(InputStream& input,
                                                         const char* p) {
  do {
    input.SetPosition(p);
    if (!input.Refill(p)) return nullptr;
    while (IsWhiteSpace(*p)) ++p;
  } while (p == input.DataEnd());
  return p;
}

inline const char* SkipWhiteSpace(InputStream& input) {
  const char* p = input.Position();
  while (IsWhiteSpace(*p)) ++p;
  if (p == input.DataEnd()) [[unlikely]]
    return SkipWhiteSpaceAcrossBlocks(input, p);
  return p;
}

// The field at `start` that has reached the end of the buffered data and
// may go on after it: the stream keeps it in front of what follows.
[[gnu::noinline]] NumberField ScanFieldAcrossBlocks(InputStream& input,
                                                    const char* start) {
  while (true) {
    const bool more = input.Refill(start);
    const NumberField field = ScanNumberField(start);
    if (!more || field.end != input.DataEnd() ||
        field.Length() >= kMaxFieldLength) {
      return field;
    }
  }
}

// The low 16 bits of `value`, negated when `negative`, as -32768..32767.
std::int16_t Signed(bool negative, std::uint64_t value) {
  const auto low = static_cast<std::uint16_t>(negative ? 0 - value : value);
  return static_cast<std::int16_t>(low);
}

// The value of a field without its sign, from what the scan found.
Flagged<ExtendedBits> FieldMagnitude(const NumberField& field) {
  return DecimalToExtended(field.significand, field.IntegerDigits(),
                           field.FractionDigits(), field.scale);
}

// A field that goes on past kMaxFieldLength characters stops there, and
// what the scan made of the part behind them does not count: its first
// characters are scanned again, from a copy that ends with them.
[[gnu::noinline]] Flagged<ExtendedBits> CutFieldMagnitude(const char* start) {
  std::array<char, kMaxFieldLength + 1> copy;
  std::memcpy(copy.data(), start, kMaxFieldLength);
  copy[kMaxFieldLength] = InputStream::kSentinel;
  return FieldMagnitude(ScanNumberField(copy.data()));
}

}  // namespace

ReadOutcome ReadIntegerSlowPath(InputStream& input, std::int16_t& target) {
  using namespace number_syntax;
  const char* p = SkipWhiteSpace(input);
  if (p == nullptr) return ReadOutcome::EndOfInput;
  bool negative;
  p = SkipSign(p, negative);

  // The digits are taken as they are valued, so only the value and the
  // count go on into the next block. The value wraps modulo 2^64 as it
  // goes: only its low 16 bits count. Unlike a field's scan, this one stops
  // at the last digit allowed, in whichever block it falls.
  std::uint64_t value = 0;
  std::size_t digits = 0;
  while (true) {
    const char* const run = p;
    const std::size_t room = kMaxIntegerDigits - digits;
    const char* const limit =
        static_cast<std::size_t>(input.DataEnd() - p) > room ? p + room
                                                             : input.DataEnd();
    while (p != limit && TakeDigit(*p, value)) ++p;
    digits += static_cast<std::size_t>(p - run);
    // The last digit allowed ends the number without a look at the next.
    if (p != input.DataEnd() || digits == kMaxIntegerDigits) break;
    input.SetPosition(p);
    if (!input.Refill(p)) break;
  }
  input.SetPosition(p);
  if (digits == 0) return ReadOutcome::NotANumber;
  target = Signed(negative, value);
  return ReadOutcome::Stored;
}

ReadOutcome ReadDouble(InputStream& input, double& target) {
  const char* const start = SkipWhiteSpace(input);
  if (start == nullptr) return ReadOutcome::EndOfInput;
  NumberField field = ScanNumberField(start);
  if (field.end == input.DataEnd() && field.Length() < kMaxFieldLength)
      [[unlikely]] {
    field = ScanFieldAcrossBlocks(input, start);
  }
  if (field.end == field.start) [[unlikely]] {
    input.SetPosition(field.start);
    return ReadOutcome::NotANumber;
  }
  Flagged<ExtendedBits> magnitude;
  if (field.Length() <= kMaxFieldLength) [[likely]] {
    input.SetPosition(field.end);
    magnitude = FieldMagnitude(field);
  } else {
    input.SetPosition(field.start + kMaxFieldLength);
    magnitude = CutFieldMagnitude(field.start);
  }
  target = ConvertOperand(magnitude, field.negative);
  return ReadOutcome::Stored;
}

}  // namespace shisoku

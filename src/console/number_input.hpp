// Reading the menu choice, the continue answer and the operands from the
// one shared input stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/character_class.hpp"
#include "console/input_stream.hpp"

namespace shisoku {

enum class ReadOutcome {
  Stored,      // a number was read and stored in the target
  NotANumber,  // no number of the kind asked for here; target unchanged
  EndOfInput,  // only white space before the end of the input; unchanged
};

// ReadInteger for any input: in place when the line stands in the input
// block, byte by byte through the stream when not. ReadInteger below tries
// the common one-digit answer first, inline.
ReadOutcome ReadIntegerOfAnyForm(InputStream& input, std::int16_t& target);

namespace answer_detail {

// Each byte's part in the common answer, one bit per place: white space
// before the digit, the digit, and white space after it that the stream
// passes as it is (not a carriage return, which it drops).
inline constexpr std::uint8_t kBefore = 1, kDigit = 2, kAfter = 4;
inline constexpr auto kAnswerParts = [] {
  std::array<std::uint8_t, 256> parts{};
  for (int c = 0; c < 256; ++c) {
    parts[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
        (IsWhiteSpace(c) ? kBefore : 0) | (IsDigit(c) ? kDigit : 0) |
        (IsWhiteSpace(c) &&
                 !InputStream::IsSpecial(static_cast<unsigned char>(c))
             ? kAfter
             : 0));
  }
  return parts;
}();

}  // namespace answer_detail

// One sign, then up to 65535 digits; the value is reduced modulo 65536 into
// -32768..32767.
inline ReadOutcome ReadInteger(InputStream& input, std::int16_t& target) {
  // The answer as it is mostly typed: one digit between the white space
  // left by the read before and a line feed or a space, told from a table
  // with one test. The bytes from the block's end on are its sentinel,
  // which is none of them, and whatever follows it within
  // InputStream::kReadablePast.
  using namespace answer_detail;
  const char* const p = input.Ahead();
  const auto digit = static_cast<unsigned char>(p[1]);
  const unsigned parts =
      kAnswerParts[static_cast<unsigned char>(p[0])] & kBefore;
  if ((parts | (kAnswerParts[digit] & kDigit) |
       (kAnswerParts[static_cast<unsigned char>(p[2])] & kAfter)) ==
      (kBefore | kDigit | kAfter)) [[likely]] {
    target = static_cast<std::int16_t>(digit - '0');
    input.GoOnFrom(p + 2);
    return ReadOutcome::Stored;
  }
  return ReadIntegerOfAnyForm(input, target);
}

// One number field of at most 255 characters: [sign] digits [. digits]
// [e|E [sign] digits], every part optional, missing digits counting as zero.
// A value too large for a double ends the program with "Overflow".
ReadOutcome ReadDouble(InputStream& input, double& target);

}  // namespace shisoku

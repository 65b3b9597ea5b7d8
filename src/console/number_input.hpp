// Reading the menu choice, the continue answer and the operands from the
// one shared input stream.
#pragma once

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

// One sign, then up to 65535 digits; the value is reduced modulo 65536 into
// -32768..32767.
inline ReadOutcome ReadInteger(InputStream& input, std::int16_t& target) {
  // The answer as it is mostly typed: one digit between the white space
  // left by the read before and a line feed or a space, told from the byte
  // classes with one test. The bytes from the block's end on are its sentinel,
  // which is none of them, and whatever follows it within
  // InputStream::kReadablePast.
  using namespace byte_class;
  const char* const p = input.Ahead();
  const auto digit = static_cast<unsigned char>(p[1]);
  if (((ClassesOf(static_cast<unsigned char>(p[0])) & kWhiteSpace) |
       (ClassesOf(digit) & kDigit) |
       (ClassesOf(static_cast<unsigned char>(p[2])) & kPlainWhiteSpace)) ==
      (kWhiteSpace | kDigit | kPlainWhiteSpace)) [[likely]] {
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

// Reading the menu choice, the continue answer and the operands from the
// one shared input stream. A read skips white space, takes the characters
// of its number and leaves the position at the first byte after them.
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

// ReadInteger for any input. Use ReadInteger.
ReadOutcome ReadIntegerSlowPath(InputStream& input, std::int16_t& target);

// One sign, then up to 65535 digits; the value is reduced modulo 65536 into
// -32768..32767. Without a digit the sign, if any, is taken all the same.
inline ReadOutcome ReadInteger(InputStream& input, std::int16_t& target) {
  // The fast path, for the answer as it is mostly typed: one digit between
  // the white space left by the read before and a line feed or a space,
  // told from the byte classes with one test. The byte at DataEnd() is of
  // neither class, so the test holds only for three bytes before it.
  using namespace byte_class;
  const char* const p = input.Position();
  const unsigned classes =
      ClassesOf(p[0]) | ClassesOf(p[1]) << 2 | ClassesOf(p[2]) << 4;
  if (classes == (kWhiteSpace | kDigit << 2 | kWhiteSpace << 4)) [[likely]] {
    target = static_cast<std::int16_t>(p[1] - '0');
    input.SetPosition(p + 2);
    return ReadOutcome::Stored;
  }
  return ReadIntegerSlowPath(input, target);
}

// One number field (number_syntax.hpp), converted to a double. A value too
// large for a double ends the program with "Overflow".
ReadOutcome ReadDouble(InputStream& input, double& target);

}  // namespace shisoku

// Reading the menu choice, the continue answer and the operands from the
// one shared input stream.
#pragma once

#include <cstdint>

#include "console/input_stream.hpp"

namespace shisoku {

enum class ReadOutcome {
  Stored,      // a number was read and stored in the target
  NotANumber,  // no number of the kind asked for here; target unchanged
  EndOfInput,  // only white space before the end of the input; unchanged
};

// One sign, then up to 65535 digits; the value is reduced modulo 65536 into
// -32768..32767.
ReadOutcome ReadInteger(InputStream& input, std::int16_t& target);

// One number field of at most 255 characters: [sign] digits [. digits]
// [e|E [sign] digits], every part optional, missing digits counting as zero.
// A value too large for a double ends the program with "Overflow".
ReadOutcome ReadDouble(InputStream& input, double& target);

}  // namespace shisoku

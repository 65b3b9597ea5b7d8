// The value of a typed operand: its decimal value rounded to the working
// precision, then stored into a double. Both steps are checked; a value too
// large for a double ends the program with "Overflow".
#pragma once

#include "console/working_precision/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"

namespace shisoku {

// `magnitude` is the typed value without its sign, rounded once
// (DecimalToExtended or ShortDecimalToExtended), with the flags that
// rounding raised. The field's sign is then applied: a negative zero stays
// negative.
double ConvertOperand(const Flagged<ExtendedBits>& magnitude, bool negative);

}  // namespace shisoku

// The value of a typed operand: its decimal value rounded to the working
// precision, then stored into a double. Both steps are checked; a value too
// large for a double ends the program with "Overflow".
#pragma once

#include "console/working_precision/decimal_to_extended.hpp"

namespace shisoku {

// `number` with the field's sign: a negative zero stays negative.
double ConvertOperand(const DecimalNumber& number, bool negative);

}  // namespace shisoku

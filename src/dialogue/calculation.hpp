// The calculation of Z, every step checked.
#pragma once

#include "dialogue/operation.hpp"

namespace shisoku {

// X op Y with X as the left operand, in the working precision (64-bit
// significand) and then stored as a double. Taking the operands into the
// working precision, the operation and the store are each followed by the
// fault check, which ends the program on Invalid, Zero Divide or Overflow.
double Calculate(Operation operation, double x, double y);

}  // namespace shisoku

// The calculation of Z, with the fault check of any step that raises a
// reported condition.
#pragma once

#include "dialogue/output/operation.hpp"

namespace shisoku {

// X op Y with X as the left operand, in the working precision (64-bit
// significand) and then stored as a double. Taking the operands into the
// working precision, the operation and the store are each followed by the
// fault check, which ends the program on Invalid, Zero Divide or Overflow.
//
// The steps are first taken with no flags read, and again with every check
// only when Z comes out a NaN or an infinity. A reported condition always
// leaves it so: widening raises one only for a signaling NaN, which becomes
// a quiet one, and an operation with a NaN gives a NaN; an operation raises
// one only with a NaN or an infinity for its result; the narrowing keeps
// both, and raises one only by overflowing to an infinity. So a finite Z
// means that no step raised one, for every pair of doubles and every
// operation, and a test holds every class of value to that.
double Calculate(Operation operation, double x, double y);

// The same with the fault check after each step as it is taken.
double CalculateCheckingEachStep(Operation operation, double x, double y);

}  // namespace shisoku

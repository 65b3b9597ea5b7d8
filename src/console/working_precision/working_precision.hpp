// The working precision: the IEEE double-extended format (64-bit
// significand, 15-bit exponent) in which every arithmetic step is computed,
// rounded to nearest with ties to even.
//
// Two implementations with the same interface, chosen when building
// (SHISOKU_ARITHMETIC): the x87 unit on x86, and plain integer code for
// every other processor. Everything outside this folder uses the names
// below through `working::` and does not know which one is behind them.
//
//   struct Extended;                          a working value
//   void StartWorkingPrecision();             once, before the dialogue
//   void BeginGuardedSteps();                 before a conversion or a
//                                             calculation: no stale flags
//   Flagged<Extended> Widen(double);          exact
//   Flagged<Extended> Add(Extended, Extended);      and Subtract,
//   Flagged<Extended> Multiply(Extended, Extended); Divide: one rounding
//   Flagged<double> Narrow(Extended);         the second rounding
//   double NarrowValue(Extended);             the same, flags unread
//   Extended WidenValue(double);              and AddValue, SubtractValue,
//   Extended AddValue(Extended, Extended);    MultiplyValue, DivideValue:
//                                             the steps, flags unread
//   double AddDoubles(double, double);        and SubtractDoubles,
//                                             MultiplyDoubles, DivideDoubles:
//                                             widened, the step, narrowed,
//                                             flags unread
//   Extended Negate(Extended);                exact, raises nothing
//   Extended FromBits(ExtendedBits);  ExtendedBits ToBits(Extended);
//
// Every step returns the flags it raised. The reported ones (invalid, zero
// divide, overflow) are exactly the step's own; the x87 keeps underflow and
// inexact raised from earlier steps, since nothing ever reports them.
#pragma once

#if defined(SHISOKU_ARITHMETIC_X87)
#include "console/working_precision/x87.hpp"
namespace shisoku {
namespace working = x87;
}
#elif defined(SHISOKU_ARITHMETIC_SOFTWARE)
#include "console/working_precision/software.hpp"
namespace shisoku {
namespace working = software;
}
#else
#error "build with SHISOKU_ARITHMETIC_X87 or SHISOKU_ARITHMETIC_SOFTWARE"
#endif

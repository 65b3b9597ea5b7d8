// The value of a typed operand: its decimal value rounded to the working
// precision, then stored into a double. Both steps are checked; a value too
// large for a double ends the program with "Overflow".
#pragma once

#include "console/fault_check.hpp"
#include "console/working_precision/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

// `magnitude` is the typed value without its sign, rounded once
// (DecimalToExtended or ShortDecimalToExtended), with the flags that
// rounding raised. The field's sign is then applied: a negative zero stays
// negative. On the path of every operand, so inline.
inline double ConvertOperand(const Flagged<ExtendedBits>& magnitude,
                             bool negative) {
  CheckFloatFaults(magnitude.raised);
  // The decimal rounding is integer code and leaves the hardware flags
  // alone, so clearing stale ones here still comes before the first step
  // that raises any.
  working::BeginGuardedSteps();
  // The sign goes on as a bit, which is what negating is, exactly and
  // without a flag; a bit set needs no branch on a sign that is as often
  // one as the other.
  ExtendedBits bits = magnitude.value;
  bits.sign_exponent |= negative ? kExtendedSign : 0;
  return Checked(working::Narrow(working::FromBits(bits)));
}

}  // namespace shisoku

// The value of a typed operand: its decimal value rounded to the working
// precision, then stored into a double. Both steps are checked; a value too
// large for a double ends the program with "Overflow".
#pragma once

#include "console/fault_check.hpp"
#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

// The biased exponent of 2^1023. A value below it narrows to a double
// without any reported condition: the only one a narrowing can raise is
// overflow, and that only from 2^1024 less half a unit of the double on.
// So its flags need not be read (on the x87 a status read waits for every
// step before it); the test holds every class of value below it to this.
inline constexpr std::uint16_t kNarrowsUnchecked =
    kExtendedBias + kDoubleMaxExponent;

// `magnitude` is the typed value without its sign, rounded once by
// DecimalToExtended, with the flags that rounding raised. The field's sign
// is then applied: a negative zero stays negative. On the path of every
// operand, so inline.
inline double ConvertOperand(const Flagged<ExtendedBits>& magnitude,
                             bool negative) {
  CheckFloatFaults(magnitude.raised);
  // The sign goes on as a bit, which is what negating is, exactly and
  // without a flag; a bit set needs no branch on a sign that is as often
  // one as the other.
  ExtendedBits bits = magnitude.value;
  bits.sign_exponent |= negative ? kExtendedSign : 0;
  if (magnitude.value.sign_exponent < kNarrowsUnchecked) [[likely]]
    return working::NarrowValue(working::FromBits(bits));
  // The decimal rounding is integer code and leaves the hardware flags
  // alone, so clearing stale ones here still comes before the first step
  // that raises any.
  working::BeginGuardedSteps();
  return Checked(working::Narrow(working::FromBits(bits)));
}

}  // namespace shisoku

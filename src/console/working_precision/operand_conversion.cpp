#include "console/working_precision/operand_conversion.hpp"

#include "console/fault_check.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

double ConvertOperand(const Flagged<ExtendedBits>& magnitude, bool negative) {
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

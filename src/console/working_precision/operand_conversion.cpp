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
  working::Extended value = working::FromBits(magnitude.value);
  if (negative) value = working::Negate(value);
  return Checked(working::Narrow(value));
}

}  // namespace shisoku

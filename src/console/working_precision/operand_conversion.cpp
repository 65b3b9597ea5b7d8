#include "console/working_precision/operand_conversion.hpp"

#include "console/fault_check.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

double ConvertOperand(const DecimalNumber& number, bool negative) {
  working::BeginGuardedSteps();
  const Flagged<ExtendedBits> rounded = DecimalToExtended(number);
  CheckFloatFaults(rounded.raised);
  working::Extended value = working::FromBits(rounded.value);
  if (negative) value = working::Negate(value);
  return Checked(working::Narrow(value));
}

}  // namespace shisoku

/*
 * Picks one fault from the raised floating-point flags, writes its message as an error and ends
 * the process with status 1.
 */
#include "console/fault_check.hpp"

#include "dialogue/output/console_output.hpp"
#include "dialogue/output/process_end.hpp"

namespace shisoku {

// The first match wins, so invalid together with overflow reports Invalid; underflow or inexact
// alone gives nullopt.
std::optional<FloatCondition> ReportedCondition(FloatFlags raised) {
  if (raised & kFlagInvalid) return FloatCondition::Invalid;
  if (raised & kFlagZeroDivide) return FloatCondition::ZeroDivide;
  if (raised & kFlagOverflow) return FloatCondition::Overflow;
  return std::nullopt;
}

std::string_view FaultMessage(FloatCondition condition) {
  switch (condition) {
    case FloatCondition::Invalid:
      return "\r\nFloating exception: Invalid";
    case FloatCondition::ZeroDivide:
      return "\r\nFloating exception: Zero Divide";
    case FloatCondition::Overflow:
      return "\r\nFloating exception: Overflow";
    case FloatCondition::Underflow:
    case FloatCondition::Inexact:
      break;
  }
  return {};  // never reported
}

void EndWithFault(FloatFlags raised) {
  // Needs invalid, zero-divide or overflow in raised, since an empty optional must not be
  // dereferenced.
  WriteError(FaultMessage(*ReportedCondition(raised)));
  EndAbruptly(1);
}

}  // namespace shisoku

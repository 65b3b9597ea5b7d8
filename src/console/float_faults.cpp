/*
 * Readies the floating-point unit at start-up and, once a guarded step has raised a reported flag,
 * picks one condition, writes its message and ends the process.
 */
#include "console/float_faults.hpp"

#include "dialogue/console_output.hpp"
#include "platform/host.hpp"

namespace shisoku {

void StartFloatingPoint() {
  host::SetUpFloatingPointUnit();
  // Clearing comes last, so no flag left from before or during the set-up reaches the first check.
  ClearFloatFlags();
}

std::optional<FloatCondition> ReportedCondition(int raised) {
  if (raised & FE_INVALID) return FloatCondition::Invalid;
  if (raised & FE_DIVBYZERO) return FloatCondition::ZeroDivide;
  if (raised & FE_OVERFLOW) return FloatCondition::Overflow;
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

void EndWithFault(int raised) {
  // The dereference needs a flag from kReportedFlags in `raised`; CheckFloatFaults tests for one
  // before calling.
  WriteError(FaultMessage(*ReportedCondition(raised)));
  EndAbruptly(1);
}

}  // namespace shisoku

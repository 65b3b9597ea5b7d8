// The check that follows every guarded step (converting a typed operand,
// and the three steps of calculating Z), and the fault end it leads to.
#pragma once

#include <optional>
#include <string_view>

#include "console/working_precision/float_flags.hpp"

namespace shisoku {

enum class FloatCondition { Invalid, ZeroDivide, Overflow, Underflow, Inexact };

// The reported condition among the flags in `raised`, by priority: Invalid
// before ZeroDivide before Overflow. Underflow and inexact never are.
std::optional<FloatCondition> ReportedCondition(FloatFlags raised);

// "\r\nFloating exception: " and the condition's name, nothing after it.
std::string_view FaultMessage(FloatCondition condition);

// Writes the fault message of the first reported condition in `raised` and
// ends the process with status 1.
[[noreturn]] void EndWithFault(FloatFlags raised);

// Returns when the step that raised `raised` raised no reported condition;
// otherwise writes the fault message and ends the process with status 1.
inline void CheckFloatFaults(FloatFlags raised) {
  if (raised & kReportedFlags) [[unlikely]]
    EndWithFault(raised);
}

// The value of a step, once its check has passed.
template <typename T>
T Checked(const Flagged<T>& step) {
  CheckFloatFaults(step.raised);
  return step.value;
}

}  // namespace shisoku

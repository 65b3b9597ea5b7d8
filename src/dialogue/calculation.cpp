#include "dialogue/calculation.hpp"

#include <cmath>

#include "console/fault_check.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

static working::Extended ApplyValue(Operation operation, working::Extended x,
                                    working::Extended y) {
  switch (operation) {
    case Operation::Add:
      return working::AddValue(x, y);
    case Operation::Subtract:
      return working::SubtractValue(x, y);
    case Operation::Multiply:
      return working::MultiplyValue(x, y);
    case Operation::Divide:
      break;
  }
  return working::DivideValue(x, y);
}

static Flagged<working::Extended> Apply(Operation operation,
                                        working::Extended x,
                                        working::Extended y) {
  switch (operation) {
    case Operation::Add:
      return working::Add(x, y);
    case Operation::Subtract:
      return working::Subtract(x, y);
    case Operation::Multiply:
      return working::Multiply(x, y);
    case Operation::Divide:
      break;
  }
  return working::Divide(x, y);
}

double Calculate(Operation operation, double x, double y) {
  const double z = working::NarrowValue(
      ApplyValue(operation, working::WidenValue(x), working::WidenValue(y)));
  if (std::isfinite(z)) [[likely]]
    return z;
  // Again, each step checked, so that a condition is reported by the step
  // that raised it; what the steps above left raised is cleared first.
  return CalculateCheckingEachStep(operation, x, y);
}

double CalculateCheckingEachStep(Operation operation, double x, double y) {
  working::BeginGuardedSteps();
  const working::Extended left = Checked(working::Widen(x));
  const working::Extended right = Checked(working::Widen(y));
  const working::Extended result = Checked(Apply(operation, left, right));
  return Checked(working::Narrow(result));
}

}  // namespace shisoku

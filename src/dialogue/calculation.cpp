#include "dialogue/calculation.hpp"

#include <cmath>

#include "console/fault_check.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {
namespace {

// The step of `operation` among the four given, checked ones or not.
template <auto add, auto subtract, auto multiply, auto divide, typename Value>
auto Apply(Operation operation, Value x, Value y) {
  switch (operation) {
    case Operation::Add:
      return add(x, y);
    case Operation::Subtract:
      return subtract(x, y);
    case Operation::Multiply:
      return multiply(x, y);
    case Operation::Divide:
      break;
  }
  return divide(x, y);
}

}  // namespace

double Calculate(Operation operation, double x, double y) {
  const double z =
      Apply<working::AddDoubles, working::SubtractDoubles,
            working::MultiplyDoubles, working::DivideDoubles>(operation, x, y);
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
  const working::Extended result =
      Checked(Apply<working::Add, working::Subtract, working::Multiply,
                    working::Divide>(operation, left, right));
  return Checked(working::Narrow(result));
}

}  // namespace shisoku

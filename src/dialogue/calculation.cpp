#include "dialogue/calculation.hpp"

#include "console/fault_check.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku {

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
  working::BeginGuardedSteps();
  const working::Extended left = Checked(working::Widen(x));
  const working::Extended right = Checked(working::Widen(y));
  const working::Extended result = Checked(Apply(operation, left, right));
  return Checked(working::Narrow(result));
}

}  // namespace shisoku

#include "dialogue/calculation.hpp"

#include "console/float_faults.hpp"

namespace shisoku {

static long double Apply(Operation operation, long double x, long double y) {
  switch (operation) {
    case Operation::Add:
      return x + y;
    case Operation::Subtract:
      return x - y;
    case Operation::Multiply:
      return x * y;
    case Operation::Divide:
      break;
  }
  return x / y;
}

double Calculate(Operation operation, double x, double y) {
  BeginGuardedStep();
  PinValue(x);  // nothing of the step may start before the flags are clear
  PinValue(y);
  long double left = x;
  long double right = y;
  PinValue(left);
  PinValue(right);
  CheckFloatFaults();

  long double result = Apply(operation, left, right);
  PinValue(result);
  CheckFloatFaults();

  double z = static_cast<double>(result);
  PinValue(z);
  CheckFloatFaults();
  return z;
}

}  // namespace shisoku

// Operands at the edges of the faults, as typed, with the outcome: the
// fault that ends the run and the step it ends at, or the exact Z and the
// result line's renderings. The same rows run the calculation in process,
// the dialogue over the in-memory host and the built program.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/output/operation.hpp"
#include "support/transcript.hpp"

namespace shisoku::test {

// The step a fault ends the run at.
enum class FaultStep { ReadingX, ReadingY, Calculating };

struct FaultCase {
  Operation operation;
  const char* x;  // as typed
  const char* y;
  const char* fault;  // the fault's name; nullptr when there is none
  FaultStep step;
  double z;                          // when there is no fault
  std::array<std::string, 3> shown;  // X, Y and Z on the result line
};

inline FaultCase Faults(Operation operation, const char* x, const char* y,
                        const char* fault,
                        FaultStep step = FaultStep::Calculating) {
  return {operation, x, y, fault, step, 0.0, {}};
}

inline FaultCase Gives(Operation operation, const char* x, const char* y,
                       double z, std::string x_shown, std::string y_shown,
                       std::string z_shown) {
  return {operation,
          x,
          y,
          nullptr,
          FaultStep::Calculating,
          z,
          {std::move(x_shown), std::move(y_shown), std::move(z_shown)}};
}

// "1.7976931348623157e308" reads as the largest double, (2^53 - 1) x 2^971.
inline const char* const kLargestTyped = "1.7976931348623157e308";
inline constexpr double kLargest = 0x1.fffffffffffffp1023;
inline const std::string kLargestShown =
    "179769313486232" + std::string(294, '0') + ".000";

inline const std::vector<FaultCase> kFaultCases = {
    // Division by zero, of either sign, and of a subnormal.
    Faults(Operation::Divide, "1", "0", "Zero Divide"),
    Faults(Operation::Divide, "-7.5", "-0", "Zero Divide"),
    Faults(Operation::Divide, "1e-310", "0", "Zero Divide"),
    // Zero by zero, whatever the signs.
    Faults(Operation::Divide, "0", "0", "Invalid"),
    Faults(Operation::Divide, "-0", "0", "Invalid"),
    Faults(Operation::Divide, "0", "-0", "Invalid"),
    // Results beyond the largest double, of either sign.
    Faults(Operation::Multiply, "1e200", "1e200", "Overflow"),
    Faults(Operation::Multiply, "-1e200", "1e200", "Overflow"),
    Faults(Operation::Add, "1e308", "1e308", "Overflow"),
    Faults(Operation::Subtract, "1e308", "-1e308", "Overflow"),
    Faults(Operation::Subtract, "-1e308", "1e308", "Overflow"),
    Faults(Operation::Divide, "1", "1e-310", "Overflow"),
    Faults(Operation::Add, kLargestTyped, "1e292", "Overflow"),
    // Just below the middle between the largest double and 2^1024, by
    // 2^958, less than half a 64-bit unit (2^959): the first rounding
    // reaches the middle, the second the overflow. Y is 4095 x 2^958,
    // exactly 9.976765219170749058511775219587224033...e291.
    Faults(Operation::Add, kLargestTyped,
           "9.976765219170749058511775219587224e291", "Overflow"),
    // Half of that, 4095 x 2^957, stays below the middle.
    Gives(Operation::Add, kLargestTyped,
          "4.988382609585374529255887609793612e291", kLargest, kLargestShown,
          "498838260958537" + std::string(277, '0') + ".000", kLargestShown),
    Gives(Operation::Add, kLargestTyped, "0", kLargest, kLargestShown, "0.000",
          kLargestShown),
    // Typed operands too large for a double: the read ends the run.
    Faults(Operation::Add, "1e309", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1.8e308", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1e400", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1e40000", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1e65536", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1e99999999999999999999", "2", "Overflow",
           FaultStep::ReadingX),
    // Beyond the double-extended range, and just inside it.
    Faults(Operation::Add, "1e4933", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "1.1e4932", "2", "Overflow", FaultStep::ReadingX),
    Faults(Operation::Add, "2", "1.8e308", "Overflow", FaultStep::ReadingY),
    // Underflow, to zero or a subnormal, is no fault.
    Gives(Operation::Multiply, "1e-200", "1e-200", 0.0, "0.000", "0.000",
          "0.000"),
    Gives(Operation::Divide, "1e-310", "2", 5e-311, "0.000", "2.000", "0.000"),
    Gives(Operation::Divide, "4.9406564584124654e-324", "2", 0.0, "0.000",
          "2.000", "0.000"),
    Gives(Operation::Divide, "-4.9406564584124654e-324", "2", -0.0, "0.000",
          "2.000", "0.000"),
    Gives(Operation::Add, "1e-400", "0e400", 0.0, "0.000", "0.000", "0.000"),
    // Zeros and ordinary values.
    Gives(Operation::Multiply, "-1", "0", -0.0, "-1.000", "0.000", "0.000"),
    Gives(Operation::Subtract, "1", "3", -2.0, "1.000", "3.000", "-2.000"),
    Gives(Operation::Divide, "1", "4", 0.25, "1.000", "4.000", "0.250"),
    Gives(Operation::Divide, "0", "5", 0.0, "0.000", "5.000", "0.000"),
    Gives(Operation::Divide, "1", "3", 1.0 / 3.0, "1.000", "3.000", "0.333"),
    // Two roundings: 1 + 2^-53 + 2^-105 is 1 + 2^-53 in 64 bits, a tie
    // that goes to the even 1; a single rounding would give 1 + 2^-52. Y
    // is 2^-53 + 2^-105 = 1.11022302462515678694266454965700950...e-16.
    Gives(Operation::Add, "1", "1.11022302462515678694266454965700950e-16", 1.0,
          "1.000", "0.000", "1.000"),
};

// The whole standard input of a run of one row: the menu choice, X, Y and
// the answer that stops.
inline std::string TypedInput(const FaultCase& c) {
  return std::to_string(static_cast<int>(c.operation)) + " " + c.x + " " + c.y +
         " 1\n";
}

// Standard output when nothing is held: up to the prompt of the read that
// ends the run, up to the blank line before the result line when the
// calculation does, and the whole cycle when there is no fault.
inline std::string ShownOutput(const FaultCase& c) {
  const OperationTexts& texts = TextsOf(c.operation);
  const std::string up_to_x = Menu() + UpToX(texts.announcement);
  if (c.fault == nullptr) {
    return CalculatingCycle(texts.announcement, texts.result_format, c.shown[0],
                            c.shown[1], c.shown[2]);
  }
  switch (c.step) {
    case FaultStep::ReadingX:
      return up_to_x;
    case FaultStep::ReadingY:
      return up_to_x + Text(MessageId::YPrompt);
    case FaultStep::Calculating:
      break;
  }
  return up_to_x + Text(MessageId::YPrompt) + Text(MessageId::BlankLine);
}

}  // namespace shisoku::test

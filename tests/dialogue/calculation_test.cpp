#include "dialogue/calculation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "dialogue/start_up.hpp"
#include "support/memory_host.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

using test::Host;

// Either the fault the calculation must end with, or the exact Z.
using Outcome = std::variant<const char*, double>;

struct CalculationCase {
  Operation operation;
  double x;
  double y;
  Outcome outcome;
};

const double kLargest = DBL_MAX;

const CalculationCase kCalculations[] = {
    {Operation::Divide, 1, 0, "Zero Divide"},
    {Operation::Divide, -7.5, -0.0, "Zero Divide"},
    {Operation::Divide, 1e-310, 0, "Zero Divide"},
    {Operation::Divide, 0, 0, "Invalid"},
    {Operation::Divide, -0.0, 0, "Invalid"},
    {Operation::Divide, 0, -0.0, "Invalid"},
    {Operation::Multiply, 1e200, 1e200, "Overflow"},
    {Operation::Multiply, -1e200, 1e200, "Overflow"},
    {Operation::Add, 1e308, 1e308, "Overflow"},
    {Operation::Subtract, 1e308, -1e308, "Overflow"},
    {Operation::Subtract, -1e308, 1e308, "Overflow"},
    {Operation::Divide, 1, 1e-310, "Overflow"},
    {Operation::Add, kLargest, 0, kLargest},
    {Operation::Add, kLargest, 1e292, "Overflow"},
    {Operation::Multiply, 1e-200, 1e-200, 0.0},
    {Operation::Divide, 1e-310, 2, 5e-311},
    {Operation::Divide, 4.9406564584124654e-324, 2, 0.0},
    {Operation::Divide, -4.9406564584124654e-324, 2, -0.0},
    {Operation::Multiply, -1, 0, -0.0},
    {Operation::Subtract, 1, 3, -2.0},
    {Operation::Divide, 1, 4, 0.25},
    {Operation::Divide, 0, 5, 0.0},
    {Operation::Divide, 1, 3, 1.0 / 3.0},
    // Two roundings: 1 + 2^-53 + 2^-105 is 1 + 2^-53 in 64 bits, a tie that
    // goes to the even 1; a single rounding would give 1 + 2^-52.
    {Operation::Add, 1, std::ldexp(1.0 + std::ldexp(1.0, -52), -53), 1.0},
    // Just below the midpoint between the largest double and 2^1024, by
    // less than half a 64-bit unit: the first rounding reaches the
    // midpoint, the second the overflow.
    {Operation::Add, kLargest, std::ldexp(4095.0, 958), "Overflow"},
    {Operation::Add, kLargest, std::ldexp(4095.0, 957), kLargest},
};

TEST(Calculation, Outcomes) {
  for (const auto& c : kCalculations) {
    Host() = test::HostRecord{};
    StartUp();
    std::variant<const char*, double> got;
    try {
      got = Calculate(c.operation, c.x, c.y);
    } catch (const test::ProcessEnded& ended) {
      EXPECT_EQ(ended.status, 1);
      got = "fault";
    }
    const auto description = std::to_string(static_cast<int>(c.operation)) +
                             " " + std::to_string(c.x) + " " +
                             std::to_string(c.y);
    if (const auto* name = std::get_if<const char*>(&c.outcome)) {
      EXPECT_EQ(Host().error, test::FaultMessage(*name)) << description;
      EXPECT_TRUE(std::holds_alternative<const char*>(got)) << description;
    } else {
      EXPECT_EQ(Host().error, "") << description;
      ASSERT_TRUE(std::holds_alternative<double>(got)) << description;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(got)),
                std::bit_cast<std::uint64_t>(std::get<double>(c.outcome)))
          << description;
    }
  }
}

// Flags left behind by earlier work never leak into a guarded step.
TEST(Calculation, StaleFlagsAreNotReported) {
  Host() = test::HostRecord{};
  StartUp();
  std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  EXPECT_EQ(Calculate(Operation::Add, 2, 3), 5.0);
  EXPECT_EQ(Host().error, "");
}

}  // namespace
}  // namespace shisoku

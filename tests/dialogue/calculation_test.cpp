#include "dialogue/calculation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "cases/fault_cases.hpp"
#include "console/number_input.hpp"
#include "dialogue/start_up.hpp"
#include "support/input_feed.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

using test::FaultStep;
using test::Host;

struct Ran {
  FaultStep step = FaultStep::ReadingX;  // the step that ended the run
  bool faulted = false;
  double z = 0;
};

// Reads X and Y as the dialogue reads them, then calculates Z.
Ran ReadAndCalculate(const test::FaultCase& c) {
  test::Feed(std::string(c.x) + " " + c.y);
  StartUp();
  InputStream input;
  Ran ran;
  double x = 0;
  double y = 0;
  try {
    EXPECT_EQ(ReadDouble(input, x), ReadOutcome::Stored);
    ran.step = FaultStep::ReadingY;
    EXPECT_EQ(ReadDouble(input, y), ReadOutcome::Stored);
    ran.step = FaultStep::Calculating;
    ran.z = Calculate(c.operation, x, y);
  } catch (const test::ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    ran.faulted = true;
  }
  return ran;
}

// The run ends at the step of the fault, with its message, or Z is exact.
TEST(Calculation, FaultCases) {
  for (const test::FaultCase& c : test::kFaultCases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.operation)) + " " + c.x +
                 " " + c.y);
    const Ran ran = ReadAndCalculate(c);
    if (c.fault != nullptr) {
      EXPECT_TRUE(ran.faulted);
      EXPECT_EQ(ran.step, c.step);
      EXPECT_EQ(Host().error, test::FaultMessage(c.fault));
    } else {
      EXPECT_FALSE(ran.faulted);
      EXPECT_EQ(Host().error, "");
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ran.z),
                std::bit_cast<std::uint64_t>(c.z))
          << ran.z;
    }
  }
}

struct Outcome {
  bool faulted = false;
  std::string error;    // the fault message, if any
  std::uint64_t z = 0;  // Z's bits when there was no fault
};

template <typename Calculation>
Outcome OutcomeOf(Calculation calculation) {
  Host() = test::HostRecord{};
  Outcome outcome;
  try {
    outcome.z = std::bit_cast<std::uint64_t>(calculation());
  } catch (const test::ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    outcome.faulted = true;
  }
  outcome.error = Host().error;
  return outcome;
}

// Leaves invalid, zero divide and overflow raised, as work outside the
// guarded steps can: the C library's call raises them where it does (on
// x86-64, SSE for the first two), and the host's long double arithmetic
// raises invalid and overflow in the unit it runs on (the x87 on x86).
void RaiseStaleFlags() {
  std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  using Limits = std::numeric_limits<long double>;
  volatile long double infinity = Limits::infinity();
  volatile long double largest = Limits::max();
  volatile long double sink = infinity - infinity;
  sink = largest * largest;
  static_cast<void>(sink);
}

// Flags left behind by earlier work never leak into a guarded step: each
// call below takes the checked steps after them, and reports only what
// those steps raise.
TEST(Calculation, StaleFlagsAreNotReported) {
  StartUp();
  RaiseStaleFlags();
  const Outcome sum =
      OutcomeOf([] { return CalculateCheckingEachStep(Operation::Add, 2, 3); });
  EXPECT_FALSE(sum.faulted);
  EXPECT_EQ(sum.z, std::bit_cast<std::uint64_t>(5.0));

  // An infinite Z from the unchecked steps sends Calculate to the checked
  // ones: a sum that is infinite without a fault, and a quotient whose
  // fault is its own zero divide, never the stale invalid.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  RaiseStaleFlags();
  const Outcome infinite =
      OutcomeOf([&] { return Calculate(Operation::Add, kInfinity, 1); });
  EXPECT_FALSE(infinite.faulted) << infinite.error;
  EXPECT_EQ(infinite.z, std::bit_cast<std::uint64_t>(kInfinity));
  RaiseStaleFlags();
  const Outcome quotient =
      OutcomeOf([] { return Calculate(Operation::Divide, 1, 0); });
  EXPECT_TRUE(quotient.faulted);
  EXPECT_EQ(quotient.error, test::FaultMessage("Zero Divide"));
}

// Calculate takes the steps unchecked first and checks them only when Z is
// not finite. For every class of double on either side of every operation,
// that gives what checking each step as it is taken gives: the same Z, or
// the same fault reported.
TEST(Calculation, UncheckedStepsFirstChangeNoOutcome) {
  using Limits = std::numeric_limits<double>;
  const double kValues[] = {
      0.0,
      -0.0,
      Limits::denorm_min(),
      -0x1p-1030,
      0x1p-1022 - Limits::denorm_min(),
      Limits::min(),
      0x1p-600,
      1.0,
      -2.5,
      0.1,
      3.0,
      0x1p600,
      1e308,
      0x1p1023,
      Limits::max(),
      -Limits::max(),
      Limits::infinity(),
      -Limits::infinity(),
      Limits::quiet_NaN(),
      Limits::signaling_NaN(),
  };
  StartUp();
  std::set<std::string> seen;  // the fixture must reach every condition
  for (const Operation operation : {Operation::Add, Operation::Subtract,
                                    Operation::Multiply, Operation::Divide}) {
    for (const double x : kValues) {
      for (const double y : kValues) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(operation) << " " << x << " " << y);
        const Outcome fast =
            OutcomeOf([&] { return Calculate(operation, x, y); });
        const Outcome checked = OutcomeOf(
            [&] { return CalculateCheckingEachStep(operation, x, y); });
        EXPECT_EQ(fast.faulted, checked.faulted);
        EXPECT_EQ(fast.error, checked.error);
        if (!checked.faulted) {
          EXPECT_EQ(fast.z, checked.z);
        }
        seen.insert(checked.faulted ? checked.error : "no fault");
      }
    }
  }
  EXPECT_EQ(seen,
            (std::set<std::string>{"no fault", test::FaultMessage("Invalid"),
                                   test::FaultMessage("Zero Divide"),
                                   test::FaultMessage("Overflow")}));
}

}  // namespace
}  // namespace shisoku

#include "dialogue/calculation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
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

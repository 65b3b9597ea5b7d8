/*
 * Checks that a set of raised floating-point flags yields at most one reported condition, and that
 * each condition's message matches the expected text exactly.
 */
#include "console/fault_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "support/transcript.hpp"

namespace shisoku {
namespace {

TEST(FaultCheck, PriorityOfReportedConditions) {
  struct Case {
    FloatFlags raised;
    std::optional<FloatCondition> reported;
  };
  // Invalid outranks zero divide, which outranks overflow; underflow and inexact report nothing,
  // alone or together. So overflow with inexact gives Overflow, while the last row, with four
  // flags raised, gives Invalid.
  const Case cases[] = {
      {0, std::nullopt},
      {kFlagInexact, std::nullopt},
      {kFlagUnderflow | kFlagInexact, std::nullopt},
      {kFlagOverflow | kFlagInexact, FloatCondition::Overflow},
      {kFlagZeroDivide, FloatCondition::ZeroDivide},
      {kFlagZeroDivide | kFlagOverflow, FloatCondition::ZeroDivide},
      {kFlagInvalid, FloatCondition::Invalid},
      {kFlagInvalid | kFlagZeroDivide | kFlagOverflow | kFlagUnderflow,
       FloatCondition::Invalid},
  };
  for (const auto& c : cases) {
    // Names the flag bits of the failing row, since all rows share one expectation.
    SCOPED_TRACE(c.raised);
    EXPECT_EQ(ReportedCondition(c.raised), c.reported);
  }
}

// Each reported condition's message is the one the transcripts expect,
// built by the same helper (support/transcript.hpp) from the name alone.
TEST(FaultCheck, MessagesHoldTheirExactBytes) {
  const struct {
    FloatCondition condition;
    const char* name;
  } kMessages[] = {
      {FloatCondition::Invalid, "Invalid"},
      {FloatCondition::ZeroDivide, "Zero Divide"},
      {FloatCondition::Overflow, "Overflow"},
  };
  for (const auto& m : kMessages) {
    SCOPED_TRACE(m.name);
    // Unqualified, the name finds the function in `shisoku`, which takes the condition.
    EXPECT_EQ(FaultMessage(m.condition), test::FaultMessage(m.name));
  }
}

}  // namespace
}  // namespace shisoku

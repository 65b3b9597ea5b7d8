/*
 * Checks which single condition is reported when several floating-point flags are raised at once,
 * and the exact message for each condition that can be reported, with one table of rows per test.
 */
#include "console/fault_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace shisoku {
namespace {

TEST(FaultCheck, PriorityOfReportedConditions) {
  struct Case {
    FloatFlags raised;
    std::optional<FloatCondition> reported;
  };
  // Invalid wins over zero divide, and zero divide over overflow; underflow and inexact alone
  // report nothing, so overflow with inexact still gives Overflow.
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
    SCOPED_TRACE(c.raised);
    EXPECT_EQ(ReportedCondition(c.raised), c.reported);
  }
}

// Carriage return, line feed, the words and the name, nothing after it.
TEST(FaultCheck, MessagesHoldTheirExactBytes) {
  const struct {
    FloatCondition condition;
    // The literals are split after \x0A because a hex escape takes in every hex digit that
    // follows, and the F of "Floating" is one.
    std::string_view bytes;
  } kMessages[] = {
      {FloatCondition::Invalid,
       "\x0D\x0A"
       "Floating exception: Invalid"},
      {FloatCondition::ZeroDivide,
       "\x0D\x0A"
       "Floating exception: Zero Divide"},
      {FloatCondition::Overflow,
       "\x0D\x0A"
       "Floating exception: Overflow"},
  };
  for (const auto& m : kMessages) {
    SCOPED_TRACE(m.bytes);
    EXPECT_EQ(FaultMessage(m.condition), m.bytes);
  }
}

}  // namespace
}  // namespace shisoku

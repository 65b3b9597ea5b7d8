#include "console/fault_check.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/transcript.hpp"

namespace shisoku {
namespace {

TEST(FaultCheck, PriorityOfReportedConditions) {
  struct Case {
    FloatFlags raised;
    std::optional<FloatCondition> reported;
  };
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
    EXPECT_EQ(ReportedCondition(c.raised), c.reported) << c.raised;
  }
}

TEST(FaultCheck, MessagesEndWithTheName) {
  EXPECT_EQ(FaultMessage(FloatCondition::Invalid),
            "\x0D\x0A"
            "Floating exception: Invalid");
  EXPECT_EQ(FaultMessage(FloatCondition::ZeroDivide).size(), 33u);
  EXPECT_EQ(FaultMessage(FloatCondition::Overflow).size(), 30u);
  EXPECT_EQ(FaultMessage(FloatCondition::Invalid).size(), 29u);
  EXPECT_EQ(FaultMessage(FloatCondition::ZeroDivide),
            test::FaultMessage("Zero Divide"));
}

}  // namespace
}  // namespace shisoku

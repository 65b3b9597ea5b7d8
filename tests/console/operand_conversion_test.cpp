#include "console/operand_conversion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "console/working_precision/working_precision.hpp"
#include "dialogue/start_up.hpp"
#include "support/memory_host.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

// Below 2^1023, zeros, subnormals and normals of both signs: the narrowing
// raises no reported condition, which is why ConvertOperand does not read
// its flags there, and the value is the checked narrowing's.
TEST(OperandConversion, NarrowingBelowTheThresholdReportsNothing) {
  StartUp();
  std::mt19937_64 random(20261220);
  auto check = [](ExtendedBits bits) {
    working::BeginGuardedSteps();
    const Flagged<double> checked = working::Narrow(working::FromBits(bits));
    const double unchecked = working::NarrowValue(working::FromBits(bits));
    EXPECT_EQ(checked.raised & kReportedFlags, 0u)
        << std::hex << bits.sign_exponent << " " << bits.significand;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(unchecked),
              std::bit_cast<std::uint64_t>(checked.value));
  };
  for (const std::uint16_t sign : {std::uint16_t{0}, kExtendedSign}) {
    check({sign, 0});
    check({sign, 1});
    check({sign, kIntegerBit - 1});  // the largest extended subnormal
    // Either side of the smallest normal double and at 1: the least value,
    // a tie to even either way, and what rounds up into the next binade.
    for (const int exponent :
         {kExtendedBias - 1023, kExtendedBias - 1022, kExtendedBias}) {
      for (const std::uint64_t significand :
           {kIntegerBit, kIntegerBit | 0x400, kIntegerBit | 0xC00,
            ~std::uint64_t{0}}) {
        check({static_cast<std::uint16_t>(sign | exponent), significand});
      }
    }
    check({static_cast<std::uint16_t>(sign | (kNarrowsUnchecked - 1)),
           ~std::uint64_t{0}});  // the largest value below 2^1023
    for (int i = 0; i < 100000; ++i) {
      const auto exponent =
          static_cast<std::uint16_t>(random() % kNarrowsUnchecked);
      const std::uint64_t significand =
          exponent == 0 ? random() >> 1 : random() | kIntegerBit;
      check({static_cast<std::uint16_t>(sign | exponent), significand});
    }
  }
}

// From 2^1023 on the narrowing is checked: the largest double is stored,
// and what rounds beyond it ends the run with "Overflow".
TEST(OperandConversion, FromTheThresholdOnTheNarrowingIsChecked) {
  struct Case {
    ExtendedBits bits;
    bool overflows;
    double stored;
  };
  const double largest = std::numeric_limits<double>::max();
  const Case cases[] = {
      {{kNarrowsUnchecked, kIntegerBit}, false, 0x1p1023},
      // The largest double, 53 ones, and the same with the next bit below
      // it set: a tie that rounds to even, up to 2^1024.
      {{kNarrowsUnchecked, ~std::uint64_t{0} << 11}, false, largest},
      {{kNarrowsUnchecked, ~std::uint64_t{0} << 10}, true, 0},
      {{static_cast<std::uint16_t>(kNarrowsUnchecked + 1), kIntegerBit},
       true,
       0},
  };
  for (const Case& c : cases) {
    for (const bool negative : {false, true}) {
      SCOPED_TRACE(std::to_string(c.bits.significand) + (negative ? " -" : ""));
      test::Host() = test::HostRecord{};
      StartUp();
      try {
        const double stored = ConvertOperand({c.bits, 0}, negative);
        EXPECT_FALSE(c.overflows);
        EXPECT_EQ(stored, negative ? -c.stored : c.stored);
      } catch (const test::ProcessEnded& ended) {
        EXPECT_TRUE(c.overflows);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(test::Host().error, test::FaultMessage("Overflow"));
      }
    }
  }
}

}  // namespace
}  // namespace shisoku

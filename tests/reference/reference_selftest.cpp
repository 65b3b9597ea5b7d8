// Checks the oracle itself on cases worked out by hand, so that a
// differential failure can be trusted to point at the program.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "cases/render_cases.hpp"
#include "reference/reference.hpp"

namespace shisoku::reference {
namespace {

TEST(RenderReference, HandWorkedCases) {
  for (const test::RenderCase& c : test::kRenderCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RenderReference(c.value), c.Expected());
  }
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

struct DecimalCase {
  const char* name;
  std::uint64_t digits;
  int scale;
  std::uint64_t twice_rounded_bits;
  std::uint64_t once_rounded_bits;
};

class DecimalReferenceTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalReferenceTest, RoundsTwiceAndOnce) {
  const DecimalCase& c = GetParam();
  EXPECT_EQ(Bits(DecimalReference(c.digits, c.scale, false)),
            c.twice_rounded_bits);
  EXPECT_EQ(Bits(DecimalReference(c.digits, c.scale, true)),
            c.twice_rounded_bits | 0x8000000000000000);
  EXPECT_EQ(Bits(DecimalReferenceSingle(c.digits, c.scale, false)),
            c.once_rounded_bits);
  EXPECT_EQ(Bits(DecimalReferenceSingle(c.digits, c.scale, true)),
            c.once_rounded_bits | 0x8000000000000000);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, DecimalReferenceTest,
    ::testing::Values(
        DecimalCase{"Zero", 0, 5, 0, 0},
        DecimalCase{"One", 1, 0, 0x3FF0000000000000, 0x3FF0000000000000},
        DecimalCase{"Tenth", 1, -1, 0x3FB999999999999A, 0x3FB999999999999A},
        // 2^53 + 1 is exact at 64 bits and a tie at 53: even wins.
        DecimalCase{"IntegerTie", 9007199254740993, 0, 0x4340000000000000,
                    0x4340000000000000},
        // 2^65 + 4098: a 64-bit tie rounds to 2^65 + 4096, which is then
        // a 53-bit tie and goes to 2^65; once rounded it is above the
        // middle and goes to 2^65 + 8192.
        DecimalCase{"TwoPow65Plus4098", 3689348814741910733, 1,
                    0x4400000000000000, 0x4400000000000001},
        // 2^69 - 12: rounding up by less than half a 64-bit unit (16)
        // carries into the next power of two.
        DecimalCase{"CarryIntoTwoPow69", 5902958103587056517, 2,
                    0x4440000000000000, 0x4440000000000000},
        // 982e-8 lies within half a 64-bit unit below a 53-bit middle.
        DecimalCase{"NineEightTwoEMinusEight", 982, -8, 0x3EE4981285E98E7A,
                    0x3EE4981285E98E79},
        // 2^-1075 = 2.47032822920623272088...e-324, half the smallest
        // subnormal.
        DecimalCase{"BelowHalfSmallestSubnormal", 24703282292062327, -340, 0,
                    0},
        DecimalCase{"AboveHalfSmallestSubnormal", 24703282292062328, -340, 1,
                    1},
        // 1.2e-343 above 2^-1075, less than half a 64-bit unit (1.3e-343):
        // the first rounding lands on the tie, the second goes to zero.
        DecimalCase{"JustAboveHalfSmallestSubnormal", 2470328229206232721, -342,
                    0, 1},
        DecimalCase{"OneEMinus400", 1, -400, 0, 0},
        DecimalCase{"Largest", 17976931348623157, 292, 0x7FEFFFFFFFFFFFFF,
                    0x7FEFFFFFFFFFFFFF},
        // The overflow threshold 2^1024 - 2^970 = 1.79769313486231580793...
        // e308 is a 64-bit value; this lies 0.38 of a 64-bit unit below
        // it, so only the double rounding overflows.
        DecimalCase{"JustBelowOverflowThreshold", 17976931348623158079u, 289,
                    0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF},
        DecimalCase{"AboveOverflowThreshold", 1797693134862315808, 290,
                    0x7FF0000000000000, 0x7FF0000000000000},
        // Just past 2^1024, where a careless bit pattern becomes a NaN.
        DecimalCase{"TwoE308", 2, 308, 0x7FF0000000000000, 0x7FF0000000000000},
        DecimalCase{"OneE400", 1, 400, 0x7FF0000000000000, 0x7FF0000000000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalReferenceRounding, NineEightTwoEMinusEightIsTheDoubleAbove) {
  const double nearest = 9.82e-6;  // the literal is rounded once
  EXPECT_EQ(DecimalReferenceSingle(982, -8, false), nearest);
  EXPECT_EQ(DecimalReference(982, -8, false), std::nextafter(nearest, 1.0));
}

TEST(DecimalAtOrBelow, TruncatesToTheDigitCount) {
  auto expect = [](Decimal got, std::uint64_t digits, int scale) {
    EXPECT_EQ(got.digits, digits);
    EXPECT_EQ(got.scale, scale);
  };
  expect(DecimalAtOrBelow(1, false, 0, 1), 1, 0);
  expect(DecimalAtOrBelow(1, true, 0, 3), 150, -2);     // 1.5
  expect(DecimalAtOrBelow(1, false, -1, 1), 5, -1);     // 0.5
  expect(DecimalAtOrBelow(3, false, -2, 4), 7500, -4);  // 0.75
  // 2^64 - 1 = 18446744073709551615
  expect(DecimalAtOrBelow(0xFFFFFFFFFFFFFFFF, false, 0, 19),
         1844674407370955161, 1);
  // (2^64 - 1 + 1/2) x 2^-1 = 9223372036854775807.75
  expect(DecimalAtOrBelow(0xFFFFFFFFFFFFFFFF, true, -1, 19),
         9223372036854775807, 0);
  // 2^-1074 = 4.9406564584124654417...e-324
  expect(DecimalAtOrBelow(1, false, -1074, 17), 49406564584124654, -340);
}

}  // namespace
}  // namespace shisoku::reference

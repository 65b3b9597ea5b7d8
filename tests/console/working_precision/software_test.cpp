// The software working precision on cases small enough to check by hand.
// Runs on every processor; the comparison with the x87 unit over millions
// of operands is differential_test.cpp.
#include "console/working_precision/software.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>

namespace shisoku::software {
namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << 63;  // integer bit only
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint16_t kNeg = kExtendedSign;

// 2^k as extended bits.
constexpr ExtendedBits Power(int k) {
  return {static_cast<std::uint16_t>(kExtendedBias + k), kOne};
}

constexpr ExtendedBits kZero = {0, 0};
constexpr ExtendedBits kNegZero = {kNeg, 0};
constexpr ExtendedBits kOnePointFive = {0x3FFF, 0xC000000000000000};
constexpr ExtendedBits kThree = {0x4000, 0xC000000000000000};
constexpr ExtendedBits kInfinity = {0x7FFF, kOne};
constexpr ExtendedBits kIndefinite = {0xFFFF, 0xC000000000000000};
constexpr ExtendedBits kLargest = {0x7FFE, kAllOnes};
constexpr ExtendedBits kSmallestNormal = {0x0001, kOne};

using Step = Flagged<Extended> (*)(Extended, Extended);

struct OpCase {
  const char* what;
  Step step;
  ExtendedBits x, y, result;
  FloatFlags raised;
};

constexpr FloatFlags kUnderflowInexact = kFlagUnderflow | kFlagInexact;
constexpr FloatFlags kOverflowInexact = kFlagOverflow | kFlagInexact;

const OpCase kOpCases[] = {
    // 1/3 = 0.0101...: the 64 kept bits end ...10, the rest 1010... is
    // more than half a unit, so the last bit rounds up.
    {"1/3",
     Divide,
     Power(0),
     kThree,
     {0x3FFD, 0xAAAAAAAAAAAAAAAB},
     kFlagInexact},
    {"3/3 exact", Divide, kThree, kThree, Power(0), 0},
    {"1.5*3 exact",
     Multiply,
     kOnePointFive,
     kThree,
     {0x4001, 0x9000000000000000},
     0},
    // 2^-64 is half a unit of 1: ties go to the even neighbour.
    {"1+2^-64 ties down to even", Add, Power(0), Power(-64), Power(0),
     kFlagInexact},
    {"(1+2^-63)+2^-64 ties up to even",
     Add,
     {0x3FFF, kOne + 1},
     Power(-64),
     {0x3FFF, kOne + 2},
     kFlagInexact},
    {"(2-2^-63)+2^-64 carries into the next binade",
     Add,
     {0x3FFF, kAllOnes},
     Power(-64),
     Power(1),
     kFlagInexact},
    {"1-2^-65 rounds to 1", Subtract, Power(0), Power(-65), Power(0),
     kFlagInexact},
    {"cancellation is exact",
     Subtract,
     {0x3FFF, kOne + 1},
     Power(0),
     Power(-63),
     0},
    // Signed zeros when rounding to nearest.
    {"x-x", Subtract, kOnePointFive, kOnePointFive, kZero, 0},
    {"(-x)-(-x)",
     Subtract,
     {kNeg | 0x3FFF, 0xC000000000000000},
     {kNeg | 0x3FFF, 0xC000000000000000},
     kZero,
     0},
    {"x+(-x)",
     Add,
     kOnePointFive,
     {kNeg | 0x3FFF, 0xC000000000000000},
     kZero,
     0},
    {"(-0)+(-0)", Add, kNegZero, kNegZero, kNegZero, 0},
    {"(-0)-(+0)", Subtract, kNegZero, kZero, kNegZero, 0},
    {"(+0)+(-0)", Add, kZero, kNegZero, kZero, 0},
    {"(-1)*0", Multiply, {kNeg | 0x3FFF, kOne}, kZero, kNegZero, 0},
    {"(-1)*(-0)", Multiply, {kNeg | 0x3FFF, kOne}, kNegZero, kZero, 0},
    {"0/(-3)", Divide, kZero, {kNeg | 0x4000, 0xC000000000000000}, kNegZero, 0},
    {"(-3)*(-1.5)",
     Multiply,
     {kNeg | 0x4000, 0xC000000000000000},
     {kNeg | 0x3FFF, 0xC000000000000000},
     {0x4001, 0x9000000000000000},
     0},
    // Invalid operations and division by zero.
    {"0/0", Divide, kZero, kNegZero, kIndefinite, kFlagInvalid},
    {"inf-inf", Subtract, kInfinity, kInfinity, kIndefinite, kFlagInvalid},
    {"0*inf", Multiply, kZero, kInfinity, kIndefinite, kFlagInvalid},
    {"inf/inf", Divide, kInfinity, kInfinity, kIndefinite, kFlagInvalid},
    {"1/0", Divide, Power(0), kZero, kInfinity, kFlagZeroDivide},
    {"-7.5/-0",
     Divide,
     {kNeg | 0x4001, 0xF000000000000000},
     kNegZero,
     kInfinity,
     kFlagZeroDivide},
    {"7.5/-0",
     Divide,
     {0x4001, 0xF000000000000000},
     kNegZero,
     {kNeg | 0x7FFF, kOne},
     kFlagZeroDivide},
    {"inf/0 raises nothing", Divide, kInfinity, kZero, kInfinity, 0},
    // Beyond the largest finite value.
    {"largest*2", Multiply, kLargest, Power(1), kInfinity, kOverflowInexact},
    {"-largest-largest",
     Subtract,
     {kNeg | 0x7FFE, kAllOnes},
     kLargest,
     {kNeg | 0x7FFF, kOne},
     kOverflowInexact},
    // Half a unit of the largest value is 2^16319: the tie rounds to the
    // even neighbour, 2^16384, which is beyond the format.
    {"largest+half unit", Add, kLargest, Power(16319), kInfinity,
     kOverflowInexact},
    {"largest+less than half", Add, kLargest, Power(16318), kLargest,
     kFlagInexact},
    // Extended subnormals: tiny and exact raises nothing; tiny and inexact
    // raises underflow.
    {"smallest normal/2 exact",
     Divide,
     kSmallestNormal,
     Power(1),
     {0x0000, kOne >> 1},
     0},
    {"smallest subnormal/2 ties to 0",
     Divide,
     {0, 1},
     Power(1),
     kZero,
     kUnderflowInexact},
    {"3 units/2 ties to 2",
     Divide,
     {0, 3},
     Power(1),
     {0, 2},
     kUnderflowInexact},
    {"smallest subnormal*0.75 rounds to 1 unit",
     Multiply,
     {0, 1},
     {0x3FFE, 0xC000000000000000},
     {0, 1},
     kUnderflowInexact},
    {"subnormal operand", Multiply, {0, 1}, Power(64), {0x0002, kOne}, 0},
    {"subnormal sum is exact",
     Add,
     {0, 3},
     {0, kOne - 1},
     {0x0001, kOne + 2},
     0},
    {"product below the subnormals", Multiply, kSmallestNormal, kSmallestNormal,
     kZero, kUnderflowInexact},
    // (2^64 - 2^10)(2^63 + 2^9) = 2^127 - 2^19: (1 - 2^-108) x 2^-16382,
    // which rounds to 64 bits as the smallest normal. Tininess is judged
    // after that rounding, so this is inexact but no underflow.
    {"product rounds up to the smallest normal",
     Multiply,
     {0x3F00, 0xFFFFFFFFFFFFFC00},
     {0x00FF, 0x8000000000000200},
     kSmallestNormal,
     kFlagInexact},
    // The bits the x87 rejects give the indefinite NaN, and do not crash.
    {"unnormal", Add, {0x3FFF, 1}, Power(0), kIndefinite, kFlagInvalid},
};

class OpTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(OpTest, BitsAndFlags) {
  const OpCase& c = GetParam();
  const Flagged<Extended> got = c.step(FromBits(c.x), FromBits(c.y));
  EXPECT_EQ(ToBits(got.value), c.result);
  EXPECT_EQ(got.raised, c.raised);
}

INSTANTIATE_TEST_SUITE_P(HandChecked, OpTest, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) {
                           return "case" + std::to_string(info.index);
                         });

struct NarrowCase {
  const char* what;
  ExtendedBits x;
  std::uint64_t result;  // the double's bits
  FloatFlags raised;
};

const NarrowCase kNarrowCases[] = {
    {"1", Power(0), 0x3FF0000000000000, 0},
    {"-0", kNegZero, 0x8000000000000000, 0},
    {"1/3 rounds again",
     {0x3FFD, 0xAAAAAAAAAAAAAAAB},
     0x3FD5555555555555,
     kFlagInexact},
    // 1 + 2^-53 is half a unit of a double: to even, down; 1 + 3 * 2^-53
    // ties up.
    {"1+2^-53", {0x3FFF, kOne + 0x400}, 0x3FF0000000000000, kFlagInexact},
    {"1+3*2^-53", {0x3FFF, kOne + 0xC00}, 0x3FF0000000000002, kFlagInexact},
    {"largest double", {0x43FE, 0xFFFFFFFFFFFFF800}, 0x7FEFFFFFFFFFFFFF, 0},
    {"largest double+half unit",
     {0x43FE, 0xFFFFFFFFFFFFFC00},
     0x7FF0000000000000,
     kOverflowInexact},
    {"largest double+less than half",
     {0x43FE, 0xFFFFFFFFFFFFFBFF},
     0x7FEFFFFFFFFFFFFF,
     kFlagInexact},
    {"2^1024", Power(1024), 0x7FF0000000000000, kOverflowInexact},
    {"-largest extended",
     {kNeg | 0x7FFE, kAllOnes},
     0xFFF0000000000000,
     kOverflowInexact},
    {"smallest normal double", Power(-1022), 0x0010000000000000, 0},
    {"2^-1074", Power(-1074), 0x0000000000000001, 0},
    // 2^-1075 is half the smallest subnormal: to even, 0; 3 * 2^-1075
    // ties up to 2 units.
    {"2^-1075", Power(-1075), 0x0000000000000000, kUnderflowInexact},
    {"3*2^-1075",
     {0x3BCD, 0xC000000000000000},
     0x0000000000000002,
     kUnderflowInexact},
    {"extended subnormal", {0, 1}, 0x0000000000000000, kUnderflowInexact},
    {"-2^-1076", {kNeg | 0x3BCB, kOne}, 0x8000000000000000, kUnderflowInexact},
    // (1 - 2^-54) * 2^-1022: rounded to 53 bits it is 2^-1022, so it is not
    // tiny; the subnormal rounding also gives 2^-1022, inexact only.
    {"rounds up to the smallest normal",
     {0x3C00, 0xFFFFFFFFFFFFFC00},
     0x0010000000000000,
     kFlagInexact},
    // One unit less: tiny after rounding to 53 bits, but still rounds up to
    // the smallest normal when denormalized, with underflow.
    {"tiny, rounds up to the smallest normal",
     {0x3C00, 0xFFFFFFFFFFFFFBFF},
     0x0010000000000000,
     kUnderflowInexact},
    {"just below the smallest normal",
     {0x3C00, 0xFFFFFFFFFFFFF7FF},
     0x000FFFFFFFFFFFFF,
     kUnderflowInexact},
};

class NarrowTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowTest, BitsAndFlags) {
  const NarrowCase& c = GetParam();
  const Flagged<double> got = Narrow(FromBits(c.x));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), c.result) << c.what;
  EXPECT_EQ(got.raised, c.raised) << c.what;
}

INSTANTIATE_TEST_SUITE_P(HandChecked, NarrowTest,
                         ::testing::ValuesIn(kNarrowCases),
                         [](const auto& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(Widen, IsExact) {
  const struct {
    double x;
    ExtendedBits result;
  } cases[] = {
      {1.0, Power(0)},
      {-0.0, kNegZero},
      {-1.5, {kNeg | 0x3FFF, 0xC000000000000000}},
      {DBL_MAX, {0x43FE, 0xFFFFFFFFFFFFF800}},
      {DBL_MIN, Power(-1022)},
      {DBL_TRUE_MIN, Power(-1074)},
      {3 * DBL_TRUE_MIN, {0x3BCE, 0xC000000000000000}},
  };
  for (const auto& c : cases) {
    const Flagged<Extended> got = Widen(c.x);
    EXPECT_EQ(ToBits(got.value), c.result) << c.x;
    EXPECT_EQ(got.raised, 0u) << c.x;
  }
}

// Whole steps as the calculator takes them: doubles widened, one
// operation, the result narrowed.
Flagged<double> Calculate(Step step, double x, double y) {
  const Flagged<Extended> result = step(Widen(x).value, Widen(y).value);
  const Flagged<double> stored = Narrow(result.value);
  return {stored.value, result.raised | stored.raised};
}

TEST(Calculate, LargestDoublePlus1e292Overflows) {
  // 1e292 is above 2^970, half a unit of DBL_MAX.
  const Flagged<double> sum = Calculate(Add, DBL_MAX, 1e292);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(sum.value), 0x7FF0000000000000u);
  EXPECT_EQ(sum.raised, kOverflowInexact);
}

TEST(Calculate, HalvedSubnormalTiesToEven) {
  // 1e-310 is a subnormal double with an odd fraction f: half of it is a
  // tie, and (f + 1) / 2 is the even neighbour.
  const auto f = std::bit_cast<std::uint64_t>(1e-310);
  ASSERT_EQ(f & 3, 3u);
  const Flagged<double> half = Calculate(Divide, 1e-310, 2.0);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(half.value), (f + 1) / 2);
  EXPECT_EQ(half.raised, kUnderflowInexact);
}

TEST(Calculate, SmallestSubnormalHalvedIsZero) {
  const Flagged<double> half = Calculate(Divide, 4.9e-324, 2.0);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(half.value), 0u);
  EXPECT_EQ(half.raised, kUnderflowInexact);
}

TEST(Calculate, RoundsTwice) {
  // (1 + 2^-51) * (1 - 2^-53) = 1 + 3 * 2^-53 - 2^-104. At 64 bits the last
  // term goes, leaving a tie at 53 bits that rounds up to even, 1 + 2^-51;
  // rounded once to 53 bits the product would be 1 + 2^-52.
  const Flagged<double> product = Calculate(Multiply, 1 + 0x1p-51, 1 - 0x1p-53);
  EXPECT_EQ(product.value, 1 + 0x1p-51);
  EXPECT_EQ(product.raised, kFlagInexact);
}

TEST(Negate, FlipsTheSignOnly) {
  EXPECT_EQ(ToBits(Negate(FromBits(kZero))), kNegZero);
  EXPECT_EQ(ToBits(Negate(FromBits({kNeg | 0x3FFF, kOne}))), Power(0));
}

}  // namespace
}  // namespace shisoku::software

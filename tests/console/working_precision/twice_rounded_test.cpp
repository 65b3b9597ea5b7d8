// The host's double step moved to the working precision's two roundings,
// against the software working precision taking the same step step by
// step (widened, one operation, narrowed). Runs on every processor.
//
// Hand-checked cases show a move each way and the edge of the window;
// seeded draws then land near halfway points (within a few 64-bit units,
// built in integers so that each draw does) and anywhere at all, over the
// whole range of doubles, where the steps must agree whether or not the
// host's step is taken.
#include "console/working_precision/twice_rounded.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "console/number_formats/uint128.hpp"
#include "console/working_precision/software.hpp"

namespace shisoku {
namespace {

constexpr std::uint64_t kSeed = 20261220;
constexpr int kDraws = 1 << 16;

using HostStep = bool (*)(double, double, double&);
using Step = software::Extended (*)(software::Extended, software::Extended);

using Calculation = double (*)(double, double);

struct Operation {
  const char* name;
  HostStep host;
  Step step;
  Calculation calculate;
  Calculation once;  // the host's own step, rounded once
};

const Operation kAdd = {"Add", twice_rounded::Add, software::AddValue,
                        software::AddDoubles,
                        [](double x, double y) { return x + y; }};
const Operation kSubtract = {"Subtract", twice_rounded::Subtract,
                             software::SubtractValue, software::SubtractDoubles,
                             [](double x, double y) { return x - y; }};
const Operation kMultiply = {"Multiply", twice_rounded::Multiply,
                             software::MultiplyValue, software::MultiplyDoubles,
                             [](double x, double y) { return x * y; }};
const Operation kDivide = {"Divide", twice_rounded::Divide,
                           software::DivideValue, software::DivideDoubles,
                           [](double x, double y) { return x / y; }};

double StepByStep(const Operation& op, double x, double y) {
  return software::NarrowValue(
      op.step(software::WidenValue(x), software::WidenValue(y)));
}

std::string Hex(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64,
                std::bit_cast<std::uint64_t>(value));
  return text;
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(TwiceRounded, HostRoundsOnceHere) {
  // Every host the program is built for evaluates doubles as doubles; on
  // one that did not, every step would go step by step (still right, but
  // this test would not see the host's step at all).
  EXPECT_TRUE(twice_rounded::kHostRoundsOnce);
}

struct HandCase {
  const char* what;
  const Operation* op;
  double x, y;
  double once;   // the host's step
  double twice;  // the working precision's
};

const HandCase kHandCases[] = {
    // 1 + 3 x 2^-53 is halfway between 1 + 2^-52 (odd) and 1 + 2^-51.
    {"a sum 2^-66 below halfway moves up", &kAdd, 1 + 0x1p-52,
     0x1p-53 - 0x1p-66, 1 + 0x1p-52, 1 + 0x1p-51},
    {"a sum half a 64-bit unit (2^-64) below halfway moves up", &kAdd,
     1 + 0x1p-52, 0x1p-53 - 0x1p-64, 1 + 0x1p-52, 1 + 0x1p-51},
    {"a sum 2^-64 + 2^-105 below halfway stays", &kAdd, 1 + 0x1p-52,
     0x1p-53 - 0x1p-64 - 0x1p-105, 1 + 0x1p-52, 1 + 0x1p-52},
    {"a negative sum moves away from zero", &kAdd, -(1 + 0x1p-52),
     -(0x1p-53 - 0x1p-66), -(1 + 0x1p-52), -(1 + 0x1p-51)},
    {"a difference 2^-66 below halfway moves up", &kSubtract, 1 + 0x1p-51,
     0x1p-53 + 0x1p-66, 1 + 0x1p-52, 1 + 0x1p-51},
    // 1 + 5 x 2^-53 is halfway between 1 + 2^-51 (even) and 1 + 3 x 2^-52.
    {"a sum 2^-66 above halfway moves down", &kAdd, 1 + 0x1p-51 + 0x1p-52,
     -(0x1p-53 - 0x1p-66), 1 + 0x1p-51 + 0x1p-52, 1 + 0x1p-51},
    {"an even sum next to halfway stays", &kAdd, 1 + 0x1p-51, 0x1p-53 - 0x1p-66,
     1 + 0x1p-51, 1 + 0x1p-51},
    // (1 + 2^-51)(1 - 2^-53) = 1 + 3 x 2^-53 - 2^-104.
    {"a product 2^-104 below halfway moves up", &kMultiply, 1 + 0x1p-51,
     1 - 0x1p-53, 1 + 0x1p-52, 1 + 0x1p-51},
    // 1 / (1 - 2^-53) = 1 + 2^-53 + 2^-106 + ...: just above the halfway
    // point between 1 and 1 + 2^-52 (odd).
    {"a quotient 2^-106 above halfway moves down", &kDivide, 1.0, 1 - 0x1p-53,
     1 + 0x1p-52, 1.0},
    {"an exact quotient stays", &kDivide, 3.0, 2.0, 1.5, 1.5},
};

TEST(TwiceRounded, HandCheckedCases) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bits(c.op->calculate(c.x, c.y)), Bits(c.twice));
    double z = 0;
    ASSERT_TRUE(c.op->host(c.x, c.y, z));
    EXPECT_EQ(Bits(z), Bits(c.twice));
    EXPECT_EQ(Bits(StepByStep(*c.op, c.x, c.y)), Bits(c.twice));
    // The host's own step, for the record: the case is one where the two
    // roundings matter exactly when these differ.
    EXPECT_EQ(Bits(c.op->once(c.x, c.y)), Bits(c.once));
  }
}

struct OutsideCase {
  const char* what;
  const Operation* op;
  double x, y;
};

const OutsideCase kOutsideCases[] = {
    {"a sum that overflows", &kAdd, DBL_MAX, DBL_MAX},
    {"a sum at 2^1018", &kAdd, 0x1p1017, 0x1p1017},
    {"a sum below 2^-959", &kAdd, 0x1p-960, 0x1p-961},
    {"a NaN operand", &kAdd, std::numeric_limits<double>::quiet_NaN(), 1.0},
    {"an infinite operand", &kSubtract, 1.0,
     std::numeric_limits<double>::infinity()},
    {"a subnormal factor", &kMultiply, 4.9e-324, 0x1p1000},
    {"a zero factor", &kMultiply, 0.0, 2.0},
    {"a product that overflows", &kMultiply, 0x1p600, 0x1p600},
    {"a division by zero", &kDivide, 1.0, 0.0},
    {"a zero dividend", &kDivide, 0.0, 3.0},
    {"a quotient below 2^-959", &kDivide, 0x1p-600, 0x1p400},
};

TEST(TwiceRounded, LeavesEverythingOutsideItsRangeToTheSteps) {
  for (const OutsideCase& c : kOutsideCases) {
    SCOPED_TRACE(c.what);
    double z = 12345;
    EXPECT_FALSE(c.op->host(c.x, c.y, z));
    EXPECT_EQ(z, 12345);
    EXPECT_EQ(Bits(c.op->calculate(c.x, c.y)),
              Bits(StepByStep(*c.op, c.x, c.y)));
  }
}

class TwiceRoundedDraws : public ::testing::Test {
 protected:
  // Compares one pair; counts the pairs where the host's step was taken
  // and where it moved.
  void Check(const Operation& op, double x, double y) {
    const double expected = StepByStep(op, x, y);
    const double got = op.calculate(x, y);
    double host = 0;
    if (op.host(x, y, host)) {
      ++taken_;
      if (Bits(op.once(x, y)) != Bits(host)) ++moved_;
    }
    if (Bits(got) == Bits(expected)) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << op.name << " " << Hex(x) << " " << Hex(y) << ": got "
                    << Hex(got) << ", step by step " << Hex(expected);
    }
  }

  // Each draw in its own statement, so that every host draws the same.
  void CheckWithSigns(const Operation& op, double x, double y) {
    const double signed_x = Coin() ? x : -x;
    const double signed_y = Coin() ? y : -y;
    Check(op, signed_x, signed_y);
  }

  std::uint64_t Draw() { return rng_(); }
  int Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  bool Coin() { return (rng_() & 1) != 0; }
  // A 53-bit significand, leading bit set.
  std::uint64_t Significand() {
    return (Draw() >> 11) | std::uint64_t{1} << 52;
  }
  double Scaled(std::uint64_t significand, int exponent) {
    return std::ldexp(static_cast<double>(significand), exponent);
  }
  // An offset from halfway, in units of which half a 64-bit unit is
  // 2^edge: inside the window or just outside it, on its edge give or take
  // two, or anywhere within half a 53-bit unit (2^(edge + 11)).
  std::int64_t Offset(int edge) {
    const std::int64_t sign = Coin() ? 1 : -1;
    switch (Between(0, 2)) {
      case 0:
        return sign * static_cast<std::int64_t>(Draw() >> (63 - edge));
      case 1:
        return sign * ((std::int64_t{1} << edge) + Between(-2, 2));
      default:
        return sign * static_cast<std::int64_t>(Draw() >> (53 - edge));
    }
  }

  std::uint64_t Inverse(std::uint64_t odd) {  // odd^-1 modulo 2^64
    std::uint64_t inverse = odd;
    for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
    return inverse;
  }

  // x near a double of the same binade and y near half its unit: the sum
  // lies next to a halfway point.
  void DrawSum() {
    const int e = Between(-900, 900);
    const double x = Scaled(Significand(), e);
    const double half = std::ldexp(1.0, e - 1);
    const double y = half + std::ldexp(static_cast<double>(Offset(42)), e - 54);
    const double signed_y = Coin() ? y : -y;
    const double signed_x = Coin() ? x : -x;
    Check(kAdd, signed_x, signed_y);
    Check(kSubtract, x, -signed_y);
  }

  // Significands whose product's low 53 bits are halfway plus an offset:
  // y = (halfway + offset) / x modulo 2^53, x odd.
  void DrawProduct() {
    const std::uint64_t x = Significand() | 1;
    const std::uint64_t low =
        (std::uint64_t{1} << 52) + static_cast<std::uint64_t>(Offset(41));
    const std::uint64_t y = (low * Inverse(x)) & ((std::uint64_t{1} << 53) - 1);
    if ((y >> 52) == 0) return;
    const int ex = Between(-500, 500);
    const int ey = Between(-450, 450) - ex / 2;
    CheckWithSigns(kMultiply, Scaled(x, ex), Scaled(y, ey));
  }

  // Significands with x / y = (q + 1/2 + u / 2y) 2^-53 for an odd u: q +
  // 1/2 units of a quotient in [1/2, 1) and u / 2y more. Then 2^54 x =
  // (2q + 1) y + u, with 2q + 1 = -u / y modulo 2^54.
  void DrawQuotient() {
    const std::uint64_t y = Significand() | 1;
    const std::int64_t u = Offset(41) | 1;
    const std::uint64_t mask = (std::uint64_t{1} << 54) - 1;
    const std::uint64_t odd =
        (static_cast<std::uint64_t>(-u) * Inverse(y)) & mask;
    if ((odd >> 53) == 0) return;
    const Uint128 scaled =
        static_cast<Uint128>(odd) * y + static_cast<Uint128>(u);
    const auto x = static_cast<std::uint64_t>(scaled >> 54);
    if ((x >> 52) != 1) return;
    const int ey = Between(-500, 500);
    const int ex = ey + Between(-400, 400);
    CheckWithSigns(kDivide, Scaled(x, ex), Scaled(y, ey));
  }

  double AnyDouble() {
    switch (Between(0, 2)) {
      case 0: {
        const std::uint64_t significand = Significand();
        return Scaled(significand, Between(-1100, 1000));
      }
      case 1:
        return static_cast<double>(Between(-1000, 1000)) / 8;
      default:
        return std::bit_cast<double>(Draw());  // NaNs and all
    }
  }

  void TearDown() override {
    std::printf("%d draws: host's step taken %d times, moved %d times\n",
                kDraws, taken_, moved_);
    EXPECT_EQ(mismatches_, 0);
  }

  std::mt19937_64 rng_{kSeed};
  int taken_ = 0;
  int moved_ = 0;
  int mismatches_ = 0;
};

TEST_F(TwiceRoundedDraws, SumsNextToHalfway) {
  for (int i = 0; i < kDraws; ++i) DrawSum();
  EXPECT_GT(moved_, kDraws / 20);  // the draws do reach the moves
}

TEST_F(TwiceRoundedDraws, ProductsNextToHalfway) {
  for (int i = 0; i < kDraws; ++i) DrawProduct();
  EXPECT_GT(moved_, kDraws / 20);
}

TEST_F(TwiceRoundedDraws, QuotientsNextToHalfway) {
  for (int i = 0; i < kDraws; ++i) DrawQuotient();
  EXPECT_GT(moved_, kDraws / 20);
}

TEST_F(TwiceRoundedDraws, AnyOperands) {
  for (int i = 0; i < kDraws; ++i) {
    const double x = AnyDouble();
    const double y = AnyDouble();
    for (const Operation* op : {&kAdd, &kSubtract, &kMultiply, &kDivide}) {
      Check(*op, x, y);
      Check(*op, y, x);
    }
  }
}

}  // namespace
}  // namespace shisoku

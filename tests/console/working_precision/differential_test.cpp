// The software working precision against the x87 unit: the same operands
// through both, comparing every result's bits and all five flags, for
// Widen, the four operations and Narrow (each operation's result is also
// narrowed). x86 only.
//
// Operands are drawn from a seeded generator, one group of draws per kind:
// zeros, double subnormals, normals, values near the largest double,
// extended values over the whole exponent range (subnormals included),
// sums and products built to land on a rounding tie at 64 bits (normal and
// subnormal results) or at 53 bits, or one unit either side of it, close
// quotients, cancellation, and results beyond the extended range.
//
// SHISOKU_WORKING_PRECISION_COUNT sets the draws per group (default 20000,
// a few seconds); SHISOKU_WORKING_PRECISION_SEED the seed (default fixed;
// printed with every difference). The default run compares about 3.1
// million steps in a second; the long run, about 1.25 * 10^8 steps in 8
// processes (with COUNT=1000000 and 12 seeds, 1.9 * 10^9 steps took 71 s
// on a 15-core machine):
//
//   test=build/tests/shisoku_working_precision_differential_tests
//   export SHISOKU_WORKING_PRECISION_COUNT=100000
//   for seed in $(seq 1 8); do
//     SHISOKU_WORKING_PRECISION_SEED=$seed $test >long.$seed.log 2>&1 &
//   done; wait; grep -h -e 'steps compared' -e FAILED long.*.log
//
// Each test prints how many steps it compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "console/number_formats/uint128.hpp"
#include "console/working_precision/software.hpp"
#include "console/working_precision/x87.hpp"
#include "support/environment.hpp"

namespace shisoku {
namespace {

constexpr std::uint64_t kDefaultCount = 20000;
constexpr std::uint64_t kDefaultSeed = 20261220;
constexpr int kReportedMismatches = 10;

std::string Hex(ExtendedBits bits) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64, bits.sign_exponent,
                bits.significand);
  return text;
}

std::string Hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%016" PRIx64,
                std::bit_cast<std::uint64_t>(value));
  return text;
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };
constexpr const char* kOpNames[] = {"Add", "Subtract", "Multiply", "Divide"};

Flagged<x87::Extended> Hardware(Op op, x87::Extended x, x87::Extended y) {
  x87::ClearFlags();
  switch (op) {
    case Op::kAdd:
      return x87::Add(x, y);
    case Op::kSubtract:
      return x87::Subtract(x, y);
    case Op::kMultiply:
      return x87::Multiply(x, y);
    case Op::kDivide:
      break;
  }
  return x87::Divide(x, y);
}

Flagged<software::Extended> Software(Op op, software::Extended x,
                                     software::Extended y) {
  switch (op) {
    case Op::kAdd:
      return software::Add(x, y);
    case Op::kSubtract:
      return software::Subtract(x, y);
    case Op::kMultiply:
      return software::Multiply(x, y);
    case Op::kDivide:
      break;
  }
  return software::Divide(x, y);
}

// The exact value negative * m * 2^q as extended bits, for m != 0 below
// 2^64 and q >= -16445 (the weight of the smallest subnormal), so that
// nothing is lost; a value beyond the format comes out as the largest
// exponent field, which is infinity only for m a power of two.
ExtendedBits Exact(bool negative, std::uint64_t m, int q) {
  const int shift = std::countl_zero(m);
  const std::uint64_t significand = m << shift;
  int exponent = q - shift + kExtendedBias + 63;
  std::uint64_t field = significand;
  if (exponent < 1) {
    field = significand >> (1 - exponent);
    exponent = 0;
  }
  if (exponent > 0x7FFE) exponent = 0x7FFE;
  const auto sign = static_cast<std::uint16_t>(negative ? kExtendedSign : 0);
  return {static_cast<std::uint16_t>(sign | exponent), field};
}

class WorkingPrecisionDifferential : public ::testing::Test {
 protected:
  void TearDown() override {
    std::printf("seed %" PRIu64 ": %" PRIu64 " steps compared\n", seed_,
                checked_);
    EXPECT_EQ(mismatches_, 0u) << "of " << checked_ << " steps; seed " << seed_;
  }

  void CheckWiden(double value) {
    x87::ClearFlags();
    const auto hardware = x87::Widen(value);
    // Widen reads the status for a NaN alone; what the unit really raised
    // is held to the same flags.
    const FloatFlags status = x87::RaisedFlags();
    const auto ours = software::Widen(value);
    Compare("Widen " + Hex(value), x87::ToBits(hardware.value), hardware.raised,
            software::ToBits(ours.value), ours.raised);
    Compare("Widen " + Hex(value) + " (status)", x87::ToBits(hardware.value),
            status, software::ToBits(ours.value), ours.raised);
    CheckNarrow(x87::ToBits(hardware.value));
  }

  void CheckNarrow(ExtendedBits bits) {
    x87::ClearFlags();
    const auto hardware = x87::Narrow(x87::FromBits(bits));
    const auto ours = software::Narrow(software::FromBits(bits));
    ++checked_;
    if (std::bit_cast<std::uint64_t>(hardware.value) ==
            std::bit_cast<std::uint64_t>(ours.value) &&
        hardware.raised == ours.raised)
      return;
    Report("Narrow " + Hex(bits) + "\n  x87 " + Hex(hardware.value) +
           Flags(hardware.raised) + "\n  ours " + Hex(ours.value) +
           Flags(ours.raised));
  }

  // All four operations on x and y, and on y and x; every result narrowed.
  void CheckPair(ExtendedBits x, ExtendedBits y) {
    for (const Op op : {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide}) {
      CheckOp(op, x, y);
      CheckOp(op, y, x);
    }
  }

  void CheckOp(Op op, ExtendedBits x, ExtendedBits y) {
    const auto hardware = Hardware(op, x87::FromBits(x), x87::FromBits(y));
    const auto ours =
        Software(op, software::FromBits(x), software::FromBits(y));
    const ExtendedBits result = x87::ToBits(hardware.value);
    Compare(std::string(kOpNames[static_cast<int>(op)]) + " " + Hex(x) + " " +
                Hex(y),
            result, hardware.raised, software::ToBits(ours.value), ours.raised);
    CheckNarrow(result);
  }

  // The four operations on two doubles as the calculation takes them,
  // widened and narrowed, flags unread.
  void CheckDoubles(double x, double y) {
    using Calculation = double (*)(double, double);
    constexpr std::pair<Calculation, Calculation> kCalculations[] = {
        {x87::AddDoubles, software::AddDoubles},
        {x87::SubtractDoubles, software::SubtractDoubles},
        {x87::MultiplyDoubles, software::MultiplyDoubles},
        {x87::DivideDoubles, software::DivideDoubles}};
    for (int op = 0; op < 4; ++op) {
      const auto [hardware, ours] = kCalculations[op];
      const double expected = hardware(x, y);
      const double got = ours(x, y);
      ++checked_;
      if (std::bit_cast<std::uint64_t>(expected) ==
          std::bit_cast<std::uint64_t>(got))
        continue;
      Report(std::string(kOpNames[op]) + "Doubles " + Hex(x) + " " + Hex(y) +
             "\n  x87 " + Hex(expected) + "\n  ours " + Hex(got));
    }
  }

  std::uint64_t Draw() { return rng_(); }
  int Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  bool Coin() { return (rng_() & 1) != 0; }

  // A significand with all 64 bits random, or only a few leading ones (so
  // that sums and products are often exact).
  std::uint64_t Significand() {
    const std::uint64_t bits = Draw() | (std::uint64_t{1} << 63);
    if (Coin()) return bits;
    return bits & ~((std::uint64_t{1} << Between(0, 63)) - 1);
  }

  // A normal extended value with its exponent field in [low, high].
  ExtendedBits Normal(int low, int high) {
    const auto sign = static_cast<std::uint16_t>(Coin() ? kExtendedSign : 0);
    return {static_cast<std::uint16_t>(sign | Between(low, high)),
            Significand()};
  }

  // Any finite extended value: subnormals, tiny, ordinary, huge.
  ExtendedBits AnyFinite() {
    switch (Between(0, 4)) {
      case 0: {  // a subnormal
        const auto sign =
            static_cast<std::uint16_t>(Coin() ? kExtendedSign : 0);
        return {sign, Significand() >> Between(1, 63)};
      }
      case 1:
        return Normal(1, 200);
      case 2:
        return Normal(0x7FFE - 200, 0x7FFE);
      case 3:
        return Normal(kExtendedBias - 1100, kExtendedBias + 1100);
      default:
        return Normal(1, 0x7FFE);
    }
  }

  double AnyDouble() {
    switch (Between(0, 3)) {
      case 0:
        return std::bit_cast<double>(Draw() & 0x800FFFFFFFFFFFFF);  // tiny
      case 1:
        // huge: exponent field 0x7FC or 0x7FE
        return std::bit_cast<double>((Draw() | 0x7FC0000000000000) &
                                     ~std::uint64_t{0x0010000000000000});
      case 2:
        return Between(-1000, 1000) / 8.0;
      default: {
        const std::uint64_t bits = Draw();
        // Random bits, with infinities and NaNs made finite.
        return (bits & 0x7FF0000000000000) == 0x7FF0000000000000
                   ? std::bit_cast<double>(bits & 0xBFFFFFFFFFFFFFFF)
                   : std::bit_cast<double>(bits);
      }
    }
  }

  // A pattern of `count` bits lying exactly on half a unit, or one unit
  // either side of it.
  std::uint64_t TiePattern(int count) {
    const Uint128 half = Uint128{1} << (count - 1);
    switch (Between(0, 2)) {
      case 0:
        return static_cast<std::uint64_t>(half - 1);
      case 1:
        return static_cast<std::uint64_t>(half);
      default:
        return static_cast<std::uint64_t>(half + 1);
    }
  }

  // Two addends whose exact sum (r << p) + pattern, scaled, rounds at bit
  // p (r has 64 bits). `double_tie` makes r itself end on a 53-bit tie, for
  // the narrowing of the sum. Sums in the subnormal range are always exact,
  // so the results here are normal.
  void CheckTieSum(bool double_tie) {
    const int p = Between(1, 64);
    std::uint64_t r = Significand();
    if (double_tie) r = (r & ~std::uint64_t{0x7FF}) | TiePattern(11);
    const Uint128 t = (static_cast<Uint128>(r) << p) | TiePattern(p);
    const int q = Between(-16445, 16320 - p);
    // The high part keeps at most 64 bits, the low part is below 2^j.
    const int length = 64 + p;
    const int j = Between(std::max(1, length - 64), 64);
    const auto high = static_cast<std::uint64_t>(t >> j);
    const auto low = static_cast<std::uint64_t>(t & ((Uint128{1} << j) - 1));
    if (high == 0 || low == 0) return;
    const bool negative = Coin();
    CheckPair(Exact(negative, high, q + j), Exact(negative, low, q));
  }

  // x times 2^k (and x divided by 2^-k) in the subnormal range, rounding at
  // bit p of x, whose low bits lie on or next to a tie.
  void CheckSubnormalTie() {
    const int p = Between(1, 63);
    const std::uint64_t x =
        (Significand() & ~((std::uint64_t{1} << p) - 1)) | TiePattern(p);
    const int ex = Between(1, kExtendedBias - p);
    const int k = 1 - ex - p;  // moves the weight of bit p to 2^-16445
    const auto sign = static_cast<std::uint16_t>(Coin() ? kExtendedSign : 0);
    const ExtendedBits scaled = {static_cast<std::uint16_t>(sign | ex), x};
    CheckPair(scaled, {static_cast<std::uint16_t>(kExtendedBias + k),
                       std::uint64_t{1} << 63});
    CheckPair(scaled, {static_cast<std::uint16_t>(kExtendedBias - k),
                       std::uint64_t{1} << 63});
  }

  // Two significands whose 128-bit product has a 64-bit tie (or one unit
  // either side of it) in its low half: y = target / x modulo 2^64.
  void CheckTieProduct() {
    const std::uint64_t x = Draw() | (std::uint64_t{1} << 63) | 1;
    std::uint64_t inverse = x;  // Newton's iteration for x^-1 mod 2^64
    for (int i = 0; i < 6; ++i) inverse *= 2 - x * inverse;
    const std::uint64_t y = TiePattern(64) * inverse;
    if ((y >> 63) == 0) return;
    if ((static_cast<Uint128>(x) * y) >> 127 == 0) return;
    int ex = Between(1, 0x7FFE);
    if (Coin()) ex = Between(kExtendedBias - 300, kExtendedBias + 300);
    // The result's exponent: near the top, the bottom, or anywhere between.
    int ey = Between(1, 0x7FFE);
    switch (Between(0, 2)) {
      case 0:
        ey = kExtendedBias - ex + Between(-70, 2);
        break;
      case 1:
        ey = 0x7FFE + kExtendedBias - ex + Between(-2, 1);
        break;
    }
    if (ey < 1 || ey > 0x7FFE) return;
    CheckPair(
        {static_cast<std::uint16_t>(ex), x},
        {static_cast<std::uint16_t>(ey | (Coin() ? kExtendedSign : 0)), y});
  }

  // x / y within about a unit of q * 2^-64 for a random odd q: x is the
  // upper half of y * q, give or take 1, so the remainder's bits that
  // decide the rounding take every value; at the same or nearby exponents,
  // or with x tiny.
  void CheckCloseQuotient() {
    const std::uint64_t y = Draw() | (std::uint64_t{1} << 63);
    const std::uint64_t quotient = Draw() | 1;
    const Uint128 product = static_cast<Uint128>(y) * quotient;
    std::uint64_t x = static_cast<std::uint64_t>(product >> 64) +
                      static_cast<std::uint64_t>(Between(-1, 1));
    if ((x >> 63) == 0) x = Significand();
    int ex = Between(1, 0x7FFE);
    const int ey = Coin() ? Between(1, 0x7FFE) : ex + Between(-2, 2);
    if (Coin()) ex = Between(1, 80);
    if (ey < 1 || ey > 0x7FFE) return;
    CheckPair({static_cast<std::uint16_t>(ex), x},
              {static_cast<std::uint16_t>(ey), y});
  }

  // x and a value a few units away, or at the next exponent: sums of
  // opposite signs cancel most of their bits.
  void CheckCancellation() {
    const ExtendedBits x = AnyFinite();
    ExtendedBits y = x;
    y.significand += static_cast<std::uint64_t>(Between(-3, 3));
    if (Coin() && (y.significand >> 63) != 0) y.sign_exponent += Between(-1, 1);
    if ((y.sign_exponent & 0x7FFF) == 0x7FFF || (y.significand >> 63) == 0)
      y = x;
    y.sign_exponent ^= Coin() ? kExtendedSign : 0;
    CheckPair(x, y);
  }

  // Extended values close to where narrowing to a double rounds: ties and
  // one unit either side, at 53 bits for normal doubles, at every position
  // for subnormal ones, just below the smallest normal double and just
  // below 2^1024.
  void CheckNarrowTie() {
    const bool negative = Coin();
    switch (Between(0, 2)) {
      case 0: {  // around the top 53 or 54 bits all ones
        const std::uint64_t m =
            (Coin() ? 0xFFFFFFFFFFFFF800 : 0xFFFFFFFFFFFFFC00) +
            static_cast<std::uint64_t>(Between(-1, 1));
        CheckNarrow(Exact(negative, m, Coin() ? -1086 : 1024 - 64));
        return;
      }
      case 1: {  // a normal double's tie
        const std::uint64_t r = (Draw() >> 11) | (std::uint64_t{1} << 52);
        const std::uint64_t m = (r << 11) | TiePattern(11);
        CheckNarrow(Exact(negative, m, Between(-1085, 1024 - 64)));
        return;
      }
    }
    // A subnormal double's tie: the weight 2^-1074 at bit p.
    const int p = Between(12, 63);
    std::uint64_t r = Draw() >> std::min(63, p + Between(0, 40));
    if (r == 0) r = 1;
    CheckNarrow(Exact(negative, (r << p) | TiePattern(p), -1074 - p));
  }

  std::uint64_t seed_ = test::NumberFromEnvironment(
      "SHISOKU_WORKING_PRECISION_SEED", kDefaultSeed);
  std::mt19937_64 rng_{seed_};
  const std::uint64_t count_ = test::CountFromEnvironment(
      "SHISOKU_WORKING_PRECISION_COUNT", kDefaultCount);

 private:
  static std::string Flags(FloatFlags flags) {
    std::string text = " [";
    for (const auto& [bit, name] : {std::pair{kFlagInvalid, "invalid "},
                                    {kFlagZeroDivide, "zerodiv "},
                                    {kFlagOverflow, "overflow "},
                                    {kFlagUnderflow, "underflow "},
                                    {kFlagInexact, "inexact "}})
      if (flags & bit) text += name;
    return text + "]";
  }

  void Compare(const std::string& step, ExtendedBits hardware,
               FloatFlags hardware_flags, ExtendedBits ours,
               FloatFlags our_flags) {
    ++checked_;
    if (hardware == ours && hardware_flags == our_flags) return;
    Report(step + "\n  x87 " + Hex(hardware) + Flags(hardware_flags) +
           "\n  ours " + Hex(ours) + Flags(our_flags));
  }

  void Report(const std::string& text) {
    if (++mismatches_ <= kReportedMismatches)
      ADD_FAILURE() << text << "\n  (seed " << seed_ << ")";
  }

  std::uint64_t checked_ = 0;
  std::uint64_t mismatches_ = 0;
};

TEST_F(WorkingPrecisionDifferential, WidenEveryKindOfDouble) {
  for (const double special : {0.0, -0.0, 4.9e-324, -2.2250738585072009e-308,
                               2.2250738585072014e-308, 1.7976931348623157e308})
    CheckWiden(special);
  for (std::uint64_t i = 0; i < count_; ++i) CheckWiden(AnyDouble());
}

TEST_F(WorkingPrecisionDifferential, WidenedDoubles) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const auto x = x87::ToBits(x87::Widen(AnyDouble()).value);
    const auto y = x87::ToBits(x87::Widen(AnyDouble()).value);
    CheckPair(x, y);
  }
}

TEST_F(WorkingPrecisionDifferential, CalculationOnDoubles) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const double x = AnyDouble();
    const double y = AnyDouble();
    CheckDoubles(x, y);
    CheckDoubles(y, x);
  }
}

TEST_F(WorkingPrecisionDifferential, ExtendedOverTheWholeRange) {
  for (std::uint64_t i = 0; i < count_; ++i)
    CheckPair(AnyFinite(), AnyFinite());
}

TEST_F(WorkingPrecisionDifferential, WithZeros) {
  const ExtendedBits zeros[] = {{0, 0}, {kExtendedSign, 0}};
  for (const ExtendedBits& zero : zeros) CheckPair(zero, zeros[1]);
  for (std::uint64_t i = 0; i < count_ / 8; ++i)
    CheckPair(zeros[Coin()], AnyFinite());
}

// The program never computes with these, but they must not crash, and the
// answers follow the x87 where the software implementation can: infinities,
// quiet and signaling NaNs, and the encodings the x87 rejects.
TEST_F(WorkingPrecisionDifferential, NonFiniteOperands) {
  const auto any = [this]() -> ExtendedBits {
    const auto sign = static_cast<std::uint16_t>(Coin() ? kExtendedSign : 0);
    switch (Between(0, 5)) {
      case 0:
        return {static_cast<std::uint16_t>(sign | 0x7FFF), 1ull << 63};
      case 1: {  // a NaN, quiet or signaling, often with few bits set
        const std::uint64_t bits =
            Coin() ? Draw() : Draw() & 0x4000000000000003;
        return {static_cast<std::uint16_t>(sign | 0x7FFF),
                bits | 1ull << 63 | 1};
      }
      case 2:  // an unnormal, pseudo-NaN or pseudo-infinity
        return {static_cast<std::uint16_t>(sign | Between(1, 0x7FFF)),
                Draw() >> 1};
      case 3:  // a pseudo-subnormal
        return {sign, Draw() | 1ull << 63};
      default:
        return AnyFinite();
    }
  };
  for (std::uint64_t i = 0; i < count_; ++i) {
    const ExtendedBits x = any();
    CheckNarrow(x);
    CheckPair(x, any());
  }
  for (std::uint64_t i = 0; i < count_ / 8; ++i) {
    const std::uint64_t fraction = Draw() & 0x800FFFFFFFFFFFFF;
    CheckWiden(std::bit_cast<double>(fraction | 0x7FF0000000000000));
  }
}

TEST_F(WorkingPrecisionDifferential, SumsOnAndNextToTies) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    CheckTieSum(false);
    CheckTieSum(true);
  }
}

TEST_F(WorkingPrecisionDifferential, ProductsOnAndNextToTies) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    CheckTieProduct();
    CheckSubnormalTie();
  }
}

TEST_F(WorkingPrecisionDifferential, QuotientsNearTies) {
  for (std::uint64_t i = 0; i < count_; ++i) CheckCloseQuotient();
}

TEST_F(WorkingPrecisionDifferential, Cancellation) {
  for (std::uint64_t i = 0; i < count_; ++i) CheckCancellation();
}

TEST_F(WorkingPrecisionDifferential, NarrowOnAndNextToTies) {
  for (std::uint64_t i = 0; i < count_ * 4; ++i) CheckNarrowTie();
}

TEST_F(WorkingPrecisionDifferential, NarrowAnyFinite) {
  for (std::uint64_t i = 0; i < count_; ++i) CheckNarrow(AnyFinite());
}

}  // namespace
}  // namespace shisoku

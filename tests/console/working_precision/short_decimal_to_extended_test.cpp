// ShortDecimalToExtended, which multiplies by a truncated power, against
// ShortDecimalToExtendedExactly, which divides exactly: random integers of
// every length at every scale, and the integers closest to where the
// product's error could matter, namely exact quotients, the decimals
// nearest to a halfway point or to an exact value, powers of two, and the
// ends of the range. Where the result can be worked out on its own (exact
// quotients, ties), it is checked against that too. The seed is fixed;
// SHISOKU_SHORT_COUNT sets how many integers are drawn for each length and
// scale (default 2000).
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/number_formats/integer_powers.hpp"
#include "console/number_formats/uint128.hpp"
#include "console/working_precision/decimal_to_extended.hpp"
#include "support/environment.hpp"

namespace shisoku {
namespace {

using decimal_route::ShortDecimalToExtended;
using decimal_route::ShortDecimalToExtendedExactly;

constexpr std::uint64_t kDefaultCount = 2000;
constexpr int kReportedMismatches = 10;
constexpr std::uint64_t kBelowTenToNineteen = 9'999'999'999'999'999'999u;

std::string Shown(const Flagged<ExtendedBits>& result) {
  char text[48];
  std::snprintf(text, sizeof text, "%04x %016" PRIx64 " flags %x",
                result.value.sign_exponent, result.value.significand,
                result.raised);
  return text;
}

// Counts the integers on which the two routes differ and shows the first.
class Comparison {
 public:
  void Check(std::uint64_t significand, int scale) {
    ++compared_;
    const Flagged<ExtendedBits> fast =
        ShortDecimalToExtended(significand, scale);
    const Flagged<ExtendedBits> exact =
        ShortDecimalToExtendedExactly(significand, scale);
    if (fast.value == exact.value && fast.raised == exact.raised) return;
    if (++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << significand << "e" << scale << ": " << Shown(fast)
                    << ", exactly " << Shown(exact);
    }
  }

  ~Comparison() {
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_ << " compared";
  }

 private:
  std::uint64_t compared_ = 0;
  std::uint64_t mismatches_ = 0;
};

TEST(ShortDecimalToExtendedTest, ZeroIsPositiveZeroAtEveryScale) {
  for (int scale = -kMaxShortScale; scale <= kMaxShortScale; ++scale) {
    const Flagged<ExtendedBits> got = ShortDecimalToExtended(0, scale);
    EXPECT_EQ(got.value, ExtendedBits{}) << scale;
    EXPECT_EQ(got.raised, 0u) << scale;
  }
}

TEST(ShortDecimalToExtendedTest, RandomIntegersOfEveryLengthAndScale) {
  const std::uint64_t count =
      test::CountFromEnvironment("SHISOKU_SHORT_COUNT", kDefaultCount);
  std::mt19937_64 rng(20261221);
  Comparison comparison;
  for (int scale = -kMaxShortScale; scale <= kMaxShortScale; ++scale) {
    for (std::size_t length = 1; length <= 19; ++length) {
      const std::uint64_t low = kTenPowers[length - 1];
      const std::uint64_t high =
          length == 19 ? kBelowTenToNineteen : kTenPowers[length] - 1;
      std::uniform_int_distribution<std::uint64_t> draw(low, high);
      for (std::uint64_t i = 0; i < count; ++i) {
        comparison.Check(draw(rng), scale);
      }
    }
  }
}

// 1, 10^19 - 1 and the powers of ten, each a unit either side.
TEST(ShortDecimalToExtendedTest, EndsAndPowersOfTen) {
  std::vector<std::uint64_t> integers = {1, 2, kBelowTenToNineteen,
                                         kBelowTenToNineteen - 1};
  for (std::size_t i = 1; i < 19; ++i) {
    for (const std::uint64_t n :
         {kTenPowers[i] - 1, kTenPowers[i], kTenPowers[i] + 1}) {
      integers.push_back(n);
    }
  }
  Comparison comparison;
  for (int scale = -kMaxShortScale; scale <= kMaxShortScale; ++scale) {
    for (const std::uint64_t n : integers) comparison.Check(n, scale);
  }
}

// q x 5^k x 10^-k = q x 2^-k exactly: no flags, q's own bits. The unit
// either side is as close to an exact value as a decimal of this scale
// comes. 5^k x 2^j, a power of two, and its neighbours sit where the
// significand turns over.
TEST(ShortDecimalToExtendedTest, ExactQuotientsAndTheirNeighbours) {
  std::mt19937_64 rng(5);
  Comparison comparison;
  for (int k = 1; k <= kMaxShortScale; ++k) {
    const std::uint64_t five = kFivePowers[static_cast<std::size_t>(k)];
    const std::uint64_t largest = kBelowTenToNineteen / five;
    std::vector<std::uint64_t> quotients = {1, 2, 3, largest, largest - 1};
    for (int j = 0; (five << j) / five == (std::uint64_t{1} << j) &&
                    (five << j) <= kBelowTenToNineteen;
         ++j) {
      quotients.push_back(std::uint64_t{1} << j);
    }
    std::uniform_int_distribution<std::uint64_t> draw(1, largest);
    for (int i = 0; i < 200; ++i) quotients.push_back(draw(rng));

    for (const std::uint64_t q : quotients) {
      if (q == 0 || q > largest) continue;  // 5^27 x 2 is past 10^19
      const std::uint64_t n = q * five;
      const Flagged<ExtendedBits> got = ShortDecimalToExtended(n, -k);
      const int lift = std::countl_zero(q);
      const ExtendedBits expected = {
          static_cast<std::uint16_t>(kExtendedBias + 63 - lift - k), q << lift};
      EXPECT_EQ(got.value, expected) << n << "e-" << k;
      EXPECT_EQ(got.raised, 0u) << n << "e-" << k;
      comparison.Check(n - 1, -k);
      comparison.Check(n + 1, -k);
    }
  }
}

// Below its last bit, n x 10^-k has j / 5^k of a unit, j = n x 2^c mod
// 5^k for the c that puts the significand in 64 bits: the closest a
// decimal gets to half a unit is j = (5^k -+ 1) / 2, to a whole one j = 1
// and 5^k - 1. Those n are j x 2^-c mod 5^k (2^-1 = (5^k + 1) / 2), for
// every c that can occur, and the next ones up.
TEST(ShortDecimalToExtendedTest, ClosestToHalfwayAndToExact) {
  Comparison comparison;
  for (int k = 1; k <= kMaxShortScale; ++k) {
    const std::uint64_t five = kFivePowers[static_cast<std::size_t>(k)];
    const std::uint64_t half_inverse = (five + 1) / 2;
    for (const std::uint64_t j :
         {std::uint64_t{1}, (five - 1) / 2, (five + 1) / 2, five - 1}) {
      std::uint64_t n = j;  // j x 2^-c mod 5^k, for c = 0, 1, ...
      for (int c = 0; c <= 64 + 64; ++c) {
        for (Uint128 m = n; m < Uint128{n} + 3 * five; m += five) {
          if (m > kBelowTenToNineteen) break;
          if (m != 0) comparison.Check(static_cast<std::uint64_t>(m), -k);
        }
        n = static_cast<std::uint64_t>(Uint128{n} * half_inverse % five);
      }
    }
    // Either side of 2^-c x 10^-k: where the significand would carry.
    for (int c = 1; c < 64 && (five >> c) != 0; ++c) {
      comparison.Check(five >> c, -k);
      comparison.Check((five >> c) + 1, -k);
    }
  }
}

// o x 5^s with exactly 65 bits, o odd, is halfway between two 64-bit
// neighbours; o x 2^t moves the same tie further up the product's bits.
// The even neighbour wins: (P - 1) / 2 or (P + 1) / 2, whichever is even.
TEST(ShortDecimalToExtendedTest, TiesOfTheProductGoToEven) {
  std::mt19937_64 rng(65);
  Comparison comparison;
  for (int s = 1; s <= kMaxShortScale; ++s) {
    const std::uint64_t five = kFivePowers[static_cast<std::size_t>(s)];
    // Odd o with 2^64 <= o x 5^s < 2^65, within 10^19.
    const Uint128 first = ((Uint128{1} << 64) + five - 1) / five;
    const Uint128 last =
        std::min<Uint128>(((Uint128{1} << 65) - 1) / five, kBelowTenToNineteen);
    if (first > last) continue;
    std::uniform_int_distribution<std::uint64_t> draw(
        static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last));
    std::vector<std::uint64_t> odds = {
        static_cast<std::uint64_t>(first) | 1,
        static_cast<std::uint64_t>(last - 1) | 1};
    for (int i = 0; i < 100; ++i) odds.push_back(draw(rng) | 1);

    for (const std::uint64_t o : odds) {
      const Uint128 product = Uint128{o} * five;
      if (product >> 64 != 1 || o > static_cast<std::uint64_t>(last)) continue;
      std::uint64_t even = static_cast<std::uint64_t>(product >> 1);
      std::uint16_t biased = static_cast<std::uint16_t>(kExtendedBias + 64 + s);
      if ((even & 1) != 0 && ++even == 0) {
        even = kIntegerBit;
        ++biased;
      }
      for (int t = 0;
           t <= 64 && (o << t) >> t == o && (o << t) <= kBelowTenToNineteen;
           ++t) {
        const std::uint64_t n = o << t;
        const Flagged<ExtendedBits> got = ShortDecimalToExtended(n, s);
        const ExtendedBits expected = {static_cast<std::uint16_t>(biased + t),
                                       even};
        EXPECT_EQ(got.value, expected) << n << "e" << s;
        EXPECT_EQ(got.raised, kFlagInexact) << n << "e" << s;
        comparison.Check(n - 1, s);
        if (n < kBelowTenToNineteen) comparison.Check(n + 1, s);
      }
    }
  }
}

}  // namespace
}  // namespace shisoku

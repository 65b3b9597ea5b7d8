// DecimalToExtended against glibc's strtold on x86, which rounds decimal
// input correctly to the x87's 64-bit significand: the 80-bit patterns and
// the inexact, overflow and underflow flags must agree. Random fields of
// every length and scale, 64-bit halfway points written out in full (and a
// unit of their last digit either side), and the strings of the public
// conversion corpus when it is found (SHISOKU_NUMBER_CORPUS). Short fields
// are also checked against the big-integer reference in tests/reference,
// stored as doubles. The seed is fixed; SHISOKU_DIFFERENTIAL_COUNT sets how
// many values each generator draws (default 20000).
#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_formats/uint128.hpp"
#include "console/working_precision/decimal_to_extended.hpp"
#include "console/working_precision/x87.hpp"
#include "reference/reference.hpp"
#include "support/digits_to_extended.hpp"
#include "support/environment.hpp"

namespace shisoku {
namespace {

constexpr std::uint64_t kDefaultCount = 20000;
constexpr int kReportedMismatches = 10;
constexpr FloatFlags kCompared = kFlagInexact | kFlagOverflow | kFlagUnderflow;

std::string Hex(ExtendedBits bits) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x %016" PRIx64, bits.sign_exponent,
                bits.significand);
  return text;
}

std::string Shown(std::string_view digits, std::int64_t scale) {
  std::string text(digits.empty() ? "0" : digits);
  text += 'e';
  text += std::to_string(scale);
  return text;
}

// A decimal number as the input reader hands it over: no leading zeros,
// trailing zeros moved into the scale.
struct Number {
  std::string digits;
  std::int64_t scale = 0;
};

Number Significant(std::string digits, std::int64_t scale) {
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  return {digits, scale};
}

// The decimal digits of m x 2^e exactly, in base 10^9 limbs (lowest
// first) as they are built: 2^-k is 5^k x 10^-k. Returns the digits and
// the scale.
Number ExactDecimal(Uint128 m, std::int64_t e) {
  constexpr std::uint32_t kBase = 1'000'000'000;
  std::vector<std::uint32_t> limbs;
  for (; m != 0; m /= kBase)
    limbs.push_back(static_cast<std::uint32_t>(m % kBase));
  auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    for (; carry != 0; carry /= kBase) {
      limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
    }
  };
  // 5^13 and 2^29 are the largest such powers below 2^32.
  const std::uint32_t step_factor = e < 0 ? 1220703125u : 1u << 29;
  const std::int64_t step = e < 0 ? 13 : 29;
  const std::uint32_t unit = e < 0 ? 5 : 2;
  std::int64_t k = e < 0 ? -e : e;
  for (; k >= step; k -= step) multiply(step_factor);
  for (; k > 0; --k) multiply(unit);
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    digits.append(9 - limb.size(), '0');
    digits += limb;
  }
  return {digits, e < 0 ? e : 0};
}

// The text one unit of the last digit lower; `digits` is not zero.
std::string OneLess(std::string digits) {
  std::size_t i = digits.size();
  while (digits[--i] == '0') digits[i] = '9';
  --digits[i];
  return digits;
}

class DecimalToExtendedDifferentialTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(mismatches_, 0u) << "of " << checked_ << " values";
    RecordProperty("checked", std::to_string(checked_));
  }

  void Check(const Number& n) { Check(n.digits, n.scale); }

  void Check(std::string_view digits, std::int64_t scale) {
    ++checked_;
    const Flagged<ExtendedBits> ours = test::DigitsToExtended(digits, scale);
    const std::string text = Shown(digits, scale);
    std::feclearexcept(FE_ALL_EXCEPT);
    x87::Extended theirs{std::strtold(text.c_str(), nullptr)};
    x87::Pin(theirs.value);
    const auto raised = static_cast<FloatFlags>(
        std::fetestexcept(FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW));
    const FloatFlags expected_flags =
        ((raised & FE_INEXACT) != 0 ? kFlagInexact : 0) |
        ((raised & FE_OVERFLOW) != 0 ? kFlagOverflow : 0) |
        ((raised & FE_UNDERFLOW) != 0 ? kFlagUnderflow : 0);
    const ExtendedBits expected = x87::ToBits(theirs);
    if (ours.value == expected && (ours.raised & kCompared) == expected_flags) {
      return;
    }
    Report(text, Hex(ours.value), ours.raised, Hex(expected) + " from strtold",
           expected_flags);
  }

  // Short fields also against the reference, after the second rounding.
  void CheckReference(std::uint64_t integer, int scale) {
    ++checked_;
    const std::string digits = integer == 0 ? "" : std::to_string(integer);
    const Flagged<ExtendedBits> ours = test::DigitsToExtended(digits, scale);
    const double stored = static_cast<double>(x87::FromBits(ours.value).value);
    const double expected = reference::DecimalReference(integer, scale, false);
    if (stored == expected) return;
    char text[96];
    std::snprintf(text, sizeof text, "%a, reference %a", stored, expected);
    Report(Shown(digits, scale), text, ours.raised, "", 0);
  }

  void Report(const std::string& input, const std::string& ours,
              FloatFlags our_flags, const std::string& expected,
              FloatFlags expected_flags) {
    if (++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << "DecimalToExtended(" << input << ")\n  gives " << ours
                    << " flags " << std::hex << our_flags << "\n  expected "
                    << expected << " flags " << expected_flags;
    }
  }

  std::string RandomDigits(std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) {
      digits += static_cast<char>('0' + rng_() % 10);
    }
    if (rng_() % 4 == 0) {
      // Long runs of nines or zeros, which carry or leave the tail empty.
      const char run = rng_() % 2 == 0 ? '9' : '0';
      for (std::size_t i = rng_() % count; i < count; ++i) digits[i] = run;
    }
    return digits;
  }

  std::int64_t Scale(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng_);
  }

  std::mt19937_64 rng_{20261220};
  const std::uint64_t count_ =
      test::CountFromEnvironment("SHISOKU_DIFFERENTIAL_COUNT", kDefaultCount);

 private:
  std::uint64_t checked_ = 0;
  std::uint64_t mismatches_ = 0;
};

TEST_F(DecimalToExtendedDifferentialTest, ShortFields) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const std::size_t count = 1 + rng_() % 19;
    Check(Significant(RandomDigits(count), Scale(-27, 27)));
    Check(Significant(RandomDigits(count), Scale(-60, 60)));
  }
}

// Every length at scales across the whole range and past its ends, where
// subnormals, underflow to zero and overflow happen.
TEST_F(DecimalToExtendedDifferentialTest, LongFieldsAtAnyScale) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    const std::size_t count =
        rng_() % 2 == 0 ? 19 : 20 + rng_() % (rng_() % 4 == 0 ? 236 : 21);
    const std::int64_t span = rng_() % 4 == 0 ? 5300 : 400;
    Check(Significant(RandomDigits(count), Scale(-span, span)));
  }
}

// Values at the extended range's ends: the largest finite value, the
// smallest normal and the subnormals, with digits of every length.
TEST_F(DecimalToExtendedDifferentialTest, NearTheRangeEnds) {
  for (std::uint64_t i = 0; i < count_ / 4; ++i) {
    const std::size_t count = 1 + rng_() % 60;
    const std::string digits = RandomDigits(count);
    const auto length = static_cast<std::int64_t>(count);
    Check(Significant(digits, 4932 - length + Scale(-1, 1)));
    Check(Significant(digits, -4932 - length + Scale(-1, 1)));
    Check(Significant(digits, -4951 - length + Scale(-20, 2)));
  }
}

// (2m + 1) x 2^f, halfway between the 64-bit values m x 2^(f+1) and
// (m + 1) x 2^(f+1), written out exactly in 20 to 255 digits; then a unit
// of the last digit above and below, at that length and padded to 255.
TEST_F(DecimalToExtendedDifferentialTest, HalfwayPoints) {
  for (std::uint64_t i = 0; i < count_ / 4; ++i) {
    const std::uint64_t m = rng_() | (std::uint64_t{1} << 63);
    const auto odd = (static_cast<Uint128>(m) << 1) | 1;
    const std::int64_t f = Scale(-335, 700);
    const Number number = ExactDecimal(odd, f);
    const std::string& exact = number.digits;
    const std::int64_t scale = number.scale;
    if (exact.size() > 255) continue;
    const std::string pad(255 - exact.size(), '0');
    const auto padded = scale - static_cast<std::int64_t>(pad.size());
    Check(Significant(exact, scale));
    Check(Significant(OneLess(exact), scale));
    Check(Significant(OneLess(exact + "0") + "0", scale - 1));  // exact + 1
    if (pad.empty()) continue;
    Check(Significant(exact + pad.substr(1) + "1", padded));
    Check(Significant(OneLess(exact + pad), padded));
  }
}

// Ties and turning points at every magnitude, whose exact expansions run
// to thousands of digits, cut to a field's 255 or fewer and moved a unit of
// the last digit up: each one is left to the exact comparison, with powers
// of five of up to thousands of bits. Ties (2m + 1) x 2^f anywhere in the
// range, subnormal ones at 2^-16446, ones just below the overflow, the
// point where tininess turns, (1 - 2^-65) x 2^-16382, and the one where
// overflow begins, (2^64 - 1/2) x 2^16320.
TEST_F(DecimalToExtendedDifferentialTest, CutTies) {
  const Uint128 all_ones = (Uint128{1} << 65) - 1;
  std::vector<Number> points = {ExactDecimal(all_ones, -16447),
                                ExactDecimal(all_ones, 16319)};
  for (std::uint64_t i = 0; i < count_ / 1000 + 1; ++i) {
    const std::uint64_t m = rng_() | (std::uint64_t{1} << 63);
    points.push_back(ExactDecimal((Uint128{m} << 1) | 1, Scale(-16446, 16318)));
    const std::uint64_t small = rng_() >> (rng_() % 64);
    points.push_back(ExactDecimal((Uint128{small} << 1) | 1, -16446));
    points.push_back(ExactDecimal((Uint128{m} << 1) | 1, 16318));
  }
  for (const Number& point : points) {
    const auto length = static_cast<std::int64_t>(point.digits.size());
    for (const std::size_t count : {255, 100, 40, 21}) {
      const std::string cut = point.digits.substr(0, count);
      const std::int64_t scale =
          point.scale + length - static_cast<std::int64_t>(cut.size());
      Check(Significant(cut, scale));
      Check(Significant(OneLess(cut + "0") + "0", scale - 1));  // cut + 1
    }
  }
}

TEST_F(DecimalToExtendedDifferentialTest, ShortFieldsAgainstReference) {
  for (std::uint64_t i = 0; i < count_; ++i) {
    std::uint64_t limit = 1;
    for (int d = 1 + static_cast<int>(rng_() % 19); d > 0; --d) limit *= 10;
    const int scale = static_cast<int>(Scale(-400, 400));
    CheckReference(rng_() % limit, scale);
  }
}

// A corpus line's string as a typed field: [digits][.digits][e[+-]digits],
// up to 255 characters; anything else (signs, hex, names) is left out.
std::optional<Number> ParseField(std::string_view field) {
  if (field.empty() || field.size() > 255) return std::nullopt;
  std::string digits;
  std::int64_t scale = 0;
  std::size_t i = 0;
  bool point = false;
  for (; i < field.size() && field[i] != 'e' && field[i] != 'E'; ++i) {
    if (field[i] == '.' && !point) {
      point = true;
    } else if (field[i] >= '0' && field[i] <= '9') {
      digits += field[i];
      if (point) --scale;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (i < field.size()) {
    bool negative = false;
    std::size_t j = i + 1;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
      negative = field[j++] == '-';
    }
    if (j == field.size()) return std::nullopt;
    std::int64_t exponent = 0;
    for (; j < field.size(); ++j) {
      if (field[j] < '0' || field[j] > '9') return std::nullopt;
      exponent = std::min<std::int64_t>(exponent * 10 + (field[j] - '0'),
                                        1'000'000'000);
    }
    scale += negative ? -exponent : exponent;
  }
  return Significant(digits, scale);
}

TEST_F(DecimalToExtendedDifferentialTest, CorpusStrings) {
  const char* folder = std::getenv("SHISOKU_NUMBER_CORPUS");
  ASSERT_TRUE(folder != nullptr && std::filesystem::is_directory(folder))
      << "SHISOKU_NUMBER_CORPUS must name the corpus folder "
         "(tests/data/decimal-corpus)";
  std::size_t fields = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      if (line.size() <= 31) continue;
      const std::optional<Number> number = ParseField(line.substr(31));
      if (!number) continue;
      ++fields;
      Check(*number);
    }
  }
  EXPECT_GT(fields, 10000u) << "the corpus looks incomplete";
}

}  // namespace
}  // namespace shisoku

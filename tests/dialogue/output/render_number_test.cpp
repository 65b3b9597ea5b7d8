#include "dialogue/output/render_number.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "cases/render_cases.hpp"

namespace shisoku {
namespace {

TEST(RenderNumber, HandWorkedCases) {
  for (const test::RenderCase& c : test::kRenderCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RenderNumber(c.value).view(), c.Expected());
  }
}

TEST(RenderNumber, LongestRenderingFillsTheBuffer) {
  EXPECT_EQ(RenderNumber(test::kLargestDouble).view().size(),
            kMaxRenderedNumber - 1);
  // Written in place, nothing goes past the room.
  std::array<char, kMaxRenderedNumber + 16> buffer;
  buffer.fill('#');
  EXPECT_EQ(RenderNumberInto(-test::kLargestDouble, buffer.data()),
            kMaxRenderedNumber);
  EXPECT_EQ(std::string_view(buffer.data() + kMaxRenderedNumber, 16),
            std::string(16, '#'));
}

// The digit lanes over their whole range against digits taken one at a
// time: n counts up as eight decimal digits, most significant first.
// DigitLanes<1000> leaves a zero lane before the last three digits.
TEST(RenderNumber, DigitLanesOfEveryNumber) {
  auto lanes = [](const std::array<std::uint64_t, 8>& digits) {
    std::uint64_t word = 0;
    for (const std::uint64_t d : digits) word = word << 8 | d;
    return word;
  };
  std::array<std::uint64_t, 8> digits{};
  for (std::uint64_t n = 0; n < 100'000'000; ++n) {
    if (render_detail::DigitLanes<10000>(n) != lanes(digits)) {
      FAIL() << "DigitLanes<10000>(" << n << ")";
    }
    if (n < 10'000'000) {
      const std::array<std::uint64_t, 8> with_point = {
          digits[1], digits[2], digits[3], digits[4],
          0,         digits[5], digits[6], digits[7]};
      if (render_detail::DigitLanes<1000>(n) != lanes(with_point)) {
        FAIL() << "DigitLanes<1000>(" << n << ")";
      }
    }
    for (std::size_t i = digits.size(); i-- > 0 && ++digits[i] == 10;) {
      digits[i] = 0;
    }
  }
}

// Random finite doubles, their exponents spread evenly over the whole
// range: the form of every rendering, whatever its digits.
TEST(RenderNumber, FormOfRandomValues) {
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    if ((bits >> 52 & 0x7FF) == 0x7FF) bits ^= std::uint64_t{1} << 62;
    const double value = std::bit_cast<double>(bits);
    const RenderedNumber rendered = RenderNumber(value);
    const std::string_view text = rendered.view();
    SCOPED_TRACE(std::to_string(value) + " as " + std::string(text));
    ASSERT_GE(text.size(), 5u);
    ASSERT_LE(text.size(), kMaxRenderedNumber);
    EXPECT_EQ(text.find_first_not_of("-.0123456789"), text.npos);
    EXPECT_EQ(text.find('-', 1), text.npos);
    EXPECT_EQ(text.find('.'), text.size() - 4);
    EXPECT_NE(text, "-0.000");
    const bool negative = text.front() == '-';
    if (negative) {
      EXPECT_LT(value, 0);
    }
    // The integer digits: no leading zero, as many as the magnitude asks
    // for (one more when rounding carries), and from 10^12 on only 15
    // significant digits, then zeros.
    const std::string_view integer =
        text.substr(negative, text.size() - 4 - negative);
    const double magnitude = std::fabs(value);
    if (magnitude < 1) continue;
    EXPECT_NE(integer.front(), '0');
    const auto digits = static_cast<std::size_t>(std::log10(magnitude)) + 1;
    EXPECT_GE(integer.size() + 1, digits);
    EXPECT_LE(integer.size(), digits + 1);
    if (magnitude >= 1e12) {
      const std::string significant =
          std::string(integer) + std::string(text.substr(text.size() - 3));
      EXPECT_EQ(significant.find_first_not_of('0', 15), significant.npos);
    }
  }
}

}  // namespace
}  // namespace shisoku

#include "dialogue/render_number.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(RenderNumber(-test::kLargestDouble).view().size(),
            kMaxRenderedNumber);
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

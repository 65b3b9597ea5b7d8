#include "dialogue/render_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace shisoku {
namespace {

struct RenderCase {
  double value;
  const char* text;
};

// Each expectation is worked out by hand from the double's exact value.
const RenderCase kCases[] = {
    {0.0, "0.000"},
    {-0.0, "0.000"},
    {1.0, "1.000"},
    {-2.0, "-2.000"},
    {0.25, "0.250"},
    // Exact halfway cases go away from zero, not to even.
    {1.0625, "1.063"},
    {0.0625, "0.063"},
    {0.3125, "0.313"},
    {-0.3125, "-0.313"},
    {0.5625, "0.563"},
    {2.5e-4 * 2, "0.001"},  // 0.0005 as a double lies above 0.0005
    {-0.0004, "0.000"},
    {-0.0005, "-0.001"},
    {0.0004999, "0.000"},
    {17.0 / 16.0, "1.063"},
    {5.0 / 16.0, "0.313"},
    {2.0005, "2.001"},  // the double lies slightly above
    {9.9995, "9.999"},  // the double lies slightly below
    {0.1 + 0.2, "0.300"},
    {1e-310, "0.000"},
    {std::numeric_limits<double>::denorm_min(), "0.000"},
    {-std::numeric_limits<double>::denorm_min(), "0.000"},
    // Just below 10^12: still three decimals.
    {999999999999.9995,
     "1000000000000.000"},  // the double is ...999.99951171875
    {123456789012.0625, "123456789012.063"},
    // From 10^12 on: 15 significant digits.
    {1e12, "1000000000000.000"},
    {1234567890123.125, "1234567890123.130"},
    {1234567890123.0625, "1234567890123.060"},
    {12345678901234.5, "12345678901234.500"},
    {12345678901234.25, "12345678901234.300"},
    {123456789012345.5, "123456789012346.000"},
    {1234567890123455.0, "1234567890123460.000"},
    {999999999999999.875, "1000000000000000.000"},
    {9007199254740993.0, "9007199254740990.000"},  // the double is 2^53
    {1e20, "100000000000000000000.000"},
    {1e23, "100000000000000000000000.000"},  // 99999999999999991611392
    {1e20 * 1000, "100000000000000000000000.000"},
    {-1e23, "-100000000000000000000000.000"},
};

TEST(RenderNumber, TableOfCases) {
  for (const auto& c : kCases) {
    EXPECT_EQ(RenderNumber(c.value).view(), c.text) << c.value;
  }
}

TEST(RenderNumber, LargestDouble) {
  const std::string expected =
      "179769313486232" + std::string(294, '0') + ".000";
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(RenderNumber(largest).view(), expected);
  EXPECT_EQ(expected.size(), 313u);
  EXPECT_EQ(RenderNumber(-largest).view(), "-" + expected);
}

// Powers of two from 2^40 to 2^1023 end in ...2, 4, 6 or 8 exactly, so the
// 15 kept digits come from a long exact expansion; compare a few known ones.
TEST(RenderNumber, LargePowersOfTwo) {
  // 2^64 = 18446744073709551616
  EXPECT_EQ(RenderNumber(std::ldexp(1.0, 64)).view(),
            "18446744073709600000.000");
  // 2^100 = 1267650600228229401496703205376
  EXPECT_EQ(RenderNumber(std::ldexp(1.0, 100)).view(),
            "1267650600228230000000000000000.000");
  // 2^1023 = 8.98846567431157953864652595394512366e307
  EXPECT_EQ(RenderNumber(std::ldexp(1.0, 1023)).view(),
            "898846567431158" + std::string(293, '0') + ".000");
}

TEST(RenderNumber, OnlyPlainCharacters) {
  for (const auto& c : kCases) {
    const RenderedNumber rendered = RenderNumber(c.value);
    const std::string_view text = rendered.view();
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text.find_first_not_of("-.0123456789"), text.npos);
    EXPECT_EQ(text[text.size() - 4], '.');
  }
}

}  // namespace
}  // namespace shisoku

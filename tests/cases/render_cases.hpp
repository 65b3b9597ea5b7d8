// Renderings worked out by hand from each double's exact value, for the
// program's rendering and for the reference's.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace shisoku::test {

struct RenderCase {
  double value;
  std::string_view text;  // with `zeros` more zeros before the point
  std::size_t zeros = 0;

  std::string Expected() const {
    std::string expected(text);
    expected.insert(expected.size() - 4, zeros, '0');
    return expected;
  }
};

inline constexpr double kLargestDouble = std::numeric_limits<double>::max();
inline constexpr double kSmallestSubnormal =
    std::numeric_limits<double>::denorm_min();

inline constexpr RenderCase kRenderCases[] = {
    // Zero, and values that round to zero, never carry a sign.
    {0.0, "0.000"},
    {-0.0, "0.000"},
    {-0.0004, "0.000"},
    {0.0004999, "0.000"},
    {0.00048828125, "0.000"},  // 2^-11
    {-0.00048828125, "0.000"},
    {1e-310, "0.000"},
    {kSmallestSubnormal, "0.000"},
    {-kSmallestSubnormal, "0.000"},
    {std::numeric_limits<double>::min(), "0.000"},
    {0.0009765625, "0.001"},  // 2^-10
    {-0.0009765625, "-0.001"},
    // The doubles either side of 2^-11, the last binade whose thousandths
    // come from a shift below 64: 0.9765624... and 0.4882812... thousandths.
    {0x1.fffffffffffffp-11, "0.001"},
    {0x1.0000000000001p-11, "0.000"},
    {1.0, "1.000"},
    {-2.0, "-2.000"},
    {0.25, "0.250"},
    // Exact halves of 10^-3 (odd sixteenths) go away from zero, not to
    // even.
    {1.0625, "1.063"},
    {0.0625, "0.063"},
    {-0.0625, "-0.063"},
    {0.3125, "0.313"},
    {-0.3125, "-0.313"},
    {0.5625, "0.563"},
    {-1.0625, "-1.063"},
    {17.0 / 16.0, "1.063"},
    {5.0 / 16.0, "0.313"},
    // Just off a half: the nearest doubles lie on one side.
    {2.5e-4 * 2, "0.001"},  // 0.0005 as a double lies above 0.0005
    {-0.0005, "-0.001"},
    {2.0005, "2.001"},  // the double lies slightly above
    {9.9995, "9.999"},  // the double lies slightly below
    {0.1 + 0.2, "0.300"},
    // Zeros inside the integer digits stay; only leading ones go.
    {100.0625, "100.063"},
    {1234.5, "1234.500"},
    {12345678.5, "12345678.500"},
    {10000000.0625, "10000000.063"},
    {100000000000.0625, "100000000000.063"},
    // Around 10^7 thousandths, where a second word of digits begins:
    // 10^4 - 2^-10 is 9999999.0234375 thousandths, 10^4 - 2^-11 is
    // 9999999.51171875 and rounds up to 10^7.
    {9999.9990234375, "9999.999"},
    {9999.99951171875, "10000.000"},
    {-9999.99951171875, "-10000.000"},
    {10000.0, "10000.000"},
    // Just below 10^12: still three decimals.
    {999999999999.875, "999999999999.875"},
    // 10^12 - 5 x 2^-13: 999999999999999.389... thousandths, the most
    // below 10^15; the next double up rounds to 10^15.
    {999999999999.9993896484375, "999999999999.999"},
    {-999999999999.9993896484375, "-999999999999.999"},
    {999999999999.0048828125, "999999999999.005"},
    {999999999999.9995, "1000000000000.000"},  // ...999.99951171875
    {999999999999.9998779296875, "1000000000000.000"},
    {123456789012.0625, "123456789012.063"},
    // From 10^12 on the unit grows with the magnitude: 15 significant
    // digits.
    {1e12, "1000000000000.000"},
    {1000000000000.0048828125, "1000000000000.000"},
    {1234567890123.125, "1234567890123.130"},
    {1234567890123.0625, "1234567890123.060"},
    {12345678901234.5, "12345678901234.500"},
    {12345678901234.25, "12345678901234.300"},
    {123456789012345.5, "123456789012346.000"},
    {1234567890123455.0, "1234567890123460.000"},
    {12345678901234550.0, "12345678901234600.000"},
    {-12345678901234550.0, "-12345678901234600.000"},
    // Rounding up carries into a new leading digit.
    {999999999999999.875, "1000000000000000.000"},
    {9007199254740993.0, "9007199254740990.000"},  // the double is 2^53
    {1e20, "100000000000000000000.000"},
    {1e23, "100000000000000000000000.000"},  // 99999999999999991611392
    {1e20 * 1000, "100000000000000000000000.000"},
    {-1e23, "-100000000000000000000000.000"},
    // Powers of two end in 2, 4, 6 or 8 exactly, so the 15 kept digits
    // come from a long exact expansion.
    {0x1p64, "18446744073709600000.000"},  // 18446744073709551616
    // 1267650600228229401496703205376
    {0x1p100, "1267650600228230000000000000000.000"},
    // 8.98846567431157953864652595394512366e307
    {0x1p1023, "898846567431158.000", 293},
    // The longest renderings: 309 integer digits.
    {kLargestDouble, "179769313486232.000", 294},
    {-kLargestDouble, "-179769313486232.000", 294},
};

}  // namespace shisoku::test

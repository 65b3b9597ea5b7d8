#include "console/number_syntax.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace shisoku {
namespace {

struct FieldCase {
  std::string typed;
  std::size_t length;  // of the field at the start of `typed`
  std::string digits;  // significant digits, without leading or trailing 0s
  std::int64_t scale;  // the value is digits x 10^scale
  bool negative;
};

TEST(NumberSyntax, FieldsTakenApart) {
  const FieldCase cases[] = {
      {"12.50e-1x", 8, "125", -2, false},
      {"-.5", 3, "5", -1, true},
      {"+e3 ", 3, "", 3, false},
      {"0000", 4, "", 0, false},
      {"-0.000\n", 6, "", -3, true},
      {"1200E+2", 7, "12", 4, false},
      {"1e999999", 8, "1", 999999, false},
      {"0012.3400", 9, "1234", -2, false},
      {"100.001", 7, "100001", -3, false},
      {"12345678901234567890.5", 22, "123456789012345678905", -1, false},
      {"0.00000000000000000000123456789012345678901", 43,
       "123456789012345678901", -41, false},
      // A sign only at the start and after the marker; one point, before
      // any marker; one marker.
      {"+-5", 1, "", 0, false},
      {"1e+-3", 3, "1", 0, false},
      {"1.2.3", 3, "12", -1, false},
      {"1e5e3", 3, "1", 5, false},
      {"1e2.5", 3, "1", 2, false},
      {"12-3", 2, "12", 0, false},
      {"x1", 0, "", 0, false},
      {"\n", 0, "", 0, false},
      // The exponent saturates: far beyond any that matters, never wrapped.
      {"1e-99999999999999999999999", 26, "1", -kExponentCeiling, false},
      // Whole fields of the greatest length.
      {std::string(255, '9'), 255, std::string(255, '9'), 0, false},
      {"-" + std::string(254, '9'), 255, std::string(254, '9'), 0, true},
      {std::string(253, '0') + "12", 255, "12", 0, false},
      {"1e" + std::string(252, '0') + "5", 255, "1", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    // The string's own NUL stops the scan.
    const NumberField field = ScanNumberField(c.typed.c_str());
    EXPECT_EQ(field.Length(), c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(field.negative, c.negative);
    FieldCopy copy;
    const DecimalNumber number =
        DecimalValue(std::string_view(c.typed).substr(0, c.length), copy);
    EXPECT_EQ(number.digits, c.digits);
    EXPECT_EQ(number.scale, c.scale);
  }
}

// What the scan values itself: the short fields.
TEST(NumberSyntax, ShortValues) {
  struct ShortCase {
    std::string typed;
    bool is_short;
    std::uint64_t significand;
    int scale;
  };
  const ShortCase cases[] = {
      {"12.50e-1", true, 1250, -3},
      {"1200", true, 1200, 0},
      {"-0.000e-99", true, 0, 0},  // zero at any scale
      {"9999999999999999999", true, 9999999999999999999u, 0},
      {"99999999999999999999", false, 0, 0},  // 20 digits
      {"0000000000000000000001", false, 0, 0},
      {"3e27", true, 3, 27},
      {"3e28", false, 0, 0},
      {"3e-27", true, 3, -27},
      {".3e-27", false, 0, 0},
      {"5e099", false, 0, 0},  // three exponent digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto value = ShortValueOf(ScanNumberField(c.typed.c_str()));
    ASSERT_EQ(value.has_value(), c.is_short);
    if (!c.is_short) continue;
    EXPECT_EQ(value->significand, c.significand);
    EXPECT_EQ(value->scale, c.scale);
  }
}

}  // namespace
}  // namespace shisoku

#include "console/number_syntax.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace shisoku {
namespace {

struct FieldCase {
  std::string typed;
  std::size_t length;    // of the field at the start of `typed`
  std::string integer;   // the digits before the point
  std::string fraction;  // the digits after it
  std::int64_t scale;    // the value is (integer fraction) x 10^scale
  bool negative;
};

TEST(NumberSyntax, FieldsTakenApart) {
  const FieldCase cases[] = {
      {"12.50e-1x", 8, "12", "50", -3, false},
      {"-.5", 3, "", "5", -1, true},
      {"+e3 ", 3, "", "", 3, false},
      {"0000", 4, "0000", "", 0, false},
      {"-0.000\n", 6, "0", "000", -3, true},
      {"1200E+2", 7, "1200", "", 2, false},
      {"1e999999", 8, "1", "", 999999, false},
      {"0012.3400", 9, "0012", "3400", -4, false},
      {"100.001", 7, "100", "001", -3, false},
      {"5.", 2, "5", "", 0, false},
      {"12345678901234567890.5", 22, "12345678901234567890", "5", -1, false},
      {"0.00000000000000000000123456789012345678901", 43, "0",
       "00000000000000000000123456789012345678901", -41, false},
      // A sign only at the start and after the marker; one point, before
      // any marker; one marker.
      {"+-5", 1, "", "", 0, false},
      {"1e+-3", 3, "1", "", 0, false},
      {"1.2.3", 3, "1", "2", -1, false},
      {"1e5e3", 3, "1", "", 5, false},
      {"1e2.5", 3, "1", "", 2, false},
      {"12-3", 2, "12", "", 0, false},
      {"x1", 0, "", "", 0, false},
      {"\n", 0, "", "", 0, false},
      // The exponent saturates: far beyond any that matters, never wrapped.
      {"1e-99999999999999999999999", 26, "1", "", -kExponentCeiling, false},
      {"1.5e-99999999999999999999999", 28, "1", "5", -kExponentCeiling - 1,
       false},
      // Whole fields of the greatest length.
      {std::string(255, '9'), 255, std::string(255, '9'), "", 0, false},
      {"-" + std::string(254, '9'), 255, std::string(254, '9'), "", 0, true},
      {std::string(253, '0') + "12", 255, std::string(253, '0') + "12", "", 0,
       false},
      {"1e" + std::string(252, '0') + "5", 255, "1", "", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    // The string's own NUL stops the scan.
    const NumberField field = ScanNumberField(c.typed.c_str());
    EXPECT_EQ(field.start, c.typed.c_str());
    EXPECT_EQ(field.Length(), c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(field.negative, c.negative);
    EXPECT_EQ(field.IntegerDigits(), c.integer);
    EXPECT_EQ(field.FractionDigits(), c.fraction);
    EXPECT_EQ(field.scale, c.scale);
  }
}

// The digits valued as the scan takes them, leading zeros and all.
TEST(NumberSyntax, DigitsValuedAsOneInteger) {
  struct ValueCase {
    std::string typed;
    std::uint64_t significand;
    std::int64_t scale;
  };
  const ValueCase cases[] = {
      {"12.50e-1", 1250, -3},
      {"1200", 1200, 0},
      {"-0.000e-99", 0, -102},
      {"9999999999999999999", 9999999999999999999u, 0},
      // 10^20 - 1 less 5 x 2^64: the 20th digit wraps.
      {"99999999999999999999", 7766279631452241919u, 0},
      {"0000000000000000000001", 1, 0},
      {"3e27", 3, 27},
      {"3e28", 3, 28},
      {"3e-27", 3, -27},
      {".3e-27", 3, -28},
      {"5e099", 5, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const NumberField field = ScanNumberField(c.typed.c_str());
    EXPECT_EQ(field.significand, c.significand);
    EXPECT_EQ(field.scale, c.scale);
  }
}

}  // namespace
}  // namespace shisoku

#include "console/number_field.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/input_feed.hpp"

namespace shisoku {
namespace {

struct FieldCase {
  std::string typed;
  bool taken;          // the first character fits
  std::string digits;  // significant digits, without leading or trailing 0s
  std::int64_t scale;  // the value is digits x 10^scale
  bool negative;
  std::string rest;  // what the next read sees
};

TEST(NumberField, TakenApart) {
  const FieldCase cases[] = {
      {"12.50e-1x", true, "125", -2, false, "x"},
      {"-.5", true, "5", -1, true, ""},
      {"+e3 ", true, "", 3, false, " "},
      {"0000", true, "", 0, false, ""},
      {"-0.000\n", true, "", -3, true, "\n"},
      {"1200E+2", true, "12", 4, false, ""},
      {"1e999999", true, "1", 999999, false, ""},
      // A sign only at the start and after the marker; one point, before
      // any marker; one marker.
      {"+-5", true, "", 0, false, "-5"},
      {"1e+-3", true, "1", 0, false, "-3"},
      {"1.2.3", true, "12", -1, false, ".3"},
      {"1e5e3", true, "1", 5, false, "e3"},
      {"1e2.5", true, "1", 2, false, ".5"},
      {"12-3", true, "12", 0, false, "-3"},
      {"x1", false, "", 0, false, "x1"},
      {"\n", false, "", 0, false, "\n"},
      // At most 255 characters; the 256th stays in the input.
      {std::string("1") + std::string(299, '0'), true, "1", 254, false,
       std::string(45, '0')},
      {std::string(255, '9') + "8", true, std::string(255, '9'), 0, false, "8"},
      {std::string("-") + std::string(254, '9') + "7", true,
       std::string(254, '9'), 0, true, "7"},
      // Leading zeros hold no digit but use up the length.
      {std::string(254, '0') + "12", true, "1", 0, false, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    test::Feed(c.typed);
    InputStream input;
    NumberField field;
    EXPECT_EQ(TakeField(input, input.Take(), field), c.taken);
    EXPECT_EQ(test::Rest(input), c.rest);
    if (!c.taken) continue;
    const DecimalNumber number = field.Number();
    EXPECT_EQ(number.digits, c.digits);
    EXPECT_EQ(number.scale, c.scale);
    EXPECT_EQ(field.negative, c.negative);
  }
}

}  // namespace
}  // namespace shisoku

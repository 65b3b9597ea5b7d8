// DecimalToExtended against values worked out by hand: the exact binary
// expansion of each decimal, rounded to 64 bits with ties to even.
#include "console/working_precision/decimal_to_extended.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/working_precision/decimal_compare.hpp"
#include "support/digits_to_extended.hpp"

namespace shisoku {
namespace {

constexpr FloatFlags kInexact = kFlagInexact;
constexpr FloatFlags kTiny = kFlagUnderflow | kFlagInexact;
constexpr FloatFlags kHuge = kFlagOverflow | kFlagInexact;
constexpr std::uint64_t kOne = 0x8000000000000000u;  // the integer bit

struct Case {
  std::string digits;
  std::int64_t scale;
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  FloatFlags flags;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.digits.size() > 40 ? c.digits.substr(0, 40) + "..." : c.digits)
       << " (" << c.digits.size() << " digits) e" << c.scale;
}

class DecimalToExtendedTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecimalToExtendedTest, RoundsOnce) {
  const Case& c = GetParam();
  const Flagged<ExtendedBits> got = test::DigitsToExtended(c.digits, c.scale);
  EXPECT_EQ(got.value.sign_exponent, c.sign_exponent);
  EXPECT_EQ(got.value.significand, c.significand)
      << std::hex << got.value.significand << " against " << c.significand;
  EXPECT_EQ(got.raised, c.flags);
}

// 2^64 + 1 and 2^64 + 3 lie halfway between neighbours two apart; the
// even significand wins.
const Case kShortCases[] = {
    {"1", 0, 0x3FFF, kOne, 0},
    {"3", 0, 0x4000, 0xC000000000000000u, 0},
    {"25", -1, 0x4000, 0xA000000000000000u, 0},
    {"5", -1, 0x3FFE, kOne, 0},
    // 1/10 = 0x0.1999...: 64 bits are C...C, then C... above the half.
    {"1", -1, 0x3FFB, 0xCCCCCCCCCCCCCCCDu, kInexact},
    // 10^-27 = 2^-90 x 1.2379...: the division by 5^27 leaves a remainder.
    {"1", -27, 0x3FA5, 0x9E74D1B791E07E48u, kInexact},
    // 10^27 = 5^27 x 2^27 with 5^27 below 2^63: exact.
    {"1", 27, 0x4058, 0xCECB8F27F4200F3Au, 0},
    // 9.82e-6 is a little below 0xA4C0942F4C73CC00 x 2^-80, which rounds
    // up to it; that value is a tie for a second rounding to 53 bits.
    {"982", -8, 0x3FEE, 0xA4C0942F4C73CC00u, kInexact},
    {"9999999999999999999", 0, 0x403E, 0x8AC7230489E7FFFFu, 0},
    {"18446744073709551615", 0, 0x403E, 0xFFFFFFFFFFFFFFFFu, 0},
    {"18446744073709551616", 0, 0x403F, kOne, 0},
    {"18446744073709551617", 0, 0x403F, kOne, kInexact},
    {"18446744073709551619", 0, 0x403F, 0x8000000000000002u, kInexact},
    // 2^64 + 3 - 10^-18: just below the tie, so down.
    {"18446744073709551618999999999999999999", -18, 0x403F, 0x8000000000000001u,
     kInexact},
    // 3689348814741910325e1 = 2 x (2^64 + 9) and ...327e1 = 2 x (2^64 +
    // 19): 65-bit ties of the exact product by 5^1, to the even side.
    {"3689348814741910325", 1, 0x4040, 0x8000000000000004u, kInexact},
    {"3689348814741910327", 1, 0x4040, 0x800000000000000Au, kInexact},
    // 2^64 - 1/2, halfway to 2^64, carries into the next binade.
    {"184467440737095516155", -1, 0x403F, kOne, kInexact},
};
INSTANTIATE_TEST_SUITE_P(Short, DecimalToExtendedTest,
                         ::testing::ValuesIn(kShortCases));

// The edges of the format. The largest finite value is (2^64 - 1) x
// 2^16320 = 1.18973149535723176502126e4932; from (2^64 - 1/2) x 2^16320 =
// 1.189731495357231765053511589829488667e4932 on, the value overflows.
// 2^-16382 = 3.362103143112093506262677e-4932 is the smallest normal value
// and 2^-16445 = 3.645199531882474602528e-4951 the smallest subnormal.
const Case kRangeCases[] = {
    {"118973149535723176502", 4912, 0x7FFE, 0xFFFFFFFFFFFFFFFFu, kInexact},
    {"11897314953572317650535115898294886", 4898, 0x7FFE, 0xFFFFFFFFFFFFFFFFu,
     kInexact},
    {"11897314953572317650535115898294887", 4898, 0x7FFF, kOne, kHuge},
    {"1", 4933, 0x7FFF, kOne, kHuge},
    {"1", 1'000'000'000, 0x7FFF, kOne, kHuge},
    {"33621031431120935063", -4951, 0x0001, kOne, kInexact},
    {"36451995318824746025", -4970, 0x0000, 1, kTiny},
    // Half the smallest subnormal is 1.8225997659412373012642e-4951.
    {"18225997659412373013", -4970, 0x0000, 1, kTiny},
    {"18225997659412373012", -4970, 0x0000, 0, kTiny},
    {"1", -4951, 0x0000, 0, kTiny},
    {"1", -1'000'000'000, 0x0000, 0, kTiny},
    // 1e-4940 / 2^-16445 = 27433340514.1...: a subnormal, rounded down.
    {"1", -4940, 0x0000, 0x0000000663278E62u, kTiny},
    // Between the largest subnormal and 2^-16382, the subnormal rounding
    // goes up to 2^-16382; tiny still when rounding to 64 bits with an
    // unbounded exponent stays below it, that is below (1 - 2^-65) x
    // 2^-16382 = 3.36210314311209350617154782902e-4932.
    {"3362103143112093506171547829", -4959, 0x0001, kOne, kTiny},
    {"33621031431120935061715478291", -4960, 0x0001, kOne, kInexact},
    // Below (1 - 2^-64) x 2^-16382 = 3.362103143112093506080417840727e-4932
    // the largest subnormal stays.
    {"336210314311209350608041784", -4958, 0x0000, 0x7FFFFFFFFFFFFFFFu, kTiny},
};
INSTANTIATE_TEST_SUITE_P(Range, DecimalToExtendedTest,
                         ::testing::ValuesIn(kRangeCases));

std::string Repeat(char digit, std::size_t count) {
  return std::string(count, digit);
}

// Appends rather than concatenates: GCC 12 warns falsely (-Wrestrict) about
// a literal + a string.
std::string Join(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  return joined;
}

// 1 + 2^-64 and 1 + 3 x 2^-64 are ties written in full (64 decimals), then
// padded to 255 digits and pushed a unit of the last digit past the tie.
const std::string kOnePlusHalf =
    "10000000000000000000542101086242752217003726400434970855712890625";
const std::string kOnePlusThreeHalves =
    "10000000000000000001626303258728256651011179201304912567138671875";

std::vector<Case> LongCases() {
  const std::size_t pad = 255 - kOnePlusHalf.size();
  const auto scale = -static_cast<std::int64_t>(254);
  return {
      {kOnePlusHalf, -64, 0x3FFF, kOne, kInexact},
      {kOnePlusThreeHalves, -64, 0x3FFF, 0x8000000000000002u, kInexact},
      {Join({kOnePlusHalf, Repeat('0', pad - 1), "1"}), scale, 0x3FFF,
       0x8000000000000001u, kInexact},
      // The tie minus 10^-254: 0625 becomes 0624999...9.
      {Join({kOnePlusHalf.substr(0, kOnePlusHalf.size() - 1), "4",
             Repeat('9', pad)}),
       scale, 0x3FFF, kOne, kInexact},
      {Join({"1", Repeat('0', 254)}), -254, 0x3FFF, kOne, 0},
      {Join({"1", Repeat('0', 253), "1"}), -254, 0x3FFF, kOne, kInexact},
      {Repeat('9', 255), -255, 0x3FFF, kOne, kInexact},
      // 2^64 x 10^22 + 1: its first 38 digits times 10^4 are exactly the
      // 64-bit value 2^86 x 5^22, and only the digits beyond show the 1.
      {"184467440737095516160000000000000000000001", 0, 0x4088,
       0x878678326EAC9000u, kInexact},
      // 2^64 with 235 zeros after the point, as typed.
      {Join({"18446744073709551616", Repeat('0', 235)}), -235, 0x403F, kOne, 0},
      // 10^4933, just past the largest value.
      {Join({"1", Repeat('0', 254)}), 4679, 0x7FFF, kOne, kHuge},
      {Repeat('9', 255), -1'000'000'000, 0x0000, 0, kTiny},
  };
}
INSTANTIATE_TEST_SUITE_P(Long, DecimalToExtendedTest,
                         ::testing::ValuesIn(LongCases()));

// Zero keeps no flags whatever the scale, even written with zeros.
TEST(DecimalToExtendedZeroTest, IsPositiveZeroWithoutFlags) {
  for (const char* digits : {"", "0", "000"}) {
    for (const std::int64_t scale :
         {std::int64_t{0}, std::int64_t{-1'000'000'000},
          std::int64_t{1'000'000'000}}) {
      const Flagged<ExtendedBits> got = test::DigitsToExtended(digits, scale);
      EXPECT_EQ(got.value, ExtendedBits{}) << digits << "e" << scale;
      EXPECT_EQ(got.raised, 0u) << digits << "e" << scale;
    }
  }
}

// Fields of more than 19 digits, most of them zeros before or after the
// significant ones, on either side of the point or across it: the general
// route drops the zeros and comes to what the short route gives for the
// significant digits alone.
TEST(DecimalToExtendedRoutesTest, ZerosAroundFewDigitsAsTheShortRoute) {
  const std::string zeros(20, '0');
  struct RouteCase {
    std::string integer;
    std::string fraction;
    std::int64_t scale;
    std::uint64_t significand;  // the significant digits as the short route
    int short_scale;            // takes them
  };
  const RouteCase cases[] = {
      {zeros + "12", "3400", -4, 1234, -2},
      {"0", zeros + "125", -23, 125, -23},
      {"125" + zeros, "", 0, 125, 20},
      {"1" + zeros, "0000", -4, 1, 20},
      {"12", "5" + zeros, -21, 125, -1},
      {zeros, "1", -1, 1, -1},
      {zeros + "98", "2" + zeros, -29, 982, -9},
      {"", zeros + zeros, -40, 0, 0},
      {zeros + zeros, "", 7, 0, 0},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.integer + "." + c.fraction + "e" + std::to_string(c.scale));
    const Flagged<ExtendedBits> got =
        test::DigitsToExtended(c.integer, c.fraction, c.scale);
    const Flagged<ExtendedBits> expected =
        decimal_route::ShortDecimalToExtended(c.significand, c.short_scale);
    EXPECT_EQ(got.value, expected.value);
    EXPECT_EQ(got.raised, expected.raised);
  }
}

// The exact comparison at the far ends, where one side is a power of five
// of thousands of bits.
TEST(CompareDecimalWithBinaryTest, ComparesExactly) {
  using exact::CompareDecimalWithBinary;
  EXPECT_EQ(CompareDecimalWithBinary("5", -1, 1, -1), 0);
  EXPECT_LT(CompareDecimalWithBinary("1", -1, 13, -7), 0);  // 0.1 < 13/128
  EXPECT_GT(CompareDecimalWithBinary("1", -1, 12, -7), 0);
  EXPECT_GT(CompareDecimalWithBinary("1", 0, 0, 0), 0);
  // 2^-16445 = 5^16445 / 10^16445, with 3.64...e-4951 on either side.
  EXPECT_GT(CompareDecimalWithBinary("36451995318824746026", -4970, 1, -16445),
            0);
  EXPECT_LT(CompareDecimalWithBinary("36451995318824746025", -4970, 1, -16445),
            0);
  // 2^16384 = 1.189731495357231765085759e4932.
  EXPECT_LT(
      CompareDecimalWithBinary("1189731495357231765085759", 4908, 1, 16384), 0);
  EXPECT_GT(
      CompareDecimalWithBinary("1189731495357231765085760", 4908, 1, 16384), 0);
}

}  // namespace
}  // namespace shisoku

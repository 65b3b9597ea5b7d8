#include "console/number_input.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "support/input_feed.hpp"

namespace shisoku {
namespace {

using test::Feed;
using test::Rest;

// Whole, and in blocks of every size that splits a line somewhere else:
// a field that a block ends inside goes on in the next.
constexpr std::size_t kReadLimits[] = {
    static_cast<std::size_t>(-1), 1, 2, 3, 7, 254, 256};

struct IntegerCase {
  std::string line;
  ReadOutcome outcome;
  std::int16_t value;  // when stored
  std::string rest;
};

// 111...1 (65535 ones) = (10^65535 - 1) / 9, reduced modulo 65536 digit by
// digit here, independently of the reader's loop.
std::int16_t SixtyFiveThousandOnes() {
  std::uint32_t residue = 0;
  for (int i = 0; i < 65535; ++i) residue = (residue * 10 + 1) % 65536;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(residue));
}

// Reads the case's line with blocks of at most `read_limit` bytes. A line
// that starts with white space is also read `after_a_read` that stopped in
// front of it, as every read of a run but the first stands: only there is
// the line already buffered for the one-digit fast path.
void ExpectIntegerRead(const IntegerCase& c, std::size_t read_limit,
                       bool after_a_read) {
  SCOPED_TRACE(after_a_read ? "after a read" : "first read");
  std::string line(after_a_read ? 1 : 0, '9');
  line.append(c.line);
  Feed(line, read_limit);
  InputStream input;
  std::int16_t target = 4242;
  if (after_a_read) {
    ASSERT_EQ(ReadInteger(input, target), ReadOutcome::Stored);
    ASSERT_EQ(target, 9);
    target = 4242;
  }
  EXPECT_EQ(ReadInteger(input, target), c.outcome);
  EXPECT_EQ(target, c.outcome == ReadOutcome::Stored ? c.value : 4242);
  EXPECT_EQ(Rest(input), c.rest);
}

TEST(ReadInteger, TypedLines) {
  const IntegerCase cases[] = {
      {"1\n", ReadOutcome::Stored, 1, "\n"},
      {"65537\n", ReadOutcome::Stored, 1, "\n"},
      {"65536\n", ReadOutcome::Stored, 0, "\n"},
      {"32767\n", ReadOutcome::Stored, 32767, "\n"},
      {"32768\n", ReadOutcome::Stored, -32768, "\n"},
      {"99999\n", ReadOutcome::Stored, -31073, "\n"},
      {"-32768\n", ReadOutcome::Stored, -32768, "\n"},
      {"-32769\n", ReadOutcome::Stored, 32767, "\n"},
      {"4294967297\n", ReadOutcome::Stored, 1, "\n"},
      {"-0\n", ReadOutcome::Stored, 0, "\n"},
      {"+7\n", ReadOutcome::Stored, 7, "\n"},
      {"007\n", ReadOutcome::Stored, 7, "\n"},
      {"  \t\n\n 12 34\n", ReadOutcome::Stored, 12, " 34\n"},
      // One digit between white space, as answers mostly stand.
      {" 7 8\n", ReadOutcome::Stored, 7, " 8\n"},
      {"\n7\r\n", ReadOutcome::Stored, 7, "\n"},
      // Not one digit: the second is part of the number too.
      {"\n12\n", ReadOutcome::Stored, 12, "\n"},
      {"\t7\x1A"
       "8",
       ReadOutcome::Stored, 7, ""},
      {"1.5\n", ReadOutcome::Stored, 1, ".5\n"},
      {"0x12\n", ReadOutcome::Stored, 0, "x12\n"},
      {"12", ReadOutcome::Stored, 12, ""},
      {"abc\n", ReadOutcome::NotANumber, 0, "abc\n"},
      {"- 5\n", ReadOutcome::NotANumber, 0, " 5\n"},
      {"+-5\n", ReadOutcome::NotANumber, 0, "-5\n"},
      {"-", ReadOutcome::NotANumber, 0, ""},
      {"\x82\x50\n", ReadOutcome::NotANumber, 0, "\x82\x50\n"},
      {"\x81\x40"
       "1\n",
       ReadOutcome::NotANumber, 0,
       "\x81\x40"
       "1\n"},
      {std::string("\0"
                   "5\n",
                   3),
       ReadOutcome::NotANumber, 0,
       std::string("\0"
                   "5\n",
                   3)},
      {"", ReadOutcome::EndOfInput, 0, ""},
      {" \n\t\n", ReadOutcome::EndOfInput, 0, ""},
      // Carriage returns vanish wherever they stand.
      {"1\r2\r\n", ReadOutcome::Stored, 12, "\n"},
      {"\r\r\n\r7", ReadOutcome::Stored, 7, ""},
      {"-\r5\n", ReadOutcome::Stored, -5, "\n"},
      {"\r", ReadOutcome::EndOfInput, 0, ""},
      // Ctrl-Z ends the input, also in the middle of a number.
      {"\x1A"
       "5\n",
       ReadOutcome::EndOfInput, 0, ""},
      {"3\x1A"
       "5\n",
       ReadOutcome::Stored, 3, ""},
      // The read stops after the 65535th digit and leaves the rest, a
      // number of its own.
      {std::string(65535, '1') + "23\n", ReadOutcome::Stored,
       SixtyFiveThousandOnes(), "23\n"},
  };
  for (const std::size_t read_limit : kReadLimits) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line.substr(0, 40));
      SCOPED_TRACE(read_limit);
      ExpectIntegerRead(c, read_limit, false);
      if (!c.line.empty() && IsWhiteSpace(c.line[0])) {
        ExpectIntegerRead(c, read_limit, true);
      }
    }
  }
}

TEST(ReadInteger, MillionDigitLineInSmallBlocks) {
  // 999999 zeros: 15 numbers of 65535 digits, then 16974 zeros and the 7.
  std::string line = "-";
  line.append(999999, '0');
  Feed(line + "7 8\n", 4096);
  InputStream input;
  std::int16_t value = 1;
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
    ASSERT_EQ(value, 0) << i;
  }
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(value, 8);
}

struct DoubleCase {
  std::string line;
  ReadOutcome outcome;
  double value;  // when stored; the sign of a zero counts
  std::string rest;
};

const double kNegativeZero = -0.0;

TEST(ReadDouble, TypedLines) {
  const DoubleCase cases[] = {
      {"3\n", ReadOutcome::Stored, 3, "\n"},
      {".5\n", ReadOutcome::Stored, 0.5, "\n"},
      {"5.\n", ReadOutcome::Stored, 5, "\n"},
      {"2.5e-3\n", ReadOutcome::Stored, 0.0025, "\n"},
      {"1E+3\n", ReadOutcome::Stored, 1000, "\n"},
      {"-0\n", ReadOutcome::Stored, kNegativeZero, "\n"},
      {"-\n", ReadOutcome::Stored, kNegativeZero, "\n"},
      {"-", ReadOutcome::Stored, kNegativeZero, ""},
      {".\n", ReadOutcome::Stored, 0, "\n"},
      {"e\n", ReadOutcome::Stored, 0, "\n"},
      {"+e\n", ReadOutcome::Stored, 0, "\n"},
      {"- 5\n", ReadOutcome::Stored, kNegativeZero, " 5\n"},
      {"end\n", ReadOutcome::Stored, 0, "nd\n"},
      {"1.2.3\n", ReadOutcome::Stored, 1.2, ".3\n"},
      {"1e5e3\n", ReadOutcome::Stored, 100000, "e3\n"},
      {"1e+-3\n", ReadOutcome::Stored, 1, "-3\n"},
      {"1,5\n", ReadOutcome::Stored, 1, ",5\n"},
      {"0x1p3\n", ReadOutcome::Stored, 0, "x1p3\n"},
      {"1.5e3.2\n", ReadOutcome::Stored, 1500, ".2\n"},
      {"12-3\n", ReadOutcome::Stored, 12, "-3\n"},
      {"inf\n", ReadOutcome::NotANumber, 0, "inf\n"},
      {"nan\n", ReadOutcome::NotANumber, 0, "nan\n"},
      {"abc\n", ReadOutcome::NotANumber, 0, "abc\n"},
      {"\n \n", ReadOutcome::EndOfInput, 0, ""},
      {"1e-400\n", ReadOutcome::Stored, 0, "\n"},
      {"-1e-400\n", ReadOutcome::Stored, kNegativeZero, "\n"},
      {"0e400\n", ReadOutcome::Stored, 0, "\n"},
      {"0e99999999999999999999999\n", ReadOutcome::Stored, 0, "\n"},
      {"1e-99999999999999999999999\n", ReadOutcome::Stored, 0, "\n"},
      {"4.9e-324\n", ReadOutcome::Stored,
       std::numeric_limits<double>::denorm_min(), "\n"},
      {"1.7976931348623157e308\n", ReadOutcome::Stored,
       std::numeric_limits<double>::max(), "\n"},
      // Rounded to 64 bits, then to 53: the double just above 9.82e-6, not
      // the nearest one (0x3EE4981285E98E79).
      {"982e-8\n", ReadOutcome::Stored,
       std::bit_cast<double>(0x3EE4981285E98E7AULL), "\n"},
      {"0.1\n", ReadOutcome::Stored, 0.1, "\n"},
      {"000000000000000000000000000000123.25\n", ReadOutcome::Stored, 123.25,
       "\n"},
      // 25 digits: every one of them counts.
      {"1000000000000000000000001\n", ReadOutcome::Stored, 1e24, "\n"},
      {"9007199254740993\n", ReadOutcome::Stored, 9007199254740992.0, "\n"},
      // 2^53 + 1 + 10^-11 rounds to 2^53 + 1 in 64 bits, a tie that the
      // second rounding sends to the even 2^53 (one rounding would give
      // 2^53 + 2).
      {"9007199254740993.00000000001\n", ReadOutcome::Stored,
       9007199254740992.0, "\n"},
      {"1\r.\r5\r\n", ReadOutcome::Stored, 1.5, "\n"},
      {"-\r\r\n", ReadOutcome::Stored, kNegativeZero, "\n"},
      {"2e\r-\r3\x1A"
       "4",
       ReadOutcome::Stored, 0.002, ""},
      // Either side of the short form's limits: 19 and 20 digits, scales
      // of 27 and 28 either way; exponents with a leading zero; a value
      // that would wrap 64 bits (2^64 + 1 rounds to the even 2^64 in 64
      // bits).
      {"1234567890.123456789\n", ReadOutcome::Stored, 1234567890.123456789,
       "\n"},
      {"18446744073709551617\n", ReadOutcome::Stored, 18446744073709551616.0,
       "\n"},
      {"9999999999999999999\n", ReadOutcome::Stored, 1e19, "\n"},
      {"99999999999999999999\n", ReadOutcome::Stored, 1e20, "\n"},
      {"0000000000000000000001\n", ReadOutcome::Stored, 1, "\n"},
      {"0.0000000000000000000025\n", ReadOutcome::Stored, 2.5e-21, "\n"},
      {"3e27\n", ReadOutcome::Stored, 3e27, "\n"},
      {"3e28\n", ReadOutcome::Stored, 3e28, "\n"},
      {"3e-27\n", ReadOutcome::Stored, 3e-27, "\n"},
      {"3e-28\n", ReadOutcome::Stored, 3e-28, "\n"},
      {"-25e-29\n", ReadOutcome::Stored, -2.5e-28, "\n"},
      {"0.5e99\n", ReadOutcome::Stored, 5e98, "\n"},
      {"5e099\n", ReadOutcome::Stored, 5e99, "\n"},
      {"-0.000e-99\n", ReadOutcome::Stored, kNegativeZero, "\n"},
      // A field stops after 255 characters. 1 and 299 zeros: the field is
      // 1e254, the other 45 zeros are the next field, zero.
      {std::string(1, '1') + std::string(299, '0') + "\n", ReadOutcome::Stored,
       1e254, std::string(45, '0') + "\n"},
      {std::string(45, '0') + "\n", ReadOutcome::Stored, 0, "\n"},
      // "1e", 252 zeros and a 5 make 255 characters: 1e5; the 7 stays.
      {"1e" + std::string(252, '0') + "57\n", ReadOutcome::Stored, 1e5, "7\n"},
      // Leading zeros hold no digit but use up the length.
      {std::string(254, '0') + "12\n", ReadOutcome::Stored, 1, "2\n"},
      // What stands behind the 255th character is no part of the exponent.
      {"1e" + std::string(260, '0') + "5\n", ReadOutcome::Stored, 1,
       "00000005\n"},
      // "0." and 253 digits: a full field whose last digits still count.
      {"0." + std::string(252, '0') + "59\n", ReadOutcome::Stored, 5e-253,
       "9\n"},
  };
  for (const std::size_t read_limit : kReadLimits) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line.substr(0, 40));
      SCOPED_TRACE(read_limit);
      Feed(c.line, read_limit);
      InputStream input;
      double target = 42.0;
      EXPECT_EQ(ReadDouble(input, target), c.outcome);
      const double expected = c.outcome == ReadOutcome::Stored ? c.value : 42.0;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(target),
                std::bit_cast<std::uint64_t>(expected))
          << target;
      EXPECT_EQ(Rest(input), c.rest);
    }
  }
}

TEST(Reads, NotANumberConsumesNothingButWhiteSpace) {
  Feed("  abc\n");
  InputStream input;
  std::int16_t i = 9;
  double d = 9;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ReadInteger(input, i), ReadOutcome::NotANumber);
    EXPECT_EQ(ReadDouble(input, d), ReadOutcome::NotANumber);
  }
  EXPECT_EQ(i, 9);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(Rest(input), "abc\n");
}

// A read that stops at its length limit does not look at the next byte,
// so a carriage return there is still to be taken: the dialogue counts it
// to the cycle that goes past it.
TEST(Reads, StopAtTheLimitLeavesTheNextByteUntaken) {
  for (const std::size_t read_limit : kReadLimits) {
    SCOPED_TRACE(read_limit);
    Feed(std::string(65535, '7') + "\r8\n", read_limit);
    InputStream input;
    std::int16_t i = 0;
    EXPECT_EQ(ReadInteger(input, i), ReadOutcome::Stored);
    EXPECT_EQ(input.Consumed(), 65535u);
    EXPECT_EQ(ReadInteger(input, i), ReadOutcome::Stored);
    EXPECT_EQ(i, 8);

    Feed("1" + std::string(254, '0') + "\r5\n", read_limit);
    InputStream input_of_field;
    double d = 0;
    EXPECT_EQ(ReadDouble(input_of_field, d), ReadOutcome::Stored);
    EXPECT_EQ(d, 1e254);
    EXPECT_EQ(input_of_field.Consumed(), 255u);
    EXPECT_EQ(ReadDouble(input_of_field, d), ReadOutcome::Stored);
    EXPECT_EQ(d, 5);
  }
}

TEST(Reads, PointLeftByIntegerIsTakenByDouble) {
  Feed("1.5\n");
  InputStream input;
  std::int16_t choice = 0;
  double x = 0;
  EXPECT_EQ(ReadInteger(input, choice), ReadOutcome::Stored);
  EXPECT_EQ(ReadDouble(input, x), ReadOutcome::Stored);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(x, 0.5);
}

}  // namespace
}  // namespace shisoku

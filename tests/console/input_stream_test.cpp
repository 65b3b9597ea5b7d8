#include "console/input_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/number_input.hpp"
#include "support/input_feed.hpp"

namespace shisoku {
namespace {

using test::Feed;
using test::Host;

TEST(InputStream, NewBlockOnlyWhenTheLastIsUsedUp) {
  Feed("1 2\n3\n", 4);  // a terminal would deliver one line per read
  InputStream input;
  std::int16_t value = 0;
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(Host().input_reads, 1u);
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(Host().input_reads, 1u);  // "2" was already in the block
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(Host().input_reads, 2u);
}

TEST(InputStream, EndIsFinal) {
  // After the end has been met once, no further block is asked for, even
  // though the host would deliver more.
  Feed(
      "7\x1A"
      "8\n",
      2);  // "7" and Ctrl-Z in the first block
  InputStream input;
  std::int16_t value = 0;
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::EndOfInput);
  EXPECT_EQ(ReadInteger(input, value), ReadOutcome::EndOfInput);
  double x = 0;
  EXPECT_EQ(ReadDouble(input, x), ReadOutcome::EndOfInput);
  EXPECT_EQ(Host().input_reads, 1u);
  EXPECT_EQ(value, 7);
}

TEST(InputStream, EmptyReadEndsTheInputForGood) {
  Feed("");
  InputStream input;
  EXPECT_EQ(input.Take(), InputStream::kEnd);
  Host().input = "5\n";  // more arrives after the end: never read
  EXPECT_EQ(input.Take(), InputStream::kEnd);
  EXPECT_EQ(Host().input_reads, 1u);
}

TEST(InputStream, PutBackHoldsAnyByte) {
  Feed(std::string("\0x", 2));
  InputStream input;
  EXPECT_EQ(input.Take(), 0);
  input.PutBack(0);
  EXPECT_EQ(input.Take(), 0);
  EXPECT_EQ(input.Take(), 'x');
}

// The dialogue tells a cycle that took no input by this count, so it must
// run on across blocks and step back with a put-back byte.
TEST(InputStream, ConsumedCountsAcrossBlocks) {
  Feed("abcdef", 4);
  InputStream input;
  EXPECT_EQ(input.Consumed(), 0u);
  for (const char expected : std::string("abcde")) {
    EXPECT_EQ(input.Take(), expected);
  }
  EXPECT_EQ(input.Consumed(), 5u);
  input.PutBack('e');
  EXPECT_EQ(input.Consumed(), 4u);
  EXPECT_EQ(test::Rest(input), "ef");
  EXPECT_EQ(input.Consumed(), 6u);
}

}  // namespace
}  // namespace shisoku

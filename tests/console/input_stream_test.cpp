#include "console/input_stream.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/number_input.hpp"
#include "support/input_feed.hpp"

namespace shisoku {
namespace {

using test::Feed;
using test::Host;
using test::Rest;
using test::TakeByte;

// The bytes from Position() to DataEnd().
std::string Buffered(const InputStream& input) {
  return std::string(input.Position(), input.DataEnd());
}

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
  EXPECT_EQ(TakeByte(input), -1);
  Host().input = "5\n";  // more arrives after the end: never read
  EXPECT_EQ(TakeByte(input), -1);
  EXPECT_EQ(Host().input_reads, 1u);
}

// The NUL after the buffered data stops every scan, but a NUL that arrived
// is a byte like any other.
TEST(InputStream, ArrivedNulIsData) {
  Feed(std::string("\0x", 2));
  InputStream input;
  EXPECT_EQ(Rest(input), std::string("\0x", 2));
}

// The unfinished field goes to the front with the new block behind it, in
// one run, however the blocks fall.
TEST(InputStream, KeptBytesStayInFrontOfTheNextBlock) {
  Feed("ab 12345\n", 4);
  InputStream input;
  const char* kept = input.Position();
  ASSERT_TRUE(input.Refill(kept));
  EXPECT_EQ(Buffered(input), "ab 1");
  kept = input.Position() + 3;  // "ab " is taken, "1" begun
  ASSERT_TRUE(input.Refill(kept));
  EXPECT_EQ(kept, input.Position());
  EXPECT_EQ(Buffered(input), "12345");
  ASSERT_TRUE(input.Refill(kept));
  EXPECT_EQ(Buffered(input), "12345\n");
  EXPECT_EQ(input.Consumed(), 3u);
  kept = input.DataEnd();
  EXPECT_FALSE(input.Refill(kept));
  EXPECT_EQ(input.Consumed(), 9u);
}

// Carriage returns never reach a read, wherever the blocks begin and end,
// and count as taken once a read has gone past them.
TEST(InputStream, CarriageReturnsDroppedAtEveryBlockEdge) {
  const std::string bytes = "\r1\r\r2\r \r3\r";
  for (std::size_t read_limit = 1; read_limit <= bytes.size(); ++read_limit) {
    SCOPED_TRACE(read_limit);
    Feed(bytes, read_limit);
    InputStream input;
    std::int16_t value = 0;
    EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(input.Consumed(), 6u);  // up to the space
    EXPECT_EQ(ReadInteger(input, value), ReadOutcome::Stored);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(ReadInteger(input, value), ReadOutcome::EndOfInput);
    EXPECT_EQ(input.Consumed(), bytes.size());
  }
}

// A Ctrl-Z ends the input wherever the blocks fall: no block is read after
// the one that holds it, and what came behind it is gone.
TEST(InputStream, CtrlZEndsTheInputAtEveryBlockEdge) {
  const std::string bytes =
      "12\r\x1A"
      "34\n";
  for (std::size_t read_limit = 1; read_limit <= bytes.size(); ++read_limit) {
    SCOPED_TRACE(read_limit);
    Feed(bytes, read_limit);
    InputStream input;
    EXPECT_EQ(Rest(input), "12");
    EXPECT_EQ(Host().input_reads, (4 + read_limit - 1) / read_limit);
  }
}

// The dialogue tells a cycle that took no input by this count, so it must
// run on across blocks.
TEST(InputStream, ConsumedCountsAcrossBlocks) {
  Feed("abcdef", 4);
  InputStream input;
  EXPECT_EQ(input.Consumed(), 0u);
  for (const char expected : std::string("abcde")) {
    EXPECT_EQ(TakeByte(input), expected);
  }
  EXPECT_EQ(input.Consumed(), 5u);
  EXPECT_EQ(Rest(input), "f");
  EXPECT_EQ(input.Consumed(), 6u);
}

}  // namespace
}  // namespace shisoku

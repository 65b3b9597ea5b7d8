// The one input stream that every read of a run shares.
//
// Standard input is read in blocks, a new block only when the bytes of the
// previous one are used up. The reads scan the buffered bytes in place,
// from Position() to DataEnd(), and set the position past what they take.
// The stream alone deals with the two bytes that no read ever sees: a
// carriage return is dropped wherever it stands, and the byte 0x1A
// (Ctrl-Z) ends the input, whatever arrived behind it. The end, once met,
// is final.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace shisoku {

class InputStream {
 public:
  // Big enough that a piped session needs few reads, small enough to keep
  // the resident size tiny.
  static constexpr std::size_t kBlockSize = 16 * 1024;

  // The most bytes Refill keeps in front of a new block: the longest
  // unfinished number field.
  static constexpr std::size_t kMaxKept = 255;

  // The byte at DataEnd() is this NUL or a carriage return the stream has
  // yet to drop. Neither is white space or any character of a number, so a
  // read's scan stops at DataEnd() by itself, without a bounds check.
  static constexpr char kSentinel = '\0';

  // How many bytes past the sentinel a read may look at, as long as it
  // makes nothing of them: the integer read's fast path looks at the two
  // bytes after the position before it knows where DataEnd() is.
  static constexpr std::size_t kReadablePast = 2;

  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // The next byte a read takes, and the end of the buffered data: the
  // bytes between them hold neither a carriage return nor a Ctrl-Z.
  const char* Position() const { return position_; }
  const char* DataEnd() const { return data_end_; }

  // The bytes before `p`, which lies between Position() and DataEnd(),
  // are taken.
  void SetPosition(const char* p) {
    assert(p >= position_ && p <= data_end_);
    position_ = p;
  }

  // Makes more bytes follow the buffered data, once a read's scan has
  // reached DataEnd(). The bytes from `kept` to DataEnd() (at most
  // kMaxKept: the field the read has begun) stay in front of them, as one
  // run, and `kept` moves with them; the bytes before `kept` are taken.
  // Carriage returns at DataEnd() are dropped; when the buffered data is
  // used up, the kept bytes go to the front and a new block is read behind
  // them. Returns false when the input has ended and no byte follows.
  bool Refill(const char*& kept);

  // Bytes of standard input taken so far, dropped carriage returns
  // included. Lets the dialogue notice a cycle that took no input at all.
  std::uint64_t Consumed() const {
    return consumed_before_buffer_ + Address(position_);
  }

 private:
  static std::uint64_t Address(const char* p) {
    return reinterpret_cast<std::uintptr_t>(p);
  }

  // Where the next carriage return at or after `p` stands, or filled_.
  const char* NextCarriageReturn(const char* p) const;

  // Initialised once, so that the bytes past the buffered data are never
  // indeterminate.
  std::array<char, kMaxKept + kBlockSize + 1 + kReadablePast> buffer_{};
  const char* position_ = buffer_.data();
  const char* data_end_ = buffer_.data();  // a carriage return, or filled_
  char* filled_ = buffer_.data();          // the end of the bytes read
  // Bytes taken before the buffer's first, less the buffer's address:
  // added to the position's address, the bytes taken before it.
  std::uint64_t consumed_before_buffer_ = 0 - Address(buffer_.data());
  // The Ctrl-Z and the bytes behind it in its block: counted as taken once
  // the bytes before it are.
  std::size_t dropped_from_ctrl_z_ = 0;
  bool ended_ = false;  // no block is read any more
};

}  // namespace shisoku

// The one input stream that every read of a run shares.
//
// Standard input is taken in blocks, a new block only when the previous one
// is used up. Carriage returns are removed wherever they stand, the byte
// 0x1A (Ctrl-Z) ends the input, and the end, once met, is final. One byte
// of put-back lets a read return the character that ended its number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shisoku {

class InputStream {
 public:
  static constexpr int kEnd = -1;

  // The next byte (0..255), or kEnd.
  int Take() {
    if (put_back_ != kNone) [[unlikely]] {
      const int c = put_back_;
      put_back_ = kNone;
      return c;
    }
    while (true) {
      if (next_ == filled_ && !Refill()) [[unlikely]]
        return kEnd;
      const auto c = static_cast<unsigned char>(block_[next_++]);
      if (c > 0x1A) [[likely]]
        return c;  // neither CR nor Ctrl-Z
      if (c == '\r') continue;
      if (c == 0x1A) {
        ended_ = true;
        next_ = filled_;  // what arrived behind a Ctrl-Z is dropped
        return kEnd;
      }
      return c;
    }
  }

  // Returns `c`, the byte last taken, to the head of the input. Putting
  // back kEnd does nothing: the end stays the end.
  void PutBack(int c) {
    if (c != kEnd) put_back_ = c;
  }

  // Bytes of standard input consumed so far, the put-back one not counted.
  // Lets the dialogue notice a cycle that took no input at all.
  std::uint64_t Consumed() const {
    return earlier_blocks_ + next_ - (put_back_ != kNone);
  }

 private:
  static constexpr int kNone = -2;
  // Big enough that a piped session needs few reads, small enough to keep
  // the resident size tiny.
  static constexpr std::size_t kBlockSize = 16 * 1024;

  bool Refill();

  std::array<char, kBlockSize> block_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t earlier_blocks_ = 0;  // bytes of the blocks before this one
  int put_back_ = kNone;
  bool ended_ = false;
};

}  // namespace shisoku

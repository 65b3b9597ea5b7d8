// The one input stream that every read of a run shares.
//
// Standard input is taken in blocks, a new block only when the previous one
// is used up. Carriage returns are removed wherever they stand, the byte
// 0x1A (Ctrl-Z) ends the input, and the end, once met, is final. One byte
// of put-back lets a read return the character that ended its number: that
// byte is always the one just taken from the block, so putting it back is
// stepping back over it.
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
  static constexpr int kEnd = -1;

  // The next byte (0..255), or kEnd.
  int Take() {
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

  // Returns `c`, which must be the byte the last Take returned, to the head
  // of the input. Putting back kEnd does nothing: the end stays the end.
  void PutBack(int c) {
    if (c == kEnd) return;
    assert(next_ > 0 && static_cast<unsigned char>(block_[next_ - 1]) == c);
    --next_;
  }

  // The bytes that have arrived and are not taken yet, where they stand in
  // the block: a read may scan them in place, the stream's own rules aside
  // (a carriage return or a Ctrl-Z among them must go through Take), and
  // then go on from any of them.
  const char* Ahead() const { return block_.data() + next_; }
  const char* HeldEnd() const { return block_.data() + filled_; }

  // The byte at HeldEnd(): a NUL, which is neither white space nor any
  // character of a number, so a scan for those stops there by itself. A
  // scan that stops at HeldEnd() has not seen the byte that really follows.
  static constexpr char kSentinel = '\0';

  // How far past HeldEnd() a scan may read, a word at a time, as long as it
  // makes nothing of the bytes there.
  static constexpr std::size_t kReadablePast = 32;

  // Goes on from `p`, between Ahead() and HeldEnd(): the bytes before it
  // count as taken, and it is the next one Take returns.
  void GoOnFrom(const char* p) {
    assert(p >= Ahead() && p <= HeldEnd());
    next_ = static_cast<std::size_t>(p - block_.data());
  }

  // True for a byte that Take does not return as it is: a carriage return
  // (dropped) or a Ctrl-Z (the end).
  static constexpr bool IsSpecial(unsigned char c) {
    return c == '\r' || c == 0x1A;
  }

  // Bytes of standard input consumed so far. Lets the dialogue notice a
  // cycle that took no input at all.
  std::uint64_t Consumed() const { return earlier_blocks_ + next_; }

 private:
  bool Refill();

  // Initialised once, so that the bytes past the end of what has arrived
  // are never indeterminate.
  std::array<char, kBlockSize + kReadablePast> block_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t earlier_blocks_ = 0;  // bytes of the blocks before this one
  bool ended_ = false;
};

}  // namespace shisoku

// The one sink through which every text reaches standard output.
//
// Texts are collected in a block, each line feed as the host's line break,
// and handed over either at the end of each text (a character device) or
// when the block is full and at the normal end (a file or a pipe). Writing
// is on the path of every message, so its common case is inline.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace shisoku {

// Large enough that a batch run makes few writes (each write costs the
// kernel more than its bytes: 256 KiB blocks make a batch run to a file
// about 8% faster than 64 KiB ones), small enough to keep the resident size
// well under a megabyte and a half.
inline constexpr std::size_t kOutputBlockSize = 256 * 1024;

class OutputSink {
 public:
  // Decides, once, whether output is held and how a line feed goes out.
  void Start(bool hold, bool crlf) {
    size_ = 0;
    hold_ = hold;
    crlf_ = crlf;
    copy_as_is_ = hold && !crlf;
  }

  // One whole text.
  void Write(std::string_view bytes) {
    // Held output with plain line feeds: copy, unless the block is full.
    if (copy_as_is_ && bytes.size() <= block_.size() - size_) [[likely]] {
      std::memcpy(block_.data() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
      return;
    }
    WriteTranslated(bytes);
  }

  // One whole text whose bytes may be read `readable` bytes from the start,
  // past its end: a short one is then copied in one fixed-size move.
  template <std::size_t readable>
  void WritePadded(std::string_view bytes) {
    if (copy_as_is_ && bytes.size() <= readable &&
        readable <= block_.size() - size_) [[likely]] {
      std::memcpy(block_.data() + size_, bytes.data(), readable);
      size_ += bytes.size();
      return;
    }
    Write(bytes);
  }

  // True when output is held and goes out byte for byte: then a run of
  // texts may be copied as one, and written in place.
  bool CopiesAsIs() const { return copy_as_is_; }

  // Where `room` bytes may be written in place, when output is copied as it
  // is and the block has that much room left; otherwise null. Commit then
  // says where the written text ends.
  char* Reserve(std::size_t room) {
    if (copy_as_is_ && room <= block_.size() - size_) [[likely]]
      return block_.data() + size_;
    return nullptr;
  }
  void Commit(const char* end) {
    size_ = static_cast<std::size_t>(end - block_.data());
  }

  // Hands over everything held. A failed write is neither reported nor
  // retried: the text is lost, and nothing else changes.
  void HandOver();

 private:
  void WriteTranslated(std::string_view bytes);
  void Put(char c);
  void Copy(std::string_view bytes);

  std::array<char, kOutputBlockSize> block_;
  std::size_t size_ = 0;
  bool hold_ = true;
  bool crlf_ = false;
  bool copy_as_is_ = true;
};

}  // namespace shisoku

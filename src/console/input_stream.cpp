#include "console/input_stream.hpp"

#include <cstring>

#include "platform/host.hpp"

namespace shisoku {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1A';

}  // namespace

const char* InputStream::NextCarriageReturn(const char* p) const {
  const void* found =
      std::memchr(p, kCarriageReturn, static_cast<std::size_t>(filled_ - p));
  return found != nullptr ? static_cast<const char*>(found) : filled_;
}

bool InputStream::Refill(const char*& kept) {
  assert(kept >= position_ && kept <= data_end_);
  assert(static_cast<std::size_t>(data_end_ - kept) <= kMaxKept);
  char* const base = buffer_.data();
  // Indices into the buffer while the bytes move: the kept run is
  // [from, end), and end is where the buffered data stops.
  auto from = static_cast<std::size_t>(kept - base);
  auto end = static_cast<std::size_t>(data_end_ - base);
  auto filled = static_cast<std::size_t>(filled_ - base);
  bool more = true;
  while (true) {
    if (end < filled) {
      // Carriage returns: the kept run moves up over them.
      std::size_t after = end + 1;
      while (after < filled && base[after] == kCarriageReturn) ++after;
      std::memmove(base + from + (after - end), base + from, end - from);
      from += after - end;
      end = after;
      if (end < filled) {
        end = static_cast<std::size_t>(NextCarriageReturn(base + end) - base);
        break;
      }
    }
    // The buffered data is used up.
    if (ended_) {
      consumed_before_buffer_ += dropped_from_ctrl_z_;
      dropped_from_ctrl_z_ = 0;
      more = false;
      break;
    }
    const std::size_t carried = end - from;
    consumed_before_buffer_ += from;
    std::memmove(base, base + from, carried);
    from = 0;
    std::size_t size = host::ReadStandardInput(base + carried, kBlockSize);
    if (const void* ctrl_z = std::memchr(base + carried, kCtrlZ, size)) {
      const auto at = static_cast<std::size_t>(
          static_cast<const char*>(ctrl_z) - (base + carried));
      dropped_from_ctrl_z_ = size - at;
      size = at;
      ended_ = true;
    }
    if (size == 0) ended_ = true;  // the end, or a failed read
    filled = carried + size;
    filled_ = base + filled;
    *filled_ = kSentinel;
    end = static_cast<std::size_t>(NextCarriageReturn(base + carried) - base);
    if (end > carried) break;
    // Nothing new yet: the block was empty or began with a carriage return.
  }
  position_ = kept = base + from;
  data_end_ = base + end;
  return more;
}

}  // namespace shisoku

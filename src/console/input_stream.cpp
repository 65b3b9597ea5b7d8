#include "console/input_stream.hpp"

#include "platform/host.hpp"

namespace shisoku {

bool InputStream::Refill() {
  if (ended_) return false;
  earlier_blocks_ += filled_;
  next_ = 0;
  filled_ = host::ReadStandardInput(block_.data(), kBlockSize);
  block_[filled_] = kSentinel;
  if (filled_ == 0) ended_ = true;  // the end, or a failed read
  return !ended_;
}

}  // namespace shisoku

// The system's converter from Shift-JIS, and a test fixture that skips when
// the system has none.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace shisoku::test {

// glibc's converter. SHIFT_JIS follows JIS X 0208, which puts 81 60 at
// U+301C, the choice made for the UTF-8 catalogue.
class ShiftJisConverter {
 public:
  explicit ShiftJisConverter(const char* to)
      : cd_(::iconv_open(to, "SHIFT_JIS")) {}
  ~ShiftJisConverter() {
    if (Usable()) ::iconv_close(cd_);
  }
  ShiftJisConverter(const ShiftJisConverter&) = delete;
  ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Empty when the converter rejects a byte.
  std::optional<std::string> operator()(std::string_view text) {
    std::string in(text);
    std::string out(4 * in.size() + 16, '\0');
    char* in_at = in.data();
    char* out_at = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd_, &in_at, &in_left, &out_at, &out_left) ==
            static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

class ShiftJisConverterTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!to_utf8_.Usable() || !to_utf32_.Usable()) {
      GTEST_FAIL() << "the system has no SHIFT_JIS converter (on Debian, "
                      "the gconv modules of libc6)";
    }
  }

  ShiftJisConverter to_utf8_{"UTF-8"};
  ShiftJisConverter to_utf32_{"UTF-32LE"};
};

}  // namespace shisoku::test

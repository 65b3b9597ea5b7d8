// The system's converter from Shift-JIS, and a test fixture that fails when
// the system has none.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace shisoku::test {

// glibc's converter. SHIFT_JIS follows JIS X 0208, which puts 81 60 at
// U+301C, the choice made for the UTF-8 catalogue.
//
// Where the C library has none, the same converter is the iconv program:
// a cross build's tests run under an emulator with the guest's C library,
// and Debian's cross libraries come without its conversion modules, but
// an emulated test starts the host's programs as any program. (Natively
// both use the same modules: without them both fail.)
class ShiftJisConverter {
 public:
  explicit ShiftJisConverter(const char* to)
      : to_(to),
        cd_(::iconv_open(to, "SHIFT_JIS")),
        use_program_(!InLibrary() && ByProgram("A").has_value()) {}
  ~ShiftJisConverter() {
    if (InLibrary()) ::iconv_close(cd_);
  }
  ShiftJisConverter(const ShiftJisConverter&) = delete;
  ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;

  bool Usable() const { return InLibrary() || use_program_; }

  // Empty when the converter rejects a byte.
  std::optional<std::string> operator()(std::string_view text) {
    if (!InLibrary()) return ByProgram(text);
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
  bool InLibrary() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The host's `iconv -f SHIFT_JIS -t to_`, through files; empty when it
  // fails (a byte it rejects, or no such program).
  std::optional<std::string> ByProgram(std::string_view text) const {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/shisoku_iconv_" +
        std::to_string(::getpid());
    std::ofstream(base + "_in", std::ios::binary) << text;
    const std::string command = "iconv -f SHIFT_JIS -t " + to_ + " < " + base +
                                "_in > " + base + "_out 2>/dev/null";
    const bool converted = std::system(command.c_str()) == 0;
    std::stringstream out;
    out << std::ifstream(base + "_out", std::ios::binary).rdbuf();
    std::remove((base + "_in").c_str());
    std::remove((base + "_out").c_str());
    if (!converted) return std::nullopt;
    return out.str();
  }

  std::string to_;
  iconv_t cd_;
  bool use_program_;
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

// Arbitrary bytes as standard input, taken by integer and number reads in
// the order the first byte gives. Each read is checked against the bytes it
// took: their form, the value (exactly where the big-integer reference
// applies, between two bounds for longer fields), that the input only moves
// forward, and that its end, once met, is final.
//
// Input: byte 0 = read order (bit i set: read i mod 8 is a number read),
// byte 1 = how many bytes one read of standard input returns, then the
// standard input.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/fault_check.hpp"
#include "console/input_stream.hpp"
#include "console/number_input.hpp"
#include "console/working_precision/working_precision.hpp"
#include "fuzz_check.hpp"
#include "reference/reference.hpp"
#include "support/input_feed.hpp"
#include "support/memory_host.hpp"

namespace shisoku {
namespace {

constexpr std::size_t kMaxField = 255;
constexpr std::size_t kMaxIntegerDigits = 65535;

// Around the block size of the input stream and at the small end, where
// every byte is a read of its own.
constexpr std::array<std::size_t, 9> kReadLimits = {
    static_cast<std::size_t>(-1),
    1,
    2,
    3,
    7,
    255,
    InputStream::kBlockSize - 1,
    InputStream::kBlockSize,
    InputStream::kBlockSize + 1};

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes a read took as the stream hands them out: carriage returns
// dropped, nothing from a Ctrl-Z on.
struct Taken {
  std::string text;
  bool met_ctrl_z = false;
};

Taken TakenBetween(std::string_view raw, std::uint64_t from, std::uint64_t to) {
  Taken taken;
  for (std::uint64_t i = from; i < to; ++i) {
    if (raw[i] == '\r') continue;
    if (raw[i] == '\x1A') {
      taken.met_ctrl_z = true;
      break;
    }
    taken.text += raw[i];
  }
  return taken;
}

std::size_t WhiteSpacePrefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  return i;
}

// The number field as a state machine, written apart from the reader's own
// loop: [sign] digits [. digits] [e|E [sign] digits], each part optional.
enum class FieldState { Start, Sign, Whole, Fraction, Marker, Exponent };

std::optional<FieldState> Next(FieldState state, char c) {
  const bool sign = c == '+' || c == '-';
  const bool marker = c == 'e' || c == 'E';
  switch (state) {
    case FieldState::Start:
      if (sign) return FieldState::Sign;
      [[fallthrough]];
    case FieldState::Sign:
    case FieldState::Whole:
      if (IsDigit(c)) return FieldState::Whole;
      if (c == '.') return FieldState::Fraction;
      if (marker) return FieldState::Marker;
      return std::nullopt;
    case FieldState::Fraction:
      if (IsDigit(c)) return FieldState::Fraction;
      if (marker) return FieldState::Marker;
      return std::nullopt;
    case FieldState::Marker:
      if (sign || IsDigit(c)) return FieldState::Exponent;
      return std::nullopt;
    case FieldState::Exponent:
      if (IsDigit(c)) return FieldState::Exponent;
      return std::nullopt;
  }
  return std::nullopt;
}

// Where a field's stored magnitude must lie, and its sign. With up to 19
// significant digits the reference gives the one right answer (low ==
// high); more digits lie between the first 19 and those plus one unit, and
// both roundings keep that order.
struct Expected {
  double low = 0;
  double high = 0;
  bool negative = false;
};

Expected ExpectedValue(std::string_view field) {
  Expected expected;
  std::string digits;  // significant: no leading zeros
  std::int64_t scale = 0;
  std::size_t i = 0;
  if (field[0] == '+' || field[0] == '-') {
    expected.negative = field[0] == '-';
    ++i;
  }
  bool fraction = false;
  for (; i < field.size() && field[i] != 'e' && field[i] != 'E'; ++i) {
    if (field[i] == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --scale;
    if (digits.empty() && field[i] == '0') continue;
    digits += field[i];
  }
  if (i < field.size()) {
    ++i;
    bool negative_exponent = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
      negative_exponent = field[i] == '-';
      ++i;
    }
    // Far beyond any exponent that still matters; keeps the sum in range.
    constexpr std::int64_t kSaturated = 1'000'000'000'000;
    std::int64_t exponent = 0;
    for (; i < field.size(); ++i) {
      exponent = std::min(kSaturated, exponent * 10 + (field[i] - '0'));
    }
    scale += negative_exponent ? -exponent : exponent;
  }
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  if (digits.empty()) return expected;  // zero, whatever the exponent

  const std::size_t kept = std::min<std::size_t>(digits.size(), 19);
  std::uint64_t leading = 0;
  for (std::size_t d = 0; d < kept; ++d) {
    leading = leading * 10 + static_cast<std::uint64_t>(digits[d] - '0');
  }
  scale += static_cast<std::int64_t>(digits.size() - kept);
  // 10^(e-1) <= leading x 10^scale < 10^e: below 10^-345 (less than half
  // the smallest subnormal, even after the first rounding) it is zero, from
  // 10^309 on it is too large. Spares the reference its huge powers of ten.
  const std::int64_t e = scale + static_cast<std::int64_t>(kept);
  if (e <= -345) return expected;
  if (e > 309) {
    expected.low = expected.high = std::numeric_limits<double>::infinity();
    return expected;
  }
  const int s = static_cast<int>(scale);
  expected.low = reference::DecimalReference(leading, s, false);
  expected.high = kept == digits.size()
                      ? expected.low
                      : reference::DecimalReference(leading + 1, s, false);
  return expected;
}

std::int16_t ExpectedInteger(std::string_view field) {
  std::uint32_t value = 0;
  const bool negative = field[0] == '-';
  for (const char c : field) {
    if (IsDigit(c))
      value = (value * 10 + static_cast<unsigned>(c - '0')) % 65536;
  }
  if (negative) value = (65536 - value) % 65536;
  return static_cast<std::int16_t>(value >= 32768
                                       ? static_cast<int>(value) - 65536
                                       : static_cast<int>(value));
}

constexpr std::int16_t kIntegerSentinel = 12345;
const double kNumberSentinel =
    std::bit_cast<double>(std::uint64_t{0x7FF4'0000'DEAD'BEEF});

class Driver {
 public:
  explicit Driver(std::string_view raw) : raw_(raw) {}

  // One read of either kind; false once the input has ended or the
  // process was ended by a fault.
  bool Step(bool number) {
    const std::uint64_t before = input_.Consumed();
    const std::size_t position_before = test::Host().input_position;
    ReadOutcome outcome;
    std::int16_t integer = kIntegerSentinel;
    double value = kNumberSentinel;
    try {
      outcome =
          number ? ReadDouble(input_, value) : ReadInteger(input_, integer);
    } catch (const test::ProcessEnded& ended) {
      // Reading can only meet a value too large for a double.
      FUZZ_CHECK(ended.status == 1);
      FUZZ_CHECK(number);
      FUZZ_CHECK(test::Host().error == FaultMessage(FloatCondition::Overflow));
      const Taken taken = TakenBetween(raw_, before, input_.Consumed());
      const std::string_view field =
          std::string_view(taken.text).substr(WhiteSpacePrefix(taken.text));
      FUZZ_CHECK(!field.empty());
      FUZZ_CHECK(std::isinf(ExpectedValue(field).high));
      return false;
    }
    const std::uint64_t after = input_.Consumed();
    FUZZ_CHECK(after >= before);
    FUZZ_CHECK(test::Host().input_position >= position_before);
    FUZZ_CHECK(after <= test::Host().input_position);
    const Taken taken = TakenBetween(raw_, before, after);
    met_ctrl_z_ = met_ctrl_z_ || taken.met_ctrl_z;
    const std::size_t blank = WhiteSpacePrefix(taken.text);
    const std::string_view rest = std::string_view(taken.text).substr(blank);
    // The byte that stopped the read, when it was put back rather than
    // being the end.
    const std::optional<char> stop = !taken.met_ctrl_z && after < raw_.size()
                                         ? std::optional<char>(raw_[after])
                                         : std::nullopt;

    if (outcome != ReadOutcome::Stored) {
      FUZZ_CHECK(integer == kIntegerSentinel);
      FUZZ_CHECK(std::bit_cast<std::uint64_t>(value) ==
                 std::bit_cast<std::uint64_t>(kNumberSentinel));
    }
    if (outcome == ReadOutcome::EndOfInput) {
      FUZZ_CHECK(rest.empty());
      CheckEndIsFinal();
      return false;
    }
    if (outcome == ReadOutcome::NotANumber) {
      if (number) {
        FUZZ_CHECK(rest.empty());
        FUZZ_CHECK(stop && !Next(FieldState::Start, *stop));
      } else {
        // A lone sign is taken; what follows it is no digit.
        FUZZ_CHECK(rest.empty() || rest == "+" || rest == "-");
        FUZZ_CHECK(!stop || !IsDigit(*stop));
        FUZZ_CHECK(!rest.empty() || stop);
      }
      stuck_ = after == before ? stuck_ + 1 : 0;
      if (stuck_ == 2) {
        test::TakeByte(input_);  // neither kind of read takes this byte
        stuck_ = 0;
      }
      return true;
    }

    stuck_ = 0;
    FUZZ_CHECK(after > before);
    FUZZ_CHECK(!rest.empty());
    if (number) {
      CheckNumber(rest, stop, value);
    } else {
      CheckInteger(rest, stop, integer);
    }
    return true;
  }

  std::uint64_t Consumed() const { return input_.Consumed(); }

 private:
  void CheckNumber(std::string_view field, std::optional<char> stop,
                   double value) {
    FUZZ_CHECK(field.size() <= kMaxField);
    FieldState state = FieldState::Start;
    for (const char c : field) {
      const auto next = Next(state, c);
      FUZZ_CHECK(next);
      state = *next;
    }
    // The field is the longest one there, up to the length limit.
    if (field.size() < kMaxField && stop) FUZZ_CHECK(!Next(state, *stop));

    FUZZ_CHECK(std::isfinite(value));
    const Expected expected = ExpectedValue(field);
    FUZZ_CHECK(std::signbit(value) == expected.negative);
    FUZZ_CHECK(std::fabs(value) >= expected.low);
    FUZZ_CHECK(std::fabs(value) <= expected.high);
  }

  void CheckInteger(std::string_view field, std::optional<char> stop,
                    std::int16_t value) {
    const std::size_t sign = field[0] == '+' || field[0] == '-' ? 1 : 0;
    const std::size_t digits = field.size() - sign;
    FUZZ_CHECK(digits >= 1 && digits <= kMaxIntegerDigits);
    for (std::size_t i = sign; i < field.size(); ++i)
      FUZZ_CHECK(IsDigit(field[i]));
    if (digits < kMaxIntegerDigits && stop) FUZZ_CHECK(!IsDigit(*stop));
    FUZZ_CHECK(value == ExpectedInteger(field));
  }

  // After the end every read finds the end again, without asking the host.
  void CheckEndIsFinal() {
    auto& host = test::Host();
    FUZZ_CHECK(met_ctrl_z_ || host.input_position == raw_.size());
    const std::size_t reads = host.input_reads;
    const std::uint64_t consumed = input_.Consumed();
    std::int16_t integer = kIntegerSentinel;
    double value = kNumberSentinel;
    FUZZ_CHECK(ReadInteger(input_, integer) == ReadOutcome::EndOfInput);
    FUZZ_CHECK(ReadDouble(input_, value) == ReadOutcome::EndOfInput);
    FUZZ_CHECK(test::TakeByte(input_) == -1);
    FUZZ_CHECK(host.input_reads == reads);
    FUZZ_CHECK(input_.Consumed() == consumed);
    FUZZ_CHECK(integer == kIntegerSentinel);
  }

  std::string_view raw_;
  InputStream input_;
  bool met_ctrl_z_ = false;
  int stuck_ = 0;
};

}  // namespace
}  // namespace shisoku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace shisoku;
  if (size < 2) return 0;
  const unsigned order = data[0];
  auto& host = test::Host();
  host = test::HostRecord{};
  host.input.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  host.options.read_limit = kReadLimits[data[1] % kReadLimits.size()];
  working::StartWorkingPrecision();

  auto driver = std::make_unique<Driver>(host.input);
  // Every read takes a byte, or after two that took none a byte is
  // skipped: more steps than this means a read that loops on nothing.
  const std::size_t max_steps = 3 * (host.input.size() + 1);
  for (std::size_t step = 0;; ++step) {
    FUZZ_CHECK(step <= max_steps);
    if (!driver->Step(((order >> (step % 8)) & 1) != 0)) break;
  }
  return 0;
}

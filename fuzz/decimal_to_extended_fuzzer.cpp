// DecimalToExtended against glibc's strtold on x86, which rounds to the
// x87's 64-bit significand: the 80-bit patterns and the inexact, overflow
// and underflow flags must agree; a short field's result must also be that
// of the exact division.
//
// Input: text. The decimal digits before the first 'e' are the number's
// digits (the first 255 of them; other bytes are skipped), and after it an
// optional '-' and digits give the scale, clamped at 10^9 as the reader
// clamps exponents: "1e-1" is 0.1, "5e-4951" half the smallest subnormal.
// A '.' among the digits is where they are handed over in two runs, as
// those before and after a point: "1.5e-1" is 15 x 10^-1.
#include <algorithm>
#include <cfenv>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/working_precision/decimal_to_extended.hpp"
#include "console/working_precision/x87.hpp"
#include "fuzz_check.hpp"
#include "support/digits_to_extended.hpp"

namespace shisoku {
namespace {

struct Input {
  std::string digits;
  std::size_t point = std::string::npos;  // digits before the first '.'
  std::int64_t scale = 0;
};

Input Parse(const std::uint8_t* data, std::size_t size) {
  Input input;
  std::size_t i = 0;
  for (; i < size && data[i] != 'e'; ++i) {
    const bool digit = data[i] >= '0' && data[i] <= '9';
    if (digit && input.digits.size() < 255) input.digits += data[i];
    if (data[i] == '.' && input.point == std::string::npos) {
      input.point = input.digits.size();
    }
  }
  bool negative = false;
  if (++i < size && data[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < size; ++i) {
    if (data[i] < '0' || data[i] > '9') continue;
    input.scale = std::min<std::int64_t>(input.scale * 10 + (data[i] - '0'),
                                         1'000'000'000);
  }
  if (negative) input.scale = -input.scale;
  return input;
}

FloatFlags Translated(int raised) {
  return ((raised & FE_INEXACT) != 0 ? kFlagInexact : 0) |
         ((raised & FE_OVERFLOW) != 0 ? kFlagOverflow : 0) |
         ((raised & FE_UNDERFLOW) != 0 ? kFlagUnderflow : 0);
}

}  // namespace
}  // namespace shisoku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace shisoku;
  const Input input = Parse(data, size);
  const Flagged<ExtendedBits> ours = test::DigitsToExtended(
      std::string_view(input.digits).substr(0, input.point),
      std::string_view(input.digits)
          .substr(std::min(input.point, input.digits.size())),
      input.scale);

  const std::string text = (input.digits.empty() ? "0" : input.digits) + "e" +
                           std::to_string(input.scale);
  std::feclearexcept(FE_ALL_EXCEPT);
  x87::Extended theirs{std::strtold(text.c_str(), nullptr)};
  x87::Pin(theirs.value);
  const FloatFlags expected_flags =
      Translated(std::fetestexcept(FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW));
  const ExtendedBits expected = x87::ToBits(theirs);

  const FloatFlags compared = kFlagInexact | kFlagOverflow | kFlagUnderflow;
  if (ours.value != expected || (ours.raised & compared) != expected_flags) {
    std::fprintf(stderr,
                 "DecimalToExtended(%s)\n  gives %04x %016" PRIx64
                 " flags %x\n  strtold %04x %016" PRIx64 " flags %x\n",
                 text.c_str(), ours.value.sign_exponent, ours.value.significand,
                 ours.raised, expected.sign_exponent, expected.significand,
                 expected_flags);
  }
  FUZZ_CHECK(ours.value == expected);
  FUZZ_CHECK((ours.raised & compared) == expected_flags);

  // A short field went by the product with a truncated power: it must
  // agree with the exact division too, flag for flag.
  if (!input.digits.empty() && input.digits.size() <= 19 &&
      input.scale >= -kMaxShortScale && input.scale <= kMaxShortScale) {
    const std::uint64_t value = std::stoull(input.digits);
    const int scale = static_cast<int>(input.scale);
    if (value != 0) {
      const Flagged<ExtendedBits> fast =
          decimal_route::ShortDecimalToExtended(value, scale);
      const Flagged<ExtendedBits> exact =
          decimal_route::ShortDecimalToExtendedExactly(value, scale);
      FUZZ_CHECK(fast.value == exact.value && fast.raised == exact.raised);
    }
  }
  return 0;
}

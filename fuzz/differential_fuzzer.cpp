// Number rendering and decimal conversion against the big-integer
// reference.
//
// Input (missing bytes count as zero): bytes 0-7 = a 64-bit integer n,
// little-endian; byte 8 = flags; bytes 9-10 = the scale. n's bits as a
// double are rendered. Then a typed decimal is converted, and the double it
// gives rendered too: n modulo 10^19 with the scale -30..30 (flags bit 1:
// -400..400, bit 2: -5000..5000), or with flags bit 3 a decimal of 15 to 19
// digits just around a point where the rounding of the double n turns,
// chosen by bytes 9 and 10. Flags bit 0 makes the decimal negative.
#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/output/render_number.hpp"
#include "reference/reference.hpp"
#include "support/stored_operand.hpp"

namespace shisoku {
namespace {

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

void CheckRendering(double value) {
  if (!std::isfinite(value)) return;
  const RenderedNumber rendered = RenderNumber(value);
  const std::string expected = reference::RenderReference(value);
  if (rendered.view() == expected) return;
  std::fprintf(stderr,
               "RenderNumber(%a) (bits %016" PRIx64
               ")\n  gives %.*s\n"
               "  model %s\n",
               value, Bits(value), static_cast<int>(rendered.size),
               rendered.bytes.data(), expected.c_str());
  std::abort();
}

// The stored double of `digits` x 10^scale, as a read applies the sign.
double Stored(std::string_view digits, std::int64_t scale, bool negative) {
  return test::StoredOperand(digits, scale, negative);
}

// With 10^(e-1) <= digits x 10^scale < 10^e, values from 10^309 on are too
// large and those below 10^-345 round to zero, both roundings together; the
// reference is asked only in between, which spares it huge powers of ten.
double Expected(std::uint64_t digits, int scale, bool negative) {
  const int e = scale + static_cast<int>(std::to_string(digits).size());
  if (digits != 0 && e > 309) {
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (digits != 0 && e <= -345) return negative ? -0.0 : 0.0;
  return reference::DecimalReference(digits, scale, negative);
}

void CheckDecimal(std::uint64_t digits, int scale, bool negative) {
  const double expected = Expected(digits, scale, negative);
  const std::string text = digits == 0 ? "" : std::to_string(digits);
  // As a read hands them over, trailing zeros moved into the scale, and
  // with the zeros left in place: both are the same number.
  std::string_view significant = text;
  std::int64_t significant_scale = scale;
  while (!significant.empty() && significant.back() == '0') {
    significant.remove_suffix(1);
    ++significant_scale;
  }
  for (const auto& [d, s] :
       {std::pair{std::string_view(text), std::int64_t{scale}},
        std::pair{significant, significant_scale}}) {
    const double got = Stored(d, s, negative);
    if (Bits(got) == Bits(expected)) continue;
    std::fprintf(stderr,
                 "ConvertOperand(%s%.*se%" PRId64
                 ") stored\n  gives %a\n"
                 "  model %a\n  (rounded once: %a)\n",
                 negative ? "-" : "", static_cast<int>(d.size()), d.data(), s,
                 got, expected,
                 reference::DecimalReferenceSingle(digits, scale, negative));
    std::abort();
  }
  CheckRendering(expected);
}

// Random decimals almost never fall close enough to a rounding point for a
// wrong power of ten or a lost bit to show. These do: for a positive double
// d = q x 2^exponent with a 64-bit q, the candidates are d itself, the
// middle to the next double (where the first rounding may leave a tie for
// the second), and the 64-bit neighbours of both; the decimal is the
// candidate truncated to `count` digits, moved by -2..2 units.
void CheckNearBoundary(double d, unsigned choice, unsigned tweak,
                       bool negative) {
  if (!std::isfinite(d) || d == 0) return;
  const reference::RoundingPoints near = reference::RoundingPointsNear(d);
  const reference::BinaryPoint& c = near.points[choice % near.points.size()];
  const int exponent = near.exponent;
  const int count = 15 + static_cast<int>(tweak % 5);
  const int delta = static_cast<int>(tweak / 5 % 5) - 2;
  const reference::Decimal below =
      reference::DecimalAtOrBelow(c.significand, c.plus_half, exponent, count);
  const std::uint64_t digits = below.digits + static_cast<std::uint64_t>(delta);
  if (digits == 0 || digits > 9'999'999'999'999'999'999u) return;
  CheckDecimal(digits, below.scale, negative);
}

}  // namespace
}  // namespace shisoku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace shisoku;
  auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 8; ++i) n |= std::uint64_t{byte(i)} << (8 * i);
  const unsigned flags = byte(8);
  const unsigned scale_bits = byte(9) | (byte(10) << 8);

  CheckRendering(std::bit_cast<double>(n));

  const bool negative = (flags & 1) != 0;
  if ((flags & 8) != 0) {
    CheckNearBoundary(std::fabs(std::bit_cast<double>(n)), byte(9), byte(10),
                      negative);
    return 0;
  }
  constexpr std::uint64_t kTenToNineteen = 10'000'000'000'000'000'000u;
  // -30..30 reaches both sides of the exact-power limit at 10^27.
  int scale = static_cast<int>(byte(9) % 61) - 30;
  if ((flags & 4) != 0) {
    scale = static_cast<int>(scale_bits % 10001) - 5000;
  } else if ((flags & 2) != 0) {
    scale = static_cast<int>(scale_bits % 801) - 400;
  }
  CheckDecimal(n % kTenToNineteen, scale, negative);
  return 0;
}

#include "dialogue/output/render_number.hpp"

#include <array>
#include <bit>
#include <cstdint>

#include "console/number_formats/double_bits.hpp"
#include "console/number_formats/integer_powers.hpp"
#include "console/number_formats/memory_words.hpp"
#include "console/number_formats/uint128.hpp"

namespace shisoku {
namespace {

using render_detail::DigitLanes;
using render_detail::kDigitsToText;

// A finite double as significand x 2^exponent, exactly.
struct BinaryValue {
  std::uint64_t significand;
  int exponent;
  bool negative;
};

BinaryValue Decompose(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = DoubleIsNegative(bits);
  const auto biased = static_cast<int>(DoubleExponent(bits));
  if (biased == 0)
    return {DoubleFraction(bits), kDoubleLeastExponent, negative};
  return {DoubleSignificand(bits), biased - kDoubleUnitBias, negative};
}

// Writes the decimal digits of `n` (at least one) ending just before `end`;
// returns where they begin.
char* WriteDigitsBackwards(std::uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

// Appends to a buffer that is known to be large enough.
class TextBuilder {
 public:
  explicit TextBuilder(char* out) : begin_(out), end_(out) {}
  void Put(char c) { *end_++ = c; }
  void Put(const char* begin, const char* end) {
    while (begin != end) *end_++ = *begin++;
  }
  void PutZeros(std::size_t count) {
    while (count-- > 0) *end_++ = '0';
  }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  char* const begin_;
  char* end_;
};

// The decimal digits of a whole number below 2^1024.
struct DecimalExpansion {
  std::array<char, 320> digits;
  std::size_t size = 0;
};

// A little-endian integer of 32-bit limbs, for significand x 2^exponent up
// to 2^1024.
void ExpandInteger(std::uint64_t significand, int exponent,
                   DecimalExpansion& out) {
  std::array<std::uint32_t, 34> limbs{};
  std::size_t count = static_cast<std::size_t>(exponent / 32);
  const int shift = exponent % 32;
  const Uint128 shifted = static_cast<Uint128>(significand) << shift;
  limbs[count] = static_cast<std::uint32_t>(shifted);
  limbs[count + 1] = static_cast<std::uint32_t>(shifted >> 32);
  limbs[count + 2] = static_cast<std::uint32_t>(shifted >> 64);
  count += 3;
  while (count > 0 && limbs[count - 1] == 0) --count;

  // Nine decimal digits at a time, least significant group first.
  std::array<std::uint32_t, 36> groups;
  std::size_t group_count = 0;
  while (count > 0) {
    std::uint64_t remainder = 0;
    for (std::size_t i = count; i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / 1'000'000'000);
      remainder = current % 1'000'000'000;
    }
    groups[group_count++] = static_cast<std::uint32_t>(remainder);
    while (count > 0 && limbs[count - 1] == 0) --count;
  }

  std::array<char, 24> buffer;
  char* const end = buffer.data() + buffer.size();
  const char* first = WriteDigitsBackwards(groups[group_count - 1], end);
  out.size = 0;
  while (first != end) out.digits[out.size++] = *first++;
  for (std::size_t g = group_count - 1; g-- > 0;) {
    std::uint32_t group = groups[g];
    for (int i = 8; i >= 0; --i) {
      out.digits[out.size + static_cast<std::size_t>(i)] =
          static_cast<char>('0' + group % 10);
      group /= 10;
    }
    out.size += 9;
  }
}

// Magnitudes of 10^12 and more keep 15 significant digits: the unit is
// 10^(E-14), so the 16th digit alone decides the rounding (a halfway case,
// 5 followed by zeros, goes up like anything above it). Between 10^12 -
// 2^-11 and 10^12, where the thousandths round up to 10^15, that unit is
// 10^-3 itself, so they take the same way.
constexpr std::size_t kKept = 15;

// The 15 kept digits, not yet rounded, and the digit after them.
struct KeptDigits {
  std::uint64_t kept;
  unsigned next;
  std::size_t integer_digits;
};

// For a magnitude from 10^12 - 2^-11 below 2^64, whose integer part has at
// least 12 digits: that part and at most 13 binary fraction digits (the
// magnitude is above 2^39, which leaves 13 of the 53), each decimal digit
// of which is floor(fraction x 10^k / 2^shift) % 10.
bool KeepFromBinary(const BinaryValue& v, KeptDigits& out) {
  std::uint64_t integer = 0;
  std::uint64_t fraction = 0;
  int shift = 0;
  if (v.exponent < 0) {
    shift = -v.exponent;
    integer = v.significand >> shift;
    fraction = v.significand & ((std::uint64_t{1} << shift) - 1);
  } else if (v.exponent <= 11) {  // the significand has 53 bits
    integer = v.significand << v.exponent;
  } else {
    return false;
  }
  std::size_t digits = 12;
  while (digits < kTenPowers.size() && integer >= kTenPowers[digits]) {
    ++digits;
  }
  out.integer_digits = digits;
  if (digits <= kKept) {  // the kept digits reach into the fraction
    const std::uint64_t scale = kTenPowers[kKept - digits];
    out.kept = integer * scale + ((fraction * scale) >> shift);
    out.next = static_cast<unsigned>(((fraction * scale * 10) >> shift) % 10);
  } else {
    out.kept = integer / kTenPowers[digits - kKept];
    out.next =
        static_cast<unsigned>(integer / kTenPowers[digits - kKept - 1] % 10);
  }
  return true;
}

// The same from the decimal digits, for the whole numbers KeepFromBinary
// leaves: those of 2^64 and more.
KeptDigits KeepFromExpansion(const BinaryValue& v) {
  DecimalExpansion expansion;
  ExpandInteger(v.significand, v.exponent, expansion);
  KeptDigits out{0, 0, expansion.size};
  for (std::size_t i = 0; i < kKept; ++i) {
    out.kept =
        out.kept * 10 + (i < expansion.size
                             ? static_cast<unsigned>(expansion.digits[i] - '0')
                             : 0);
  }
  if (kKept < expansion.size) {
    out.next = static_cast<unsigned>(expansion.digits[kKept] - '0');
  }
  return out;
}

std::size_t RenderFifteenDigits(const BinaryValue& v, char* out) {
  KeptDigits k;
  if (!KeepFromBinary(v, k)) k = KeepFromExpansion(v);
  std::uint64_t kept = k.kept;
  std::size_t integer_digits = k.integer_digits;
  if (k.next >= 5) {
    if (++kept == kTenPowers[kKept]) {  // 999...9 carried into 10^15
      kept /= 10;
      ++integer_digits;
    }
  }

  // Sixteen digits, the first always 0.
  const std::uint64_t high =
      DigitLanes<10000>(kept / 100'000'000) + kDigitsToText;
  const std::uint64_t low =
      DigitLanes<10000>(kept % 100'000'000) + kDigitsToText;
  std::array<char, 16> sixteen;
  StoreWord(sixteen.data(), ReverseBytes(high));
  StoreWord(sixteen.data() + 8, ReverseBytes(low));
  const char* const digits = sixteen.data() + 1;
  TextBuilder text(out);
  if (v.negative) text.Put('-');
  if (integer_digits >= kKept) {
    text.Put(digits, digits + kKept);
    text.PutZeros(integer_digits - kKept);
    text.Put('.');
    text.PutZeros(3);
  } else {  // 12 to 14 integer digits: one to three decimals survive
    text.Put(digits, digits + integer_digits);
    text.Put('.');
    text.Put(digits + integer_digits, digits + kKept);
    text.PutZeros(3 - (kKept - integer_digits));
  }
  return text.size();
}

}  // namespace

std::size_t render_detail::RenderWideNumberInto(double value, char* out) {
  return RenderFifteenDigits(Decompose(value), out);
}

RenderedNumber RenderNumber(double value) {
  RenderedNumber out;
  out.size = RenderNumberInto(value, out.bytes.data());
  return out;
}

}  // namespace shisoku

#include "reference/reference.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shisoku::reference {
namespace {

// Unsigned integer of any size: little-endian 32-bit limbs with no zero
// limb at the top, so zero is the empty vector.
class BigUint {
 public:
  BigUint() = default;
  explicit BigUint(std::uint64_t value) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    limbs_.push_back(static_cast<std::uint32_t>(value >> 32));
    Trim();
  }

  bool IsZero() const { return limbs_.empty(); }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    return 32 * static_cast<int>(limbs_.size() - 1) +
           std::bit_width(limbs_.back());
  }

  // Only meaningful when the value fits in 64 bits.
  std::uint64_t Low64() const {
    std::uint64_t value = 0;
    if (limbs_.size() > 0) value |= limbs_[0];
    if (limbs_.size() > 1) value |= std::uint64_t{limbs_[1]} << 32;
    return value;
  }

  void MulSmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
  }

  // Replaces the value by its quotient; returns the remainder.
  std::uint32_t DivSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
  }

  void Add(const BigUint& other) {
    if (other.limbs_.size() > limbs_.size()) {
      limbs_.resize(other.limbs_.size(), 0);
    }
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t addend =
          i < other.limbs_.size() ? other.limbs_[i] : 0;
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + addend + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Requires *this >= other.
  void Sub(const BigUint& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t subtrahend =
          i < other.limbs_.size() ? other.limbs_[i] : 0;
      // Wraps when negative; the high half is then all ones.
      const std::uint64_t difference =
          std::uint64_t{limbs_[i]} - subtrahend - borrow;
      limbs_[i] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) != 0 ? 1 : 0;
    }
    Trim();
  }

  friend BigUint operator*(const BigUint& a, const BigUint& b) {
    BigUint product;
    if (a.IsZero() || b.IsZero()) return product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t sum = std::uint64_t{a.limbs_[i]} * b.limbs_[j] +
                                  product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
      }
      // This limb has not been written by any earlier row.
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  void ShiftLeft(int bits) {
    if (IsZero() || bits == 0) return;
    const std::size_t limb_shift = static_cast<std::size_t>(bits / 32);
    const int bit_shift = bits % 32;
    std::vector<std::uint32_t> shifted(limbs_.size() + limb_shift + 1, 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << bit_shift;
      shifted[i + limb_shift] |= static_cast<std::uint32_t>(wide);
      shifted[i + limb_shift + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    limbs_ = std::move(shifted);
    Trim();
  }

  // Drops the low bits (floor division by 2^bits).
  void ShiftRight(int bits) {
    const std::size_t limb_shift = static_cast<std::size_t>(bits / 32);
    const int bit_shift = bits % 32;
    if (limb_shift >= limbs_.size()) {
      limbs_.clear();
      return;
    }
    const std::size_t size = limbs_.size() - limb_shift;
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t wide = limbs_[i + limb_shift];
      if (i + limb_shift + 1 < limbs_.size()) {
        wide |= std::uint64_t{limbs_[i + limb_shift + 1]} << 32;
      }
      limbs_[i] = static_cast<std::uint32_t>(wide >> bit_shift);
    }
    limbs_.resize(size);
    Trim();
  }

  friend int Compare(const BigUint& a, const BigUint& b) {
    if (a.limbs_.size() != b.limbs_.size()) {
      return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    }
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  std::string ToDecimalString() const {
    if (IsZero()) return "0";
    std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
    BigUint rest = *this;
    while (!rest.IsZero()) chunks.push_back(rest.DivSmall(1000000000));
    std::string text = std::to_string(chunks.back());
    for (std::size_t i = chunks.size() - 1; i-- > 0;) {
      const std::string chunk = std::to_string(chunks[i]);
      text.append(9 - chunk.size(), '0');
      text += chunk;
    }
    return text;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

constexpr int kCachedPowersOfTen = 1100;

BigUint PowerOfTen(int n) {
  static const std::vector<BigUint> table = [] {
    std::vector<BigUint> powers;
    powers.reserve(kCachedPowersOfTen);
    BigUint power(1);
    for (int i = 0; i < kCachedPowersOfTen; ++i) {
      powers.push_back(power);
      power.MulSmall(10);
    }
    return powers;
  }();
  if (n < kCachedPowersOfTen) return table[static_cast<std::size_t>(n)];
  BigUint power = table.back();
  for (int i = kCachedPowersOfTen - 1; i < n; ++i) power.MulSmall(10);
  return power;
}

BigUint PowerOfTwo(int n) {
  BigUint power(1);
  power.ShiftLeft(n);
  return power;
}

// Floor division by 10^n.
void DivPowerOfTen(BigUint& value, int n) {
  for (; n >= 9; n -= 9) value.DivSmall(1000000000);
  if (n > 0) value.DivSmall(static_cast<std::uint32_t>(PowerOfTen(n).Low64()));
}

// A positive dyadic rational numerator / 2^shift (shift >= 0).
struct Dyadic {
  BigUint numerator;
  int shift = 0;
};

Dyadic MakeDyadic(BigUint numerator, int exponent) {
  if (exponent >= 0) {
    numerator.ShiftLeft(exponent);
    return {std::move(numerator), 0};
  }
  return {std::move(numerator), -exponent};
}

// value >= 10^power
bool AtLeastPowerOfTen(const Dyadic& value, int power) {
  if (power >= 0) {
    BigUint bound = PowerOfTen(power);
    bound.ShiftLeft(value.shift);
    return Compare(value.numerator, bound) >= 0;
  }
  const BigUint scaled = value.numerator * PowerOfTen(-power);
  return Compare(scaled, PowerOfTwo(value.shift)) >= 0;
}

// The E with 10^E <= value < 10^(E+1).
int DecimalExponent(const Dyadic& value) {
  // floor(log2 value) times a little under log10(2); the loops below make
  // it exact, so the estimate only has to be close.
  const int binary = value.numerator.BitLength() - 1 - value.shift;
  int exponent = binary * 78913 / 262144;
  while (!AtLeastPowerOfTen(value, exponent)) --exponent;
  while (AtLeastPowerOfTen(value, exponent + 1)) ++exponent;
  return exponent;
}

struct DoubleParts {
  bool negative = false;
  std::uint64_t significand = 0;  // zero only for a zero
  int exponent = 0;               // value = significand x 2^exponent
};

DoubleParts Decompose(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  DoubleParts parts;
  parts.negative = (bits >> 63) != 0;
  if (biased == 0) {
    parts.significand = fraction;
    parts.exponent = -1074;
  } else {
    parts.significand = fraction | (std::uint64_t{1} << 52);
    parts.exponent = biased - 1075;
  }
  return parts;
}

// numerator / denominator (both positive) as q x 2^exponent + remainder,
// q holding exactly 64 significant bits.
struct Truncated {
  std::uint64_t q = 0;
  int exponent = 0;
  BigUint remainder;  // in units of denominator x 2^exponent
  BigUint denominator;
};

Truncated Truncate64(BigUint numerator, BigUint denominator) {
  // Scale so that 2^63 <= numerator / denominator < 2^64.
  int shift = 63 - (numerator.BitLength() - denominator.BitLength());
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  BigUint bound = denominator;
  bound.ShiftLeft(63);
  if (Compare(numerator, bound) < 0) {
    numerator.ShiftLeft(1);
    ++shift;
  }
  // Restoring division, one quotient bit at a time.
  Truncated result;
  BigUint step = std::move(bound);  // denominator x 2^i
  for (int i = 63; i >= 0; --i) {
    if (Compare(numerator, step) >= 0) {
      numerator.Sub(step);
      result.q |= std::uint64_t{1} << i;
    }
    step.ShiftRight(1);
  }
  result.exponent = -shift;
  result.remainder = std::move(numerator);
  result.denominator = std::move(denominator);
  return result;
}

// A positive value (q + f) x 2^exponent with 2^63 <= q < 2^64 and
// 0 <= f < 1, f > 0 exactly when `sticky`, rounded to nearest-even double.
double RoundToDouble(std::uint64_t q, int exponent, bool sticky) {
  // Bits of q below the double's last place: 11 for a normal result, more
  // for a subnormal one, whose last place is 2^-1074.
  const int lead = exponent + 63;
  const int drop = lead >= -1022 ? 11 : -1074 - exponent;
  std::uint64_t kept = 0;
  if (drop == 64) {
    // q x 2^-64 lies in [1/2, 1): a tie only when q is 2^63 and f is 0.
    kept = (q > (std::uint64_t{1} << 63) || sticky) ? 1 : 0;
  } else if (drop < 64) {
    kept = q >> drop;
    const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  }
  // (drop > 64: below half of 2^-1074, so zero.)
  const std::int64_t unit = std::int64_t{exponent} + drop;
  if (kept == 0) return 0.0;
  // A biased exponent of (unit + 1074) plus the significand's own top bit
  // gives the right bits for normal and subnormal results alike, and a
  // carry out of a rounded-up significand lands in the exponent.
  if (unit + 1074 >= 2047) return std::bit_cast<double>(0x7FF0000000000000);
  std::uint64_t bits = (static_cast<std::uint64_t>(unit + 1074) << 52) + kept;
  if (bits > 0x7FF0000000000000) bits = 0x7FF0000000000000;
  return std::bit_cast<double>(bits);
}

double Negated(double value, bool negative) {
  if (!negative) return value;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) |
                               (std::uint64_t{1} << 63));
}

// digits x 10^scale truncated to 64 bits; digits must not be zero.
Truncated TruncateDecimal(std::uint64_t digits, int scale) {
  BigUint numerator(digits);
  BigUint denominator(1);
  if (scale >= 0) {
    numerator = numerator * PowerOfTen(scale);
  } else {
    denominator = PowerOfTen(-scale);
  }
  return Truncate64(std::move(numerator), std::move(denominator));
}

}  // namespace

std::string RenderReference(double value) {
  const DoubleParts parts = Decompose(value);
  if (parts.significand == 0) return "0.000";
  const Dyadic magnitude =
      MakeDyadic(BigUint(parts.significand), parts.exponent);
  const int e = DecimalExponent(magnitude);
  // The unit is 10^unit_power.
  const int unit_power = e <= 11 ? -3 : e - 14;

  // rounded = floor(magnitude / unit + 1/2), written with integers only.
  BigUint rounded;
  if (unit_power < 0) {
    // floor((2 n 10^p + 2^s) / 2^(s+1)) with p = -unit_power.
    rounded = magnitude.numerator * PowerOfTen(-unit_power);
    rounded.ShiftLeft(1);
    rounded.Add(PowerOfTwo(magnitude.shift));
    rounded.ShiftRight(magnitude.shift + 1);
  } else {
    // floor(floor((2 n + 2^s 10^p) / 2^(s+1)) / 10^p), p = unit_power.
    rounded = magnitude.numerator;
    rounded.ShiftLeft(1);
    BigUint half_unit = PowerOfTen(unit_power);
    half_unit.ShiftLeft(magnitude.shift);
    rounded.Add(half_unit);
    rounded.ShiftRight(magnitude.shift + 1);
    DivPowerOfTen(rounded, unit_power);
  }

  // The rounded value in thousandths, as digits.
  std::string text = rounded.ToDecimalString();
  if (!rounded.IsZero())
    text.append(static_cast<std::size_t>(unit_power + 3), '0');
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  text.insert(text.size() - 3, 1, '.');
  if (parts.negative && !rounded.IsZero()) text.insert(0, 1, '-');
  return text;
}

double DecimalReference(std::uint64_t digits, int scale, bool negative) {
  if (digits == 0) return Negated(0.0, negative);
  Truncated t = TruncateDecimal(digits, scale);
  // First rounding: to 64 bits, nearest, ties to even.
  t.remainder.ShiftLeft(1);
  const int versus_half = Compare(t.remainder, t.denominator);
  std::uint64_t q = t.q;
  int exponent = t.exponent;
  if (versus_half > 0 || (versus_half == 0 && (q & 1) != 0)) {
    if (q == ~std::uint64_t{0}) {
      q = std::uint64_t{1} << 63;
      ++exponent;
    } else {
      ++q;
    }
  }
  // Second rounding: from those 64 bits alone, nothing remembered of what
  // the first one dropped.
  return Negated(RoundToDouble(q, exponent, false), negative);
}

double DecimalReferenceSingle(std::uint64_t digits, int scale, bool negative) {
  if (digits == 0) return Negated(0.0, negative);
  const Truncated t = TruncateDecimal(digits, scale);
  return Negated(RoundToDouble(t.q, t.exponent, !t.remainder.IsZero()),
                 negative);
}

Decimal DecimalAtOrBelow(std::uint64_t significand, bool plus_half,
                         int exponent, int significant_digits) {
  // (2 significand + plus_half) x 2^(exponent - 1)
  BigUint doubled(significand);
  doubled.ShiftLeft(1);
  if (plus_half) doubled.Add(BigUint(1));
  const Dyadic value = MakeDyadic(std::move(doubled), exponent - 1);
  const int scale = DecimalExponent(value) - significant_digits + 1;
  // floor(value / 10^scale)
  BigUint digits = value.numerator;
  if (scale <= 0) {
    digits = digits * PowerOfTen(-scale);
    digits.ShiftRight(value.shift);
  } else {
    digits.ShiftRight(value.shift);
    DivPowerOfTen(digits, scale);
  }
  return {digits.Low64(), scale};
}

RoundingPoints RoundingPointsNear(double d) {
  int e = 0;
  const double fraction = std::frexp(d, &e);
  const auto q = static_cast<std::uint64_t>(std::ldexp(fraction, 53)) << 11;
  // The double's last place is 2^drop units of q: more than 2^11 for a
  // subnormal.
  const int drop = std::max(11, -1010 - e);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  return {{{{q, false},
            {q - 1, true},
            {q, true},
            {q + half - 1, true},
            {q + half, false},
            {q + half, true}}},
          e - 64};
}

}  // namespace shisoku::reference

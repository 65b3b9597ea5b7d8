#include "console/working_precision/decimal_compare.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>

#include "console/number_formats/integer_powers.hpp"
#include "console/working_precision/decimal_digits.hpp"
#include "console/working_precision/decimal_powers.hpp"

namespace shisoku::exact {
namespace {

// 16,896 bits: digits x 5^scale, or binary x 5^-scale, at the largest
// scales the caller reaches (about 12,300 bits), with room to spare.
constexpr std::size_t kLimbs = 264;

// 5^27 is the largest power of five below 2^64.
constexpr int kMaxFivePower = 27;

// An unsigned integer of bounded size: little-endian 64-bit limbs, `size`
// of them in use, the top one nonzero (zero has size 0).
class BoundedInteger {
 public:
  explicit BoundedInteger(Uint128 value) {
    while (value != 0) {
      limbs_[size_++] = static_cast<std::uint64_t>(value);
      value >>= 64;
    }
  }

  std::int64_t BitLength() const {
    if (size_ == 0) return 0;
    return 64 * static_cast<std::int64_t>(size_ - 1) +
           std::bit_width(limbs_[size_ - 1]);
  }

  // *this = *this x factor + addend.
  void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
    Uint128 carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      const Uint128 product = Uint128{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint64_t>(carry);
  }

  // 5^n as 5^(512 i) from the table times 5^(n mod 512) in factors of
  // 5^27: the large powers cost one long multiplication, not hundreds of
  // one-limb ones.
  void MultiplyByFivePower(std::int64_t n) {
    const std::int64_t large = n / decimal_powers::kFiveStep;
    for (n -= large * decimal_powers::kFiveStep; n >= kMaxFivePower;
         n -= kMaxFivePower) {
      MultiplyAdd(kFivePowers[kMaxFivePower], 0);
    }
    if (n > 0) MultiplyAdd(kFivePowers[static_cast<std::size_t>(n)], 0);
    if (large > 0) {
      const auto i = static_cast<std::size_t>(large);
      Multiply(
          &decimal_powers::kFiveLimbs[decimal_powers::kFiveStarts[i - 1]],
          decimal_powers::kFiveStarts[i] - decimal_powers::kFiveStarts[i - 1]);
    }
  }

  // *this = *this x factor, the factor `count` limbs long; the product
  // fits, as the caller's bounds keep it under 210 limbs.
  void Multiply(const std::uint64_t* factor, std::size_t count) {
    if (size_ == 0) return;
    std::array<std::uint64_t, kLimbs> product;
    std::fill_n(product.begin(), size_ + count, std::uint64_t{0});
    for (std::size_t i = 0; i < size_; ++i) {
      Uint128 carry = 0;
      for (std::size_t j = 0; j < count; ++j) {
        const Uint128 sum =
            Uint128{limbs_[i]} * factor[j] + product[i + j] + carry;
        product[i + j] = static_cast<std::uint64_t>(sum);
        carry = sum >> 64;
      }
      product[i + count] = static_cast<std::uint64_t>(carry);
    }
    size_ += count;
    std::copy_n(product.begin(), size_, limbs_.begin());
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  // Only when the result fits: the caller compares bit lengths first.
  void ShiftLeft(std::int64_t bits) {
    if (size_ == 0 || bits == 0) return;
    const auto limbs = static_cast<std::size_t>(bits / 64);
    const int rest = static_cast<int>(bits % 64);
    const std::size_t old_size = size_;
    size_ += limbs + 1;
    limbs_[size_ - 1] = 0;
    for (std::size_t i = old_size; i-- > 0;) {
      const std::uint64_t limb = limbs_[i];
      limbs_[i + limbs + 1] |= rest == 0 ? 0 : limb >> (64 - rest);
      limbs_[i + limbs] = limb << rest;
    }
    std::fill_n(limbs_.begin(), limbs, std::uint64_t{0});
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  friend int Compare(const BoundedInteger& a, const BoundedInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::array<std::uint64_t, kLimbs> limbs_;  // only [0, size_) is read
  std::size_t size_ = 0;
};

BoundedInteger FromDigits(std::string_view digits) {
  BoundedInteger value(0);
  while (!digits.empty()) {
    const std::size_t count = std::min<std::size_t>(digits.size(), 19);
    value.MultiplyAdd(kTenPowers[count], DigitsValue(digits.substr(0, count)));
    digits.remove_prefix(count);
  }
  return value;
}

}  // namespace

int CompareDecimalWithBinary(std::string_view digits, std::int64_t scale,
                             Uint128 binary, std::int64_t exponent) {
  // digits x 5^scale x 2^scale against binary x 2^exponent: the powers of
  // five go to whichever side keeps them integral, and the powers of two
  // then shift one side by the difference.
  assert(digits.size() <= kMaxDecimalDigits);
  BoundedInteger decimal = FromDigits(digits);
  BoundedInteger other(binary);
  if (scale >= 0) {
    decimal.MultiplyByFivePower(scale);
  } else {
    other.MultiplyByFivePower(-scale);
  }
  const std::int64_t shift = scale - exponent;  // decimal x 2^shift vs other
  const std::int64_t decimal_bits = decimal.BitLength();
  const std::int64_t other_bits = other.BitLength();
  assert(decimal_bits != 0);
  if (other_bits == 0) return 1;
  // Different lengths decide at once; equal ones fit after the shift.
  if (decimal_bits + shift != other_bits) {
    return decimal_bits + shift < other_bits ? -1 : 1;
  }
  if (shift >= 0) {
    decimal.ShiftLeft(shift);
  } else {
    other.ShiftLeft(-shift);
  }
  return Compare(decimal, other);
}

}  // namespace shisoku::exact

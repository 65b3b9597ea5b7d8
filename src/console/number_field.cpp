#include "console/number_field.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/character_class.hpp"
#include "console/memory_words.hpp"

namespace shisoku {
namespace {

// Exponent digits beyond this cannot change whether the value is zero,
// finite or too large, so the exponent saturates here and never overflows.
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

// How many of the eight bytes at `p` are digits before the first that is
// not. Each byte x ^ '0' is 0..9 for a digit; adding 0x76 to its low seven
// bits sets the top bit from 10 up, without a carry into the next byte.
int LeadingDigits(const char* p) {
  const std::uint64_t x = LoadWord(p) ^ 0x3030'3030'3030'3030;
  const std::uint64_t other =
      (((x & 0x7F7F'7F7F'7F7F'7F7F) + 0x7676'7676'7676'7676) | x) &
      0x8080'8080'8080'8080;
  return other != 0 ? std::countr_zero(other) / 8 : 8;
}

// Reads up to InputStream::kReadablePast bytes past `end`, and makes nothing
// of them.
const char* SkipDigits(const char* p, const char* end) {
  while (p < end) {
    const int n = LeadingDigits(p);
    p += n;
    if (n < 8) break;
  }
  return std::min(p, end);
}

const char* SkipZeros(const char* p, const char* end) {
  while (p != end && *p == '0') ++p;
  return p;
}

}  // namespace

DecimalNumber NumberField::Number() const {
  // Trailing zeros move into the scale, which keeps more fields on the
  // short exact path.
  std::int64_t scale =
      (negative_exponent ? -exponent : exponent) - fraction_digits;
  std::size_t count = digit_count;
  while (count > 0 && digit_chars[count - 1] == '0') {
    --count;
    ++scale;
  }
  return {{digit_chars.data(), count}, scale};
}

bool TakeLongFieldInPlace(InputStream& input, FieldInPlace& field) {
  const char* const end = input.HeldEnd();
  const char* p = input.Ahead();
  while (p != end && IsWhiteSpace(static_cast<unsigned char>(*p))) ++p;
  if (p == end) return false;
  const char* const start = p;
  const char* const limit =
      end - start > static_cast<std::ptrdiff_t>(kMaxFieldLength)
          ? start + kMaxFieldLength
          : end;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const integer = p;
  p = SkipDigits(p, limit);
  const char* const integer_end = p;
  const char* fraction = p;
  if (p != limit && *p == '.') fraction = ++p;
  p = SkipDigits(p, limit);
  const char* const fraction_end = p;
  std::int64_t exponent = 0;
  if (p != limit && (*p == 'e' || *p == 'E')) [[unlikely]] {
    ++p;
    bool negative_exponent = false;
    if (p != limit && (*p == '+' || *p == '-')) {
      negative_exponent = *p == '-';
      ++p;
    }
    for (; p != limit && IsDigit(static_cast<unsigned char>(*p)); ++p) {
      exponent = std::min(exponent * 10 + (*p - '0'), kExponentCeiling);
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (p == limit || p == start ||
      InputStream::IsSpecial(static_cast<unsigned char>(*p))) {
    return false;
  }

  // The significant digits: leading zeros dropped, trailing ones moved into
  // the scale, as NumberField::Number does (with no digit left, the scale
  // stays as typed). They stand together in the block unless both parts
  // have some.
  const auto typed_fraction =
      static_cast<std::int64_t>(fraction_end - fraction);
  const char* fraction_last = fraction_end;
  while (fraction_last != fraction && fraction_last[-1] == '0') --fraction_last;
  std::int64_t scale = exponent - (fraction_last - fraction);
  const char* digits = SkipZeros(integer, integer_end);
  std::size_t count = 0;
  if (fraction_last == fraction) {
    const char* digits_end = integer_end;
    while (digits_end != digits && digits_end[-1] == '0') {
      --digits_end;
      ++scale;
    }
    count = static_cast<std::size_t>(digits_end - digits);
  } else if (digits == integer_end) {
    digits = SkipZeros(fraction, fraction_last);
    count = static_cast<std::size_t>(fraction_last - digits);
  } else {
    // Short parts are moved 16 bytes at a time: both lie in the block,
    // which may be read that far past them.
    const auto integer_count = static_cast<std::size_t>(integer_end - digits);
    const auto fraction_count =
        static_cast<std::size_t>(fraction_last - fraction);
    char* const out = field.gathered.data();
    if (integer_count <= 16 && fraction_count <= 16) {
      std::memcpy(out, digits, 16);
      std::memcpy(out + integer_count, fraction, 16);
    } else {
      std::copy(fraction, fraction_last, std::copy(digits, integer_end, out));
    }
    digits = out;
    count = integer_count + fraction_count;
  }
  if (count == 0) scale = exponent - typed_fraction;
  field.number = {{digits, count}, scale};
  field.negative = negative;
  field.is_short = false;
  input.GoOnFrom(p);
  return true;
}

bool TakeField(InputStream& input, int c, NumberField& field) {
  enum class Part { Start, Mantissa, Fraction, MarkerSeen, Exponent };
  Part part = Part::Start;
  for (std::size_t length = 0; length < kMaxFieldLength; ++length) {
    if (IsDigit(c)) {
      switch (part) {
        case Part::Start:
        case Part::Mantissa:
          part = Part::Mantissa;
          break;
        case Part::Fraction:
          ++field.fraction_digits;
          break;
        case Part::MarkerSeen:
        case Part::Exponent:
          part = Part::Exponent;
          field.exponent =
              std::min(field.exponent * 10 + (c - '0'), kExponentCeiling);
          break;
      }
      if (part != Part::Exponent && (field.digit_count > 0 || c != '0')) {
        field.digit_chars[field.digit_count++] = static_cast<char>(c);
      }
    } else if ((c == '+' || c == '-') &&
               (part == Part::Start || part == Part::MarkerSeen)) {
      if (part == Part::Start) {
        field.negative = c == '-';
        part = Part::Mantissa;
      } else {
        field.negative_exponent = c == '-';
        part = Part::Exponent;
      }
    } else if (c == '.' && (part == Part::Start || part == Part::Mantissa)) {
      part = Part::Fraction;
    } else if ((c == 'e' || c == 'E') && part != Part::MarkerSeen &&
               part != Part::Exponent) {
      part = Part::MarkerSeen;
    } else {
      input.PutBack(c);
      return length > 0;
    }
    if (length + 1 < kMaxFieldLength) c = input.Take();
  }
  return true;  // 255 characters: the next one stays in the input
}

}  // namespace shisoku

/*
 * Rescans a field in the caller's buffer, where its digits can be closed up in place; the returned
 * digits point into that buffer, which must outlive them.
 */
#include "console/number_syntax.hpp"

#include <cassert>
#include <cstring>

namespace shisoku {

DecimalNumber DecimalValue(std::string_view text, FieldCopy& copy) {
  assert(text.size() <= kMaxFieldLength);
  std::memcpy(copy.data(), text.data(), text.size());
  // The scan has no length to go by, so this byte is what stops it.
  copy[text.size()] = InputStream::kSentinel;
  const NumberField field = ScanNumberField(copy.data());
  assert(field.Length() == text.size());

  // The digits after the point close up over it, next to those before it.
  char* const digits = copy.data() + (field.integer - field.start);
  const std::ptrdiff_t integer_digits = field.digits - field.fraction_digits;
  std::memmove(digits + integer_digits, digits + integer_digits + 1,
               static_cast<std::size_t>(field.fraction_digits));
  // 0.0120 gives 00120 at scale -4, then 12 at scale -3; an all-zero field ends with no digits.
  const char* first = digits;
  const char* last = digits + field.digits;
  while (first != last && *first == '0') ++first;
  std::int64_t scale = field.exponent - field.fraction_digits;
  while (last != first && last[-1] == '0') {
    --last;
    ++scale;
  }
  return {{first, static_cast<std::size_t>(last - first)}, scale};
}

}  // namespace shisoku

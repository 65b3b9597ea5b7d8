// Settings the tests take from the environment, such as how many values the
// randomized ones draw (SHISOKU_DIFFERENTIAL_COUNT=3000000 for a longer run)
// or which program the session tests start (SHISOKU_PROGRAM).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace shisoku::test {

// The number `name` holds (decimal, or hexadecimal after 0x), or `fallback`
// when it is unset, empty or not a number.
inline std::uint64_t NumberFromEnvironment(const char* name,
                                           std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  return *end == '\0' ? value : fallback;
}

// A count of draws: as NumberFromEnvironment, and a count of 0, which would
// check nothing, also gives `fallback`.
inline std::uint64_t CountFromEnvironment(const char* name,
                                          std::uint64_t fallback) {
  const std::uint64_t count = NumberFromEnvironment(name, fallback);
  return count == 0 ? fallback : count;
}

// The text `name` holds, or `fallback` when it is unset or empty.
inline const char* TextFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace shisoku::test

// What writing each entry puts out, laid out while compiling.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dialogue/catalogue.hpp"

namespace shisoku {

// Every written form can be read kWrittenFormPadding bytes from its start,
// whatever its length, so that a short one is copied in one fixed-size move.
inline constexpr std::size_t kWrittenFormPadding = 64;

// What writing each entry puts out: its text, and a line feed after a Line
// entry. Laid out once, while compiling, so that writing a message is a
// single copy.
template <std::size_t kBytes>
struct WrittenForms {
  std::array<char, kBytes + kWrittenFormPadding> bytes{};
  std::array<std::size_t, kMessageCount + 1> starts{};

  constexpr std::string_view operator[](MessageId id) const {
    const auto i = static_cast<std::size_t>(id);
    return {bytes.data() + starts[i], starts[i + 1] - starts[i]};
  }

  constexpr std::array<std::string_view, kMessageCount> Views() const {
    std::array<std::string_view, kMessageCount> views;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
      views[i] = (*this)[static_cast<MessageId>(i)];
    }
    return views;
  }
};

constexpr std::size_t WrittenSize(const Catalogue& catalogue) {
  std::size_t size = 0;
  for (const Message& m : catalogue) {
    size += m.text.size() + (m.mode == WriteMode::Line ? 1 : 0);
  }
  return size;
}

template <const Catalogue& kTexts>
constexpr WrittenForms<WrittenSize(kTexts)> MakeWrittenForms() {
  WrittenForms<WrittenSize(kTexts)> forms;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    forms.starts[i] = at;
    for (const char c : kTexts[i].text) forms.bytes[at++] = c;
    if (kTexts[i].mode == WriteMode::Line) forms.bytes[at++] = '\n';
  }
  forms.starts[kMessageCount] = at;
  return forms;
}

}  // namespace shisoku

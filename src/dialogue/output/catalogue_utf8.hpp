// The catalogue in UTF-8, transcoded from its Shift-JIS bytes while
// compiling: the texts exist once, in kCatalogue, and cannot drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/shift_jis.hpp"

namespace shisoku {
namespace utf8_detail {

// The decoder knows exactly the characters the catalogue uses, each in
// code order and three bytes long in UTF-8.
constexpr bool IsUsedInCatalogue(unsigned short code) {
  bool used = false;
  for (const Message& m : kCatalogue) {
    shift_jis::ForEachCode(m.text,
                           [&](unsigned short c) { used = used || c == code; });
  }
  return used;
}

// Codes must strictly ascend, so the >= also turns away a duplicate. Together with the use check,
// this means an entry added to kDoubleBytes has to go in its sorted place and appear in some
// catalogue text, or the build stops.
constexpr bool DoubleByteTableFitsCatalogue() {
  for (std::size_t i = 0; i < std::size(shift_jis::kDoubleBytes); ++i) {
    const shift_jis::DoubleByte& entry = shift_jis::kDoubleBytes[i];
    if (i > 0 && shift_jis::kDoubleBytes[i - 1].code >= entry.code)
      return false;
    if (!shift_jis::IsLeadByte(static_cast<unsigned char>(entry.code >> 8)))
      return false;
    if (!shift_jis::IsThreeByteCodePoint(entry.code_point)) return false;
    if (!IsUsedInCatalogue(entry.code)) return false;
  }
  return true;
}

// Utf8Length and Transcode ignore the result of ForEachCharacter, so they rely on this check
// having passed for each text.
constexpr bool EveryTextTranscodes() {
  for (const Message& m : kCatalogue) {
    if (!shift_jis::ForEachCharacter(m.text, [](char32_t) {})) return false;
  }
  return true;
}

static_assert(DoubleByteTableFitsCatalogue(),
              "kDoubleBytes: a code out of order or unused, or a code point "
              "outside U+0800 to U+FFFF");
static_assert(EveryTextTranscodes(),
              "the catalogue uses a character kDoubleBytes does not hold");

// Must count exactly what put in Transcode writes, since the sum sizes the byte array. The
// AnnounceAdd text has 6 ASCII characters and 10 double-byte ones: 6 + 30 = 36 bytes.
constexpr std::size_t Utf8Length(std::string_view text) {
  std::size_t length = 0;
  shift_jis::ForEachCharacter(
      text, [&length](char32_t c) { length += c < 0x80 ? 1 : 3; });
  return length;
}

constexpr std::size_t TotalLength() {
  std::size_t total = 0;
  for (const Message& m : kCatalogue) total += Utf8Length(m.text);
  return total;
}

// Texts lie end to end with no terminator; the extra offset lets the last one find its end like
// the others.
struct Texts {
  std::array<char, TotalLength()> bytes{};
  std::array<std::size_t, kMessageCount + 1> offsets{};
};

constexpr Texts Transcode() {
  Texts texts;
  std::size_t at = 0;
  auto put = [&texts, &at](char32_t c) {
    if (c < 0x80) {
      texts.bytes[at++] = static_cast<char>(c);
      return;
    }
    // Three-byte form, enough because the table check admits only U+0800 to U+FFFF. U+578B gives
    // E5 9E 8B.
    texts.bytes[at++] = static_cast<char>(0xE0 | c >> 12);
    texts.bytes[at++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    texts.bytes[at++] = static_cast<char>(0x80 | (c & 0x3F));
  };
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    texts.offsets[i] = at;
    shift_jis::ForEachCharacter(kCatalogue[i].text, put);
  }
  texts.offsets[kMessageCount] = at;
  return texts;
}

// Must be a static object: the views made in Messages point into its bytes.
inline constexpr Texts kTexts = Transcode();

constexpr std::array<Message, kMessageCount> Messages() {
  std::array<Message, kMessageCount> messages{};
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    // An empty text has two equal offsets and gives an empty view; its mode still carries the line
    // break.
    messages[i] = {std::string_view(kTexts.bytes.data() + kTexts.offsets[i],
                                    kTexts.offsets[i + 1] - kTexts.offsets[i]),
                   kCatalogue[i].mode};
  }
  return messages;
}

}  // namespace utf8_detail

// Indexed by MessageId, like kCatalogue: the same texts, modes and "%.3f"
// placeholders.
inline constexpr std::array<Message, kMessageCount> kCatalogueUtf8 =
    utf8_detail::Messages();

}  // namespace shisoku

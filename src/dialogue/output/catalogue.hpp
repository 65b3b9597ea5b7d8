// Every fixed text of the dialogue, as the Shift-JIS bytes it writes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace shisoku {

enum class MessageId : unsigned char {
  BlankLine,
  MenuAdd,
  MenuSubtract,
  MenuMultiply,
  MenuDivide,
  ChoicePrompt,
  AnnounceAdd,
  AnnounceSubtract,
  AnnounceMultiply,
  AnnounceDivide,
  ChoiceRejected,
  OperandsRequest,
  XPrompt,
  YPrompt,
  ResultAdd,
  ResultSubtract,
  ResultMultiply,
  ResultDivide,
  ContinueOption,
  QuitOption,
  AnswerPrompt,
};

inline constexpr std::size_t kMessageCount = 21;

// Line: the text, then one line break. Inline: the text alone, for prompts
// (the cursor waits after them) and for texts that hold their own line feed.
enum class WriteMode : unsigned char { Line, Inline };

struct Message {
  std::string_view text;
  WriteMode mode;
};

// Indexed by MessageId. Double-byte characters are spelled as escapes, one
// pair per character; the comment above each entry is its text in UTF-8.
// clang-format off
inline constexpr std::array<Message, kMessageCount> kCatalogue = {{
    // (empty)
    {"", WriteMode::Line},
    // X+Y=Z 型の計算 (足し算) なら 1
    {"X+Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x91\xAB\x82\xB5\x8E\x5A) \x82\xC8\x82\xE7 1", WriteMode::Line},
    // X-Y=Z 型の計算 (引き算) なら 2
    {"X-Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x88\xF8\x82\xAB\x8E\x5A) \x82\xC8\x82\xE7 2", WriteMode::Line},
    // X*Y=Z 型の計算 (掛け算) なら 3
    {"X*Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x8A\x7C\x82\xAF\x8E\x5A) \x82\xC8\x82\xE7 3", WriteMode::Line},
    // X/Y=Z 型の計算 (割り算) なら 4
    {"X/Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x8A\x84\x82\xE8\x8E\x5A) \x82\xC8\x82\xE7 4", WriteMode::Line},
    // 　    　　を入力してくだされ：
    {"\x81\x40    \x81\x40\x81\x40\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xEA\x81\x46", WriteMode::Inline},
    // X+Y=Z 型の足し算を行いまつ
    {"X+Y=Z \x8C\x5E\x82\xCC\x91\xAB\x82\xB5\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC\x82\xC2", WriteMode::Line},
    // X-Y=Z 型の引き算を行いまつ
    {"X-Y=Z \x8C\x5E\x82\xCC\x88\xF8\x82\xAB\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC\x82\xC2", WriteMode::Line},
    // X*Y=Z 型の掛け算を行いまつ
    {"X*Y=Z \x8C\x5E\x82\xCC\x8A\x7C\x82\xAF\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC\x82\xC2", WriteMode::Line},
    // X/Y=Z 型の割り算を行いまつ
    {"X/Y=Z \x8C\x5E\x82\xCC\x8A\x84\x82\xE8\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC\x82\xC2", WriteMode::Line},
    // ちゃんと1〜4のどれかにしてや。
    {"\x82\xBF\x82\xE1\x82\xF1\x82\xC6" "1\x81\x60" "4\x82\xCC\x82\xC7\x82\xEA\x82\xA9\x82\xC9\x82\xB5\x82\xC4\x82\xE2\x81\x42", WriteMode::Line},
    // では数値を入力してくださいな
    {"\x82\xC5\x82\xCD\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x82\xC8", WriteMode::Line},
    // X=
    {"X=", WriteMode::Inline},
    // Y=
    {"Y=", WriteMode::Inline},
    // %.3f+%.3fの答えは%.3fです\n
    {"%.3f+%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n", WriteMode::Inline},
    // %.3f-%.3fの答えは%.3fです\n
    {"%.3f-%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n", WriteMode::Inline},
    // %.3f*%.3fの答えは%.3fです\n
    {"%.3f*%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n", WriteMode::Inline},
    // %.3f/%.3fの答えは%.3fです\n
    {"%.3f/%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n", WriteMode::Inline},
    // まだ計算するんやったら 0\n
    {"\x82\xDC\x82\xBE\x8C\x76\x8E\x5A\x82\xB7\x82\xE9\x82\xF1\x82\xE2\x82\xC1\x82\xBD\x82\xE7 0\n", WriteMode::Inline},
    // もう止めるんやったら　 1\n
    {"\x82\xE0\x82\xA4\x8E\x7E\x82\xDF\x82\xE9\x82\xF1\x82\xE2\x82\xC1\x82\xBD\x82\xE7\x81\x40 1\n", WriteMode::Inline},
    // 　　　　を入力しなされ：
    {"\x81\x40\x81\x40\x81\x40\x81\x40\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC8\x82\xB3\x82\xEA\x81\x46", WriteMode::Inline},
}};
// clang-format on

using Catalogue = std::array<Message, kMessageCount>;

}  // namespace shisoku

// Decoding the Shift-JIS bytes of the catalogue, character by character.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace shisoku::shift_jis {

struct DoubleByte {
  unsigned short code;  // lead byte * 256 + trail byte
  char32_t code_point;
};

// The JIS X 0208 characters the catalogue uses, in code order: these and
// ASCII are all the transcoder knows, so a new character in the catalogue
// stops the build until it is added here. 81 60 is U+301C WAVE DASH, the
// JIS character, as the JIS X 0208 mapping has it (code page 932 tables
// give U+FF5E instead).
inline constexpr DoubleByte kDoubleBytes[] = {
    {0x8140, 0x3000},  // 　
    {0x8142, 0x3002},  // 。
    {0x8146, 0xFF1A},  // ：
    {0x8160, 0x301C},  // 〜
    {0x82A2, 0x3044},  // い
    {0x82A4, 0x3046},  // う
    {0x82A6, 0x3048},  // え
    {0x82A9, 0x304B},  // か
    {0x82AB, 0x304D},  // き
    {0x82AD, 0x304F},  // く
    {0x82AF, 0x3051},  // け
    {0x82B3, 0x3055},  // さ
    {0x82B5, 0x3057},  // し
    {0x82B7, 0x3059},  // す
    {0x82BD, 0x305F},  // た
    {0x82BE, 0x3060},  // だ
    {0x82BF, 0x3061},  // ち
    {0x82C1, 0x3063},  // っ
    {0x82C2, 0x3064},  // つ
    {0x82C4, 0x3066},  // て
    {0x82C5, 0x3067},  // で
    {0x82C6, 0x3068},  // と
    {0x82C7, 0x3069},  // ど
    {0x82C8, 0x306A},  // な
    {0x82C9, 0x306B},  // に
    {0x82CC, 0x306E},  // の
    {0x82CD, 0x306F},  // は
    {0x82DC, 0x307E},  // ま
    {0x82DF, 0x3081},  // め
    {0x82E0, 0x3082},  // も
    {0x82E1, 0x3083},  // ゃ
    {0x82E2, 0x3084},  // や
    {0x82E7, 0x3089},  // ら
    {0x82E8, 0x308A},  // り
    {0x82E9, 0x308B},  // る
    {0x82EA, 0x308C},  // れ
    {0x82F0, 0x3092},  // を
    {0x82F1, 0x3093},  // ん
    {0x88F8, 0x5F15},  // 引
    {0x8A7C, 0x639B},  // 掛
    {0x8A84, 0x5272},  // 割
    {0x8C5E, 0x578B},  // 型
    {0x8C76, 0x8A08},  // 計
    {0x8D73, 0x884C},  // 行
    {0x8E5A, 0x7B97},  // 算
    {0x8E7E, 0x6B62},  // 止
    {0x9094, 0x6570},  // 数
    {0x91AB, 0x8DB3},  // 足
    {0x926C, 0x5024},  // 値
    {0x939A, 0x7B54},  // 答
    {0x93FC, 0x5165},  // 入
    {0x97CD, 0x529B},  // 力
};

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// 5C and 7E are the yen sign and the overline in JIS X 0201 but a
// backslash and a tilde in ASCII; the catalogue uses neither, so neither
// is taken on trust.
constexpr bool IsPlainByte(unsigned char b) {
  return b < 0x80 && b != 0x5C && b != 0x7E;
}

// The code point of a double-byte character, or 0 when the table lacks it.
// (A value, not a pointer into the table: GCC cannot compare such pointers
// in a constant expression when the undefined-behaviour sanitizer is on.)
constexpr char32_t CodePointOf(unsigned short code) {
  for (const DoubleByte& entry : kDoubleBytes) {
    if (entry.code == code) return entry.code_point;
  }
  return U'\0';
}

// Every table character is three bytes in UTF-8.
constexpr bool IsThreeByteCodePoint(char32_t c) {
  return c >= 0x800 && c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Calls `each(code)` for every character of `text`: the byte of a
// single-byte character, lead * 256 + trail for a double-byte one. False
// when a lead byte has no trail byte.
template <typename Each>
constexpr bool ForEachCode(std::string_view text, Each each) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!IsLeadByte(b)) {
      each(static_cast<unsigned short>(b));
      continue;
    }
    if (i + 1 == text.size()) return false;
    each(static_cast<unsigned short>(b << 8 |
                                     static_cast<unsigned char>(text[++i])));
  }
  return true;
}

// Calls `each(code_point)` for every character of `text`; false when a
// character is outside ASCII and the table.
template <typename Each>
constexpr bool ForEachCharacter(std::string_view text, Each each) {
  bool known = true;
  const bool whole = ForEachCode(text, [&](unsigned short code) {
    if (code < 0x100) {
      known = known && IsPlainByte(static_cast<unsigned char>(code));
      each(static_cast<char32_t>(code));
      return;
    }
    const char32_t code_point = CodePointOf(code);
    known = known && code_point != U'\0';
    each(code_point);
  });
  return whole && known;
}

}  // namespace shisoku::shift_jis

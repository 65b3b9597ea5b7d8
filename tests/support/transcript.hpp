// Expected standard output, assembled from the golden catalogue's bytes.
#pragma once

#include <string>
#include <string_view>

#include "cases/golden_catalogue.hpp"

namespace shisoku::test {

inline std::string Text(MessageId id) {
  std::string bytes = GoldenText(id);
  if (GoldenMode(id) == WriteMode::Line) bytes += '\n';
  return bytes;
}

// The format with its three placeholders replaced by the given renderings.
inline std::string Filled(MessageId format, std::string_view x,
                          std::string_view y, std::string_view z) {
  std::string line = GoldenText(format);
  for (std::string_view value : {x, y, z}) {
    line.replace(line.find("%.3f"), 4, value);
  }
  return line;
}

// From the first BlankLine to the menu prompt.
inline std::string Menu() {
  return Text(MessageId::BlankLine) + Text(MessageId::MenuAdd) +
         Text(MessageId::MenuSubtract) + Text(MessageId::MenuMultiply) +
         Text(MessageId::MenuDivide) + Text(MessageId::ChoicePrompt);
}

// The announcement up to the X prompt.
inline std::string UpToX(MessageId announcement) {
  return Text(MessageId::BlankLine) + Text(announcement) +
         Text(MessageId::BlankLine) + Text(MessageId::OperandsRequest) +
         Text(MessageId::XPrompt);
}

// From the BlankLine after the result to the continue prompt.
inline std::string Closing() {
  return Text(MessageId::BlankLine) + Text(MessageId::ContinueOption) +
         Text(MessageId::QuitOption) + Text(MessageId::AnswerPrompt);
}

// A whole cycle that calculates, given the result line's three renderings.
inline std::string CalculatingCycle(MessageId announcement, MessageId format,
                                    std::string_view x, std::string_view y,
                                    std::string_view z) {
  return Menu() + UpToX(announcement) + Text(MessageId::YPrompt) +
         Text(MessageId::BlankLine) + Filled(format, x, y, z) + Closing();
}

// A whole cycle after a choice outside 1 to 4.
inline std::string RejectedCycle() {
  return Menu() + Text(MessageId::BlankLine) + Text(MessageId::ChoiceRejected) +
         Text(MessageId::BlankLine) + Text(MessageId::BlankLine) + Closing();
}

// `text` with each line feed written as carriage return and line feed.
inline std::string WithCrLf(std::string_view text) {
  std::string translated;
  for (const char c : text) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  return translated;
}

inline std::string FaultMessage(std::string_view name) {
  return "\r\nFloating exception: " + std::string(name);
}

}  // namespace shisoku::test

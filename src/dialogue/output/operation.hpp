// The four kinds of calculation, numbered as on the menu, and the texts
// that belong to each.
#pragma once

#include <array>
#include <cstddef>

#include "dialogue/output/catalogue.hpp"

namespace shisoku {

enum class Operation { Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

struct OperationTexts {
  MessageId announcement;   // the confirmation of the menu choice
  MessageId result_format;  // the result line's format
};

// Indexed by the menu number less one.
inline constexpr std::array<OperationTexts, 4> kOperationTexts = {{
    {MessageId::AnnounceAdd, MessageId::ResultAdd},
    {MessageId::AnnounceSubtract, MessageId::ResultSubtract},
    {MessageId::AnnounceMultiply, MessageId::ResultMultiply},
    {MessageId::AnnounceDivide, MessageId::ResultDivide},
}};

constexpr const OperationTexts& TextsOf(Operation operation) {
  return kOperationTexts[static_cast<std::size_t>(operation) - 1];
}

// A menu choice names an operation when it is 1 to 4.
constexpr bool IsOperation(int choice) { return choice >= 1 && choice <= 4; }

}  // namespace shisoku

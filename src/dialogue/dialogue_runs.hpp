// The texts RunCycle (dialogue.cpp) writes between one read and the next,
// in the dialogue's order, and a catalogue laid out for them.
#pragma once

#include <array>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/lay_out_texts.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/output_sink.hpp"
#include "dialogue/output/text_layout.hpp"

namespace shisoku {

// From the start of a cycle to the menu read.
inline constexpr std::array kMenuRun = {
    MessageId::BlankLine,    MessageId::MenuAdd,    MessageId::MenuSubtract,
    MessageId::MenuMultiply, MessageId::MenuDivide, MessageId::ChoicePrompt};

// After a choice of `operation`, up to the read of X.
constexpr std::array<MessageId, 5> OperandsRun(Operation operation) {
  return {MessageId::BlankLine, TextsOf(operation).announcement,
          MessageId::BlankLine, MessageId::OperandsRequest, MessageId::XPrompt};
}

// After a rejected choice, up to the continue read.
inline constexpr std::array kRejectedRun = {
    MessageId::BlankLine,  MessageId::ChoiceRejected, MessageId::BlankLine,
    MessageId::BlankLine,  MessageId::BlankLine,      MessageId::ContinueOption,
    MessageId::QuitOption, MessageId::AnswerPrompt};

// After the result line, up to the continue read.
inline constexpr std::array kAnswerRun = {
    MessageId::BlankLine, MessageId::ContinueOption, MessageId::QuitOption,
    MessageId::AnswerPrompt};

inline constexpr std::array kOperandsRuns = {
    OperandsRun(Operation::Add), OperandsRun(Operation::Subtract),
    OperandsRun(Operation::Multiply), OperandsRun(Operation::Divide)};

inline constexpr RunEntries kDialogueRuns = {
    kMenuRun,
    {kOperandsRuns[0], kOperandsRuns[1], kOperandsRuns[2], kOperandsRuns[3]},
    kRejectedRun,
    kAnswerRun};

// kTexts laid out for the dialogue, every commit within the sink's room.
template <const Catalogue& kTexts>
constexpr TextLayout LayOutDialogueTexts() {
  return LayOutTexts<kTexts, kDialogueRuns, kWriteRoom>();
}

}  // namespace shisoku

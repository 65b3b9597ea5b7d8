#include "dialogue/dialogue.hpp"

#include <cstdint>
#include <optional>

#include "console/input_stream.hpp"
#include "console/number_input.hpp"
#include "dialogue/calculation.hpp"
#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/console_output.hpp"
#include "dialogue/output/operation.hpp"

namespace shisoku {
namespace {

// What the dialogue does when a read stores nothing:
//
// - The end of the input ends the dialogue at once (a normal end): nothing
//   can be stored any more.
// - An operand read that finds no number ends it too. The character that
//   stopped it can begin no number of either kind, so no read would ever
//   store anything again.
// - A menu read that finds no number keeps the last choice; before any
//   choice was stored it counts as a choice outside 1 to 4.
// - A continue read that finds no number keeps the last answer (which can
//   only be 0); before any answer was stored, the dialogue ends.
// - A cycle that took no byte of input ends the dialogue instead of
//   repeating itself forever.
//
// A value that was never stored is thus never used, and every cycle after
// the first consumes input, so a finite input always comes to an end.

constexpr bool Stored(ReadOutcome outcome) {
  return outcome == ReadOutcome::Stored;
}

class Dialogue {
 public:
  int Run() {
    while (RunCycle()) {
    }
    return 0;
  }

 private:
  // One cycle; true when another one follows. The runs of texts it writes
  // between two reads are those of dialogue_runs.hpp.
  bool RunCycle() {
    const std::uint64_t consumed_before = input_.Consumed();
    const TextLayout& texts = kActiveTexts;

    WriteRun(texts.menu);
    std::int16_t typed_choice = 0;
    const ReadOutcome choice_read = ReadInteger(input_, typed_choice);
    if (choice_read == ReadOutcome::EndOfInput) return false;
    if (Stored(choice_read)) menu_choice_ = typed_choice;

    if (menu_choice_ && IsOperation(*menu_choice_)) {
      const auto operation = static_cast<Operation>(*menu_choice_);
      const auto index = static_cast<std::size_t>(operation) - 1;
      WriteRun(texts.operands[index]);
      if (!Stored(ReadDouble(input_, x_))) return false;
      WriteMessage(MessageId::YPrompt);
      if (!Stored(ReadDouble(input_, y_))) return false;
      // The blank line goes out before the calculation, whose fault ends
      // the run: a held block it completes has been flushed by then.
      WriteMessage(MessageId::BlankLine);
      z_ = Calculate(operation, x_, y_);
      WriteOutput(operation, x_, y_, z_, texts.answer);
    } else {
      menu_choice_ = 0;
      WriteRun(texts.rejected);
    }

    std::int16_t typed_answer = 0;
    const ReadOutcome answer_read = ReadInteger(input_, typed_answer);
    if (answer_read == ReadOutcome::EndOfInput) return false;
    if (Stored(answer_read)) continue_answer_ = typed_answer;
    if (!continue_answer_) return false;

    return *continue_answer_ == 0 && input_.Consumed() != consumed_before;
  }

  InputStream input_;
  // Kept for the whole run, never reset between cycles.
  std::optional<std::int16_t> menu_choice_;
  std::optional<std::int16_t> continue_answer_;
  double x_ = 0;  // only ever used after a read stored it
  double y_ = 0;
  double z_ = 0;
};

}  // namespace

int RunDialogue() {
  Dialogue dialogue;
  return dialogue.Run();
}

}  // namespace shisoku

// What the page says to the user, each text as [Japanese, English]. The
// status line shows both.

export const LOADING_FAILED = error => [
  "計算機を読み込めませんでした。ページを再読み込みしてください。",
  `The calculator could not be loaded (${error}). Reload the page to try again.`,
];
export const RUN_FAILED = error => [
  "計算機が動きませんでした。ページを再読み込みしてください。",
  `The calculator could not run (${error}). Reload the page to try again.`,
];
// The terminal's text box, as a screen reader names it, and what its live
// region says when output comes too fast to read out.
export const TERMINAL_INPUT = "端末の入力";
export const TOO_MUCH_OUTPUT = "出力が多すぎて読み上げられません。行を一つずつ移って読んでください。";
export const WAITING = ["入力を待っています。", "Waiting for your input."];

const AGAIN = ["Enter か「もう一度」で新しく始まります。",
               "press Enter or New run to start again."];

// The program's fault messages on standard error, and the condition each
// names in the user's words. This is the one place the page knows them;
// tests/web/wasi_test.mjs fails when the program writes one not here.
export const FAULTS = new Map([
  ["Floating exception: Zero Divide", ["ゼロで割りました", "division by zero"]],
  ["Floating exception: Invalid",
   ["無効な演算です（0 ÷ 0 など）", "an invalid operation, such as 0 ÷ 0"]],
  ["Floating exception: Overflow", ["数が大きすぎます", "a number too large"]],
]);
const UNKNOWN_FAULT = ["止まりました", "it stopped"];

// The message stands on a line of its own: the line break before it is no
// part of it.
export const faultOf = errorText => FAULTS.get(errorText.trim()) ?? UNKNOWN_FAULT;

// How a run ended ("normal", "fault", "interrupt" or "error"), and what
// it wrote on standard error.
export function endOfRun(how, errorText) {
  const fault = faultOf(errorText);
  const [ja, en] = {
    normal: ["計算機は終わりました。", "The calculator finished: "],
    fault: [`計算機が止まりました（${fault[0]}）。`, `The calculator stopped: ${fault[1]}; `],
    interrupt: ["Ctrl-C で計算機を止めました。", "You stopped the calculator with Ctrl-C; "],
    error: ["計算機が止まりました。", "The calculator stopped; "],
  }[how];
  return [ja + AGAIN[0], en + AGAIN[1]];
}

// Every end of a run the status can announce.
export const ENDS = [
  ...["normal", "interrupt", "error"].map(how => endOfRun(how, "")),
  ...[...FAULTS.keys()].map(message => endOfRun("fault", message)),
];

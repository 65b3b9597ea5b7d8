// The ways text arrives: every key, paste, composition and Android input
// that xterm turns into data, the text that comes with no key (dictation,
// character pickers, some soft keyboards), autocorrections, the touch keys
// a phone keyboard lacks, and the few keys the page takes for itself.
import { copySelection } from "./clipboard.js";

const TOUCH_KEYS = { "ctrl-c": "\x03", "ctrl-d": "\x04", "enter": "\r" };

// Hands every key, paste and text of `term`, and every touch key, to
// run.typed(data); an autocorrection to run.replace(after, count, text).
export function takeKeys(term, run) {
  const typed = data => run.typed(data);
  term.onData(typed);
  takeTextWithoutKeys(term, run);

  // Ctrl-C copies when there is a selection and interrupts when there is
  // none; Ctrl-Shift-C only ever copies. Ctrl-V is the browser's paste, as
  // Ctrl-Shift-V and the context menu are (xterm would send it as the byte
  // 0x16, which the calculator has no use for). Tab is left to the
  // browser, which moves the focus out of the terminal.
  term.attachCustomKeyEventHandler(event => {
    if (event.key === "Tab") return false;
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const ctrlV = plainCtrl && (event.key === "v" || event.key === "V" || event.code === "KeyV");
    if (ctrlV) return false;
    // Keys that would move the text area's caret mean nothing in line mode;
    // the caret stays at the end, where the line being typed ends.
    if (event.type === "keydown" && /^(Arrow|Home$|End$)/.test(event.key)) event.preventDefault();
    const ctrlC = plainCtrl && (event.key === "c" || event.key === "C" || event.code === "KeyC");
    if (!ctrlC) return true;
    if (!event.shiftKey && !term.hasSelection()) return true;  // the interrupt
    if (event.type === "keydown") {
      event.preventDefault();
      if (term.hasSelection()) copySelection(term);
    }
    return false;
  });

  // Touch screens get the keys a phone keyboard lacks (index.html shows
  // them).
  for (const button of document.querySelectorAll("#touch-keys button")) {
    // The focus stays in the terminal, and the phone's keyboard stays up.
    button.addEventListener("pointerdown", event => event.preventDefault());
    button.addEventListener("mousedown", event => event.preventDefault());
    button.addEventListener("click", () => {
      const key = button.dataset.key;
      if (key === "ctrl-c" && term.hasSelection()) copySelection(term);
      else typed(TOUCH_KEYS[key]);
      term.focus();
    });
  }
}

const codePoints = text => [...text].length;

// xterm takes an input event's text only when the screen reader mode is
// off; with it on (as here) text that no key brought in is the page's to
// take: an insertText or insertFromDictation with no key down, exactly
// what xterm itself would take with the mode off. Text typed by a key,
// composed by an input method or sent by Android's keydown 229 comes
// through xterm already.
function takeTextWithoutKeys(term, run) {
  const area = term.textarea;
  let keyDown = false;
  area.addEventListener("keydown", () => { keyDown = true; }, true);
  area.addEventListener("keyup", () => { keyDown = false; }, true);
  area.addEventListener("blur", () => { keyDown = false; });
  area.addEventListener("input", event => {
    if (!term.options.screenReaderMode || keyDown || event.isComposing || !event.data) return;
    if (event.inputType === "insertText" || event.inputType === "insertFromDictation") {
      run.typed(event.data);
    }
  });
  // An autocorrection replaces a word of the text area, whose end is the
  // end of the line being typed: the range, counted from the end, is the
  // line's too. The text area takes the replacement as well, so that it
  // goes on matching the line.
  area.addEventListener("beforeinput", event => {
    if (event.inputType !== "insertReplacementText") return;
    const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
    const { value, selectionStart, selectionEnd } = area;
    run.replace(codePoints(value.slice(selectionEnd)),
                codePoints(value.slice(selectionStart, selectionEnd)), text);
  });
}

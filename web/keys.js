// The keys: every key and paste that xterm turns into data, the touch keys
// a phone keyboard lacks, and the few keys the page takes for itself.
import { copySelection } from "./clipboard.js";

const TOUCH_KEYS = { "ctrl-c": "\x03", "ctrl-d": "\x04", "enter": "\r" };

// Hands every key and paste of `term`, and every touch key, to typed(data).
export function takeKeys(term, typed) {
  term.onData(typed);

  // Ctrl-C copies when there is a selection and interrupts when there is
  // none; Ctrl-Shift-C only ever copies. Tab is left to the browser, which
  // moves the focus out of the terminal.
  term.attachCustomKeyEventHandler(event => {
    if (event.key === "Tab") return false;
    const ctrlC = event.ctrlKey && !event.altKey && !event.metaKey
        && (event.key === "c" || event.key === "C" || event.code === "KeyC");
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

// The page's terminal: an xterm.js terminal in the page's colours, with
// the font and size of layout.js.
import { Terminal } from "./xterm.mjs";
import { INITIAL_COLUMNS, INITIAL_ROWS, followTheBox } from "./layout.js";
import { TERMINAL_INPUT, TOO_MUCH_OUTPUT } from "./texts.js";
import { characterWidth } from "./xterm_widths.js";

// What the terminal says to a screen reader, in the page's language.
Terminal.strings.promptLabel = TERMINAL_INPUT;
Terminal.strings.tooMuchOutput = TOO_MUCH_OUTPUT;

// The terminal's colours come from the page's style sheet, light or dark.
function theme() {
  const style = getComputedStyle(document.documentElement);
  const colour = name => style.getPropertyValue(`--terminal-${name}`).trim();
  return {
    background: colour("background"),
    foreground: colour("foreground"),
    cursor: colour("cursor"),
    cursorAccent: colour("background"),
    selectionBackground: colour("selection"),
  };
}

// Opens the terminal in `box` and gives it the focus. Returns it, and the
// columns of one character by the terminal's own width tables, so that
// Backspace takes back exactly what the character took.
export function openTerminal(box) {
  const term = new Terminal({
    cols: INITIAL_COLUMNS,
    rows: INITIAL_ROWS,
    convertEol: true,   // the program writes line feeds; a terminal shows CR LF
    // The fonts of the style sheet; layout.js sets the size.
    fontFamily: getComputedStyle(document.documentElement).getPropertyValue("--terminal-fonts"),
    scrollback: 1000,
    cursorBlink: false,
    screenReaderMode: true,  // the rows reach the accessibility tree as text
    theme: theme(),
  });
  term.open(box);
  term.focus();
  followTheBox(term, box);
  matchMedia("(prefers-color-scheme: light)").addEventListener("change", () => {
    term.options.theme = theme();
  });
  return { term, width: characterWidth(term) };
}

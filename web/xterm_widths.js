// The columns of one character by the terminal's own width tables, so that
// Backspace takes back exactly what the character took. xterm keeps those
// tables behind no public interface: this is the page's one use of its
// insides, checked here when the terminal opens and by
// tests/web/xterm_widths_test.mjs against the installed xterm.
const PRIVATE_PATH = "term._core.unicodeService.wcwidth";

export function characterWidth(term) {
  const unicode = term._core?.unicodeService;
  if (typeof unicode?.wcwidth !== "function") {
    throw new Error(`this xterm.js has no ${PRIVATE_PATH}, the width tables web/xterm_widths.js reads`);
  }
  return c => Math.max(1, unicode.wcwidth(c.codePointAt(0)));
}

// The page's terminal in line mode, as a terminal driver keeps it: typed
// characters are echoed, Backspace takes back the last character (both
// columns of a double-width one, the whole move of a tab), Enter hands the
// line and its line feed to the program, Ctrl-D hands over the line so far
// (at the start of a line: the end of the input), Ctrl-C interrupts, Ctrl-U
// erases the line.
//
// Input comes as xterm's data strings: one key, or a whole pasted text,
// whose line breaks xterm has turned into carriage returns. A pasted text is
// taken exactly as if it had been typed. A replacement (an autocorrection)
// changes a range of the line being typed, never what came before it.
//
// The characters of a number as a Japanese input method types them are
// taken in their ASCII forms, as the input method's half-width mode would
// type them: the program reads only ASCII digits. The echo shows the ASCII
// form. No other character is changed.

const encoder = new TextEncoder();

// The fold: full-width digits, signs, point, e and E and the ideographic
// space; the long vowel mark that the minus key types in hiragana mode
// (and its half-width form) and the typographic minus; the ideographic
// full stop that the full-stop key types (and its half-width form).
export const FOLDS = new Map([
  ..."０１２３４５６７８９".split("").map((c, i) => [c, String(i)]),
  ["＋", "+"], ["－", "-"], ["．", "."], ["ｅ", "e"], ["Ｅ", "E"],
  ["\u3000", " "],  // the ideographic space
  ["ー", "-"], ["ｰ", "-"], ["−", "-"],  // U+30FC, U+FF70, U+2212
  ["。", "."], ["｡", "."],              // U+3002, U+FF61
]);

// A character that is typed into the line (not a control).
const printable = c => c >= " " && c !== "\x7f" && !(c >= "\x80" && c < "\xa0");

const fold = c => FOLDS.get(c) ?? c;

export class LineDiscipline {
  // echo(text): writes to the screen. width(character): its columns, 1 or 2.
  // interrupt(): Ctrl-C was typed. startLine(): the line's first character
  // is about to be echoed, where the cursor is. redrawLine(text): the line
  // is now `text`; draw it again from where it started (a tab's columns
  // depend on where it stands, so it is taken back that way).
  constructor({ echo, width, interrupt, startLine = () => {}, redrawLine = () => {} }) {
    this.echo = echo;
    this.width = width;
    this.interrupt = interrupt;
    this.startLine = startLine;
    this.redrawLine = redrawLine;
    this.line = [];       // the characters of the line being edited
    this.handedOver = []; // Uint8Arrays for the program; empty: the end
    this.reader = null;   // a read waiting for the next hand-over
  }

  // Takes what was typed or pasted.
  input(data) {
    // A key that sends an escape sequence (arrows, function keys) has no
    // meaning in line mode.
    if (data.startsWith("\x1b")) return;
    for (const c of data) {
      if (c === "\r" || c === "\n") {
        this.echo("\r\n");
        this.handOver(this.text() + "\n");
      } else if (c === "\x7f" || c === "\b") {
        this.eraseLast();
      } else if (c === "\x15") {
        if (this.line.includes("\t")) this.replaceTail(0, []);
        else while (this.line.length > 0) this.eraseLast();
      } else if (c === "\x04") {
        // With nothing typed, the program reads nothing: the end.
        this.handOver(this.text());
      } else if (c === "\x03") {
        this.echo("^C");
        this.line = [];
        this.interrupt();
        return;
      } else if (c === "\t" || printable(c)) {
        this.type(c);
      }
    }
  }

  // Replaces `count` characters of the line, the last `after` characters
  // left standing after them, with `text` (folded as typed text is). A range
  // that reaches before the line's start is cut at it.
  replace(after, count, text) {
    const end = Math.max(0, this.line.length - after);
    const start = Math.max(0, end - count);
    const typed = [...text].filter(c => c === "\t" || printable(c)).map(fold);
    this.replaceTail(start, [...typed, ...this.line.slice(end)]);
  }

  // The line's text as the program gets it.
  text() {
    return this.line.join("");
  }

  // The line drawn again from its start, at the terminal's present width.
  redraw() {
    if (this.line.length > 0) this.redrawLine(this.text());
  }

  type(typedCharacter) {
    const c = fold(typedCharacter);
    if (this.line.length === 0) this.startLine();
    this.line.push(c);
    this.echo(c);
  }

  eraseLast() {
    if (this.line.length === 0) return;
    const c = this.line.pop();
    if (c === "\t") this.redrawLine(this.text());
    else this.echo("\b \b".repeat(this.width(c)));
  }

  // The line from `start` on becomes `characters`.
  replaceTail(start, characters) {
    if (this.line.length === 0) {
      for (const c of characters) this.type(c);
      return;
    }
    this.line = [...this.line.slice(0, start), ...characters];
    this.redrawLine(this.text());
  }

  handOver(text) {
    this.line = [];
    this.handedOver.push(encoder.encode(text));
    this.deliver();
  }

  deliver() {
    if (this.reader && this.handedOver.length > 0) {
      const { capacity, resolve } = this.reader;
      this.reader = null;
      resolve(this.take(capacity));
    }
  }

  // What the program's read gets: the next handed-over line, or up to
  // `capacity` bytes of it (the rest comes with the next read). A promise
  // when nothing has been handed over yet.
  read(capacity) {
    if (this.handedOver.length > 0) return this.take(capacity);
    return new Promise(resolve => { this.reader = { capacity, resolve }; });
  }

  take(capacity) {
    const first = this.handedOver[0];
    if (first.length <= capacity) {
      this.handedOver.shift();
      return first;
    }
    this.handedOver[0] = first.subarray(capacity);
    return first.subarray(0, capacity);
  }
}

// The page's terminal in line mode, as a terminal driver keeps it: typed
// characters are echoed, Backspace takes back the last character (both
// columns of a double-width one), Enter hands the line and its line feed to
// the program, Ctrl-D hands over the line so far (at the start of a line:
// the end of the input), Ctrl-C interrupts, Ctrl-U erases the line.
//
// Input comes as xterm's data strings: one key, or a whole pasted text,
// whose line breaks xterm has turned into carriage returns. A pasted text is
// taken exactly as if it had been typed.
//
// The characters of a number typed in full width, as a Japanese input
// method gives them, are taken in their ASCII forms, as the input method's
// half-width mode would type them: the program reads only ASCII digits.
// The echo shows the ASCII form. No other character is changed.

const encoder = new TextEncoder();

export const HALF_WIDTH = new Map([
  ..."０１２３４５６７８９".split("").map((c, i) => [c, String(i)]),
  ["＋", "+"], ["－", "-"], ["．", "."], ["ｅ", "e"], ["Ｅ", "E"],
  ["\u3000", " "],  // the ideographic space
]);

export class LineDiscipline {
  // echo(text): writes to the screen. width(character): its columns, 1 or 2.
  // interrupt(): Ctrl-C was typed.
  constructor({ echo, width, interrupt }) {
    this.echo = echo;
    this.width = width;
    this.interrupt = interrupt;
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
        this.handOver(this.line.join("") + "\n");
      } else if (c === "\x7f" || c === "\b") {
        this.eraseLast();
      } else if (c === "\x15") {
        while (this.line.length > 0) this.eraseLast();
      } else if (c === "\x04") {
        // With nothing typed, the program reads nothing: the end.
        this.handOver(this.line.join(""));
      } else if (c === "\x03") {
        this.echo("^C");
        this.line = [];
        this.interrupt();
        return;
      } else if (c === "\t") {
        this.type(" ");  // the program reads a tab as a space anyway
      } else if (c >= " " && c !== "\x7f" && !(c >= "\x80" && c < "\xa0")) {
        this.type(c);
      }
    }
  }

  type(typedCharacter) {
    const c = HALF_WIDTH.get(typedCharacter) ?? typedCharacter;
    this.line.push(c);
    this.echo(c);
  }

  eraseLast() {
    if (this.line.length === 0) return;
    const c = this.line.pop();
    this.echo("\b \b".repeat(this.width(c)));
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

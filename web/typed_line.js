// The line being typed, on the terminal: its echo, where it starts, and
// drawing it again from there (after a resize, a taken-back tab or a
// replacement). The start is taken when the terminal has parsed everything
// written before it (a write's callback), so it holds however fast keys
// come; a marker keeps its row through scrolling and reflow, and the start
// is kept as an offset into the wrapped line the marker begins.
export class TypedLine {
  constructor(term) {
    this.term = term;
    this.start = null;
  }

  echo(text) {
    this.term.write(text);
  }

  // Before the line's first character is echoed.
  startLine() {
    this.term.write("", () => {
      this.start?.marker.dispose();
      const buffer = this.term.buffer.active;
      const row = buffer.baseY + buffer.cursorY;
      let first = row;
      while (first > 0 && buffer.getLine(first)?.isWrapped) first--;
      const marker = this.term.registerMarker(first - row);
      this.start = marker && { marker, offset: (row - first) * this.term.cols + buffer.cursorX };
    });
  }

  // From the start on, the screen shows `text` and nothing after it. A
  // start that has gone above the screen (a line taller than the terminal)
  // cannot be reached, and the line is left as it is.
  redrawLine(text) {
    this.term.write("", () => {
      const start = this.start;
      if (!start || start.marker.isDisposed) return;
      const cols = this.term.cols;
      const row = start.marker.line + Math.floor(start.offset / cols)
          - this.term.buffer.active.baseY;
      if (row < 0) return;
      this.term.write(`\x1b[${row + 1};${start.offset % cols + 1}H\x1b[J${text}`);
    });
  }
}

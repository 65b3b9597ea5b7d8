// The run's life: the WebAssembly module compiled once, and each run a
// fresh instance of it, reading through the page's line discipline, from
// the first prompt to its end and the status that says how it ended.
import { LineDiscipline } from "./line_discipline.js";
import { say, setState, state } from "./status.js";
import { RUN_FAILED, WAITING, endOfRun } from "./texts.js";
import { TypedLine } from "./typed_line.js";
import { Abandoned, runProgram } from "./wasi.js";

// The module from the site, or from the page itself when it is the single
// file (which cannot fetch anything from file://).
function loadModule() {
  const embedded = document.getElementById("shisoku-wasm");
  if (embedded) {
    const text = atob(embedded.textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return WebAssembly.compile(bytes);
  }
  const url = "shisoku.wasm";
  return WebAssembly.compileStreaming(fetch(url)).catch(async () =>
    // A server that does not say application/wasm: compile the bytes.
    WebAssembly.compile(await (await fetch(url)).arrayBuffer()));
}

// The runs in `term`; width(character) gives a character's columns.
export class Runs {
  constructor(term, width) {
    this.term = term;
    this.width = width;
    this.module = loadModule();
    this.discipline = null;
    this.current = null;  // the run in progress
    this.again = document.getElementById("again");
    this.again.addEventListener("click", () => this.start());
    // The typed line is drawn again at the new width.
    term.onResize(() => { if (this.current) this.discipline.redraw(); });
  }

  // What was typed or pasted, or a touch key: to the run in progress;
  // after the end, Enter starts a new run.
  typed(data) {
    if (this.current) this.discipline.input(data);
    else if (data === "\r" && state() === "ended") this.start();
  }

  // An autocorrection: LineDiscipline.replace.
  replace(after, count, text) {
    if (this.current) this.discipline.replace(after, count, text);
  }

  async start() {
    const term = this.term;
    const module = await this.module;
    term.reset();
    // Reverse wraparound: Backspace at the start of a wrapped row goes back
    // to the end of the row before, so a long line can be taken back whole.
    term.write("\x1b[?45h");
    term.focus();
    this.again.hidden = true;
    delete document.body.dataset.end;
    delete document.body.dataset.exitStatus;
    setState("running");

    let interrupted = false;
    let errorText = "";
    const line = new TypedLine(term);
    this.discipline = new LineDiscipline({
      echo: text => line.echo(text),
      startLine: () => line.startLine(),
      redrawLine: text => line.redrawLine(text),
      width: this.width,
      interrupt: () => {
        interrupted = true;
        run.abandon();
      },
    });
    const run = runProgram(module, {
      stdin: this.discipline,
      stdout: bytes => term.write(bytes),
      stderr: bytes => {
        errorText += new TextDecoder().decode(bytes);
        term.write(bytes);
      },
      onWait: () => {
        const waits = Number(document.body.dataset.waits) + 1;
        document.body.dataset.waits = String(waits);
        if (waits === 1) {
          // The first prompt is on the screen once the terminal has drawn
          // what was written (its own frame callback comes before this one).
          term.write("", () => requestAnimationFrame(
            () => performance.mark("shisoku-first-prompt")));
        }
        say(WAITING);
        setState("waiting");
      },
    });
    this.current = run;

    let status;
    let how;
    try {
      status = await run;
      how = status === 0 ? "normal" : errorText ? "fault" : "error";
    } catch (thrown) {
      if (!(thrown instanceof Abandoned) || !interrupted) {
        console.error(thrown);
        say(RUN_FAILED(thrown));
        this.current = null;
        setState("failed");
        return;
      }
      status = 1;
      how = "interrupt";
    }
    this.current = null;
    // The program is gone: no cursor waits for input any more.
    await new Promise(resolve => term.write("\x1b[?25l", resolve));
    say(endOfRun(how, errorText));
    document.body.dataset.end = how;
    document.body.dataset.exitStatus = String(status);
    this.again.hidden = false;
    setState("ended");
  }
}

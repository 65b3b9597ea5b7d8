// The page: an xterm.js terminal in line mode, and the calculator's
// WebAssembly module run in it, one fresh instance per run.
import { Terminal } from "./xterm.mjs";
import { LineDiscipline } from "./line_discipline.js";
import { Abandoned, runProgram } from "./wasi.js";

const params = new URLSearchParams(location.search);
const size = (name, fallback) => {
  const n = Number.parseInt(params.get(name) ?? "", 10);
  return n >= 10 && n <= 500 ? n : fallback;
};

// Monospace fonts that have the Japanese characters, whichever the system
// has; the page ships none.
const FONTS = [
  '"Noto Sans Mono CJK JP"', '"Source Han Mono"', '"IPAGothic"',
  '"IPAexGothic"', '"VL Gothic"', '"TakaoGothic"', '"MS Gothic"',
  '"Osaka-Mono"', '"BIZ UDGothic"', "monospace",
].join(", ");

const term = new Terminal({
  cols: size("cols", 80),
  rows: size("rows", 24),
  convertEol: true,   // the program writes line feeds; a terminal shows CR LF
  fontFamily: FONTS,
  fontSize: 16,
  scrollback: 1000,
  cursorBlink: false,
});
term.open(document.getElementById("terminal"));
term.focus();

// Columns of one character, by the terminal's own width tables, so that
// Backspace takes back exactly what the character took.
const unicode = term._core?.unicodeService;
const width = unicode ? c => Math.max(1, unicode.wcwidth(c.codePointAt(0)))
                      : c => (/[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/.test(c) ? 2 : 1);

const statusLine = document.getElementById("status");
const again = document.getElementById("again");

function setState(state) {
  document.body.dataset.state = state;
}

function fetchModule() {
  const url = "shisoku.wasm";
  return WebAssembly.compileStreaming(fetch(url)).catch(async () =>
    // A server that does not say application/wasm: compile the bytes.
    WebAssembly.compile(await (await fetch(url)).arrayBuffer()));
}
const modulePromise = fetchModule();

let discipline = null;
let current = null;  // the run in progress

term.onData(data => {
  if (current) discipline.input(data);  // after the end, keys do nothing
});

async function start() {
  const module = await modulePromise;
  term.reset();
  // Reverse wraparound: Backspace at the start of a wrapped row goes back to
  // the end of the row before, so a long line can be taken back whole.
  term.write("\x1b[?45h");
  term.focus();
  again.hidden = true;
  delete document.body.dataset.end;
  delete document.body.dataset.exitStatus;
  statusLine.textContent = "Running.";
  setState("running");

  let interrupted = false;
  let wroteError = false;
  discipline = new LineDiscipline({
    echo: text => term.write(text),
    width,
    interrupt: () => {
      interrupted = true;
      run.abandon();
    },
  });
  const run = runProgram(module, {
    stdin: discipline,
    stdout: bytes => term.write(bytes),
    stderr: bytes => {
      wroteError ||= bytes.length > 0;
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
      setState("waiting");
    },
  });
  current = run;

  let status;
  let how;
  try {
    status = await run;
    how = status === 0 ? "normal" : wroteError ? "fault" : "error";
  } catch (thrown) {
    if (!(thrown instanceof Abandoned) || !interrupted) {
      console.error(thrown);
      statusLine.textContent = `The program failed: ${thrown}`;
      current = null;
      setState("failed");
      return;
    }
    status = 1;
    how = "interrupt";
  }
  current = null;
  // The program is gone: no cursor waits for input any more.
  await new Promise(resolve => term.write("\x1b[?25l", resolve));
  const said = {
    normal: "The program ended normally",
    fault: "The program ended on a floating-point fault",
    interrupt: "The program was interrupted with Ctrl-C",
    error: "The program ended",
  }[how];
  statusLine.textContent = `${said} (exit status ${status}).`;
  document.body.dataset.end = how;
  document.body.dataset.exitStatus = String(status);
  again.hidden = false;
  setState("ended");
}

again.addEventListener("click", () => start());

// For the browser tests: resolves once everything written so far is on
// the screen.
window.shisoku = {
  term,
  settled: () => new Promise(resolve =>
    term.write("", () => requestAnimationFrame(() => requestAnimationFrame(resolve)))),
};

start().catch(error => {
  console.error(error);
  statusLine.textContent = `The calculator could not be loaded: ${error}`;
  setState("failed");
});

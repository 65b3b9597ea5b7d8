// The page: an xterm.js terminal in line mode, and the calculator's
// WebAssembly module run in it, one fresh instance per run.
import { Terminal } from "./xterm.mjs";
import { FitAddon } from "./addon-fit.mjs";
import { LineDiscipline } from "./line_discipline.js";
import { Abandoned, runProgram } from "./wasi.js";

const params = new URLSearchParams(location.search);
const size = name => {
  const n = Number.parseInt(params.get(name) ?? "", 10);
  return n >= 10 && n <= 500 ? n : null;
};

// The widest the terminal gets, and the narrowest: the menu's longest line
// is 30 columns, and the choice is typed after it. Narrower boxes get a
// smaller font instead of fewer columns.
const MOST_COLUMNS = 80;
const FEWEST_COLUMNS = 32;
const FONT_SIZE = 16;
const SMALLEST_FONT_SIZE = 7;
const fixedColumns = size("cols");  // ?cols= and ?rows= override the layout

// Monospace fonts that have the Japanese characters, whichever the system
// has; the page ships none.
const FONTS = [
  '"Noto Sans Mono CJK JP"', '"Source Han Mono"', '"IPAGothic"',
  '"IPAexGothic"', '"VL Gothic"', '"TakaoGothic"', '"MS Gothic"',
  '"Osaka-Mono"', '"BIZ UDGothic"', "monospace",
].join(", ");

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

const term = new Terminal({
  cols: fixedColumns ?? MOST_COLUMNS,
  rows: size("rows") ?? 24,
  convertEol: true,   // the program writes line feeds; a terminal shows CR LF
  fontFamily: FONTS,
  fontSize: FONT_SIZE,
  scrollback: 1000,
  cursorBlink: false,
  screenReaderMode: true,  // the rows reach the accessibility tree as text
  theme: theme(),
});
const fit = new FitAddon();
term.loadAddon(fit);
const box = document.getElementById("terminal");
term.open(box);
term.focus();
matchMedia("(prefers-color-scheme: light)").addEventListener("change", () => {
  term.options.theme = theme();
});

// Columns follow the box: 80 where they fit, fewer on a narrow screen,
// never fewer than 32 (the font shrinks instead). The fit add-on keeps the
// scrollbar's width free at the right, so it never covers a column.
function layout() {
  if (fixedColumns) return;
  let fontSize = FONT_SIZE;
  const fits = () => fit.proposeDimensions()?.cols ?? MOST_COLUMNS;
  if (term.options.fontSize !== fontSize) term.options.fontSize = fontSize;
  while (fits() < FEWEST_COLUMNS && fontSize > SMALLEST_FONT_SIZE) {
    term.options.fontSize = --fontSize;
  }
  const cols = Math.min(MOST_COLUMNS, Math.max(FEWEST_COLUMNS, fits()));
  if (cols !== term.cols) term.resize(cols, term.rows);
}
// The page is no wider than 80 columns of the terminal at its usual font
// (or the columns ?cols= asks for).
function widestPage() {
  const screen = term.element.querySelector(".xterm-screen");
  const cell = screen.getBoundingClientRect().width / term.cols;
  if (!(cell > 0) || term.options.fontSize !== FONT_SIZE) return;
  const boxStyle = getComputedStyle(box);
  const frame = box.offsetWidth - box.clientWidth + parseFloat(boxStyle.paddingLeft)
      + parseFloat(boxStyle.paddingRight);
  const scrollbar = term.options.overviewRuler?.width || 14;
  const main = document.querySelector("main");
  const mainStyle = getComputedStyle(main);
  const cols = fixedColumns ?? MOST_COLUMNS;
  main.style.maxWidth = `${Math.ceil(cols * cell + scrollbar + frame + 1)
      + parseFloat(mainStyle.paddingLeft) + parseFloat(mainStyle.paddingRight)}px`;
}
widestPage();
layout();
new ResizeObserver(() => layout()).observe(box);
document.fonts?.ready.then(() => { widestPage(); layout(); });

// Touch screens get the keys a phone keyboard lacks.
if (matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0) {
  document.body.dataset.touch = "";
}

// Columns of one character, by the terminal's own width tables, so that
// Backspace takes back exactly what the character took.
const unicode = term._core?.unicodeService;
const width = unicode ? c => Math.max(1, unicode.wcwidth(c.codePointAt(0)))
                      : c => (/[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/.test(c) ? 2 : 1);

const statusJa = document.getElementById("status-ja");
const statusEn = document.getElementById("status-en");
const again = document.getElementById("again");

function setState(state) {
  document.body.dataset.state = state;
}

// Both languages of the status line; unchanged text is not set again, so
// that a screen reader hears each status once.
function say(ja, en) {
  if (statusEn.textContent !== en) {
    statusJa.textContent = ja;
    statusEn.textContent = en;
  }
}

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
const modulePromise = loadModule();

let discipline = null;
let current = null;  // the run in progress

// Every key and paste, from the keyboard or the touch keys.
function typed(data) {
  if (current) discipline.input(data);
  else if (data === "\r" && document.body.dataset.state === "ended") start();
}
term.onData(typed);

// The selection goes to the clipboard through the terminal's own copy
// handler; the selection is then cleared, so the next Ctrl-C interrupts.
function copySelection() {
  const text = term.getSelection();
  if (!document.execCommand("copy")) navigator.clipboard?.writeText(text);
  term.clearSelection();
}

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
    if (term.hasSelection()) copySelection();
  }
  return false;
});

const TOUCH_KEYS = { "ctrl-c": "\x03", "ctrl-d": "\x04", "enter": "\r" };
for (const button of document.querySelectorAll("#touch-keys button")) {
  // The focus stays in the terminal, and the phone's keyboard stays up.
  button.addEventListener("pointerdown", event => event.preventDefault());
  button.addEventListener("mousedown", event => event.preventDefault());
  button.addEventListener("click", () => {
    const key = button.dataset.key;
    if (key === "ctrl-c" && term.hasSelection()) copySelection();
    else typed(TOUCH_KEYS[key]);
    term.focus();
  });
}

const AGAIN_JA = "Enter か「New run」でもう一度始まります。";
const AGAIN_EN = "press Enter or New run to start again.";
// The fault message's condition, in the user's words.
const FAULTS = {
  "Zero Divide": ["ゼロで割りました", "division by zero"],
  "Invalid": ["無効な演算です（0 ÷ 0 など）", "an invalid operation, such as 0 ÷ 0"],
  "Overflow": ["数が大きすぎます", "a number too large"],
};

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
  setState("running");

  let interrupted = false;
  let errorText = "";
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
      say("入力を待っています。", "Waiting for your input.");
      setState("waiting");
    },
  });
  current = run;

  let status;
  let how;
  try {
    status = await run;
    how = status === 0 ? "normal" : errorText ? "fault" : "error";
  } catch (thrown) {
    if (!(thrown instanceof Abandoned) || !interrupted) {
      console.error(thrown);
      say("計算機が動きませんでした。ページを再読み込みしてください。",
          `The calculator could not run (${thrown}). Reload the page to try again.`);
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
  const fault = FAULTS[errorText.split(": ").pop()] ?? ["止まりました", "it stopped"];
  const [ja, en] = {
    normal: ["計算機は終わりました。", "The calculator finished: "],
    fault: [`計算機が止まりました（${fault[0]}）。`, `The calculator stopped: ${fault[1]}; `],
    interrupt: ["Ctrl-C で計算機を止めました。", "You stopped the calculator with Ctrl-C; "],
    error: ["計算機が止まりました。", "The calculator stopped; "],
  }[how];
  say(ja + AGAIN_JA, en + AGAIN_EN);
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
  say("計算機を読み込めませんでした。ページを再読み込みしてください。",
      `The calculator could not be loaded (${error}). Reload the page to try again.`);
  setState("failed");
});

// Once the page is up, a service worker keeps the site for use offline.
// Pages opened from a file have none.
if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
  addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
}

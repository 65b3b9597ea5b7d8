// The page: an xterm.js terminal in line mode, and the calculator's
// WebAssembly module run in it, one fresh instance per run. Each concern
// has a module of its own; this one puts them together.
import { takeKeys } from "./keys.js";
import { keepForOffline } from "./offline.js";
import { Runs } from "./run.js";
import { reserveRoom, say, setState } from "./status.js";
import { openTerminal } from "./terminal.js";
import { ENDS, LOADING_FAILED, WAITING } from "./texts.js";

reserveRoom([WAITING, ...ENDS]);
const { term, width } = openTerminal(document.getElementById("terminal"));
const runs = new Runs(term, width);
takeKeys(term, runs);

// For the browser tests: resolves once everything written so far is on
// the screen.
window.shisoku = {
  term,
  settled: () => new Promise(resolve =>
    term.write("", () => requestAnimationFrame(() => requestAnimationFrame(resolve)))),
};

runs.start().catch(error => {
  console.error(error);
  say(LOADING_FAILED(error));
  setState("failed");
});
keepForOffline();

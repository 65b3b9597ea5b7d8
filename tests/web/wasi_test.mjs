// The page's WASI runner and line discipline in node, without a browser:
// the WebAssembly program, suspended at each read, must write exactly what
// the native program writes for the same input.
//
//   SHISOKU_SITE=build-web/web SHISOKU_PROGRAM=build/shisoku-utf8 \
//     node --test tests/web/wasi_test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

const site = resolve(process.env.SHISOKU_SITE ?? "build-web/web");
const native = resolve(process.env.SHISOKU_PROGRAM ?? "build/shisoku-utf8");
const { runProgram, Abandoned } = await import(pathToFileURL(`${site}/wasi.js`));
const { LineDiscipline } = await import(pathToFileURL(`${site}/line_discipline.js`));
const { FAULTS, faultOf } = await import(pathToFileURL(`${site}/texts.js`));
const module = await WebAssembly.compile(readFileSync(`${site}/shisoku.wasm`));

const concat = parts => Buffer.concat(parts.map(p => Buffer.from(p)));

// Runs the program on `pieces`, each typed (given to the line discipline)
// when the program next waits. Returns what it wrote and its status, and
// for each wait how many stdout bytes had arrived before it.
async function run(pieces, { stdoutIsTerminal = true } = {}) {
  const out = [];
  const err = [];
  const arrivedAtWaits = [];
  const discipline = new LineDiscipline({ echo: () => {}, width: () => 1,
                                          interrupt: () => {} });
  const queue = [...pieces];
  const status = await runProgram(module, {
    stdin: discipline,
    stdout: bytes => out.push(bytes.slice()),
    stderr: bytes => err.push(bytes.slice()),
    stdoutIsTerminal,
    onWait: () => {
      arrivedAtWaits.push(concat(out).length);
      const next = queue.shift();
      assert.notEqual(next, undefined, "the program waits with nothing left to type");
      setTimeout(() => discipline.input(next), 0);
    },
  });
  return { out: concat(out), err: concat(err), status, arrivedAtWaits };
}

function runNative(input) {
  const done = spawnSync(native, [], { input, maxBuffer: 1 << 26 });
  return { out: done.stdout, err: done.stderr, status: done.status };
}

// What the program reads from typed pieces: lines with their line feed,
// Ctrl-D handing over what is there (nothing: the end).
const asRead = pieces => pieces.join("").replaceAll("\r", "\n").replaceAll("\x04", "");

const SESSIONS = {
  "every operation, then stop": ["1\r", "2.5\r", "4\r", "0 2 1 10 0\r",
                                  "3 -1.5 4 0\r", "4 1 3\r", "1\r"],
  "many numbers on one line": ["1 2 3 0 2 5 1 0 3 4 5 0 4 9 8 1\r"],
  "a rejected choice and blank lines": ["\r", "\r", "9\r", "0\r", "4\r", "17\r",
                                        "16\r", "1\r"],
  "Zero Divide": ["4\r", "1\r", "0\r"],
  "Invalid": ["4 0 0\r"],
  "Overflow": ["3 1e200 1e200\r"],
  "Overflow of a typed number": ["2 1e309\r"],
  // Longer than a read takes (16 KiB): the line comes in several reads.
  "a line longer than a read": ["3 " + " ".repeat(40000) + "2.5 4\r", "1\r"],
};

// The native program writes to a pipe, which it fills in blocks, and a
// fault loses the block being filled: the same as the WebAssembly program
// writing to a file. On a terminal nothing is held, and a normal end leaves
// the same bytes.
test("the same output as the native program", async t => {
  for (const [name, pieces] of Object.entries(SESSIONS)) {
    await t.test(name, async () => {
      const expected = runNative(asRead(pieces));
      const file = await run(pieces, { stdoutIsTerminal: false });
      assert.equal(file.status, expected.status);
      assert.deepEqual(file.err, expected.err);
      assert.deepEqual(file.out, expected.out);
      if (expected.status === 0) {
        const terminal = await run(pieces);
        assert.equal(terminal.status, 0);
        assert.deepEqual(terminal.out, expected.out);
      }
    });
  }
});

// The page names the fault from what the program writes on standard error:
// each message must have its words in web/texts.js, and every entry there
// must be a message the program writes. The faulting sessions run the very
// module the page runs, so the check holds whatever shape the C++ source
// takes.
test("each fault message the program writes has the user's words", async () => {
  const seen = new Set();
  for (const name of ["Zero Divide", "Invalid", "Overflow", "Overflow of a typed number"]) {
    const { err, status } = await run(SESSIONS[name], { stdoutIsTerminal: false });
    assert.equal(status, 1, name);
    const message = err.toString();
    assert.ok(FAULTS.has(message.trim()), `${name}: ${JSON.stringify(message)} is not in texts.js`);
    assert.equal(faultOf(message), FAULTS.get(message.trim()));
    seen.add(message.trim());
  }
  assert.deepEqual([...seen].sort(), [...FAULTS.keys()].sort());
});

// Operands of every shape for the working precision's integer code, which
// runs on a 32-bit target here: long digit strings, exponents from the
// subnormal range to near the top, halfway cases of the rendering.
function randomCycles(seed, count) {
  let state = seed >>> 0;
  const next = () => {  // mulberry32
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
  const pick = n => Math.floor(next() * n);
  const digits = n => Array.from({ length: n }, () => pick(10)).join("");
  const leading = n => `${1 + pick(9)}${digits(n - 1)}`;  // no zero operands
  // A number whose leading digit stands at 10^magnitude.
  const operand = (low, high) => {
    const sign = pick(4) === 0 ? "-" : "";
    const magnitude = low + pick(high - low + 1);
    if (pick(3) === 0) {
      const whole = leading(1 + pick(3));
      return `${sign}${whole}.${digits(pick(4))}e${magnitude - whole.length + 1}`;
    }
    const all = leading(1 + pick(30));
    return `${sign}${all}e${magnitude - all.length + 1}`;
  };
  const lines = [];
  for (let i = 0; i < count; i++) {
    const op = 1 + pick(4);
    // Sums and differences reach the subnormals; products and quotients
    // stay clear of overflow.
    const [low, high] = op <= 2 ? [-322, 300] : [-150, 150];
    lines.push(`${op} ${operand(low, high)} ${operand(low, high)} 0\r`);
  }
  lines.push("1 0.0625 1e23 1\r");
  return lines;
}

test("random operands: the same results as the native program", async () => {
  const pieces = randomCycles(20261220, 2000);
  const expected = runNative(asRead(pieces));
  assert.equal(expected.status, 0, expected.err.toString());
  const got = await run([pieces.join("")], { stdoutIsTerminal: false });
  assert.equal(got.status, 0);
  assert.deepEqual(got.out, expected.out);
});

test("Ctrl-D hands over the line so far; at the start of a line it ends the input", async () => {
  // "1.5" handed over without a line feed: the read of X goes on.
  const got = await run(["3\r", "1.5\x04", "\r", "-4\r", "0\r", "\x04"]);
  const expected = runNative("3\n1.5\n-4\n0\n");
  assert.equal(got.status, 0);
  assert.deepEqual(got.out, expected.out);
});

test("standard output: shown as it comes on the terminal, held when a file", async () => {
  const pieces = ["1 2 3\r", "1\r"];
  const terminal = await run(pieces);
  // On the terminal the menu is all there when the program first waits,
  // up to the end of its prompt (the first full-width colon).
  const colon = "\uff1a";
  assert.equal(terminal.arrivedAtWaits[0],
               terminal.out.indexOf(colon) + Buffer.byteLength(colon));
  // As a regular file, nothing has been written at the first wait: the
  // texts are held until the end, and then all the same bytes come.
  const file = await run(pieces, { stdoutIsTerminal: false });
  assert.deepEqual(file.arrivedAtWaits, [0, 0]);
  assert.deepEqual(file.out, terminal.out);
});

test("the module imports only the WASI calls the runner answers", () => {
  // Anything else would get "not supported" from the page.
  const answered = ["fd_filestat_get", "fd_read", "fd_write", "proc_exit"];
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    assert.equal(from, "wasi_snapshot_preview1");
    assert.ok(answered.includes(name), `${name} is not answered by web/wasi.js`);
  }
});

test("a waiting program can be abandoned", async () => {
  const discipline = new LineDiscipline({ echo: () => {}, width: () => 1,
                                          interrupt: () => {} });
  let waited;
  const waiting = new Promise(r => { waited = r; });
  const running = runProgram(module, {
    stdin: discipline, stdout: () => {}, stderr: () => {}, onWait: () => waited(),
  });
  await waiting;
  running.abandon();
  await assert.rejects(running, Abandoned);
});

// The program writes and reads through one buffer a call; WASI lets a call
// name several, and the runner must take them in order, each to its
// length. A module of a few lines, assembled by binaryen's wasm-as (the
// build's wasm-opt comes with it), names two for each: it writes "ab" and
// "cde" from two places, reads into 2 and 4 bytes, writes both buffers
// back and exits with the count read.
const TWO_BUFFERS = String.raw`(module
  (import "wasi_snapshot_preview1" "fd_write" (func $write (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "fd_read" (func $read (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "proc_exit" (func $exit (param i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "\c8\00\00\00\02\00\00\00\64\00\00\00\03\00\00\00")  ;; 200, 2; 100, 3
  (data (i32.const 32) "\2c\01\00\00\02\00\00\00\90\01\00\00\04\00\00\00") ;; 300, 2; 400, 4
  (data (i32.const 100) "cde")
  (data (i32.const 200) "ab")
  (func (export "_start")
    (drop (call $write (i32.const 1) (i32.const 0) (i32.const 2) (i32.const 16)))
    (drop (call $read (i32.const 0) (i32.const 32) (i32.const 2) (i32.const 48)))
    (drop (call $write (i32.const 1) (i32.const 32) (i32.const 2) (i32.const 16)))
    (call $exit (i32.load (i32.const 48))))
  (func (export "asyncify_get_state") (result i32) (i32.const 0))
  (func (export "asyncify_start_unwind") (param i32))
  (func (export "asyncify_stop_unwind"))
  (func (export "asyncify_start_rewind") (param i32))
  (func (export "asyncify_stop_rewind"))
  (func (export "shisoku_save_area") (result i32) (i32.const 1024))
  (func (export "shisoku_save_area_size") (result i32) (i32.const 0)))`;

test("a call's buffers are written from and read into in order, each to its length", async t => {
  const folder = mkdtempSync(join(tmpdir(), "shisoku_wasi_"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  writeFileSync(join(folder, "two_buffers.wat"), TWO_BUFFERS);
  const assembled = spawnSync("wasm-as", [join(folder, "two_buffers.wat"), "-o",
                                          join(folder, "two_buffers.wasm")], { encoding: "utf8" });
  assert.equal(assembled.status, 0,
               `binaryen's wasm-as (Debian's binaryen) failed: ${assembled.error ?? assembled.stderr}`);
  const twoBuffers = await WebAssembly.compile(readFileSync(join(folder, "two_buffers.wasm")));
  const out = [];
  const asked = [];
  const status = await runProgram(twoBuffers, {
    stdin: { read: capacity => (asked.push(capacity), Buffer.from("wxyz")) },
    stdout: bytes => out.push(Buffer.from(bytes).toString("latin1")),
    stderr: () => {},
  });
  assert.deepEqual(asked, [2 + 4]);
  assert.equal(status, 4);
  assert.deepEqual(out, ["abcde", "wxyz\0\0"]);
});

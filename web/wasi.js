// Runs the calculator's WebAssembly module: the few WASI calls it makes,
// answered in JavaScript, and a read of standard input that can wait.
//
// A read blocks in the program, but nothing may block a page. The module
// is built with binaryen's asyncify on its one import that can wait,
// fd_read: when no input is there yet, fd_read unwinds the program's stack
// into a save area and returns; _start returns to us, we wait for the
// input, then rewind, which calls _start again, replays the saved frames
// back into fd_read, and the read completes as if it had blocked. Nothing
// else in the program is changed, and no threads or special headers are
// needed.
//
// Works in a page and in node (tests/web/wasi_test.mjs).

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_REGULAR_FILE = 4;

const ASYNCIFY_NORMAL = 0;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;


// Thrown through the program's frames by proc_exit.
class ProcessExit {
  constructor(status) {
    this.status = status;
  }
}

// Thrown into a suspended program that is being abandoned.
export class Abandoned extends Error {}

// Runs one fresh instance of `module` to its end.
//
//   stdin.read(capacity) returns a Uint8Array of at most `capacity` bytes
//     (empty: the end of the input), or a promise of one.
//   stdout(bytes), stderr(bytes) take what the program writes.
//   stdoutIsTerminal: standard output is a character device (a terminal);
//     otherwise a regular file, which the program fills in blocks.
//   onWait(): called each time the program waits for input.
//
// Resolves to the exit status. `abandon()` on the returned object stops a
// program that waits for input: the promise then rejects with Abandoned.
export function runProgram(module, { stdin, stdout, stderr,
                                     stdoutIsTerminal = true,
                                     onWait = () => {} }) {
  let instance = null;
  let saveArea = 0;           // where the suspended frames are kept
  let saveAreaSize = 0;
  let pending = null;         // the bytes a waiting read will get
  let waitingFor = null;      // the promise a suspended read waits on
  let abandoned = false;
  let rejectRun = null;

  const memory = () => new DataView(instance.exports.memory.buffer);
  const bytes = () => new Uint8Array(instance.exports.memory.buffer);

  // The buffers a call names: `count` pairs of a 32-bit address and
  // length at `iovs`, read once per call.
  function buffers(iovs, count) {
    const view = memory();
    return Array.from({ length: count }, (_, i) => ({
      base: view.getUint32(iovs + 8 * i, true),
      length: view.getUint32(iovs + 8 * i + 4, true),
    }));
  }

  const capacityOf = parts => parts.reduce((sum, p) => sum + p.length, 0);

  function gather(parts) {
    const all = bytes();
    const pieces = parts.map(({ base, length }) => all.subarray(base, base + length));
    const joined = new Uint8Array(capacityOf(pieces));
    let at = 0;
    for (const piece of pieces) {
      joined.set(piece, at);
      at += piece.length;
    }
    return joined;
  }

  // Returns how many bytes of `data` went in.
  function scatter(parts, data) {
    const all = bytes();
    let at = 0;
    for (const { base, length } of parts) {
      if (at === data.length) break;
      const n = Math.min(length, data.length - at);
      all.set(data.subarray(at, at + n), base);
      at += n;
    }
    return at;
  }

  const wasi = {
    fd_read(fd, iovs, count, nread) {
      if (fd !== 0) return ERRNO_BADF;
      const e = instance.exports;
      const into = buffers(iovs, count);
      if (e.asyncify_get_state() === ASYNCIFY_REWINDING) {
        // Back in the read that suspended: the input has come.
        e.asyncify_stop_rewind();
        const data = pending;
        pending = null;
        memory().setUint32(nread, scatter(into, data), true);
        return ERRNO_SUCCESS;
      }
      const got = stdin.read(capacityOf(into));
      if (got instanceof Uint8Array) {
        memory().setUint32(nread, scatter(into, got), true);
        return ERRNO_SUCCESS;
      }
      // Nothing yet: suspend the program until the promise settles.
      waitingFor = got;
      const view = memory();
      view.setUint32(saveArea, saveArea + 8, true);
      view.setUint32(saveArea + 4, saveArea + saveAreaSize, true);
      e.asyncify_start_unwind(saveArea);
      return ERRNO_SUCCESS;  // not seen: the stack unwinds from here
    },
    fd_write(fd, iovs, count, nwritten) {
      if (fd !== 1 && fd !== 2) return ERRNO_BADF;
      const data = gather(buffers(iovs, count));
      (fd === 1 ? stdout : stderr)(data);
      memory().setUint32(nwritten, data.length, true);
      return ERRNO_SUCCESS;
    },
    fd_filestat_get(fd, out) {
      if (fd > 2) return ERRNO_BADF;
      const view = memory();
      for (let i = 0; i < 64; i += 4) view.setUint32(out + i, 0, true);
      const type = fd === 1 && !stdoutIsTerminal ? FILETYPE_REGULAR_FILE
                                                 : FILETYPE_CHARACTER_DEVICE;
      view.setUint8(out + 16, type);
      view.setUint32(out + 24, 1, true);  // nlink
      return ERRNO_SUCCESS;
    },
    proc_exit(status) {
      throw new ProcessExit(status);
    },
  };

  // The program needs no more than these; anything else it might import
  // answers "not supported".
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function") continue;
    imports[name] ??= {};
    imports[name][field] =
        name === "wasi_snapshot_preview1" && wasi[field] ? wasi[field]
                                                         : () => ERRNO_NOSYS;
  }

  const run = (async () => {
    instance = await WebAssembly.instantiate(module, imports);
    const e = instance.exports;
    if (typeof e.asyncify_start_unwind !== "function") {
      throw new Error("the module was not built with asyncify");
    }
    saveArea = e.shisoku_save_area();
    saveAreaSize = e.shisoku_save_area_size();
    try {
      e._start();
      while (e.asyncify_get_state() === ASYNCIFY_UNWINDING) {
        e.asyncify_stop_unwind();
        if (abandoned) throw new Abandoned();
        onWait();
        pending = await Promise.race([
          waitingFor,
          new Promise((_, reject) => { rejectRun = reject; }),
        ]);
        waitingFor = null;
        if (abandoned) throw new Abandoned();
        e.asyncify_start_rewind(saveArea);
        e._start();
      }
      return 0;  // main returned 0: _start ends without proc_exit
    } catch (thrown) {
      if (thrown instanceof ProcessExit) return thrown.status;
      throw thrown;
    }
  })();

  run.abandon = () => {
    abandoned = true;
    if (rejectRun) rejectRun(new Abandoned());
  };
  return run;
}

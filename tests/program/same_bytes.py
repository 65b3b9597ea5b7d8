#!/usr/bin/env python3
"""The same bytes on every processor.

Whole sessions through the native programs and through the same programs
of a cross build run under its emulator, which must write the same standard
output and standard error and end with the same status: about a hundred
thousand calculations over a hundred sessions, with operands of every shape,
and sessions that end in each fault, some after many blocks. The sessions
come from one fixed seed, so every processor is given the same input.

Usage:
  same_bytes.py --native build --cross build-aarch64 --runner qemu-aarch64

--native and --cross are build folders holding shisoku and shisoku-utf8;
--runner is the emulator that starts a program of the cross build (the
programs are static, so it needs no -L). In a cross build, CTest runs it as
the test same_bytes_as_native, with the native build folder from the cache
variable SHISOKU_NATIVE_BUILD (by default build/ at the top of the source
tree, which must have been built first) and the emulator the toolchain file
found (cmake/emulated_tests.cmake).
"""

import argparse
import os
import random
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
import program_run  # noqa: E402

SEED = 20261220
SESSIONS = 100
RUN_SECONDS = 60  # the longest session takes well under a second emulated
PROGRAMS = ("shisoku", "shisoku-utf8")
# Inputs that end a session in each fault, and near the edges of each.
FAULTS = ["4 1 0", "4 -0 0", "3 1e200 1e200", "1 1e308 1e308", "4 1 1e-310",
          "1 1e309 2", "2 1 -1e400", "1 1.7976931348623157e308 1e292"]


def operand(rng):
    kind = rng.randrange(6)
    if kind == 0:  # any double of a moderate magnitude, shortest text
        while True:
            d = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
            if 1e-300 < abs(d) < 1e150:
                return repr(d)
    if kind == 1:  # many digits, a wide exponent
        digits = "".join(rng.choice("0123456789")
                         for _ in range(rng.randrange(1, 60)))
        cut = rng.randrange(len(digits) + 1)
        return (rng.choice(["", "-", "+"]) + digits[:cut] + "." + digits[cut:]
                + f"e{rng.randrange(-160, 80)}")
    if kind == 2:  # sixteenths: the rendering's halfway cases
        return repr(rng.randrange(-10**6, 10**6) / 16)
    if kind == 3:
        return f"{rng.randrange(-10**9, 10**9)}e{rng.randrange(-12, 12)}"
    if kind == 4:  # subnormal and below
        return f"{rng.randrange(1, 10**17)}e{rng.randrange(-345, -300)}"
    return f"{rng.random() * 10**rng.randrange(20):.{rng.randrange(25)}f}"


def cycles(rng, count):
    lines = []
    for _ in range(count):
        op = rng.randrange(1, 5)
        x, y = operand(rng), operand(rng)
        if op == 4 or (op == 3 and rng.random() < 0.5):  # no overflow
            y = f"{rng.randrange(1, 10**6)}e{rng.randrange(-5, 5)}"
        lines.append(f"{op} {x} {y} 0\n")
    return "".join(lines)


def sessions():
    rng = random.Random(SEED)
    for n in range(SESSIONS):
        end = "1 1 1 1\n" if n % 4 else rng.choice(FAULTS) + " 1\n"
        yield cycles(rng, rng.randrange(1, 2000)) + end


def run(command, input_path, prefix):
    """Runs COMMAND with input from a file and its output and error to files,
    as a shell redirection would; returns (output, error, status). A run
    that does not end fails the whole comparison at once."""
    with open(input_path, "rb") as given, \
            open(prefix + ".out", "wb") as out, open(prefix + ".err", "wb") as err:
        try:
            status = program_run.run(command, RUN_SECONDS, stdin=given,
                                     stdout=out, stderr=err).returncode
        except AssertionError as failure:
            sys.exit(f"FAIL: {failure}")
    with open(prefix + ".out", "rb") as out, open(prefix + ".err", "rb") as err:
        return out.read(), err.read(), status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True,
                        help="the native build folder")
    parser.add_argument("--cross", required=True,
                        help="the cross build folder")
    parser.add_argument("--runner", required=True,
                        help="the emulator for the cross build's programs")
    args = parser.parse_args()
    for folder in (args.native, args.cross):
        for program in PROGRAMS:
            path = os.path.join(folder, program)
            if not os.access(path, os.X_OK):
                sys.exit(f"FAIL: no program {path}: build it first "
                         f"(cmake --build {folder})")

    failures = 0
    with tempfile.TemporaryDirectory() as work:
        input_path = os.path.join(work, "in")
        for n, text in enumerate(sessions()):
            with open(input_path, "w") as f:
                f.write(text)
            for program in PROGRAMS:
                native = run([os.path.join(args.native, program)], input_path,
                             os.path.join(work, "native"))
                cross = run([args.runner, os.path.join(args.cross, program)],
                            input_path, os.path.join(work, "cross"))
                for part, ours, theirs in zip(
                        ("standard output", "standard error", "exit status"),
                        native, cross):
                    if ours != theirs:
                        print(f"FAIL: {program}: the {part} differs on "
                              f"session {n} (seed {SEED})")
                        failures += 1
    if failures:
        sys.exit(1)
    print(f"{SESSIONS} sessions of each program: the same bytes and status")


if __name__ == "__main__":
    main()

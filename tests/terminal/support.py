"""Shared pieces of the terminal and stream tests: the program under test,
the expected texts, and a runner that exits nonzero on failure.

The expected bytes come from the golden catalogue, tests/data/catalogue.tsv,
not from the program's own catalogue, so a wrong byte in the program cannot
also be the expected one.
"""

import argparse
import atexit
import os
import shlex
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import program_run  # noqa: E402,F401  (the tests start the program through it)

CATALOGUE = Path(__file__).resolve().parent.parent / "data" / "catalogue.tsv"


def _load_catalogue():
    """name -> (bytes, inline) for every text of the golden catalogue.

    A row is the name, the mode (line: a line break follows the text;
    inline: none) and the bytes in hexadecimal, separated by tabs."""
    table = {}
    for number, line in enumerate(CATALOGUE.read_text(encoding="ascii").splitlines(), 1):
        if line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) == 2:
            fields.append("")  # an empty text
        if (len(fields) != 3 or fields[1] not in ("line", "inline")
                or fields[0] in table):
            raise RuntimeError(f"{CATALOGUE}:{number}: not a new name, a mode and bytes")
        name, mode, hexes = fields
        table[name] = (bytes.fromhex(hexes), mode == "inline")
    if not table:
        raise RuntimeError(f"{CATALOGUE}: no texts")
    return table


_CATALOGUE = _load_catalogue()


def text(name):
    """One text as the dialogue writes it."""
    data, inline = _CATALOGUE[name]
    return data + (b"" if inline else b"\n")


def filled(fmt, x, y, z):
    """A result line: the format with its three placeholders filled in."""
    line = _CATALOGUE[fmt][0]
    for value in (x, y, z):
        line = line.replace(b"%.3f", value.encode("ascii"), 1)
    return line


def menu():
    return (text("BlankLine") + text("MenuAdd") + text("MenuSubtract")
            + text("MenuMultiply") + text("MenuDivide") + text("ChoicePrompt"))


def up_to_x(announcement):
    return (text("BlankLine") + text(announcement) + text("BlankLine")
            + text("OperandsRequest") + text("XPrompt"))


def closing():
    return (text("BlankLine") + text("ContinueOption") + text("QuitOption")
            + text("AnswerPrompt"))


def calculating_cycle(announcement, fmt, x, y, z):
    return (menu() + up_to_x(announcement) + text("YPrompt") + text("BlankLine")
            + filled(fmt, x, y, z) + closing())


def rejected_cycle():
    return (menu() + text("BlankLine") + text("ChoiceRejected")
            + text("BlankLine") + text("BlankLine") + closing())


def fault_message(name):
    return b"\r\nFloating exception: " + name.encode("ascii")


# What the tests execute: the program itself, or under an emulator a
# launcher that becomes the emulator running it.
PROGRAM = None
# What /proc/PID/exe names once PROGRAM has started: the program, or the
# emulator (an emulated program's process image is the emulator's).
PROCESS_IMAGE = None
# The emulator, when the program is for another processor.
RUNNER = None


def emulator_launcher(runner, program):
    """A shell script that execs `runner program`, so that the tests start
    the emulated program exactly as they start a native one, in the same
    process, through the same redirections and signal dispositions.

    MALLOC_ARENA_MAX=1 keeps qemu from reserving a 64 MiB malloc arena for
    its second thread, which it does or does not do from run to run: with
    it, the address space qemu needs is the same every time, and a memory
    cap can be set just above it. -U keeps the variable from the program."""
    folder = tempfile.mkdtemp(prefix="shisoku_runner_")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    launcher = os.path.join(folder, os.path.basename(program))
    with open(launcher, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n"
                "export MALLOC_ARENA_MAX=1\n"
                f"exec {shlex.quote(runner)} -U MALLOC_ARENA_MAX "
                f"{shlex.quote(program)} \"$@\"\n")
    os.chmod(launcher, 0o755)
    return launcher


def main():
    """Runs the unittest cases of __main__ against --program (or
    SHISOKU_PROGRAM), started through --runner (or SHISOKU_RUNNER) when
    given; exits 0 when all pass, 1 otherwise."""
    global PROGRAM, PROCESS_IMAGE, RUNNER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", default=os.environ.get("SHISOKU_PROGRAM"))
    parser.add_argument("--runner", default=os.environ.get("SHISOKU_RUNNER"))
    known, rest = parser.parse_known_args()
    if not known.program:
        sys.exit("give the program with --program PATH or SHISOKU_PROGRAM")
    PROGRAM = os.path.abspath(known.program)
    if not os.path.isfile(PROGRAM):
        sys.exit(f"{PROGRAM}: not a file")
    PROCESS_IMAGE = PROGRAM
    if known.runner:
        RUNNER = shutil.which(known.runner)
        if RUNNER is None:
            sys.exit(f"{known.runner}: no such emulator")
        PROCESS_IMAGE = os.path.realpath(RUNNER)
        PROGRAM = emulator_launcher(RUNNER, PROGRAM)
    if not os.access(PROGRAM, os.X_OK):
        sys.exit(f"{PROGRAM}: not an executable file")
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)

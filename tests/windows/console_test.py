"""The Windows programs on a real console, under Wine on a pseudo-terminal.

A console shows bytes through its code page. shisoku.exe writes Shift-JIS
bytes, which read right only on code page 932; shisoku-utf8.exe writes its
texts to a console as UTF-16, which read right whatever the code page, and
changes nothing about the console. The screen is read back through a
terminal emulator (pyte), not taken from the byte stream, so what is
checked is what a user would see.

  console_test.py --check HOST_CHECK_EXE --utf8-check HOST_UTF8_CHECK_EXE
                  --programs FOLDER_WITH_THE_EXES -- EMULATOR [ARGS...]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

# Debian's pexpect and pyte serve any Python 3.
sys.path.append("/usr/lib/python3/dist-packages")
try:
    import pexpect
    import pyte
except ImportError as missing:
    print(f"FAIL: {missing.name} not found: install Debian's python3-{missing.name}")
    sys.exit(1)

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "terminal"))
import support  # noqa: E402  (the golden catalogue)
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import program_run  # noqa: E402  (nothing started outlives its test)
from support import text, filled  # noqa: E402

ARGS = None
ROWS, COLUMNS = 60, 100
# Wine's console writes to the terminal in the character set of the locale.
WINE_ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")


class Console:
    """A command on a fresh pseudo-terminal, and the screen it draws."""

    def __init__(self, *command):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn(command[0], list(command[1:]),
                                   env=WINE_ENVIRONMENT, encoding=None,
                                   dimensions=(ROWS, COLUMNS),
                                   preexec_fn=program_run.bound_files)

    def close(self):
        # The spawned child leads a session of its own (the pty's).
        program_run.kill_group(self.child.pid)
        self.child.close()

    def rows(self):
        return [row.rstrip(" ") for row in self.screen.display]

    def _take(self, timeout):
        try:
            data = self.child.read_nonblocking(65536, timeout=timeout)
        except pexpect.TIMEOUT:
            return
        self.raw += data
        self.stream.feed(data)

    def wait_for(self, shown, timeout=30):
        """Reads the terminal until the last row with text ends with
        `shown` (the prompt the program waits at)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = [row for row in self.rows() if row]
            if rows and rows[-1].endswith(shown):
                return
            self._take(0.1)
        raise AssertionError(f"never shown: {shown!r}; screen:\n"
                             + "\n".join(self.rows()))

    def type(self, keys):
        self.child.send(keys.encode("ascii") + b"\r")

    def finish(self, timeout=30):
        """Reads to the end; the exit status. A program still writing or
        running after `timeout` is killed with its process group."""
        allowed = program_run.seconds(timeout)
        deadline = time.monotonic() + allowed
        while time.monotonic() < deadline:
            try:
                self._take(0.1)
            except pexpect.EOF:
                if not self.child.isalive():
                    break
        else:
            self.close()
            raise AssertionError(f"still running after {allowed:.1f} s; screen:\n"
                                 + "\n".join(self.rows()))
        self.close()
        return self.child.exitstatus


def session_bytes():
    """A rejected choice, another round, 5 + 3, then stop: the program's
    Shift-JIS output with each typed line echoed where it is typed, and
    the prompts typed at."""
    steps = [
        (support.menu(), "9"),
        (support.rejected_cycle()[len(support.menu()):], "0"),
        (support.menu(), "1"),
        (support.up_to_x("AnnounceAdd"), "5"),
        (text("YPrompt"), "3"),
        (text("BlankLine") + filled("ResultAdd", "5.000", "3.000", "8.000")
         + support.closing(), "1"),
    ]
    shown = b"".join(out + keys.encode("ascii") + b"\n" for out, keys in steps)
    return shown, steps


def screen_rows(shown, decoding):
    return [line.rstrip(" ") for line in shown.decode(decoding).split("\n")]


class ConsoleTest(unittest.TestCase):
    maxDiff = None

    def run_session(self, program, code_page, decoding):
        """Types the session at `program` on a console set to `code_page`
        and compares the screen with the texts as `decoding` shows them."""
        console = Console(*ARGS.emulator, ARGS.check, "console",
                          str(code_page), os.path.join(ARGS.programs, program))
        self.addCleanup(console.close)
        shown, steps = session_bytes()
        for out, keys in steps:
            prompt = screen_rows(out, decoding)[-1]
            console.wait_for(prompt)
            console.type(keys)
        status = console.finish()
        rows = console.rows()
        while rows and not rows[-1]:
            rows.pop()
        state = (f"console: output code page {code_page}, input code page "
                 f"{code_page}, output mode ")
        self.assertTrue(rows[0].startswith(state), rows[0])
        # The program changed nothing about the console.
        self.assertEqual(rows[-1], rows[0])
        self.assertEqual(rows[1:-1], screen_rows(shown, decoding)[:-1])
        self.assertEqual(status, 0)

    def test_utf8_program_on_any_code_page(self):
        # 437 is what Wine gives a console in the C.UTF-8 locale, 1252 an
        # ANSI one, 932 Japanese: the UTF-16 texts read the same on each.
        for code_page in (437, 1252, 932):
            with self.subTest(code_page=code_page):
                self.run_session("shisoku-utf8.exe", code_page, "shift_jis")

    def test_shift_jis_program_writes_its_bytes(self):
        # Right on code page 932 (whose 81 60 is U+FF5E), and on 437 the
        # same bytes read as that code page's characters: bytes, not UTF-16.
        for code_page, decoding in ((932, "cp932"), (437, "cp437")):
            with self.subTest(code_page=code_page):
                self.run_session("shisoku.exe", code_page, decoding)

    def test_long_text_cut_between_characters(self):
        # More than one conversion's worth: the cut falls inside a
        # character, which must still arrive whole.
        console = Console(*ARGS.emulator, ARGS.utf8_check, "long-text")
        self.addCleanup(console.close)
        self.assertEqual(console.finish(), 0)
        rows = [row for row in console.rows() if row]
        self.assertEqual(rows, ["ab" + "\u56db" * 40] + ["\u56db" * 40] * 49)

    def test_utf8_program_to_a_pipe_and_a_file(self):
        # Not a console: the UTF-8 bytes, as on every other host.
        keys = b"1\r\n5 3\r\n1\r\n"
        expected = (support.calculating_cycle("AnnounceAdd", "ResultAdd",
                                              "5.000", "3.000", "8.000")
                    .decode("shift_jis").encode("utf-8")
                    .replace(b"\n", b"\r\n"))
        program = os.path.join(ARGS.programs, "shisoku-utf8.exe")
        piped = program_run.run([*ARGS.emulator, program], 60, input=keys,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=WINE_ENVIRONMENT)
        self.assertEqual((piped.returncode, piped.stderr), (0, b""))
        self.assertEqual(piped.stdout, expected)
        with tempfile.TemporaryFile() as output:
            to_file = program_run.run([*ARGS.emulator, program], 60,
                                      input=keys, stdout=output,
                                      stderr=subprocess.PIPE,
                                      env=WINE_ENVIRONMENT)
            output.seek(0)
            self.assertEqual((to_file.returncode, to_file.stderr), (0, b""))
            self.assertEqual(output.read(), expected)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--utf8-check", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("emulator", nargs="+")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

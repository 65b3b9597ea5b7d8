#!/usr/bin/env python3
"""The program on a pseudo-terminal: what is visible while it waits, how
typed lines are read, Ctrl-C, Ctrl-D, Ctrl-Z and faults.

    python3 tests/terminal/test_terminal.py --program build/shisoku

Every comparison is of bytes. The pty is set up in the child before the
program starts (see set_up_terminal), so that what comes back is exactly
what the program wrote.
"""

import itertools
import os
import signal
import sys
import termios
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import support  # noqa: E402
from support import program_run  # noqa: E402
from support import (calculating_cycle, closing, fault_message, filled,  # noqa: E402
                     menu, rejected_cycle, text, up_to_x)

try:
    import pexpect
except ImportError:
    print("FAIL: pexpect is not installed; the terminal tests need Debian's "
          "python3-pexpect (apt-get install python3-pexpect)")
    sys.exit(1)

# How long the program must stay silent after a prompt to count as waiting.
QUIET_SECONDS = float(os.environ.get("SHISOKU_QUIET_SECONDS", "0.3"))
# Upper bound for anything expected to arrive; never reached when all is well.
TIMEOUT_SECONDS = 10

INTR, EOF_KEY, SUB = b"\x03", b"\x04", b"\x1a"


def set_up_terminal():
    """Runs in the child, on the pty, before exec.

    - OPOST off: the line discipline would turn each LF into CR LF; with it
      off the bytes read back are the program's own.
    - ICRNL off: a typed CR would reach the program as LF, and the CR LF
      test would test the terminal instead of the program.
    - VSUSP disabled: on Linux it is ^Z, the byte 0x1A, which would stop the
      program with SIGTSTP instead of reaching it as data.
    - ECHO off: only the program's output comes back.
    - NOFLSH: a ^C must not discard output, so that anything written after
      it would still be seen.
    ICANON and ISIG stay on: lines are edited as on any terminal, ^D ends
    one, and ^C raises SIGINT.
    """
    attrs = termios.tcgetattr(0)
    iflag, oflag, cflag, lflag, ispeed, ospeed, cc = attrs
    iflag &= ~(termios.ICRNL | termios.IGNCR | termios.INLCR)
    oflag &= ~termios.OPOST
    lflag &= ~(termios.ECHO | termios.ECHONL)
    lflag |= termios.ICANON | termios.ISIG | termios.NOFLSH
    cc[termios.VSUSP] = b"\x00"  # _POSIX_VDISABLE on Linux
    cc[termios.VINTR] = INTR
    cc[termios.VEOF] = EOF_KEY
    termios.tcsetattr(0, termios.TCSANOW,
                      [iflag, oflag, cflag, lflag, ispeed, ospeed, cc])


class Terminal:
    """The program on a pty, with checks on what it has written."""

    def __init__(self, case, preexec=None):
        """`preexec`, if given, also runs in the child before exec."""
        self.case = case

        def set_up_child():
            set_up_terminal()
            program_run.bound_files()
            if preexec:
                preexec()

        self.child = pexpect.spawn(support.PROGRAM, [], encoding=None,
                                   echo=False, timeout=TIMEOUT_SECONDS,
                                   preexec_fn=set_up_child)
        # pexpect's default pauses around sends and closes only slow us down.
        self.child.delaybeforesend = None
        self.child.delayafterclose = 0

    def reads(self, expected):
        """The next bytes written are exactly `expected`."""
        try:
            self.child.expect_exact(expected, timeout=program_run.seconds(TIMEOUT_SECONDS))
        except (pexpect.TIMEOUT, pexpect.EOF):
            self.case.fail(f"waited for {expected!r}, got {shortened(self.child.before)}")
        self.case.assertEqual(self.child.before, b"", "bytes before the expected ones")

    def waits(self):
        """Nothing more arrives for a while: the program sits in its read."""
        self.case.assertEqual(self.child.buffer, b"", "bytes after the prompt")
        try:
            more = self.child.read_nonblocking(4096, timeout=QUIET_SECONDS)
        except pexpect.TIMEOUT:
            return
        except pexpect.EOF:
            self.case.fail("the program ended instead of waiting")
        self.case.fail(f"written while it should wait: {more!r}")

    def reads_then_waits(self, expected):
        self.reads(expected)
        self.waits()

    def type(self, data):
        self.child.send(data)

    def ends(self, status):
        """The program ends with `status`, writing nothing more."""
        try:
            self.child.expect(pexpect.EOF, timeout=program_run.seconds(TIMEOUT_SECONDS))
        except pexpect.TIMEOUT:
            self.case.fail(f"still running; wrote {shortened(self.child.before)}")
        self.case.assertEqual(self.child.before, b"", "bytes written at the end")
        deadline = time.monotonic() + program_run.seconds(TIMEOUT_SECONDS)
        while self.child.isalive():
            if time.monotonic() > deadline:
                self.case.fail("the pty closed but the program did not end")
            time.sleep(0.01)
        self.case.assertIsNone(self.child.signalstatus, "ended by a signal")
        self.case.assertEqual(self.child.exitstatus, status)

    def close(self):
        # The spawned child leads a session of its own (the pty's).
        program_run.kill_group(self.child.pid)
        self.child.close()


def shortened(data):
    """`data` for a failure message: a program that writes without end
    must not make the message as long as its output."""
    if len(data) <= 400:
        return repr(data)
    return f"{data[:200]!r} ... {data[-200:]!r} ({len(data)} bytes)"


class TerminalCase(unittest.TestCase):
    def terminal(self, preexec=None):
        """A new program on a new pty. A case drives one at a time: the one
        before, of an earlier subtest, is closed first."""
        if getattr(self, "term", None):
            self.term.close()
        else:
            self.addCleanup(lambda: self.term.close())
        self.term = Terminal(self, preexec)
        return self.term


class Prompts(TerminalCase):
    def test_each_prompt_waits_with_the_cursor_after_it(self):
        t = self.terminal()
        t.reads_then_waits(menu())
        t.type(b"3\n")
        t.reads_then_waits(up_to_x("AnnounceMultiply"))
        # A number cut short by ^D (the line so far handed over, no line
        # feed) may still go on: the read has not finished, so no Y prompt.
        t.type(b"1.5" + EOF_KEY)
        t.waits()
        t.type(b"\n")
        t.reads_then_waits(text("YPrompt"))
        t.type(b"-4\n")
        t.reads_then_waits(text("BlankLine")
                           + filled("ResultMultiply", "1.500", "-4.000", "-6.000")
                           + closing())
        t.type(b"0\n")
        t.reads_then_waits(menu())
        t.type(b"7\n")
        # The rejected cycle's remaining texts, up to the same answer prompt.
        t.reads_then_waits(rejected_cycle()[len(menu()):])
        t.type(b"1\n")
        t.ends(0)


class TypedLines(TerminalCase):
    def test_one_line_answers_several_prompts(self):
        t = self.terminal()
        t.reads_then_waits(menu())
        t.type(b"1 2 3\n")
        t.reads_then_waits(calculating_cycle("AnnounceAdd", "ResultAdd",
                                             "2.000", "3.000", "5.000")[len(menu()):])
        t.type(b"0 4 9 8 1\n")
        t.reads(calculating_cycle("AnnounceDivide", "ResultDivide",
                                  "9.000", "8.000", "1.125"))
        t.ends(0)

    def test_empty_lines_are_passed_over_whatever_the_line_end(self):
        for end in (b"\n", b"\r\n"):
            with self.subTest(line_end=end):
                t = self.terminal()
                t.reads(menu())
                t.type(end * 3)
                t.waits()
                t.type(b"2" + end)
                t.reads(up_to_x("AnnounceSubtract"))
                t.type(end + b"  " + end)
                t.waits()
                t.type(b"10.25" + end)
                t.reads(text("YPrompt"))
                t.type(b"0.5" + end)
                t.reads_then_waits(text("BlankLine")
                                   + filled("ResultSubtract", "10.250", "0.500", "9.750")
                                   + closing())
                t.type(b"0" + end)
                t.reads_then_waits(menu())
                t.type(EOF_KEY)
                t.ends(0)


# The texts up to each of the four prompts, and what to type to get there.
PROMPTS = {
    "menu": (b"", menu()),
    "X": (b"2\n", menu() + up_to_x("AnnounceSubtract")),
    "Y": (b"2\n5\n", menu() + up_to_x("AnnounceSubtract") + text("YPrompt")),
    "answer": (b"2\n5\n1\n",
               calculating_cycle("AnnounceSubtract", "ResultSubtract",
                                 "5.000", "1.000", "4.000")),
}


class Interrupt(TerminalCase):
    """^C, or SIGINT from elsewhere, while the program waits in a read:
    an ordinary exit with status 1, and nothing written after it."""

    def interrupt(self, t, how):
        if how == "key":
            t.type(INTR)
        else:
            os.kill(t.child.pid, signal.SIGINT)

    def test_at_each_prompt(self):
        for prompt, (keys, shown) in PROMPTS.items():
            for how in ("key", "kill"):
                with self.subTest(prompt=prompt, how=how):
                    t = self.terminal()
                    t.type(keys)
                    t.reads_then_waits(shown)
                    self.interrupt(t, how)
                    t.ends(1)

    def test_with_the_interrupt_blocked_by_the_parent(self):
        # A signal mask inherited with SIGINT blocked must not make ^C do
        # nothing.
        def block():
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})

        for how in ("key", "kill"):
            with self.subTest(how=how):
                t = self.terminal(preexec=block)
                t.reads_then_waits(menu())
                self.interrupt(t, how)
                t.ends(1)

    def test_while_a_long_line_is_being_typed(self):
        for how in ("key", "kill"):
            with self.subTest(how=how):
                t = self.terminal()
                t.reads_then_waits(menu())
                t.type(b"1 " + b"123456789 " * 200)  # no Enter
                t.waits()
                self.interrupt(t, how)
                t.ends(1)


class EndOfInput(TerminalCase):
    """^D at the start of a line, or a line holding only 0x1A, ends the
    input for good: no later read asks the terminal again, though it has
    more to give."""

    def test_at_the_menu(self):
        for end in (EOF_KEY, SUB + b"\n"):
            with self.subTest(end=end):
                t = self.terminal()
                t.reads_then_waits(menu())
                t.type(end + b"1 2 3\n")
                t.ends(0)

    def test_the_end_is_final(self):
        # With nothing more typed, a read that asked again would hang; with
        # lines typed ahead, it would go on calculating.
        for end, typed_ahead in itertools.product((EOF_KEY, SUB + b"\n"),
                                                  (b"", b"3 4 5\n1\n")):
            with self.subTest(end=end, typed_ahead=typed_ahead):
                t = self.terminal()
                t.type(b"1 2 3\n")
                t.reads_then_waits(calculating_cycle("AnnounceAdd", "ResultAdd",
                                                     "2.000", "3.000", "5.000"))
                # "0" handed over without a line feed: the answer read needs
                # one more byte to know the number is complete, and waits.
                t.type(b"0" + EOF_KEY)
                t.waits()
                # The end completes the answer 0, so another cycle starts;
                # its menu read must not ask the terminal again, though a
                # whole line waits there.
                t.type(end + typed_ahead)
                t.reads(menu())
                t.ends(0)


class Faults(TerminalCase):
    """A fault message comes after everything written before it, on a line
    of its own, and the cursor stays after the condition's name."""

    CASES = [
        (b"4 1 0\n", "AnnounceDivide", True, "Zero Divide"),
        (b"4 0 0\n", "AnnounceDivide", True, "Invalid"),
        (b"3 1e200 1e200\n", "AnnounceMultiply", True, "Overflow"),
        (b"1 1e309 2\n", "AnnounceAdd", False, "Overflow"),  # typed X too large
    ]

    def test_message_after_the_dialogue(self):
        for keys, announcement, reached_y, name in self.CASES:
            with self.subTest(keys=keys):
                t = self.terminal()
                t.reads_then_waits(menu())
                t.type(keys)
                shown = up_to_x(announcement)
                if reached_y:
                    shown += text("YPrompt") + text("BlankLine")
                t.reads(shown + fault_message(name))
                t.ends(1)


if __name__ == "__main__":
    support.main()

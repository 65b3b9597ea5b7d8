#!/usr/bin/env python3
"""The program with its standard streams redirected by the shell: files,
closed descriptors, /dev/full, pipes whose reader goes away, a file-size
limit, non-blocking pipes, signals at start-up, inputs far larger than the
memory the program may use.

    python3 tests/terminal/test_streams.py --program build/shisoku

Most runs go through bash, so the redirections are the ordinary shell
ones; "$P" is the program. The non-blocking pipes are made here and handed
to the program directly.
"""

import fcntl
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import support  # noqa: E402
from support import program_run  # noqa: E402
from support import (calculating_cycle, fault_message, menu,  # noqa: E402
                     rejected_cycle, up_to_x)

# Address-space cap for the big inputs, in KiB (ulimit -v). The program is
# static and needs about a megabyte; the inputs are 1 MB to 200 MB. A
# sanitized build reserves terabytes of shadow memory and runs "unlimited".
# Under an emulator the cap is worked out (emulated_memory_cap).
MEMORY_CAP_KIB = os.environ.get("SHISOKU_MEMORY_CAP_KIB")
PROGRAM_HEADROOM_KIB = 16384
BLOCK = 256 * 1024  # standard output is held in blocks of this size
TIMEOUT_SECONDS = 60

ADD_CYCLE = calculating_cycle("AnnounceAdd", "ResultAdd", "1.000", "1.000", "2.000")


def memory_cap_kib():
    global MEMORY_CAP_KIB
    if MEMORY_CAP_KIB is None:
        MEMORY_CAP_KIB = (emulated_memory_cap() if support.RUNNER
                          else PROGRAM_HEADROOM_KIB)
    return MEMORY_CAP_KIB


def emulated_memory_cap():
    """The emulated program shares its address space with qemu, which maps
    some 200 MiB of its own (a 128 MiB translation buffer, a guest stack)
    before the program runs. The cap is the least address space in which
    the emulated program gets through a short session, found by halving,
    plus the same headroom a native program gets: so it still fails a
    program that maps a large input whole."""
    def runs_within(kib):
        return program_run.run(
            ["bash", "-c", 'ulimit -v "$1" && exec "$P" > /dev/null 2>&1',
             "bash", str(kib)], TIMEOUT_SECONDS,
            input=b"1 2 3 1\n", env=dict(os.environ, P=support.PROGRAM)).returncode == 0
    low, high = PROGRAM_HEADROOM_KIB, 4 << 20  # fails, succeeds
    if not runs_within(high):
        raise AssertionError(f"the emulated program fails within {high} KiB")
    while high - low > 256:
        middle = (low + high) // 2
        if runs_within(middle):
            high = middle
        else:
            low = middle
    return high + PROGRAM_HEADROOM_KIB


def many_cycles(count):
    """Input and transcript of `count` additions 1+1, ending with an answer
    0 each time (the caller adds the last line)."""
    return b"1 1 1 0\n" * count, ADD_CYCLE * count


def cycles_for(blocks):
    """How many of those additions write `blocks` output blocks' worth."""
    return int(blocks * BLOCK / len(ADD_CYCLE)) + 1


class Shell(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="shisoku_streams_")
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def file(self, name, data=b""):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def slurp(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def sh(self, script, **popen):
        """Runs `script` in bash, in our directory, with P set to the
        program; returns the finished process."""
        env = dict(os.environ, P=support.PROGRAM, CAP=str(memory_cap_kib()))
        return program_run.run(["bash", "-c", script], TIMEOUT_SECONDS,
                               cwd=self.dir.name, env=env, **popen)

    def assertExit(self, status, expected):
        # bash reports a program killed by signal N as 128+N
        self.assertEqual(status, expected, "exit status (128+N: killed by signal N)")


class OutputToFile(Shell):
    def test_normal_end_writes_every_byte(self):
        # Several blocks' worth, so that block boundaries are crossed.
        text_in, transcript = many_cycles(cycles_for(3.5))
        text_in += b"4 1 8 1\n"
        transcript += calculating_cycle("AnnounceDivide", "ResultDivide",
                                        "1.000", "8.000", "0.125")
        self.assertGreater(len(transcript), 3 * BLOCK)
        self.file("in", text_in)
        run = self.sh('exec "$P" < in > out 2> err')
        self.assertExit(run.returncode, 0)
        self.assertEqual(self.slurp("err"), b"")
        self.assertEqual(self.slurp("out"), transcript)

    def test_fault_loses_what_was_held(self):
        self.file("in", b"1 2 3 0 4 1 0 1\n")
        run = self.sh('exec "$P" < in > out 2> err')
        self.assertExit(run.returncode, 1)
        self.assertEqual(self.slurp("err"), fault_message("Zero Divide"))
        self.assertEqual(self.slurp("out"), b"")

    def test_fault_after_many_blocks_keeps_only_whole_blocks(self):
        text_in, transcript = many_cycles(cycles_for(2.2))
        self.file("in", text_in + b"4 1 0 1\n")
        run = self.sh('exec "$P" < in > out 2> err')
        self.assertExit(run.returncode, 1)
        out = self.slurp("out")
        self.assertEqual(len(out) % BLOCK, 0)
        self.assertGreater(len(out), 0)
        # Only the block being filled is lost.
        self.assertLess(len(transcript) - len(out), BLOCK + len(ADD_CYCLE))
        self.assertEqual(out, transcript[:len(out)])

    def test_interrupt_while_waiting_on_a_pipe(self):
        # Also with SIGINT inherited as ignored, as a program started with &
        # from a script gets it: the program catches it all the same.
        for inherited in (signal.SIG_DFL, signal.SIG_IGN):
            with self.subTest(inherited=inherited):
                with program_run.started(
                        ["bash", "-c", 'exec "$P" > out 2> err'], cwd=self.dir.name,
                        env=dict(os.environ, P=support.PROGRAM), stdin=subprocess.PIPE,
                        preexec=lambda: signal.signal(signal.SIGINT, inherited)) as proc:
                    proc.stdin.write(b"1 2 3 0\n")
                    proc.stdin.flush()
                    wait_in_read(proc)
                    os.kill(proc.pid, signal.SIGINT)
                    status = program_run.wait(proc, TIMEOUT_SECONDS)
                self.assertEqual(status, 1, "exit status (negative: killed by a signal)")
                self.assertEqual(self.slurp("err"), b"")
                self.assertEqual(self.slurp("out"), b"")


def wait_in_read(proc, pipe=None):
    """Returns once the program has taken everything in its input pipe and
    sleeps: with a file as standard output, the only place it can sleep is
    the read of standard input (or its wait for input). Under an emulator
    the process is qemu's, which sleeps there too: only in the program's
    blocking calls. `pipe` is either end of the input pipe, proc.stdin by
    default. Returns at once if the program has ended, for the caller's
    checks to tell."""
    pipe = proc.stdin.fileno() if pipe is None else pipe
    deadline = time.monotonic() + program_run.seconds(TIMEOUT_SECONDS)
    buf = bytearray(4)
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{proc.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            exe = os.readlink(f"/proc/{proc.pid}/exe")
        except OSError:
            exe = ""
        if state == "Z":
            return
        fcntl.ioctl(pipe, termios.FIONREAD, buf)
        if (exe == support.PROCESS_IMAGE and state == "S"
                and int.from_bytes(buf, sys.byteorder) == 0):
            return
        time.sleep(0.01)
    raise AssertionError("the program never came to wait for input")


def read_slowly(fd, most):
    """Everything that comes through the pipe `fd` up to its end, taken in
    small pieces with pauses. Fails on more than `most` bytes, or when the
    end does not come in time."""
    received = bytearray()
    deadline = time.monotonic() + program_run.seconds(TIMEOUT_SECONDS)
    with os.fdopen(fd, "rb", buffering=0) as pipe:
        while len(received) <= most:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                raise AssertionError(f"the pipe did not end in time; {len(received)} bytes came")
            piece = pipe.read(4096)
            if not piece:
                return bytes(received)
            received += piece
            time.sleep(0.001)
    raise AssertionError(f"more than the {most} bytes expected came")


def write_failure(reason):
    """The line the normal end writes when standard output failed."""
    return (os.path.basename(support.PROGRAM).encode()
            + b": cannot write standard output: " + reason + b"\n")


# A full disk: a tmpfs of DISK_KIB mounted on "disk" in a mount namespace
# of the script's own, which goes, mount and all, when the script ends.
# Only root may make one; otherwise a user namespace may grant it.
DISK_KIB = 128
FULL_DISK = ('mkdir -p disk && mount -t tmpfs -o size=%dk shisoku disk && '
             '{ "$P" > disk/out 2> err; s=$?; cp disk/out out; exit $s; }'
             % DISK_KIB)


def mount_namespace():
    """The unshare(1) words that let a script mount, or None where nothing
    may: then the full-disk row cannot be made here."""
    for words in (["unshare", "--mount"],
                  ["unshare", "--user", "--map-root-user", "--mount"]):
        try:
            made = subprocess.run(
                words + ["sh", "-c", "d=$(mktemp -d) && mount -t tmpfs "
                         "shisoku \"$d\"; s=$?; rmdir \"$d\" 2>/dev/null; "
                         "exit $s"], capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            continue
        if made.returncode == 0:
            return " ".join(words)
    return None


# Ways to lose standard output, with the reason the normal end gives (None:
# no line, for a reader that has gone). Standard input is the test's own
# open file, so that how far it was read can be seen afterwards. Every
# write fails (for head, all but the first; for the full disk, all past
# it), and nothing of that may show until the end.
BROKEN_OUTPUTS = {
    "closed": ('exec "$P" >&- 2> err', b"Bad file descriptor"),
    "full device": ('exec "$P" > /dev/full 2> err', b"No space left on device"),
    "reader gone": ('"$P" 2> err | true; exit ${PIPESTATUS[0]}', None),
    "reader closes early":
        ('"$P" 2> err | head -c 100 > /dev/null; exit ${PIPESTATUS[0]}', None),
    # 4 KiB (ulimit -f counts KiB): every write past it fails with EFBIG.
    "file size limit": ('ulimit -f 4 && exec "$P" > out 2> err', b"File too large"),
    "full disk": (FULL_DISK, b"No space left on device"),
}


class BrokenOutput(Shell):
    def run_reading(self, script, data):
        """Runs `script` over `data` as its standard input; returns the
        finished process and how many bytes of the input were read."""
        self.file("in", data)
        with open(self.path("in"), "rb") as given:
            run = self.sh(script, stdin=given)
            return run, os.lseek(given.fileno(), 0, os.SEEK_CUR)

    def test_only_the_normal_end_tells(self):
        # Far more than a pipe holds, so the writes go on after the reader
        # has gone, and more than the disk holds.
        text_in, transcript = many_cycles(cycles_for(4))
        transcript += ADD_CYCLE
        self.assertGreater(len(transcript), DISK_KIB * 1024 + BLOCK)
        sessions = {
            "normal end": (text_in + b"1 1 1 1\n", False),
            "fault": (text_in + b"4 1 0 1\n", True),
        }
        namespace = mount_namespace()
        for output, (script, reason) in BROKEN_OUTPUTS.items():
            if script == FULL_DISK:
                if namespace is None:
                    # No mount can be made here (no root, no user
                    # namespaces): the row is the full device's ENOSPC on
                    # a file held in blocks, which the rows above give
                    # apart. Said, not skipped.
                    print("full disk: no mount namespace here; ENOSPC is "
                          "the full device's row", file=sys.stderr)
                    continue
                script = f"{namespace} bash -c '{script}'"
            for session, (data, faults) in sessions.items():
                with self.subTest(output=output, session=session):
                    good, read_then = self.run_reading(
                        'exec "$P" > good 2> err', data)
                    self.assertExit(good.returncode, 1 if faults else 0)
                    run, read = self.run_reading(script, data)
                    self.assertExit(run.returncode, 1)
                    if faults:
                        error = fault_message("Zero Divide")
                    else:
                        error = b"" if reason is None else write_failure(reason)
                    self.assertEqual(self.slurp("err"), error)
                    self.assertEqual(read, read_then)
                    if output == "full disk" and not faults:
                        # The first block is written as far as the disk
                        # takes it.
                        self.assertEqual(self.slurp("out"),
                                         transcript[:DISK_KIB * 1024])


class FileSizeLimit(Shell):
    def test_the_file_holds_the_output_up_to_the_limit(self):
        # Each block goes out in one write. One that crosses the limit is
        # written up to it (a short write), and the rest of it, like every
        # later block and the last flush, fails with EFBIG: the file holds
        # exactly the limit's worth, and the normal end says why. With the
        # limit on a block boundary below 2.5 blocks of output, the only
        # write that fails is the last flush.
        cases = [  # blocks of output, limit in KiB
            (3.5, 100), (3.5, 2 * BLOCK // 1024), (2.5, 2 * BLOCK // 1024),
            (2.5, 3 * BLOCK // 1024)]
        for blocks, kib in cases:
            with self.subTest(blocks=blocks, limit_kib=kib):
                text_in, transcript = many_cycles(cycles_for(blocks))
                self.file("in", text_in + b"1 1 1 1\n")
                transcript += ADD_CYCLE
                run = self.sh(f'ulimit -f {kib} && exec "$P" < in > out 2> err')
                if len(transcript) > kib * 1024:
                    self.assertExit(run.returncode, 1)
                    self.assertEqual(self.slurp("err"),
                                     write_failure(b"File too large"))
                    self.assertEqual(self.slurp("out"), transcript[:kib * 1024])
                else:
                    self.assertExit(run.returncode, 0)
                    self.assertEqual(self.slurp("err"), b"")
                    self.assertEqual(self.slurp("out"), transcript)


class StandardErrorFails(Shell):
    def test_the_status_alone_tells(self):
        # Standard error on /dev/full or closed as well: the line cannot be
        # written, nothing more is tried, and the status is 1.
        self.file("in", b"1 2 3 1\n")
        for script in ('exec "$P" < in > /dev/full 2> /dev/full',
                       'exec "$P" < in >&- 2>&-'):
            with self.subTest(script=script):
                self.assertExit(self.sh(script).returncode, 1)


class GoodOutputs(Shell):
    def test_normal_end_is_0_with_nothing_on_standard_error(self):
        # The same session to a file, a pipe, /dev/null and a terminal.
        self.file("in", b"1 2 3 0 4 1 8 1\n")
        for script in ('exec "$P" < in > out 2> err',
                       '"$P" < in 2> err | cat > out; exit ${PIPESTATUS[0]}',
                       'exec "$P" < in > /dev/null 2> err'):
            with self.subTest(script=script):
                run = self.sh(script)
                self.assertExit(run.returncode, 0)
                self.assertEqual(self.slurp("err"), b"")


def interrupt_held_back():
    """Runs in the child before exec: SIGINT blocked and already pending,
    as the program's inherited state."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
    os.kill(os.getpid(), signal.SIGINT)


class InterruptAtStartUp(Shell):
    def test_interrupt_pending_before_the_first_instruction(self):
        # A pending signal is kept across exec, so the program starts with
        # an interrupt that came before any of its code ran. It must end
        # with status 1 once the handler is in place and SIGINT unblocked,
        # before anything is written; unblocked before the handler, it would
        # be killed by the signal.
        #
        # A SIGINT sent after spawning with nothing blocked cannot be made
        # deterministic: between exec and the handler's installation the
        # default action holds whatever the program does, and the program
        # often has finished before the signal comes.
        with open(self.path("out"), "wb") as out:
            run = program_run.run([support.PROGRAM], TIMEOUT_SECONDS,
                                  stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, preexec=interrupt_held_back)
        self.assertEqual(run.returncode, 1, "exit status (negative: killed by a signal)")
        self.assertEqual(self.slurp("out"), b"")


class NonBlockingPipes(Shell):
    """O_NONBLOCK on the program's end of a pipe, set by whoever made the
    pipe: "not yet" is neither the end of the input nor a failed write."""

    def test_input_that_comes_later(self):
        # The input arrives in two pieces, each once the program waits.
        transcript = calculating_cycle("AnnounceAdd", "ResultAdd",
                                       "2.000", "3.000", "5.000")
        for blocking in (True, False):
            with self.subTest(blocking=blocking):
                read_end, write_end = os.pipe()
                os.set_blocking(read_end, blocking)
                with open(self.path("out"), "wb") as out, program_run.started(
                        [support.PROGRAM], stdin=read_end, stdout=out,
                        stderr=subprocess.STDOUT) as proc:
                    os.close(read_end)
                    try:
                        for piece in (b"1 2 ", b"3 1\n"):
                            wait_in_read(proc, write_end)
                            os.write(write_end, piece)
                    except BrokenPipeError:
                        pass  # the program has gone; the checks below tell
                    finally:
                        os.close(write_end)
                    status = program_run.wait(proc, TIMEOUT_SECONDS)
                self.assertEqual(status, 0)
                self.assertEqual(self.slurp("out"), transcript)

    def test_output_to_a_slow_reader(self):
        # Standard output and standard error on one non-blocking pipe, read
        # in small pieces with pauses: the program fills the pipe far faster
        # than it is emptied. Every block arrives, and after a fault the
        # message comes behind the whole blocks written before it.
        text_in, transcript = many_cycles(cycles_for(16))
        fault_shown = (transcript + menu() + up_to_x("AnnounceDivide")
                       + support.text("YPrompt") + support.text("BlankLine"))
        self.assertNotEqual(len(fault_shown) % BLOCK, 0)
        whole_blocks = len(fault_shown) // BLOCK * BLOCK
        sessions = {
            "normal end": (text_in + b"1 1 1 1\n", 0, transcript + ADD_CYCLE),
            "fault": (text_in + b"4 1 0 1\n", 1,
                      fault_shown[:whole_blocks] + fault_message("Zero Divide")),
        }
        for session, (data, expected_status, expected) in sessions.items():
            with self.subTest(session=session):
                self.file("in", data)
                read_end, write_end = os.pipe()
                os.set_blocking(write_end, False)
                with open(self.path("in"), "rb") as source, program_run.started(
                        [support.PROGRAM], stdin=source, stdout=write_end,
                        stderr=write_end) as proc:
                    os.close(write_end)
                    received = read_slowly(read_end, len(expected))
                    status = program_run.wait(proc, TIMEOUT_SECONDS)
                self.assertEqual(status, expected_status)
                self.assertEqual(len(received), len(expected))
                self.assertEqual(received, expected)


class NoInput(Shell):
    def test_menu_once_then_a_normal_end(self):
        for name, redirection in {"closed": "<&-", "empty": "< /dev/null",
                                  "directory": "< /"}.items():
            with self.subTest(stdin=name):
                run = self.sh(f'exec "$P" {redirection} > out 2> err')
                self.assertExit(run.returncode, 0)
                self.assertEqual(self.slurp("err"), b"")
                self.assertEqual(self.slurp("out"), menu())


class BigInput(Shell):
    """Inputs far larger than the program may map: it must read them as a
    stream. The cap is set in the subshell that becomes the program."""

    def run_capped(self, generator):
        return self.sh(f'{{ {generator}; }} | ( ulimit -v "$CAP" && exec "$P" > out 2> err )')

    def test_200_megabytes_of_spaces_before_an_operand(self):
        started = time.monotonic()
        run = self.run_capped("printf '3\\n'; head -c 200000000 /dev/zero | tr '\\0' ' '; "
                              "printf '2.5\\n4\\n1\\n'")
        self.assertExit(run.returncode, 0)
        self.assertEqual(self.slurp("err"), b"")
        self.assertEqual(self.slurp("out"),
                         calculating_cycle("AnnounceMultiply", "ResultMultiply",
                                           "2.500", "4.000", "10.000"))
        if os.environ.get("SHISOKU_VERBOSE"):
            print(f"200 MB of spaces: {time.monotonic() - started:.1f} s", file=sys.stderr)

    def test_a_million_digits_at_the_menu(self):
        # 10^999999 is 0 modulo 2^16, and so is any run of its digits that
        # a read may take: every choice read is 0 (rejected) and every
        # answer read is 0 (go on), until the input runs out at a menu or
        # an answer prompt.
        run = self.run_capped("printf 1; head -c 999999 /dev/zero | tr '\\0' 0; echo")
        self.assertExit(run.returncode, 0)
        self.assertEqual(self.slurp("err"), b"")
        out = self.slurp("out")
        cycles = 0
        while out.startswith(rejected_cycle()):
            out = out[len(rejected_cycle()):]
            cycles += 1
        self.assertGreaterEqual(cycles, 1)
        self.assertIn(out, (b"", menu()))

    def test_a_megabyte_of_junk(self):
        junk = random.Random(20240601).randbytes(1 << 20)
        # Whitespace is passed over; the first other byte decides. These
        # cases hold only for a junk whose first such byte starts no number
        # of either kind, which this seed gives.
        first = junk.lstrip(b" \t\n\v\f\r")[:1]
        self.assertNotIn(first, [bytes([c]) for c in b"+-.0123456789eE\x1a"])
        cases = {
            # junk before any choice: a rejected choice, and then no answer
            "at the menu": (b"", rejected_cycle()),
            # junk at an operand: no read could ever store a number again
            "at an operand": (b"2 ", menu() + up_to_x("AnnounceSubtract")),
        }
        for name, (prefix, transcript) in cases.items():
            with self.subTest(name):
                self.file("junk", prefix + junk)
                run = self.sh('( ulimit -v "$CAP" && exec "$P" < junk > out 2> err )')
                self.assertExit(run.returncode, 0)
                self.assertEqual(self.slurp("err"), b"")
                self.assertEqual(self.slurp("out"), transcript)


if __name__ == "__main__":
    support.main()

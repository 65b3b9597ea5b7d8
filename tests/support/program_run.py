"""Starting the program under test so that it cannot outlive its test.

Every Python test that starts the program starts it here (or, on a
pseudo-terminal, with the two pieces a pty spawner needs: bound_files and
kill_group). The child gets a session, and so a process group, of its own,
which holds the program and whatever a shell forks around it; when the
caller is done with it, whether it ended, timed out or the test failed,
the whole group is killed. A shell killed alone would leave the program it
started running, writing on at full speed.

Each file the child writes is bounded by RLIMIT_FSIZE. SIGXFSZ is left as
the child has it, so that a write past the bound kills the child or fails.

SHISOKU_TEST_SECONDS, when set (CTest sets it to the test's own timeout),
is how long the whole test may take: every wait here ends by nine tenths of
it, so that a program that never ends fails each test that starts it, by
name, before CTest kills the whole file and its report with it.
"""

import contextlib
import os
import resource
import signal
import subprocess
import time

# No test writes, or has the program write, a file anywhere near this.
FILE_SIZE_LIMIT = 64 << 20

_STARTED = time.monotonic()
_TEST_SECONDS = os.environ.get("SHISOKU_TEST_SECONDS")
_DEADLINE = (_STARTED + 0.9 * float(_TEST_SECONDS)) if _TEST_SECONDS else None


def seconds(limit):
    """`limit` seconds, or fewer where the test's own time runs out sooner."""
    if _DEADLINE is None:
        return limit
    return max(0.0, min(limit, _DEADLINE - time.monotonic()))


def bound_files():
    """Runs in the child before exec: no file it writes grows past
    FILE_SIZE_LIMIT."""
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    limit = FILE_SIZE_LIMIT if hard == resource.RLIM_INFINITY else min(hard, FILE_SIZE_LIMIT)
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def kill_group(leader):
    """Kills whatever is left of the process group that `leader` leads."""
    try:
        os.killpg(leader, signal.SIGKILL)
    except ProcessLookupError:
        pass  # all of it has ended


@contextlib.contextmanager
def started(args, preexec=None, **popen):
    """subprocess.Popen(args, **popen) in a session of its own, its files
    bounded; `preexec`, if given, also runs in the child before exec. On
    leaving the block, however it is left, the process group is killed and
    the process reaped."""
    def set_up_child():
        bound_files()
        if preexec:
            preexec()

    with subprocess.Popen(args, start_new_session=True, preexec_fn=set_up_child,
                          **popen) as proc:
        try:
            yield proc
        finally:
            kill_group(proc.pid)


def wait(proc, limit):
    """proc.wait(), failing once `limit` seconds (see seconds()) have gone."""
    allowed = seconds(limit)
    try:
        return proc.wait(timeout=allowed)
    except subprocess.TimeoutExpired:
        raise _overdue(proc.args, allowed) from None


def run(args, limit, input=None, preexec=None, **popen):
    """subprocess.run(args, input=input, **popen) through started(): fails
    once `limit` seconds (see seconds()) have gone, the group killed, and
    with EnvironmentFailure when the emulator, not the program, failed."""
    if input is not None:
        popen["stdin"] = subprocess.PIPE
    with started(args, preexec, **popen) as proc:
        allowed = seconds(limit)
        try:
            out, err = proc.communicate(input, timeout=allowed)
        except subprocess.TimeoutExpired:
            raise _overdue(args, allowed) from None
        done = subprocess.CompletedProcess(args, proc.returncode, out, err)
    failure = emulator_failure(args, done.returncode, err)
    if failure:
        raise EnvironmentFailure(
            f"the emulator failed, not the program: {args!r} (status"
            f" {done.returncode}): {failure}")
    return done


class EnvironmentFailure(AssertionError):
    """The run was not the program's: the emulator it runs under failed to
    start it or died. The message names the command."""


def emulator_failure(args, status, err):
    """What Wine or qemu-user itself said or did when the run was its
    failure, not the program's; "" when it was the program's (or its
    standard error was not captured, `err` None). Wine's loader and server
    connection report in lines of their own ("wine: could not load
    kernel32.dll, status c0000135", "wine client error:...") and a Windows
    program never ends by a Unix signal; qemu-user reports a program's own
    fatal signal ("qemu: uncaught target signal"), so a signal without that
    line ended qemu itself. "wine: Unhandled ..." is the program's crash.
    tests/support/program_run.cpp tells them apart the same way."""
    if err is None:
        return ""
    names = [os.path.basename(str(a)) for a in args[:-1]]
    lines = err.decode(errors="replace").splitlines()
    if any(n.startswith("wine") for n in names):
        for line in lines:
            if ((line.startswith("wine: ") and not line.startswith("wine: Unhandled"))
                    or line.startswith(("wine client error", "wineserver", "wine.sh: "))):
                return line
        return f"ended by signal {-status}" if status < 0 else ""
    qemu = [n for n in names if n.startswith("qemu")]
    if qemu:
        program_signal = False
        for line in lines:
            if line.startswith("qemu: uncaught target signal"):
                program_signal = True
            elif line.startswith((qemu[0] + ":", "qemu:")):
                return line
        return f"ended by signal {-status}" if status < 0 and not program_signal else ""
    return ""


def _overdue(args, allowed):
    return AssertionError(f"{args!r} still running after {allowed:.1f} s"
                          f"{'' if seconds(1) else ', when the test ran out of time'}:"
                          " killed, with its process group")

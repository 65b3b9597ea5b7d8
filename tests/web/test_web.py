#!/usr/bin/env python3
"""The web site in headless Chromium, against the native program on a
pseudo-terminal.

    python3 tests/web/test_web.py --site build-web/web --program build/shisoku-utf8 \
        [--screenshot build-web/web-session.png]

Each session is a list of steps: keys typed one by one into the page's
terminal (and written to the pty), a pasted text, Ctrl-C or Ctrl-D. After
each step both sides are left until they wait again (or end). The page's
screen is the text of xterm's rows in the DOM; the native one is what a
terminal emulator (pyte) makes of the pty's bytes, with the pty's own echo
and line editing. The two screens must be the same, row by row, and so must
the exit status. Typed keys reach both sides in the same pieces, so typed-
ahead echo lands in the same place on both screens; a pasted text is echoed
whole before the native program goes on, as the page echoes it.

Widths are checked against the Shift-JIS catalogue: there a character's
byte count is its column count, so each prompt must leave the cursor that
many columns in.
"""

import argparse
import functools
import http.server
import os
import shutil
import signal
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))
import support  # noqa: E402  (the golden catalogue)

try:
    import pexpect
    import pyte
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.chrome.service import Service as ChromeService
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as missing:
    DEBIAN_PACKAGE = {"pexpect": "python3-pexpect", "pyte": "python3-pyte"}
    package = DEBIAN_PACKAGE.get(missing.name, "python3-selenium")
    print(f"FAIL: {missing.name} is not installed; the web tests need "
          f"Debian's {package} (apt-get install {package})")
    sys.exit(1)

COLS, ROWS = 80, 100  # tall enough that no session scrolls
TIMEOUT_SECONDS = 10
QUIET_SECONDS = float(os.environ.get("SHISOKU_QUIET_SECONDS", "0.3"))
SITE_LIMIT_BYTES = 1_000_000
FIRST_SCREEN_LIMIT_MS = 1000

SITE = PROGRAM = SCREENSHOT = None


# --- the steps of a session -------------------------------------------------

def keys(text):
    """Typed one key at a time; "\\r" is Enter, "\\x7f" Backspace."""
    return ("keys", text)


def paste(text):
    """A pasted text; its line feeds become Enter, as xterm sends them."""
    return ("paste", text)


CTRL_C = ("ctrl", "c")
CTRL_D = ("ctrl", "d")


def hands_over(step):
    kind, text = step
    return kind == "ctrl" or "\r" in text or "\n" in text


def pty_bytes(step):
    kind, text = step
    if kind == "ctrl":
        return {"c": b"\x03", "d": b"\x04"}[text]
    if kind == "paste":
        text = text.replace("\r\n", "\r").replace("\n", "\r")
    return text.encode("utf-8")


# --- the native program on a pty, seen through a terminal emulator -----------

class NativeTerminal:
    def __init__(self, rows=ROWS):
        self.screen = pyte.Screen(COLS, rows)
        self.stream = pyte.ByteStream(self.screen)
        # The pty as a terminal leaves it: echo, line editing, ^C as SIGINT,
        # line feeds written as CR LF.
        self.child = pexpect.spawn(PROGRAM, [], encoding=None, echo=True,
                                   dimensions=(rows, COLS), timeout=TIMEOUT_SECONDS)
        self.child.delaybeforesend = None
        self.child.delayafterclose = 0
        self.ended = False

    def settle(self):
        """Takes what comes until the program is quiet (waiting) or ends."""
        while not self.ended:
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=QUIET_SECONDS))
            except pexpect.TIMEOUT:
                return
            except pexpect.EOF:
                self.ended = True

    def send(self, step):
        if step[0] == "paste":
            # The pty echoes a pasted text as it takes it in, and wakes the
            # program at each line end: its answer to one line may come
            # before the echo of the next, as the processors happen to run
            # them. The page echoes the whole text first. For the same order
            # every time, the program is stopped while the pty takes the
            # paste in.
            self.child.kill(signal.SIGSTOP)
            self.wait_until_stopped()
            self.child.send(pty_bytes(step))
            self.settle()  # the echo alone
            self.child.kill(signal.SIGCONT)
        else:
            self.child.send(pty_bytes(step))
        self.settle()

    def wait_until_stopped(self):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while True:
            with open(f"/proc/{self.child.pid}/stat") as stat:
                # The state follows the command name's closing parenthesis.
                if stat.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                    return
            if time.monotonic() > deadline:
                raise AssertionError("the native program did not stop")
            time.sleep(0.001)

    def rows(self):
        return trimmed(self.screen.display)

    def exit_status(self):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while self.child.isalive() and time.monotonic() < deadline:
            time.sleep(0.01)
        self.child.close()
        return self.child.exitstatus

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        self.child.close()


def trimmed(rows):
    rows = [row.rstrip(" ") for row in rows]
    while rows and rows[-1] == "":
        rows.pop()
    return rows


# --- the page -----------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("SHISOKU_CHROMIUM", "/usr/bin/chromium")
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--window-size=900,800", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses root otherwise
    service = ChromeService(
        executable_path=os.environ.get("SHISOKU_CHROMEDRIVER", "/usr/bin/chromedriver"))
    return webdriver.Chrome(options=options, service=service)


class Page:
    def __init__(self, case, rows=ROWS):
        self.case = case
        self.driver = case.driver
        self.driver.get(f"{case.url}?cols={COLS}&rows={rows}")
        self.wait_for(lambda: self.state() in ("waiting", "ended", "failed"))
        self.case.assertEqual(self.state(), "waiting", self.status_text())
        self.settled()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.js("return document.body.dataset.state")

    def waits(self):
        return int(self.js("return document.body.dataset.waits"))

    def status_text(self):
        return self.js("return document.getElementById('status').textContent")

    def wait_for(self, condition):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while not condition():
            if time.monotonic() > deadline:
                self.case.fail(f"page timed out in state {self.state()!r}")
            time.sleep(0.01)

    def settled(self):
        self.driver.execute_async_script(
            "window.shisoku.settled().then(arguments[arguments.length - 1])")

    def textarea(self):
        return self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")

    def send(self, step):
        before = self.waits()
        kind, text = step
        if kind == "keys":
            area = self.textarea()
            for c in text:
                area.send_keys({"\r": Keys.ENTER, "\x7f": Keys.BACKSPACE}.get(c, c))
        elif kind == "paste":
            self.js("""
                const data = new DataTransfer();
                data.setData('text/plain', arguments[1]);
                arguments[0].dispatchEvent(new ClipboardEvent('paste',
                    {clipboardData: data, bubbles: true, cancelable: true}));
            """, self.textarea(), text)
        else:
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(text) \
                .key_up(Keys.CONTROL).perform()
        if hands_over(step):
            self.wait_for(lambda: self.waits() > before or self.state() == "ended")
        self.settled()

    def rows(self):
        # textContent keeps leading spaces (U+3000 too), which .text trims.
        return trimmed(self.js(
            "return Array.from(document.querySelectorAll('.xterm-rows > div'),"
            " row => row.textContent)"))

    def cursor_column(self):
        return self.js("return window.shisoku.term.buffer.active.cursorX")

    def cells(self, row_text_start):
        """(character, width) of each cell of the first buffer row that
        begins with `row_text_start`."""
        return self.js("""
            const buffer = window.shisoku.term.buffer.active;
            for (let y = 0; y < buffer.length; y++) {
              const line = buffer.getLine(y);
              if (!line.translateToString(true).startsWith(arguments[0])) continue;
              const cells = [];
              for (let x = 0; x < line.length; x++) {
                const cell = line.getCell(x);
                if (cell.getWidth() > 0 && cell.getChars() !== '')
                  cells.push([cell.getChars(), cell.getWidth()]);
              }
              return cells;
            }
            return null;""", row_text_start)

    def end(self):
        return (self.js("return document.body.dataset.end"),
                int(self.js("return document.body.dataset.exitStatus")))


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.profile = tempfile.mkdtemp(prefix="shisoku_chromium_")
        cls.driver = start_browser(cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)


def utf8(name):
    """A catalogue text in the UTF-8 the page shows, without its line feed."""
    return support.text(name).decode("shift_jis").rstrip("\n").replace("\uff5e", "\u301c")


def columns(name):
    """A catalogue text's width: its Shift-JIS byte count."""
    return len(support.text(name).rstrip(b"\n"))


# --- the sessions -------------------------------------------------------------

ENTER = "\r"
SESSIONS = {
    # name: (steps, how it ends, exit status)
    "division, then stop": (
        [keys("4" + ENTER), keys("17" + ENTER), keys("16" + ENTER), keys("1" + ENTER)],
        "normal", 0),
    "a wrong choice, Backspace, go on, Ctrl-D": (
        [keys("7" + ENTER), keys("0" + ENTER),
         keys("3"), keys("\x7f"), keys("2" + ENTER),   # 3 typed, taken back: subtract
         keys("10.25" + ENTER), keys("0.5x\x7f" + ENTER),
         keys("0" + ENTER), CTRL_D],
        "normal", 0),
    "several numbers on one line, typed and pasted": (
        [keys("1 2 3" + ENTER), paste("0 3 1.5\n-4\n0\n"), paste("4 9 8 1\n")],
        "normal", 0),
    "a number handed over by Ctrl-D, finished by Enter": (
        [keys("3" + ENTER), keys("1.5"), CTRL_D, keys(ENTER), keys("-4" + ENTER),
         keys("1" + ENTER)],
        "normal", 0),
    "Zero Divide": ([keys("4" + ENTER), keys("1" + ENTER), keys("0" + ENTER)], "fault", 1),
    "Invalid": ([keys("4 0 0" + ENTER)], "fault", 1),
    "Overflow of a product": ([keys("3" + ENTER), keys("1e200" + ENTER),
                               keys("1e200" + ENTER)], "fault", 1),
    "Overflow of a typed number": ([keys("1" + ENTER), keys("1e309" + ENTER)], "fault", 1),
    "Ctrl-C at the X prompt": ([keys("2" + ENTER), CTRL_C], "interrupt", 1),
    "Ctrl-C in a half-typed line at the answer": (
        [keys("2 5 1" + ENTER), keys("12"), CTRL_C], "interrupt", 1),
    "Ctrl-D at the menu": ([CTRL_D], "normal", 0),
}


class SameScreenAsTheTerminal(Browser):
    def test_sessions(self):
        for name, (steps, how, status) in SESSIONS.items():
            with self.subTest(name):
                native = NativeTerminal()
                self.addCleanup(native.close)
                native.settle()
                page = Page(self)
                self.assertEqual(page.rows(), native.rows(), "first screen")
                for number, step in enumerate(steps, 1):
                    native.send(step)
                    page.send(step)
                    self.assertEqual(page.rows(), native.rows(), f"after step {number}: {step}")
                self.assertTrue(native.ended, "the native program is still running")
                self.assertEqual(page.state(), "ended")
                self.assertEqual(page.end(), (how, status))
                self.assertEqual(native.exit_status(), status)


class Widths(Browser):
    def test_each_prompt_leaves_the_cursor_after_its_columns(self):
        page = Page(self)
        self.assertEqual(page.cursor_column(), columns("ChoicePrompt"))
        page.send(keys("7" + ENTER))
        self.assertEqual(page.cursor_column(), columns("AnswerPrompt"))
        # 「1〜4」: the wave dash, like every double-byte character, two cells.
        cells = page.cells(utf8("ChoiceRejected")[:3])
        self.assertIsNotNone(cells)
        self.assertIn(["\u301c", 2], cells)
        self.assertEqual(sum(w for _, w in cells), columns("ChoiceRejected"))
        for name in ("MenuAdd", "ContinueOption", "QuitOption"):
            with self.subTest(name):
                cells = page.cells(utf8(name)[:4])
                self.assertEqual(sum(w for _, w in cells), columns(name))
        # U+3000 leads the choice prompt: two cells, and kept by the DOM text.
        self.assertEqual(page.cells("\u3000")[0], ["\u3000", 2])

    def test_backspace_takes_back_a_double_width_character(self):
        page = Page(self)
        page.send(keys("1" + ENTER))
        x_prompt = page.cursor_column()
        self.assertEqual(x_prompt, columns("XPrompt"))
        page.send(paste("足"))
        self.assertEqual(page.cursor_column(), x_prompt + 2)
        page.send(keys("\x7f"))
        self.assertEqual(page.cursor_column(), x_prompt)
        self.assertEqual(page.rows()[-1], utf8("XPrompt"))
        # The line the program gets holds no trace of it.
        page.send(keys("5" + ENTER))
        page.send(keys("2" + ENTER))
        self.assertIn(
            support.filled("ResultAdd", "5.000", "2.000", "7.000").decode("shift_jis")
            .rstrip("\n"), page.rows())


    def test_backspace_goes_back_over_the_edge_of_a_wrapped_row(self):
        page = Page(self)
        page.send(keys("1" + ENTER))
        digits = "1234567890" * 10  # wraps: 2 + 100 columns on 80-column rows
        page.send(paste(digits))
        self.assertEqual(page.rows()[-2:], [utf8("XPrompt") + digits[:78], digits[78:]])
        for _ in range(30):
            page.send(keys("\x7f"))
        self.assertEqual(page.rows()[-1], utf8("XPrompt") + digits[:70])
        self.assertEqual(page.cursor_column(), columns("XPrompt") + 70)


class Runs(Browser):
    def test_a_new_run_is_a_fresh_program(self):
        page = Page(self)
        # A subtraction and the answer 0, then Ctrl-C at the next menu.
        page.send(keys("2 5 1" + ENTER))
        page.send(keys("0" + ENTER))
        page.send(CTRL_C)
        self.assertEqual(page.end(), ("interrupt", 1))
        status = page.status_text()
        self.assertIn("Ctrl-C", status)
        self.assertIn("exit status 1", status)
        before = page.waits()
        self.driver.find_element(By.ID, "again").click()
        page.wait_for(lambda: page.state() == "waiting" and page.waits() > before)
        page.settled()
        # A fresh program has had no choice and no answer: input that is no
        # number at the menu is a rejected choice (not the subtraction
        # again), and at the answer prompt it ends the dialogue normally
        # (rather than going on as after the answer 0).
        native = NativeTerminal()
        self.addCleanup(native.close)
        native.settle()
        self.assertEqual(page.rows(), native.rows())
        native.send(keys("x" + ENTER))
        page.send(keys("x" + ENTER))
        self.assertEqual(page.rows(), native.rows())
        self.assertIn(utf8("ChoiceRejected"), page.rows())
        self.assertEqual(page.end(), ("normal", 0))
        self.assertEqual(native.exit_status(), 0)
        self.assertIn("ended normally (exit status 0)", page.status_text())

    def test_the_fault_message_has_a_line_of_its_own(self):
        page = Page(self)
        page.send(keys("4 1 0" + ENTER))
        # Typed ahead, so no echo after the prompts. The blank line ends the
        # row; the message's own CR LF makes an empty row and puts it on the
        # next.
        self.assertEqual(page.rows()[-3:],
                         [utf8("XPrompt") + utf8("YPrompt"), "",
                          "Floating exception: Zero Divide"])
        self.assertIn("floating-point fault (exit status 1)", page.status_text())


class Site(Browser):
    def test_small_and_quick(self):
        total = sum(os.path.getsize(os.path.join(root, f))
                    for root, _, files in os.walk(SITE) for f in files)
        print(f"\nsite: {total} bytes", file=sys.stderr)
        self.assertLess(total, SITE_LIMIT_BYTES)
        page = Page(self, rows=24)
        page.wait_for(lambda: self.driver.execute_script(
            "return performance.getEntriesByName('shisoku-first-prompt').length"))
        first = self.driver.execute_script(
            "return performance.getEntriesByName('shisoku-first-prompt')[0].startTime")
        print(f"first prompt {first:.0f} ms after navigation", file=sys.stderr)
        self.assertLess(first, FIRST_SCREEN_LIMIT_MS)
        # Nothing but the site itself was asked for.
        origins = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
        self.assertEqual(set(origins) - {self.url.rstrip("/")}, set())
        if SCREENSHOT:
            for step in (keys("4" + ENTER), keys("17" + ENTER), keys("16" + ENTER),
                         keys("1" + ENTER)):
                page.send(step)
            self.driver.find_element(By.TAG_NAME, "main").screenshot(SCREENSHOT)
            print(f"screenshot: {SCREENSHOT}", file=sys.stderr)


def main():
    global SITE, PROGRAM, SCREENSHOT
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--site", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshot")
    known, rest = parser.parse_known_args()
    SITE = os.path.abspath(known.site)
    PROGRAM = os.path.abspath(known.program)
    SCREENSHOT = known.screenshot and os.path.abspath(known.screenshot)
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        sys.exit(f"{SITE}: no index.html")
    if not os.access(PROGRAM, os.X_OK):
        sys.exit(f"{PROGRAM}: not an executable file")
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

"""What the page's browser tests share (tests/web/test_web.py,
tests/web/test_layout.py): the steps of a session, the native program on a
pseudo-terminal seen through a terminal emulator (pyte), the page driven in
headless Chromium, and a test case with a browser of its own.
"""

import argparse
import functools
import http.server
import os
import pathlib
import re
import shutil
import signal
import sys
import tempfile
import threading
import time
import types
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))
import support  # noqa: E402  (the golden catalogue)

try:
    import pexpect
    import pyte
    from pyte import modes as pyte_modes
    from wcwidth import wcwidth
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.chrome.service import Service as ChromeService
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as missing:
    DEBIAN_PACKAGE = {"pexpect": "python3-pexpect", "pyte": "python3-pyte",
                      "wcwidth": "python3-wcwidth"}
    package = DEBIAN_PACKAGE.get(missing.name, "python3-selenium")
    print(f"FAIL: {missing.name} is not installed; the web tests need "
          f"Debian's {package} (apt-get install {package})")
    sys.exit(1)

COLS, ROWS = 80, 100  # tall enough that no session scrolls
PHONE = {"width": 375, "height": 700, "deviceScaleFactor": 2, "mobile": True}
TIMEOUT_SECONDS = 10
QUIET_SECONDS = float(os.environ.get("SHISOKU_QUIET_SECONDS", "0.3"))
SIZE_LIMIT_BYTES = 1_000_000
FIRST_SCREEN_LIMIT_MS = 1000

# Where the site, the single file, the native program and the screenshots
# are: main() fills it in from the command line.
PATHS = types.SimpleNamespace(site=None, single=None, program=None, screenshots=None)

# What a Japanese input method's characters of a number become on the
# page: the full-width digits, plus, minus, the point, e and E, and the
# ideographic space; the minus key's long vowel marks and the typographic
# minus; the full-stop key's ideographic full stops.
FOLDS = {**{chr(0xFF10 + d): str(d) for d in range(10)},
         "＋": "+", "－": "-", "．": ".", "ｅ": "e", "Ｅ": "E", "\u3000": " ",
         "ー": "-", "ｰ": "-", "−": "-", "。": ".", "｡": "."}


def half_width(text):
    return "".join(FOLDS.get(c, c) for c in text)


# --- the steps of a session -------------------------------------------------

def keys(text):
    """Typed one key at a time; "\\r" is Enter, "\\x7f" Backspace."""
    return ("keys", text)


def paste(text):
    """A pasted text; its line feeds become Enter, as xterm sends them."""
    return ("paste", text)


def touch(key):
    """One of the on-screen keys: "ctrl-c", "ctrl-d" or "enter"."""
    return ("touch", key)


CTRL_C = ("ctrl", "c")
CTRL_D = ("ctrl", "d")
# The menu's first row selected with the mouse, then Ctrl-C: a copy, no
# interrupt.
COPY_A_ROW = ("copy", "")


def hands_over(step):
    kind, text = step
    return kind in ("ctrl", "touch") or "\r" in text or "\n" in text


def pty_bytes(step):
    kind, text = step
    if kind == "ctrl":
        return {"c": b"\x03", "d": b"\x04"}[text]
    if kind == "touch":
        return {"ctrl-c": b"\x03", "ctrl-d": b"\x04", "enter": b"\r"}[text]
    if kind == "copy":
        return b""
    if kind == "paste":
        text = text.replace("\r\n", "\r").replace("\n", "\r")
    return half_width(text).encode("utf-8")


# --- the native program on a pty, seen through a terminal emulator -----------

class WideAtTheEdge:
    """For pyte's screens: drawing a double-width character that would start in the last
    column at the start of the next row, leaving that column empty, as
    xterm and the other terminals people use do (pyte itself draws it half
    outside the row)."""

    def draw(self, data):
        for char in data:
            if (wcwidth(char) == 2 and self.cursor.x == self.columns - 1
                    and pyte_modes.DECAWM in self.mode):
                super().draw(" ")
            super().draw(char)


class Screen(WideAtTheEdge, pyte.Screen):
    pass


class ScrollingScreen(WideAtTheEdge, pyte.HistoryScreen):
    """A Screen that keeps the rows that scroll off the top."""

    def all_rows(self):
        """The rows scrolled off, then the screen's, as text."""
        def text(line):
            chars, wide = [], False
            for x in range(self.columns):
                if not wide:
                    chars.append(line[x].data)
                wide = not wide and wcwidth(line[x].data[0]) == 2
            return "".join(chars)
        return trimmed([text(line) for line in self.history.top] + self.display)


# The native programs not closed yet, for a run stopped from outside (a
# test's timeout) to end them.
LIVE_PROGRAMS = set()


def stopped_from_outside(signum, frame):
    for native in list(LIVE_PROGRAMS):
        native.close()
    os._exit(128 + signum)


class NativeTerminal:
    def __init__(self, cols=COLS, rows=ROWS, scrollback=False):
        self.screen = (ScrollingScreen(cols, rows, history=10000, ratio=1) if scrollback
                       else Screen(cols, rows))
        self.stream = pyte.ByteStream(self.screen)
        # The pty as a terminal leaves it: echo, line editing, ^C as SIGINT,
        # line feeds written as CR LF.
        self.child = pexpect.spawn(PATHS.program, [], encoding=None, echo=True,
                                   dimensions=(rows, cols), timeout=TIMEOUT_SECONDS)
        self.child.delaybeforesend = None
        self.child.delayafterclose = 0
        self.ended = False
        LIVE_PROGRAMS.add(self)

    def settle(self):
        """Takes what comes until the program is quiet (waiting) or ends;
        a program that goes on writing fails the test."""
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while not self.ended:
            if time.monotonic() > deadline:
                raise AssertionError("the native program does not stop writing")
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=QUIET_SECONDS))
            except pexpect.TIMEOUT:
                return
            except pexpect.EOF:
                self.ended = True

    def send(self, step):
        if step[0] == "copy":
            return  # the page hands nothing over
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
        self.close()
        return self.child.exitstatus

    def close(self):
        # The program and anything it started: pexpect makes it the leader
        # of a process group of its own.
        LIVE_PROGRAMS.discard(self)
        if self.child.isalive():
            try:
                os.killpg(self.child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.child.close(force=True)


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


def start_browser(profile, prefs=None):
    """Chromium, with the user's preferences `prefs` (font sizes, say)."""
    options = webdriver.ChromeOptions()
    if prefs:
        options.add_experimental_option("prefs", prefs)
    options.binary_location = os.environ.get("SHISOKU_CHROMIUM", "/usr/bin/chromium")
    # Never --allow-file-access-from-files: the single file must run from
    # disk under the browser's usual rules.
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
    def __init__(self, case, rows=ROWS, cols=COLS, url=None):
        self.case = case
        self.driver = case.driver
        query = "&".join(f"{name}={n}" for name, n in (("rows", rows), ("cols", cols)) if n)
        self.driver.get((url or case.url) + (f"?{query}" if query else ""))
        self.wait_for_prompt()

    def wait_for_prompt(self, waits_before=0):
        self.wait_for(lambda: self.state() in ("waiting", "ended", "failed")
                      and self.waits() > waits_before)
        self.case.assertEqual(self.state(), "waiting", self.status_text())
        self.settled()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.js("return document.body.dataset.state")

    def waits(self):
        return int(self.js("return document.body.dataset.waits"))

    def cols(self):
        return self.js("return window.shisoku.term.cols")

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

    def focused(self):
        return self.js("""const e = document.activeElement;
            return e.id || e.className || e.tagName""")

    def ctrl(self, key, shift=False):
        chain = ActionChains(self.driver).key_down(Keys.CONTROL)
        if shift:
            chain = chain.key_down(Keys.SHIFT)
        chain = chain.send_keys(key)
        if shift:
            chain = chain.key_up(Keys.SHIFT)
        chain.key_up(Keys.CONTROL).perform()

    def select_row(self, index):
        """Drags the mouse over row `index` from its first to its last
        character."""
        left, top, right, bottom = self.js("""
            const row = document.querySelectorAll('.xterm-rows > div')[arguments[0]];
            const range = document.createRange();
            range.selectNodeContents(row);
            const r = range.getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom];""", index)
        y = int((top + bottom) / 2)
        # From inside the first cell to past the last one, in the viewport.
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(left) + 1, y)
        actions.pointer_action.pointer_down()
        actions.pointer_action.move_to_location(int(right) + 4, y)
        actions.pointer_action.pointer_up()
        actions.perform()
        self.case.assertTrue(self.js("return window.shisoku.term.hasSelection()"))

    def watch_copies(self):
        """From now on, the texts the page puts on the clipboard gather in
        window.copied."""
        self.js("""window.copied = [];
            document.addEventListener('copy', event => window.copied.push(
                event.clipboardData.getData('text/plain')));""")

    def copied(self):
        return self.js("return window.copied")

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
        elif kind == "touch":
            self.driver.find_element(By.CSS_SELECTOR, f'#touch-keys [data-key="{text}"]').click()
            self.case.assertIn("xterm-helper-textarea", self.focused())
        elif kind == "copy":
            self.watch_copies()
            self.select_row(1)
            self.ctrl("c")
            self.case.assertEqual(self.copied(), [utf8("MenuAdd")])
            self.case.assertFalse(self.js("return window.shisoku.term.hasSelection()"))
        else:
            self.ctrl(text)
        if hands_over(step):
            self.wait_for(lambda: self.waits() > before or self.state() == "ended")
        self.settled()

    def buffer_rows(self):
        """Every row of the terminal, the scrollback's included."""
        return trimmed(self.js("""
            const buffer = window.shisoku.term.buffer.active, rows = [];
            for (let y = 0; y < buffer.length; y++)
              rows.push(buffer.getLine(y).translateToString(true));
            return rows;"""))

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

    def screenshot(self, name, element=None):
        """The viewport, or one element, into the screenshots folder."""
        if PATHS.screenshots:
            os.makedirs(PATHS.screenshots, exist_ok=True)
            path = os.path.join(PATHS.screenshots, name)
            if element:
                self.driver.find_element(By.CSS_SELECTOR, element).screenshot(path)
            else:
                self.driver.save_screenshot(path)
            print(f"screenshot: {path}", file=sys.stderr)


class Browser(unittest.TestCase):
    prefs = None  # the browser's preferences, for all of a class's tests

    @classmethod
    def setUpClass(cls):
        cls.server = serve(PATHS.site)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.profile = tempfile.mkdtemp(prefix="shisoku_chromium_")
        cls.driver = start_browser(cls.profile, cls.prefs)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def run_session(self, steps, how, status, page_options=None):
        """Types `steps` into a fresh page and into the native program on a
        pty of the page's columns; the screens must match after each."""
        page = Page(self, **(page_options or {}))
        native = NativeTerminal(cols=page.cols())
        self.addCleanup(native.close)
        native.settle()
        self.assertEqual(page.rows(), native.rows(), "first screen")
        for number, step in enumerate(steps, 1):
            native.send(step)
            page.send(step)
            self.assertEqual(page.rows(), native.rows(), f"after step {number}: {step}")
        self.assertTrue(native.ended, "the native program is still running")
        self.assertEqual(page.state(), "ended")
        self.assertEqual(page.end(), (how, status))
        self.assertEqual(native.exit_status(), status)
        return page


def utf8(name):
    """A catalogue text in the UTF-8 the page shows, without its line feed."""
    return support.text(name).decode("shift_jis").rstrip("\n").replace("\uff5e", "\u301c")


def columns(name):
    """A catalogue text's width: its Shift-JIS byte count."""
    return len(support.text(name).rstrip(b"\n"))


def result(name, x, y, z):
    return support.filled(name, x, y, z).decode("shift_jis").rstrip("\n")


def main():
    """Takes the paths from the command line, and runs the tests of the
    calling script."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--site", required=True)
    parser.add_argument("--single", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshots")
    known, rest = parser.parse_known_args()
    PATHS.site = os.path.abspath(known.site)
    PATHS.single = os.path.abspath(known.single)
    PATHS.program = os.path.abspath(known.program)
    PATHS.screenshots = known.screenshots and os.path.abspath(known.screenshots)
    for path in (os.path.join(PATHS.site, "index.html"), PATHS.single):
        if not os.path.isfile(path):
            sys.exit(f"{path}: not found")
    if not os.access(PATHS.program, os.X_OK):
        sys.exit(f"{PATHS.program}: not an executable file")
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, stopped_from_outside)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)

"""What the page's browser tests share (tests/web/test_web.py,
tests/web/test_input.py, tests/web/test_layout.py): the steps of a session,
the native program on a pseudo-terminal seen through a terminal emulator
(pyte), the page driven in one of three engines (--engine: headless
Chromium, headless Firefox over WebDriver BiDi, WebKitGTK's MiniBrowser on
an Xvfb server of its own) behind one set of driver methods, and a test
case with a browser shared by the file's tests.
"""

import argparse
import atexit
import functools
import http.server
import io
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
import urllib.parse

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
PAGE_LOAD_SECONDS = 120  # on a slow connection too
QUIET_SECONDS = float(os.environ.get("SHISOKU_QUIET_SECONDS", "0.3"))
SIZE_LIMIT_BYTES = 1_000_000
FIRST_SCREEN_LIMIT_MS = 1000

# Where the site, the single file, the native program and the screenshots
# are: main() fills it in from the command line.
PATHS = types.SimpleNamespace(site=None, single=None, single_hooked=None, program=None,
                              screenshots=None, node_modules=None)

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


def paste(text, key="ctrl-v"):
    """A text pasted with `key` (or "ctrl-shift-v"), a real paste from the
    clipboard; its line feeds become Enter, as xterm sends them."""
    return ("paste" if key == "ctrl-v" else "paste " + key, text)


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
    if kind.startswith("paste"):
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
    quit_browsers()  # and WebKit's X server with them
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
        if step[0].startswith("paste"):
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

# A script the test server puts first in every page it serves: what the
# page throws, rejects unhandled or writes with console.error gathers in
# window.pageErrors (WebKitWebDriver gives no console log). A resize
# observer whose callback changes a size again (the terminal following its
# box) makes the browser report a "ResizeObserver loop": a notice that the
# rest waits for the next frame, no error of the page's.
ERROR_HOOK = b"""<script>window.pageErrors = [];
addEventListener("error", e => {
  if (!/^ResizeObserver loop/.test(e.message)) pageErrors.push(String(e.message));
});
addEventListener("unhandledrejection", e => pageErrors.push("unhandled: " + e.reason));
{ const write = console.error;
  console.error = (...values) => {
    pageErrors.push(values.join(" "));
    write.apply(console, values);
  }; }
</script>"""


def with_error_hook(html, script=b""):
    return html.replace(b"<head>", b"<head>\n" + ERROR_HOOK + script, 1)


# A slow connection, as a server can make one in every engine: each answer
# waits this long, then comes at this many bytes a second.
SLOW_LATENCY_SECONDS = 0.4
SLOW_BYTES_PER_SECOND = 400_000 // 8


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    cached = True  # whether a browser may keep what it gets
    slow = False
    script = b""  # put in each page after the error hook

    def log_message(self, *args):
        pass

    def end_headers(self):
        if not self.cached:
            self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def send_response(self, *args):
        if self.slow:
            time.sleep(SLOW_LATENCY_SECONDS)  # the network's latency, not a wait
        super().send_response(*args)

    def copyfile(self, source, outputfile):
        if not self.slow:
            return super().copyfile(source, outputfile)
        chunk = SLOW_BYTES_PER_SECOND // 20
        while data := source.read(chunk):
            outputfile.write(data)
            time.sleep(0.05)  # the network's throughput, not a wait

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not path.endswith(".html") or not os.path.isfile(path):
            return super().do_GET()
        with open(path, "rb") as f:
            body = with_error_hook(f.read(), self.script)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.copyfile(io.BytesIO(body), self.wfile)


def serve(site, cached=True, slow=False, script=b""):
    """The site on a port of its own; `cached=False` has every answer say
    no-store, so that no browser's HTTP cache can stand in for the page's
    own; `slow` makes it a slow connection; `script` goes first in every
    page."""
    handler = type("Handler", (QuietHandler,),
                   {"cached": cached, "slow": slow, "script": script})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# What an engine's driver cannot do, and why. A test (or a case of one)
# that needs it runs in the other engines only, and the run says so.
CANNOT = {
    "touch": {
        "firefox": "Firefox 153's WebDriver BiDi has no touch emulation",
        "webkit": "WebKitWebDriver has no touch emulation"},
    "input method": {
        "firefox": "only Chromium's DevTools protocol composes text or inserts it with no key",
        "webkit": "only Chromium's DevTools protocol composes text or inserts it with no key"},
    "synthetic paste": {
        "firefox": "Gecko gives a constructed paste event an empty clipboardData",
        "webkit": "the constructed paste event is Chromium's case (a real paste runs everywhere)"},
    "accessibility tree": {
        "firefox": "WebDriver BiDi reads no accessibility tree",
        "webkit": "WebKitWebDriver reads no accessibility tree"},
    "colour scheme": {
        "firefox": "Firefox 153's WebDriver BiDi cannot emulate prefers-color-scheme",
        "webkit": "WebKitWebDriver cannot emulate prefers-color-scheme"},
    "pinch zoom": {
        "firefox": "Firefox 153's WebDriver BiDi has no page scale",
        "webkit": "WebKitWebDriver has no page scale"},
    "font settings": {
        "firefox": "the font-size settings tested are Chromium's preferences",
        "webkit": "the font-size settings tested are Chromium's preferences"},
    "scripts off": {
        "firefox": "Firefox 153's WebDriver BiDi cannot turn a page's scripts off",
        "webkit": "WebKitWebDriver cannot turn a page's scripts off"},
}
ENGINES = ("chromium", "firefox", "webkit")
ENGINE = types.SimpleNamespace(name="chromium")


def needs(*features):
    """Marks a test (or a class of them) as needing `features` of CANNOT."""
    def mark(thing):
        thing.needs = features
        return thing
    return mark


def can(feature):
    return ENGINE.name not in CANNOT[feature]


class EngineLoader(unittest.TestLoader):
    """Leaves out the tests that need what the engine cannot do, saying
    which and why; nothing is skipped."""

    def getTestCaseNames(self, case_class):
        names = []
        for name in super().getTestCaseNames(case_class):
            missing = [f for f in getattr(case_class, "needs", ())
                       + getattr(getattr(case_class, name), "needs", ()) if not can(f)]
            if missing:
                print(f"not run in {ENGINE.name}: {case_class.__name__}.{name}: "
                      + "; ".join(CANNOT[f][ENGINE.name] for f in missing), file=sys.stderr)
            else:
                names.append(name)
        return names


def key_of(c):
    return {"\r": Keys.ENTER, "\x7f": Keys.BACKSPACE, "\t": Keys.TAB}.get(c, c)


class SeleniumDriver:
    """Chromium and WebKit, through their WebDriver servers."""
    frame = None  # the page's iframe, in WebKit at a small size

    def get(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def type(self, text):
        for c in text:
            ActionChains(self.driver).send_keys(key_of(c)).perform()

    def chord(self, key, ctrl=True, shift=False):
        chain = ActionChains(self.driver)
        if ctrl:
            chain = chain.key_down(Keys.CONTROL)
        if shift:
            chain = chain.key_down(Keys.SHIFT)
        chain = chain.send_keys(key_of(key))
        if shift:
            chain = chain.key_up(Keys.SHIFT)
        if ctrl:
            chain = chain.key_up(Keys.CONTROL)
        chain.perform()

    def click(self, selector):
        self.driver.find_element(By.CSS_SELECTOR, selector).click()

    def drag(self, start, end):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*start)
        actions.pointer_action.pointer_down()
        actions.pointer_action.move_to_location(*end)
        actions.pointer_action.pointer_up()
        actions.perform()

    def screenshot(self, path, selector=None):
        if selector:
            self.driver.find_element(By.CSS_SELECTOR, selector).screenshot(path)
        else:
            self.driver.save_screenshot(path)

    def quit(self):
        self.driver.quit()


class ChromiumDriver(SeleniumDriver):
    def __init__(self, prefs=None):
        self.profile = tempfile.mkdtemp(prefix="shisoku_chromium_")
        options = webdriver.ChromeOptions()
        if prefs:
            options.add_experimental_option("prefs", prefs)
        options.binary_location = os.environ.get("SHISOKU_CHROMIUM", "/usr/bin/chromium")
        # Never --allow-file-access-from-files: the single file must run from
        # disk under the browser's usual rules.
        for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--window-size=900,800", f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses root otherwise
        service = ChromeService(
            executable_path=os.environ.get("SHISOKU_CHROMEDRIVER", "/usr/bin/chromedriver"))
        self.driver = webdriver.Chrome(options=options, service=service)
        self.driver.set_page_load_timeout(PAGE_LOAD_SECONDS)
        self.version = self.driver.capabilities["browserVersion"]

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def viewport(self, size, touch=False):
        """`size` (width, height, scale, mobile) or None for the window's."""
        if size is None:
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)
            self.cdp("Emulation.clearDeviceMetricsOverride")
            return
        self.cdp("Emulation.setDeviceMetricsOverride", **size)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

    def quit(self):
        super().quit()
        shutil.rmtree(self.profile, ignore_errors=True)


class WebKitDriver(SeleniumDriver):
    """MiniBrowser through WebKitWebDriver, on an X server of its own. Its
    window is no narrower than 447 px: a smaller screen is an iframe of
    that size in an empty page, and the driver works inside it."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = f":{display}"
        options = webdriver.WebKitGTKOptions()
        options.binary_location = os.environ.get(
            "SHISOKU_MINIBROWSER", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(
            options=options,
            executable_path=os.environ.get("SHISOKU_WEBKITWEBDRIVER", "/usr/bin/WebKitWebDriver"))
        self.driver.set_window_rect(0, 0, 1000, 1000)
        self.version = self.driver.capabilities["browserVersion"]
        self.size = None

    def get(self, url):
        if self.size is None:
            self.frame = None
            return self.driver.get(url)
        width, height = self.size
        page = (f'<body style="margin:0"><iframe id="page" src="{url}" style="border:0;'
                f'display:block;width:{width}px;height:{height}px"></iframe></body>')
        self.driver.get("data:text/html;charset=utf-8," + urllib.parse.quote(page))
        self.frame = self.driver.find_element(By.ID, "page")
        # Keys go to the focused frame.
        self.js("arguments[0].focus()", self.frame)
        self.driver.switch_to.frame(self.frame)
        deadline = time.monotonic() + PAGE_LOAD_SECONDS
        while self.js("return document.readyState") != "complete":
            if time.monotonic() > deadline:
                raise AssertionError(f"{url} did not load in its frame")
            time.sleep(0.01)

    def viewport(self, size, touch=False):
        self.size = size and (size["width"], size["height"])
        if self.frame is not None and size is not None:
            # The page's frame takes the new size at once.
            self.driver.switch_to.parent_frame()
            self.js("arguments[0].style.width = arguments[1] + 'px';"
                    "arguments[0].style.height = arguments[2] + 'px'", self.frame, *self.size)
            self.driver.switch_to.frame(self.frame)

    def quit(self):
        try:
            super().quit()
        finally:
            self.xvfb.terminate()
            self.xvfb.wait()


class FirefoxDriver:
    """Firefox over WebDriver BiDi, through tests/web/firefox_driver.mjs."""

    def __init__(self):
        self.bridge = subprocess.Popen(
            [os.environ.get("SHISOKU_NODE", "node"), os.path.join(HERE, "firefox_driver.mjs"),
             PATHS.node_modules, os.environ.get("SHISOKU_FIREFOX", "/usr/bin/firefox-esr")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.version = self.call("version")

    def call(self, op, **fields):
        self.bridge.stdin.write(json.dumps({"op": op, **fields}) + "\n")
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise RuntimeError(f"Firefox's driver ended (status {self.bridge.wait()})")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"Firefox: {op}: {answer['error']}")
        return answer["value"]

    def get(self, url):
        self.call("get", url=url)

    def js(self, script, *args):
        return self.call("js", script=script, args=list(args))

    def js_async(self, script, *args):
        return self.call("jsAsync", script=script, args=list(args))

    def type(self, text):
        self.call("type", text=text)

    def chord(self, key, ctrl=True, shift=False):
        self.call("chord", key=key, ctrl=ctrl, shift=shift)

    def click(self, selector):
        self.call("click", selector=selector)

    def drag(self, start, end):
        self.call("drag", **{"from": list(start), "to": list(end)})

    def viewport(self, size, touch=False):
        size = size or {"width": 900, "height": 800, "deviceScaleFactor": 1}
        self.call("viewport", width=size["width"], height=size["height"],
                  scale=size["deviceScaleFactor"])

    def screenshot(self, path, selector=None):
        self.call("screenshot", path=path, selector=selector)

    def quit(self):
        self.bridge.stdin.close()
        try:
            self.bridge.wait(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            self.bridge.kill()


# One browser for all the tests of a file, and one for each set of
# preferences.
BROWSERS = {}


def browser_with(prefs=None):
    key = json.dumps(prefs, sort_keys=True)
    if key not in BROWSERS:
        try:
            BROWSERS[key] = {"chromium": lambda: ChromiumDriver(prefs), "firefox": FirefoxDriver,
                             "webkit": WebKitDriver}[ENGINE.name]()
        except Exception as error:
            print(f"FAIL: {ENGINE.name} could not be started: {error}", file=sys.stderr)
            os._exit(1)
        print(f"{ENGINE.name} {BROWSERS[key].version}", file=sys.stderr)
        if not BROWSERS[key].version:
            raise AssertionError("no browser version")
        if ENGINE.name == "firefox":
            BROWSERS[key].viewport(None)
    return BROWSERS[key]


@atexit.register
def quit_browsers():
    for browser in BROWSERS.values():
        try:
            browser.quit()
        except Exception as error:  # the results are in; say it and go on
            print(f"closing {ENGINE.name}: {error}", file=sys.stderr)


class Page:
    def __init__(self, case, rows=ROWS, cols=COLS, url=None):
        self.case = case
        self.driver = case.driver
        case.check_page_errors()
        query = "&".join(f"{name}={n}" for name, n in (("rows", rows), ("cols", cols)) if n)
        self.driver.get((url or case.url) + (f"?{query}" if query else ""))
        self.wait_for_prompt()

    def wait_for_prompt(self, waits_before=0):
        self.wait_for(lambda: self.state() in ("waiting", "ended", "failed")
                      and self.waits() > waits_before)
        self.case.assertEqual(self.state(), "waiting", self.status_text())
        self.settled()

    def js(self, script, *args):
        return self.driver.js(script, *args)

    def state(self):
        return self.js("return document.body.dataset.state")

    def waits(self):
        return int(self.js("return document.body.dataset.waits"))

    def cols(self):
        return self.js("return window.shisoku.term.cols")

    def status_text(self):
        return self.js("return document.getElementById('status').firstElementChild.textContent")

    def wait_for(self, condition):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while not condition():
            if time.monotonic() > deadline:
                self.case.fail(f"page timed out in state {self.state()!r}")
            time.sleep(0.01)

    def settled(self):
        self.driver.js_async(
            "window.shisoku.settled().then(arguments[arguments.length - 1])")

    def focus_terminal(self):
        if "xterm-helper-textarea" not in self.focused():
            self.js("window.shisoku.term.focus()")
        if "xterm-helper-textarea" not in self.focused():
            # WebKit's frame takes the focus from a click alone.
            self.driver.click("#terminal .xterm-screen")
        self.case.assertIn("xterm-helper-textarea", self.focused())

    def textarea_attribute(self, name):
        return self.js("return document.querySelector('.xterm-helper-textarea')"
                       ".getAttribute(arguments[0])", name)

    def focused(self):
        return self.js("""const e = document.activeElement;
            return e.id || e.className || e.tagName""")

    def ctrl(self, key, shift=False):
        self.driver.chord(key, shift=shift)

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
        self.driver.drag((int(left) + 1, y), (int(right) + 4, y))
        self.case.assertTrue(self.js("return window.shisoku.term.hasSelection()"))

    def watch_copies(self):
        """From now on, the texts the page puts on the clipboard gather in
        window.copied."""
        self.js("""window.copied = [];
            document.addEventListener('copy', event => {
              if (event.target.id !== 'scratch')
                window.copied.push(event.clipboardData.getData('text/plain'));
            });""")

    def copied(self):
        return self.js("return window.copied")

    def paste(self, text, key="ctrl-v"):
        """A real paste: `text` copied with a real Ctrl-C from a text area
        of the test's own, then `key` in the terminal."""
        self.js("""
            let area = document.getElementById('scratch');
            if (!area) {
              area = document.createElement('textarea');
              area.id = 'scratch';
              area.style = 'position: fixed; left: 0; top: 0; width: 4px; height: 4px; opacity: 0';
              document.body.append(area);
            }
            area.value = arguments[0];
            area.focus();
            area.select();""", text)
        self.driver.chord("c")
        self.focus_terminal()
        self.driver.chord("v", shift=key == "ctrl-shift-v")

    def send(self, step):
        before = self.waits()
        kind, text = step
        if kind == "keys":
            self.focus_terminal()
            self.driver.type(text)
        elif kind.startswith("paste"):
            self.paste(text, *kind.split()[1:])
        elif kind == "touch":
            self.driver.click(f'#touch-keys [data-key="{text}"]')
            self.case.assertIn("xterm-helper-textarea", self.focused())
        elif kind == "copy":
            self.watch_copies()
            self.select_row(1)
            self.ctrl("c")
            self.case.assertEqual(self.copied(), [utf8("MenuAdd")])
            self.case.assertFalse(self.js("return window.shisoku.term.hasSelection()"))
        else:
            self.focus_terminal()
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
            path = os.path.join(PATHS.screenshots, f"{ENGINE.name}-{name}"
                                if ENGINE.name != "chromium" else name)
            self.driver.screenshot(path, element)
            print(f"screenshot: {path}", file=sys.stderr)


class Browser(unittest.TestCase):
    prefs = None  # the browser's preferences, for all of a class's tests

    @classmethod
    def setUpClass(cls):
        cls.server = serve(PATHS.site)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.driver = browser_with(cls.prefs)

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.addCleanup(self.check_page_errors)

    def cdp(self, command, **params):
        return self.driver.cdp(command, **params)

    def check_page_errors(self):
        """What the page threw or wrote with console.error, by the hook the
        test server put in it (none in a page from elsewhere)."""
        try:
            errors = self.driver.js("return window.pageErrors || []")
        except Exception:  # no page, or one that is gone
            return
        self.assertEqual(errors, [], "the page reported errors")

    def use_screen(self, size, touch_screen=True):
        """A screen of `size` (width, height, deviceScaleFactor, mobile),
        a touch screen where the engine has one, until the test ends."""
        self.driver.viewport(size, touch_screen and can("touch"))
        self.addCleanup(self.driver.viewport, None)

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
    parser.add_argument("--engine", choices=ENGINES, default="chromium")
    parser.add_argument("--node-modules", help="web/package.json's packages (Firefox's driver)")
    known, rest = parser.parse_known_args()
    ENGINE.name = known.engine
    PATHS.node_modules = known.node_modules and os.path.abspath(known.node_modules)
    if ENGINE.name == "firefox" and not PATHS.node_modules:
        sys.exit("--node-modules is needed for Firefox")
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
    # The single file as users get it, with the test server's error hook.
    hooked = tempfile.mkdtemp(prefix="shisoku_single_")
    atexit.register(shutil.rmtree, hooked, ignore_errors=True)
    PATHS.single_hooked = os.path.join(hooked, "shisoku.html")
    pathlib.Path(PATHS.single_hooked).write_bytes(
        with_error_hook(pathlib.Path(PATHS.single).read_bytes()))
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2,
                  testLoader=EngineLoader())

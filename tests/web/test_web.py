#!/usr/bin/env python3
"""The web site in a browser engine (Chromium, Firefox or WebKit), against
the native program on a pseudo-terminal.

    python3 tests/web/test_web.py [--engine chromium|firefox|webkit] \\
        [--node-modules build-web/npm/node_modules] --site build-web/web \\
        --single build-web/shisoku.html --program build/shisoku-utf8 \\
        [--screenshots build-web/screenshots]

Each session is a list of steps: keys typed one by one into the page's
terminal (and written to the pty), a text pasted from the clipboard with a
real Ctrl-V (or Ctrl-Shift-V), Ctrl-C or Ctrl-D, a touch
key, or a selection copied with Ctrl-C. After each step both sides are left
until they wait again (or end). The page's screen is the text of xterm's
rows in the DOM; the native one is what a terminal emulator (pyte) makes of
the pty's bytes, with the pty's own echo and line editing, on a pty of as
many columns as the page has. The two screens must be the same, row by row,
and so must the exit status. Typed keys reach both sides in the same pieces,
so typed-ahead echo lands in the same place on both screens; a pasted text
is echoed whole before the native program goes on, as the page echoes it.
Where the page's keyboard differs on purpose, the native side gets what the
page hands over: full-width number characters in their ASCII forms, nothing
for a Ctrl-C that copied a selection.

Sessions run at 80 columns on a desktop window and at the columns the page
chooses on a 375 by 700 phone (with a touch screen where the engine has
one). The page is also opened from disk as the single file, reloaded with
the server gone, read through xterm's mirror of the rows (and Chromium's
accessibility tree), driven by keyboard alone, and shown light; what it
throws or reports as an error fails the test.

Widths are checked against the Shift-JIS catalogue: there a character's
byte count is its column count, so each prompt must leave the cursor that
many columns in.
"""

import os
import pathlib
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_fixtures import *  # noqa: E402,F401,F403  (the shared fixtures)
from browser_fixtures import PATHS, can, main, needs  # noqa: E402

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
    # The page's own keyboard: full-width number characters typed and
    # pasted, a full-width letter left alone, a copy that interrupts nothing.
    "full-width digits typed": (
        [keys("４" + ENTER), keys("１７" + ENTER), keys("１６" + ENTER), keys("０" + ENTER),
         keys("３　－２．５ｅ１\u3000４Ｅ－１" + ENTER), keys("１" + ENTER)],
        "normal", 0),
    "full-width characters pasted": (
        [paste("１　２．５Ｅ１　－０．５ｅ０\n＋１\n")], "normal", 0),
    "a full-width letter is no number": ([keys("1" + ENTER), keys("Ａ" + ENTER)], "normal", 0),
    "a selection copied, then Ctrl-C": (
        [keys("2" + ENTER), COPY_A_ROW, keys("5"), CTRL_C], "interrupt", 1),
    # A real paste with Ctrl-V, whole answers in one.
    "a multiplication pasted with Ctrl-V": ([paste("3\n2\n5\n1\n")], "normal", 0),
}


class SameScreenAsTheTerminal(Browser):
    def test_sessions_at_80_columns(self):
        for name, (steps, how, status) in SESSIONS.items():
            with self.subTest(name):
                self.run_session(steps, how, status)

    def test_full_width_digits_give_the_ascii_result(self):
        page = self.run_session(SESSIONS["full-width digits typed"][0], "normal", 0)
        rows = page.rows()
        self.assertIn(result("ResultDivide", "17.000", "16.000", "1.063"), rows)
        self.assertIn(result("ResultMultiply", "-25.000", "0.400", "-10.000"), rows)
        # The echo is the ASCII that was handed over.
        self.assertIn(utf8("XPrompt") + "17", rows)
        self.assertFalse(any(c in "".join(rows) for c in "１７６"))
        page = self.run_session(SESSIONS["full-width characters pasted"][0], "normal", 0)
        self.assertIn(result("ResultAdd", "25.000", "-0.500", "24.500"), page.rows())


class Phone(Browser):
    """A 375 by 700 phone with a touch screen: the columns are the page's
    own choice, and the native program runs with that many."""

    def setUp(self):
        super().setUp()
        self.use_screen(PHONE)

    def no_sideways_scroll(self):
        widths = self.driver.js(
            "return [document.documentElement.scrollWidth, innerWidth]")
        self.assertLessEqual(widths[0], widths[1], "the page scrolls sideways")

    def test_sessions_at_the_phones_width(self):
        digits = "1234567890" * 6
        sessions = {
            "touch keys": ([keys("4"), touch("enter"), keys("17"), touch("enter"),
                            keys("16"), touch("enter"), keys("0"), touch("enter"),
                            keys("2.5"), touch("ctrl-d"), touch("enter"), keys("2"),
                            touch("enter"), keys("1"), touch("enter")], "normal", 0),
            "a long line wraps in the box": (
                [keys("1" + ENTER), keys(digits + ENTER), keys("１" + ENTER),
                 keys("1" + ENTER)], "normal", 0),
            "Ctrl-C by touch": ([keys("3" + ENTER), keys("2"), touch("ctrl-c")],
                                "interrupt", 1),
            "Ctrl-D by touch at the menu": ([touch("ctrl-d")], "normal", 0),
        }
        for name, (steps, how, status) in sessions.items():
            if not can("touch") and any(kind == "touch" for kind, _ in steps):
                continue  # CANNOT["touch"] says why
            with self.subTest(name):
                page = self.run_session(steps, how, status, {"cols": None})
                self.assertTrue(32 <= page.cols() < COLS, page.cols())
                self.no_sideways_scroll()
                if name == "a long line wraps in the box":
                    # The typed line goes on in the next rows, inside the box.
                    rows = page.rows()
                    x_row = next(i for i, row in enumerate(rows)
                                 if row.startswith(utf8("XPrompt") + "123"))
                    self.assertTrue("".join(rows[x_row:]).startswith(utf8("XPrompt") + digits))
                    self.assertEqual(len(rows[x_row]), page.cols())
                    self.assert_inside_the_box(page)

    def assert_inside_the_box(self, page):
        outside = self.driver.js("""
            const box = document.getElementById('terminal').getBoundingClientRect();
            return Array.from(document.querySelectorAll('.xterm-rows > div'), row => {
                const range = document.createRange();
                range.selectNodeContents(row);
                return range.getBoundingClientRect();
              }).filter(r => r.width > 0 && (r.right > box.right || r.left < box.left))
              .length""")
        self.assertEqual(outside, 0, "text outside the terminal's box")

    @needs("touch")
    def test_the_touch_keys_and_the_keyboard(self):
        page = Page(self, rows=24, cols=None)
        self.assertTrue(page.js(
            "return document.getElementById('touch-keys').getBoundingClientRect().height > 0"))
        # The ordinary text keyboard, not a numeric one without - e or space.
        self.assertIsNone(page.textarea_attribute("inputmode"))
        self.no_sideways_scroll()
        page.send(keys("4 17 16 1" + ENTER))
        page.screenshot("web-phone.png")

    def test_below_32_columns_the_font_gets_smaller(self):
        self.use_screen({**PHONE, "width": 240})
        page = Page(self, rows=24, cols=None)
        # At least 32 columns: the font goes down a pixel at a time, so the
        # first size that gives 32 may give a few more, as the engine's
        # glyphs measure.
        self.assertGreaterEqual(page.cols(), 32)
        self.assertLess(page.js("return window.shisoku.term.options.fontSize"), 16)
        self.no_sideways_scroll()
        page.send(keys("1" + ENTER))
        self.assert_inside_the_box(page)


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
        self.assertIn(result("ResultAdd", "5.000", "2.000", "7.000"), page.rows())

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

    def test_the_scrollbar_covers_no_column(self):
        # Ten rows, so that the menu and a few answers scroll.
        page = Page(self, rows=10, cols=None)
        self.assertEqual(page.cols(), COLS)
        page.send(keys("7 0 7 0 7 0" + ENTER))
        self.assertGreater(page.js("return window.shisoku.term.buffer.active.baseY"), 0)
        screen_right, bar_left = page.js("""
            const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
            const bar = document.querySelector('.xterm .scrollbar.vertical').getBoundingClientRect();
            return [screen.right, bar.left];""")
        self.assertGreaterEqual(bar_left, screen_right - 0.5)


class Keyboard(Browser):
    def test_tab_leaves_the_terminal_and_enter_after_the_end_starts_again(self):
        page = Page(self)
        self.assertIn("xterm-helper-textarea", page.focused())
        help_top = page.js(
            "return document.getElementById('help').getBoundingClientRect().top + scrollY")
        page.driver.type("\t")
        self.assertNotIn("xterm-helper-textarea", page.focused())
        page.js("window.shisoku.term.focus()")
        page.send(keys("4 1 0" + ENTER))
        self.assertEqual(page.end(), ("fault", 1))
        self.assertIn("The calculator stopped: division by zero", page.status_text())
        self.assertIn("press Enter or New run to start again", page.status_text())
        # New run appears without moving the help.
        self.assertEqual(page.js("return getComputedStyle(document.getElementById('again'))"
                                 ".visibility"), "visible")
        self.assertEqual(help_top, page.js(
            "return document.getElementById('help').getBoundingClientRect().top + scrollY"))
        # Enter in the terminal starts a new run.
        before = page.waits()
        page.send(keys(ENTER))
        page.wait_for_prompt(before)
        self.assertEqual(page.rows()[-1], utf8("ChoicePrompt"))
        self.assertIn("Waiting for your input", page.status_text())
        page.send(CTRL_C)
        self.assertEqual(page.end(), ("interrupt", 1))
        self.assertIn("Ctrl-C", page.status_text())
        # Tab goes to New run, Shift-Tab back to the terminal; Enter on a
        # focused New run starts a new run.
        page.driver.type("\t")
        self.assertEqual(page.focused(), "again")
        page.driver.chord("\t", ctrl=False, shift=True)
        self.assertIn("xterm-helper-textarea", page.focused())
        page.driver.type("\t")
        before = page.waits()
        page.driver.type(ENTER)
        page.wait_for_prompt(before)
        self.assertEqual(page.rows(), NativeFirstScreen.rows())

    def test_ctrl_c_copies_a_selection_and_interrupts_without_one(self):
        page = Page(self)
        page.watch_copies()
        # Ctrl-Shift-C without a selection: nothing at all.
        page.ctrl("c", shift=True)
        page.settled()
        self.assertEqual((page.state(), page.copied()), ("waiting", []))
        # With one: copied, and the run goes on; Ctrl-Shift-C copies too.
        page.select_row(1)
        page.ctrl("c", shift=True)
        page.select_row(1)
        page.ctrl("c")
        page.settled()
        self.assertEqual(page.copied(), [utf8("MenuAdd")] * 2)
        self.assertEqual(page.state(), "waiting")
        page.send(keys("1" + ENTER))
        self.assertEqual(page.rows()[-1], utf8("XPrompt"))
        # Without a selection, Ctrl-C interrupts.
        page.send(CTRL_C)
        self.assertEqual(page.end(), ("interrupt", 1))
        self.assertEqual(page.rows()[-1], utf8("XPrompt") + "^C")


class NativeFirstScreen:
    """The native program's first screen, taken once."""
    _rows = None

    @classmethod
    def rows(cls):
        if cls._rows is None:
            native = NativeTerminal()
            try:
                native.settle()
                cls._rows = native.rows()
            finally:
                native.close()
        return cls._rows


class Runs(Browser):
    def test_a_new_run_is_a_fresh_program(self):
        page = Page(self)
        # A subtraction and the answer 0, then Ctrl-C at the next menu.
        page.send(keys("2 5 1" + ENTER))
        page.send(keys("0" + ENTER))
        page.send(CTRL_C)
        self.assertEqual(page.end(), ("interrupt", 1))
        self.assertIn("You stopped the calculator with Ctrl-C", page.status_text())
        before = page.waits()
        self.driver.click("#again")
        page.wait_for_prompt(before)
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
        self.assertIn("The calculator finished", page.status_text())

    def test_the_fault_message_has_a_line_of_its_own(self):
        page = Page(self)
        page.send(keys("4 1 0" + ENTER))
        # Typed ahead, so no echo after the prompts. The blank line ends the
        # row; the message's own CR LF makes an empty row and puts it on the
        # next.
        self.assertEqual(page.rows()[-3:],
                         [utf8("XPrompt") + utf8("YPrompt"), "",
                          "Floating exception: Zero Divide"])

    def test_each_fault_in_the_users_words(self):
        for typed, words in (("4 0 0", "an invalid operation"),
                             ("1 1e309", "a number too large")):
            with self.subTest(typed):
                page = Page(self)
                page.send(keys(typed + ENTER))
                self.assertIn(f"The calculator stopped: {words}", page.status_text())


class ScreenReaders(Browser):
    @needs("accessibility tree")
    def test_the_dialogue_reaches_the_accessibility_tree(self):
        page = Page(self, rows=24)
        page.send(keys("4 17 16 1" + ENTER))
        self.assertEqual(page.end(), ("normal", 0))
        self.cdp("Accessibility.enable")
        self.addCleanup(self.cdp, "Accessibility.disable")
        expected = [utf8("MenuAdd"), utf8("MenuDivide"),
                    result("ResultDivide", "17.000", "16.000", "1.063"),
                    "The calculator finished: press Enter or New run to start again."]
        # The terminal mirrors its rows into the tree a little after it draws.
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while True:
            nodes = self.cdp("Accessibility.getFullAXTree")["nodes"]
            texts = {n["name"]["value"] for n in nodes
                     if not n.get("ignored") and n.get("role", {}).get("value") == "StaticText"
                     and n.get("name", {}).get("value")}
            missing = [text for text in expected if text not in texts]
            if not missing or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(missing, [], "not in the accessibility tree")
        roles = {n.get("role", {}).get("value") for n in nodes if not n.get("ignored")}
        self.assertIn("status", roles)
        # Both languages are marked.
        self.assertEqual(page.js("return document.documentElement.lang"), "ja")
        self.assertEqual(page.js("return document.getElementById('status-en').lang"), "en")


    def test_the_mirror_of_the_rows_and_the_live_regions(self):
        # What a screen reader reads in every engine: xterm's mirror of the
        # rows (the rows themselves are hidden from it), its live region,
        # and the page's status.
        page = Page(self, rows=24)
        page.send(keys("4 17 16 1" + ENTER))
        expected = [utf8("MenuAdd"), result("ResultDivide", "17.000", "16.000", "1.063")]
        page.wait_for(lambda: all(text in page.js(
            "return Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'),"
            " row => row.textContent.trimEnd())") for text in expected))
        self.assertEqual(page.js(
            "return document.querySelector('.xterm-rows').getAttribute('aria-hidden')"), "true")
        self.assertEqual(page.js(
            "return document.querySelector('.xterm .live-region').getAttribute('aria-live')"),
            "assertive")
        self.assertEqual(page.js("return document.getElementById('status').getAttribute('role')"),
                         "status")
        self.assertIn("The calculator finished", page.status_text())
        # The status's unseen room is no part of what is read.
        self.assertEqual(set(page.js("""return Array.from(document.querySelectorAll(
            '#status .status-room'), room => room.getAttribute('aria-hidden'))""")), {"true"})


class PageErrors(Browser):
    def test_a_planted_error_is_caught(self):
        page = Page(self, rows=24)
        # As one of the page's own scripts: a driver's script may have its
        # errors hidden (Chromium says "Script error.") or its promises kept.
        page.js("""const script = document.createElement('script');
            script.textContent = "setTimeout(() => { throw new Error('planted'); }, 0);"
              + "Promise.reject(new Error('planted rejection'));"
              + "console.error('planted report');";
            document.head.append(script);""")
        page.wait_for(lambda: len(page.js("return window.pageErrors")) == 3)
        self.assertTrue(all("planted" in error for error in page.js("return window.pageErrors")))
        with self.assertRaises(AssertionError):
            self.check_page_errors()
        page.js("window.pageErrors.length = 0")


class Themes(Browser):
    def colours(self, page):
        return page.js("""
            const rgb = s => s.match(/\\d+/g).slice(0, 3).map(Number);
            const light = c => (c[0] + c[1] + c[2]) / 3 > 128;
            return [light(rgb(getComputedStyle(document.body).backgroundColor)),
                    light(rgb(getComputedStyle(document.querySelector('.xterm-scrollable-element'))
                              .backgroundColor)),
                    light(rgb(getComputedStyle(document.querySelector('.xterm-rows'))
                              .color))];""")

    @needs("colour scheme")
    def test_light_and_dark(self):
        self.addCleanup(self.cdp, "Emulation.setEmulatedMedia", features=[])
        for scheme, expected in (("dark", [False, False, True]),
                                 ("light", [True, True, False])):
            with self.subTest(scheme):
                self.cdp("Emulation.setEmulatedMedia",
                         features=[{"name": "prefers-color-scheme", "value": scheme}])
                page = Page(self, rows=24, cols=None)
                self.assertEqual(self.colours(page), expected)
                for step in (keys("4" + ENTER), keys("17" + ENTER), keys("16" + ENTER),
                             keys("1" + ENTER)):
                    page.send(step)
                # Tall enough for the whole page.
                self.cdp("Emulation.setDeviceMetricsOverride", width=900, height=1400,
                         deviceScaleFactor=1, mobile=False)
                page.screenshot(f"web-{scheme}.png", "body")
                self.cdp("Emulation.clearDeviceMetricsOverride")
        # A change of the system's setting while the page is open.
        self.cdp("Emulation.setEmulatedMedia",
                 features=[{"name": "prefers-color-scheme", "value": "dark"}])
        page.settled()
        self.assertEqual(self.colours(page), [False, False, True])


class Site(Browser):
    def test_small_and_quick(self):
        # As served: without the compressed copies, which a server sends
        # in place of the files.
        total = sum(os.path.getsize(os.path.join(root, f))
                    for root, _, files in os.walk(PATHS.site) for f in files
                    if not f.endswith((".gz", ".br")))
        single = os.path.getsize(PATHS.single)
        print(f"\nsite: {total} bytes; single file: {single} bytes", file=sys.stderr)
        self.assertLess(total, SIZE_LIMIT_BYTES)
        self.assertLess(single, SIZE_LIMIT_BYTES)
        page = Page(self, rows=24)
        page.wait_for(lambda: self.driver.js(
            "return performance.getEntriesByName('shisoku-first-prompt').length"))
        first = self.driver.js(
            "return performance.getEntriesByName('shisoku-first-prompt')[0].startTime")
        print(f"first prompt {first:.0f} ms after navigation", file=sys.stderr)
        self.assertLess(first, FIRST_SCREEN_LIMIT_MS)
        # Nothing but the site itself was asked for.
        origins = self.driver.js(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
        self.assertEqual(set(origins) - {self.url.rstrip("/")}, set())

    def test_the_help_keeps_its_line_breaks(self):
        # Each line of the help's source starts a line on the page (so no
        # sentence is joined to the next by a space): the first character
        # after each line break is drawn below the last one before it.
        page = Page(self, rows=24)
        joined = page.js("""
            const joined = [];
            for (const p of document.querySelectorAll('#help p')) {
              const text = p.firstChild;
              const at = (i, n) => {
                const range = document.createRange();
                range.setStart(text, i);
                range.setEnd(text, i + n);
                const rects = range.getClientRects();
                return rects[rects.length - 1];
              };
              for (const match of text.data.trim().matchAll(/\\n/g)) {
                const i = match.index + text.data.indexOf(text.data.trim()[0]);
                if (at(i + 1, 1).top < at(i - 1, 1).bottom - 0.5)
                  joined.push(text.data.slice(i - 5, i + 5));
              }
            }
            return joined;""")
        self.assertEqual(joined, [])
        self.assertGreater(page.js("""return Array.from(document.querySelectorAll('#help p'),
            p => p.textContent.trim().split('\\n').length - 1).reduce((a, b) => a + b)"""), 10)

    def test_the_licences_are_in_the_site(self):
        page = Page(self, rows=24)
        links = page.js("return Array.from(document.querySelectorAll('footer a'),"
                        " a => a.getAttribute('href'))")
        self.assertEqual(links[:3], ["LICENSE.txt", "xterm-LICENSE.txt",
                                     "addon-fit-LICENSE.txt"])
        for link in links[:3]:
            with self.subTest(link):
                text = pathlib.Path(PATHS.site, link).read_text()
                self.assertIn("Permission is hereby granted", text)


class FromDisk(Browser):
    def test_the_single_file_runs_from_disk(self):
        url = pathlib.Path(PATHS.single_hooked).as_uri()
        self.run_session(SESSIONS["division, then stop"][0], "normal", 0, {"url": url})
        resources = self.driver.js(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertEqual(resources, [])
        self.assertTrue(self.driver.js("return location.protocol") == "file:")
        # Its licences are in it.
        for anchor in ("licence-shisoku", "licence-xterm", "licence-addon-fit"):
            self.assertIn("Permission is hereby granted", self.driver.js(
                "return document.getElementById(arguments[0]).textContent", anchor))

    def test_index_html_from_disk_says_why_it_cannot_run(self):
        self.driver.get(pathlib.Path(PATHS.site, "index.html").as_uri())
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while self.driver.js("return document.body.dataset.state") != "failed":
            self.assertLess(time.monotonic(), deadline, "no message")
            time.sleep(0.01)
        status = self.driver.js(
            "return document.getElementById('status-en').textContent")
        self.assertIn("cannot run opened from a file", status)
        self.assertIn("shisoku.html", status)
        # It fits the build folder and the release's web archive alike.
        self.assertIn("in a build", status)
        self.assertIn("in a release", status)

    @needs("scripts off")
    def test_without_javascript_the_page_says_it_needs_it(self):
        self.cdp("Emulation.setScriptExecutionDisabled", value=True)
        self.addCleanup(self.cdp, "Emulation.setScriptExecutionDisabled", value=False)
        self.driver.get(self.url)
        # What is shown, read without the page's scripts: the text a screen
        # reader gets.
        self.cdp("Accessibility.enable")
        self.addCleanup(self.cdp, "Accessibility.disable")
        texts = [n.get("name", {}).get("value", "")
                 for n in self.cdp("Accessibility.getFullAXTree")["nodes"]
                 if not n.get("ignored")]
        self.assertIn("This calculator needs JavaScript: turn it on to use the page.", texts)


class Offline(Browser):
    def test_reloaded_with_the_server_gone(self):
        # A server of its own, which this test takes down, whose answers no
        # HTTP cache keeps: only the page's own cache can answer.
        server = serve(PATHS.site, cached=False)
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        page = Page(self, rows=24, url=url)
        page.wait_for(lambda: page.js("return navigator.serviceWorker.controller !== null"))
        build = re.search(r'const CACHE = "([^"]+)"',
                          pathlib.Path(PATHS.site, "sw.js").read_text()).group(1)
        self.assertEqual(self.driver.js_async(
            "caches.keys().then(arguments[arguments.length - 1])"), [build])
        server.shutdown()
        server.server_close()
        self.assertFalse(self.driver.js_async("""
            fetch('not-in-the-site.txt').then(() => arguments[0](true),
                                              () => arguments[0](false))"""))
        page = Page(self, rows=ROWS, url=url)
        native = NativeTerminal()
        self.addCleanup(native.close)
        native.settle()
        for step in SESSIONS["division, then stop"][0]:
            native.send(step)
            page.send(step)
        self.assertEqual(page.rows(), native.rows())
        self.assertEqual(page.end(), ("normal", 0))


if __name__ == "__main__":
    main()

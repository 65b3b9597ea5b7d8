#!/usr/bin/env python3
"""The page at every screen size and font setting, in each browser engine.

    python3 tests/web/test_layout.py [--engine chromium|firefox|webkit] \\
        [--node-modules build-web/npm/node_modules] --site build-web/web \\
        --single build-web/shisoku.html --program build/shisoku-utf8 \\
        [--screenshots build-web/screenshots]

Sessions long enough to scroll are compared with the native program on a
pseudo-terminal of the page's columns and rows, the whole buffer with its
scrollback (rows change nothing the program writes). At each screen size
the cursor line, the touch keys and the status must be inside the visual
viewport, and the end of a faulted run may change neither the terminal's
rows nor the place of any part; under each font setting no glyph may be
wider than its cell;
and on a slow connection (a server that answers slowly) nothing may move
when the program starts.
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_fixtures import (  # noqa: E402
    PAGE_LOAD_SECONDS, PATHS, Browser, NativeTerminal, Page, can, keys, main, needs, paste,
    serve, touch)

ENTER = "\r"
# Five sums with their answers, then a division by zero: past 24 rows.
SCROLLING = [keys("1" + ENTER), keys("1 2" + ENTER), keys("0" + ENTER),
             paste("2 7 3\n0\n3 1.5 -4\n0\n"), keys("1 1e3 1e-3 0" + ENTER),
             keys("4 1 0" + ENTER)]


def screen_size(width, height, scale=2, mobile=True):
    return {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile}


class Layout(Browser):
    def compare_scrolled(self, page, native, steps):
        """Each step into both sides; the whole buffers must match."""
        for number, step in enumerate(steps, 1):
            native.send(step)
            page.send(step)
            self.assertEqual(page.buffer_rows(), native.screen.all_rows(),
                             f"after step {number}: {step}")

    def native_for(self, page):
        native = NativeTerminal(cols=page.cols(), rows=page.js("return window.shisoku.term.rows"),
                                scrollback=True)
        self.addCleanup(native.close)
        native.settle()
        self.assertEqual(page.buffer_rows(), native.screen.all_rows(), "first screen")
        return native

    def outside_the_view(self, page, selectors):
        """Which of `selectors` (and "cursor", the cursor's row) are not
        wholly inside the visual viewport."""
        return page.js("""
            const view = visualViewport;
            const rect = name => {
              if (name !== 'cursor') return document.querySelector(name).getBoundingClientRect();
              const rows = document.querySelectorAll('.xterm-rows > div');
              return rows[window.shisoku.term.buffer.active.cursorY].getBoundingClientRect();
            };
            return arguments[0].filter(name => {
              const r = rect(name);
              return r.height === 0 || r.top < view.offsetTop - 0.5
                  || r.bottom > view.offsetTop + view.height + 0.5;
            });""", selectors)

    def no_glyph_wider_than_its_cell(self, page):
        """The cell xterm lays out against the glyphs the browser draws in
        it: a digit's advance, the font's size against the row's height, and
        the text of every row within the row."""
        (cell, row), (glyph, glyph_height), overflowing = page.js("""
            const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
            const rows = Array.from(document.querySelectorAll('.xterm-rows > div'));
            // A digit as the browser draws it in a row, without the letter
            // spacing xterm adds to squeeze glyphs into their cells.
            const probe = document.createElement('span');
            probe.textContent = '0'.repeat(40);
            probe.style.letterSpacing = 'normal';
            rows[0].append(probe);
            const glyph = {width: probe.getBoundingClientRect().width,
                           height: parseFloat(getComputedStyle(probe).fontSize)};
            probe.remove();
            const overflowing = rows.filter(row => {
              const range = document.createRange();
              range.selectNodeContents(row);
              return range.getBoundingClientRect().right > screen.right + 0.5;
            }).length;
            return [[screen.width / window.shisoku.term.cols,
                     screen.height / window.shisoku.term.rows],
                    [glyph.width / 40, glyph.height], overflowing];""")
        self.assertGreaterEqual(cell + 0.01, glyph, "a digit is wider than its cell")
        self.assertGreaterEqual(row + 0.01, glyph_height, "the font is taller than its row")
        self.assertEqual(overflowing, 0, "a row's text is wider than the row")


class AtTwentyFourRows(Layout):
    def test_a_session_that_scrolls_is_the_native_one_scrollback_included(self):
        page = Page(self, rows=24)
        native = self.native_for(page)
        self.compare_scrolled(page, native, SCROLLING)
        self.assertGreater(page.js("return window.shisoku.term.buffer.active.baseY"), 0)
        self.assertEqual(page.end(), ("fault", 1))
        self.assertEqual(native.exit_status(), 1)


class ScreenSizes(Layout):
    SIZES = {  # name: (screen, touch screen)
        "320x568": (screen_size(320, 568), True),
        "375x667": (screen_size(375, 667), True),
        "414x896": (screen_size(414, 896, 3), True),
        "667x375": (screen_size(667, 375), True),
        "768x1024": (screen_size(768, 1024), True),
        # A 1280 by 800 desktop window at 200% zoom: half the px, each two
        # device pixels.
        "zoom-200": (screen_size(640, 400, 2, False), False),
    }

    PLACES = """
        return [window.shisoku.term.rows, window.shisoku.term.cols].concat(
          ['terminal', 'touch-keys', 'end-row', 'help'].map(id => {
            const r = document.getElementById(id).getBoundingClientRect();
            return [r.left, r.top, r.width, r.height].map(Math.round).join(' ');
          }));"""

    def test_the_cursor_the_keys_and_the_status_stay_in_view(self):
        for name, (size, touch_screen) in self.SIZES.items():
            with self.subTest(name):
                self.use_screen(size, touch_screen)
                page = Page(self, rows=None, cols=None)
                shown = ["cursor", "#status"] + (["#touch-keys"] if touch_screen
                                                 and can("touch") else [])
                places = page.js(self.PLACES)
                native = self.native_for(page)
                for step in SCROLLING[:-1]:
                    self.compare_scrolled(page, native, [step])
                    self.assertEqual(self.outside_the_view(page, shown), [], step)
                self.compare_scrolled(page, native, SCROLLING[-1:])
                self.assertEqual(page.end(), ("fault", 1))
                self.assertEqual(self.outside_the_view(page, ["#status", "#again"]), [])
                # The fault's status and New run took the room kept for them:
                # the terminal's rows and every part stayed where they were.
                self.assertEqual(page.js(self.PLACES), places)
                page.screenshot(f"layout-{name}.png")
                self.doCleanups()

    @needs("pinch zoom")
    def test_a_pinch_zoom_keeps_the_rows(self):
        self.use_screen(screen_size(375, 667))
        page = Page(self, rows=None, cols=None)
        size = page.js("return [window.shisoku.term.cols, window.shisoku.term.rows]")
        self.cdp("Emulation.setPageScaleFactor", pageScaleFactor=2)
        self.addCleanup(self.cdp, "Emulation.setPageScaleFactor", pageScaleFactor=1)
        page.settled()
        self.assertEqual(page.js("return visualViewport.scale"), 2)
        self.assertEqual(page.js("return [window.shisoku.term.cols, window.shisoku.term.rows]"),
                         size)

    def test_the_keyboard_coming_up_in_the_middle_of_a_session(self):
        self.use_screen(screen_size(375, 667))
        page = Page(self, rows=None, cols=None)
        native = self.native_for(page)
        rows = page.js("return window.shisoku.term.rows")
        self.compare_scrolled(page, native, SCROLLING[:3])
        # The keyboard leaves 367 px of the 667 in view.
        self.driver.viewport(screen_size(375, 367), can("touch"))
        page.settled()
        self.assertLess(page.js("return window.shisoku.term.rows"), rows)
        shown = ["cursor", "#status"] + (["#touch-keys"] if can("touch") else [])
        self.assertEqual(self.outside_the_view(page, shown), [])
        page.send(keys("2 7"))
        self.assertEqual(self.outside_the_view(page, shown), [])
        page.screenshot("layout-keyboard-up.png")
        native.send(keys("2 7"))
        self.compare_scrolled(page, native, [keys(" 3" + ENTER), keys("1" + ENTER)])
        self.assertEqual(page.end(), ("normal", 0))

    @needs("touch")
    def test_after_the_end_only_enter_is_a_live_touch_key(self):
        self.use_screen(screen_size(375, 667))
        page = Page(self, rows=None, cols=None)
        live = "return Array.from(document.querySelectorAll('#touch-keys button'), b => !b.disabled)"
        self.assertEqual(page.js(live), [True, True, True])
        page.send(touch("ctrl-d"))
        self.assertEqual(page.end(), ("normal", 0))
        self.assertEqual(page.js(live), [False, False, True])
        before = page.waits()
        self.driver.click('#touch-keys [data-key="enter"]')
        page.wait_for_prompt(before)
        self.assertEqual(page.js(live), [True, True, True])

    def test_the_controls_have_japanese_names(self):
        page = Page(self, rows=24)
        self.assertEqual(page.textarea_attribute("aria-label"), "端末の入力")
        self.assertIn("キー", page.js(
            "return document.getElementById('touch-keys').getAttribute('aria-label')"))
        self.assertIn("もう一度", page.js("return document.getElementById('again').textContent"))


@needs("font settings")
class FontSetting:
    """A font setting of the user's (prefs), in a browser of its own; the
    font size the terminal then has where 80 columns fit (size); whether
    the setting is a minimum, below which the font never goes."""

    def test_no_overlap_and_everything_in_view(self):
        for name, size in (("desktop", screen_size(900, 800, 1, False)),
                           ("phone", screen_size(375, 667))):
            with self.subTest(name):
                self.use_screen(size, name == "phone")
                page = Page(self, rows=None, cols=None)
                font_size = page.js("return window.shisoku.term.options.fontSize")
                if name == "desktop" or self.minimum:
                    self.assertEqual(font_size, self.size)
                native = self.native_for(page)
                digits = "1234567890" * 5
                self.compare_scrolled(page, native, [keys("1" + ENTER), keys(digits + ENTER)])
                self.no_glyph_wider_than_its_cell(page)
                self.assertEqual(self.outside_the_view(page, ["cursor"]), [])
                if name == "phone" and self.minimum and self.size >= 24:
                    # 32 columns do not fit at this size: fewer, and the
                    # typed line wraps.
                    self.assertLess(page.cols(), 32)
                    self.assertIn(digits, "".join(page.buffer_rows()))
                elif name == "phone":
                    self.assertGreaterEqual(page.cols(), 32)
                    if not self.minimum:
                        # Only a minimum keeps the font from getting smaller.
                        self.assertLess(font_size, self.size)
                if self.size == 24 and name == "desktop":
                    page.screenshot("layout-minimum-font-24.png")
                self.doCleanups()


class MinimumFontSize18(FontSetting, Layout):
    prefs = {"webkit.webprefs.minimum_font_size": 18}
    size, minimum = 18, True


class MinimumFontSize24(FontSetting, Layout):
    prefs = {"webkit.webprefs.minimum_font_size": 24}
    size, minimum = 24, True


class DefaultFontSize32(FontSetting, Layout):
    prefs = {"webkit.webprefs.default_font_size": 32}
    size, minimum = 32, False


class SlowConnection(Layout):
    # From the first frame on, the place of each part, each time it changes.
    GEOMETRY = b"""<script>
        window.geometries = [];
        const sample = () => {
          if (document.getElementById('help')) {
            const parts = ['terminal', 'touch-keys', 'end-row', 'help'].map(id => {
              const r = document.getElementById(id).getBoundingClientRect();
              return [id, Math.round(r.left), Math.round(r.top), Math.round(r.width),
                      Math.round(r.height)].join(' ');
            }).join(', ');
            const last = window.geometries[window.geometries.length - 1];
            if (!last || last.parts !== parts)
              window.geometries.push({parts, state: document.body.dataset.state});
          }
          if (document.body?.dataset.state !== 'waiting') requestAnimationFrame(sample);
        };
        requestAnimationFrame(sample);</script>"""

    def test_nothing_moves_when_the_program_starts(self):
        self.use_screen(screen_size(375, 667))
        # A server of its own: 400 ms for each answer, then 400 kbit/s;
        # nothing from a cache.
        server = serve(PATHS.site, cached=False, slow=True, script=self.GEOMETRY)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
        deadline = time.monotonic() + PAGE_LOAD_SECONDS
        while self.driver.js("return document.body.dataset.state") != "waiting":
            self.assertLess(time.monotonic(), deadline, "no prompt")
            time.sleep(0.1)
        geometries = self.driver.js("return window.geometries")
        self.assertEqual(geometries[0]["state"], "loading")
        self.assertEqual([g["parts"] for g in geometries], [geometries[0]["parts"]],
                         "the layout moved")


if __name__ == "__main__":
    main()

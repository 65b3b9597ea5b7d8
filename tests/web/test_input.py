#!/usr/bin/env python3
"""The ways text reaches the page, in each browser engine, against the
native program on a pseudo-terminal (the fixtures of browser_fixtures.py):

    python3 tests/web/test_input.py [--engine chromium|firefox|webkit] \\
        [--node-modules build-web/npm/node_modules] --site build-web/web \\
        --single build-web/shisoku.html --program build/shisoku-utf8

Text sent as an input event with no key before it (CDP Input.insertText,
as dictation, character pickers and some soft keyboards send it), composed
by an input method (CDP Input.imeSetComposition, then the commit), and by
Android's path (a keydown of key code 229, then the text); an
autocorrection replacing a word of the typed line; a pasted tab; and a
resize in the middle of a typed line; Ctrl-V and Ctrl-Shift-V, each a real
clipboard paste, and (in Chromium) a constructed paste event. Each must reach the typed line once,
echoed once and folded as typed text is: the screen is compared with the
native program's, given what the page hands over.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_fixtures as web  # noqa: E402  (the browser, the page, the native side)


def insert(text):
    """Text as one input event with no key event: CDP Input.insertText."""
    return ("insert", text)


def compose(text):
    """Text composed by an input method one character at a time, then
    committed."""
    return ("compose", text)


def android(text):
    """Each character as an Android keyboard sends it: keydown 229, the
    text inserted, keyup."""
    return ("android", text)


ENTER = web.keys("\r")


class InputPage(web.Page):
    def send(self, step):
        kind, text = step
        if kind not in ("insert", "compose", "android"):
            return super().send(step)
        before = self.waits()
        self.focus_terminal()
        if kind == "insert":
            self.case.cdp("Input.insertText", text=text)
        elif kind == "compose":
            for n in range(1, len(text) + 1):
                self.case.cdp("Input.imeSetComposition", text=text[:n],
                              selectionStart=n, selectionEnd=n)
            self.case.cdp("Input.insertText", text=text)
        else:
            # In one task, as Android's keyboard delivers it: the keydown
            # first, then the text goes into the text area.
            for c in text:
                self.js("""
                    const area = document.querySelector('.xterm-helper-textarea');
                    const key = type => {
                      const event = new KeyboardEvent(type, {key: 'Unidentified', bubbles: true});
                      Object.defineProperty(event, 'keyCode', {get: () => 229});
                      area.dispatchEvent(event);
                    };
                    key('keydown');
                    document.execCommand('insertText', false, arguments[0]);
                    key('keyup');""", c)
        if "\r" in text:
            self.wait_for(lambda: self.waits() > before or self.state() == "ended")
        # The page takes some of these after a zero timeout, as xterm does:
        # a zero timeout set now runs after theirs.
        self.driver.js_async("setTimeout(arguments[arguments.length - 1], 0)")
        self.settled()

    def resize(self, cols):
        self.js("window.shisoku.term.resize(arguments[0], window.shisoku.term.rows)", cols)
        self.settled()


class Input(web.Browser):
    def session(self, steps, cols=web.COLS):
        """Runs `steps` on a page of `cols` columns and on the native
        program; the screens must match after each step."""
        page = InputPage(self, cols=cols)
        native = web.NativeTerminal(cols=cols)
        self.addCleanup(native.close)
        native.settle()
        for number, step in enumerate(steps, 1):
            native.send(step)
            page.send(step)
            self.assertEqual(page.rows(), native.rows(), f"after step {number}: {step}")
        return page, native

    @web.needs("input method")
    def test_with_the_screen_reader_mode_off_xterm_takes_the_text_alone(self):
        page = InputPage(self)
        page.js("window.shisoku.term.options.screenReaderMode = false")
        page.send(insert("1"))
        page.send(compose("２"))
        page.send(android("3"))
        self.assertEqual(page.rows()[-1], web.utf8("ChoicePrompt") + "123")

    def test_every_way_text_arrives_is_taken_once(self):
        sessions = {
            "input events with no key": [insert("4"), ENTER, insert("17"), ENTER,
                                         insert("16"), ENTER, insert("1"), ENTER],
            "composed by an input method": [compose("４"), ENTER, compose("１７"), ENTER,
                                            compose("１６"), ENTER, compose("１"), ENTER],
            "Android's keydown 229": [android("4"), ENTER, android("17"), ENTER,
                                      android("16"), ENTER, android("1"), ENTER],
            "all of them in one line": [insert("3 "), compose("２"), web.keys(" "),
                                        android("4"), web.paste(" 1\n")],
        }
        for name, steps in sessions.items():
            if not web.can("input method") and any(kind in ("insert", "compose")
                                                   for kind, _ in steps):
                continue  # web.CANNOT["input method"] says why
            with self.subTest(name):
                page, native = self.session(steps)
                self.assertEqual(page.end(), ("normal", 0))
                self.assertEqual(native.exit_status(), 0)

    def test_the_minus_and_full_stop_of_a_japanese_input_method(self):
        # X = -2.5 composed, Y = -1.5 pasted (half-width katakana mode, and
        # the typographic minus for the answer's number).
        for name, steps in {
            "composed": [web.keys("3\r"), compose("ー２。５"), ENTER,
                         compose("ｰ１｡５"), ENTER, web.keys("1\r")],
            "pasted": [web.keys("3\r"), web.paste("ー２。５\nｰ１｡５\n−1\n")],
        }.items():
            if name == "composed" and not web.can("input method"):
                continue  # web.CANNOT["input method"] says why
            with self.subTest(name):
                page, native = self.session(steps)
                self.assertIn(web.result("ResultMultiply", "-2.500", "-1.500", "3.750"),
                              page.rows())
                self.assertEqual(page.end(), ("normal", 0))

    def test_an_autocorrection_replaces_its_word_of_the_line(self):
        page = InputPage(self)
        page.send(web.keys("1\r"))
        page.send(web.keys("2 3x"))
        # The browser's replacement of the last word, as its spelling
        # checker sends it: the word selected, then insertReplacementText.
        page.js("""
            const area = document.querySelector('.xterm-helper-textarea');
            const start = area.value.lastIndexOf(' ') + 1;
            area.setSelectionRange(start, area.value.length);
            const event = new InputEvent('beforeinput', {inputType: 'insertReplacementText',
                data: '30', bubbles: true, cancelable: true});
            if (area.dispatchEvent(event)) area.setRangeText('30', start, area.value.length, 'end');
            area.dispatchEvent(new InputEvent('input', {inputType: 'insertReplacementText',
                data: '30', bubbles: true}));""")
        page.settled()
        self.assertEqual(page.rows()[-1], web.utf8("XPrompt") + "2 30")
        page.send(ENTER)
        page.send(web.keys("1\r"))
        self.assertIn(web.result("ResultAdd", "2.000", "30.000", "32.000"), page.rows())

    def test_a_resize_in_the_middle_of_a_typed_line(self):
        digits = "1234567890" * 5
        x_prompt = web.utf8("XPrompt")
        page = InputPage(self, cols=75)
        page.send(web.keys("1\r"))
        page.send(web.paste(digits))
        self.assertEqual(page.rows()[-1], x_prompt + digits)
        page.resize(39)
        # Drawn again from the prompt at the new width: 2 + 37 columns,
        # then the other 13 digits.
        self.assertEqual(page.rows()[-2:], [x_prompt + digits[:37], digits[37:]])
        for _ in range(20):
            page.send(web.keys("\x7f"))
        self.assertEqual(page.rows()[-1], x_prompt + digits[:30])
        page.send(ENTER)
        # Turned the other way and back: more Backspaces than digits take
        # back the digits alone, the prompt stays, nothing stray is left.
        y_prompt = web.utf8("YPrompt")
        page.resize(75)
        page.send(web.paste(digits))
        page.resize(39)
        self.assertEqual(page.rows()[-2:], [y_prompt + digits[:37], digits[37:]])
        for _ in range(55):
            page.send(web.keys("\x7f"))
        self.assertEqual((page.rows()[-1], page.cursor_column()), (y_prompt, len(y_prompt)))
        # A pasted tab goes to the next tab stop, and Backspace takes its
        # whole width back.
        page.send(web.paste("1\t2"))
        self.assertEqual(page.cursor_column(), 9)
        for _ in range(5):
            page.send(web.keys("\x7f"))
        self.assertEqual((page.rows()[-1], page.cursor_column()), (y_prompt, len(y_prompt)))
        for step in (web.keys("1\r"), web.keys("1\r")):
            page.send(step)
        # The same screen as the native program at 39 columns given the same
        # keys without the resizes and the line taken back whole (a
        # terminal driver does not take back over a row's edge): the
        # program read the 30 digits, and nothing of the Y line's 50.
        native = web.NativeTerminal(cols=39)
        self.addCleanup(native.close)
        native.settle()
        for step in (web.keys("1\r"), web.keys(digits[:30] + "\r"), web.paste("1\t2"),
                     web.keys("\x7f" * 5), web.keys("1\r"), web.keys("1\r")):
            native.send(step)
        self.assertEqual(page.rows(), native.rows())
        self.assertEqual(page.end(), ("normal", 0))

    def test_turning_the_phone_keeps_the_typed_line(self):
        # The columns the page chooses itself, as the window narrows.
        digits = "1234567890" * 6
        x_prompt = web.utf8("XPrompt")
        self.use_screen({"width": 900, "height": 800, "deviceScaleFactor": 1, "mobile": False},
                        touch_screen=False)
        page = InputPage(self, cols=None)
        page.send(web.keys("1\r"))
        page.send(web.paste(digits))
        self.assertEqual(page.rows()[-1], x_prompt + digits)
        self.use_screen(web.PHONE)
        page.wait_for(lambda: page.cols() < web.COLS)
        page.settled()
        cols = page.cols()
        self.assertEqual(page.rows()[-2:], [(x_prompt + digits)[:cols], (x_prompt + digits)[cols:]])
        page.send(web.keys("\x7f" * 65))
        self.assertEqual(page.rows()[-1], x_prompt)

    def test_every_paste_key_pastes(self):
        # Ctrl-V and Ctrl-Shift-V, each a real paste of a clipboard that a
        # real Ctrl-C filled; Ctrl-V is no byte 0x16 in the typed line.
        page, native = self.session([web.keys("3\r"), web.paste("2\n"),
                                     web.paste("5\n", key="ctrl-shift-v")])
        self.assertIn(web.result("ResultMultiply", "2.000", "5.000", "10.000"), page.rows())

    @web.needs("synthetic paste")
    def test_a_constructed_paste_event(self):
        page, native = self.session([web.keys("1\r")])
        page.js("""
            const data = new DataTransfer();
            data.setData('text/plain', '2 3\\n');
            document.querySelector('.xterm-helper-textarea').dispatchEvent(new ClipboardEvent(
                'paste', {clipboardData: data, bubbles: true, cancelable: true}));""")
        page.wait_for(lambda: page.waits() > 2)
        page.settled()
        native.send(web.paste("2 3\n"))
        self.assertEqual(page.rows(), native.rows())

    def test_a_pasted_tab_as_the_native_terminal_shows_it(self):
        # A tab taken back, so that X is 25; X and Y on one line, a tab
        # between them; a tab at the start of the answer's line.
        page, native = self.session([web.keys("1\r"), web.paste("2\t"), web.keys("\x7f"),
                                     web.paste("5\t3\n"), web.keys("\x7f"), web.paste("\t1\n")])
        self.assertIn(web.result("ResultAdd", "25.000", "3.000", "28.000"), page.rows())
        self.assertEqual(page.end(), ("normal", 0))


if __name__ == "__main__":
    web.main()

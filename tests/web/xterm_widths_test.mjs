// The page's one use of xterm.js's insides (web/xterm_widths.js), against
// the xterm the lock file installs: a new xterm that moves its width tables
// fails here, by name, before any browser runs.
//
//   SHISOKU_SITE=build-web/web node --test tests/web/xterm_widths_test.mjs
import assert from "node:assert/strict";
import { resolve } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

const site = resolve(process.env.SHISOKU_SITE ?? "build-web/web");
const { Terminal } = await import(pathToFileURL(`${site}/xterm.mjs`));
const { characterWidth } = await import(pathToFileURL(`${site}/xterm_widths.js`));

test("the installed xterm has the width tables the page reads", () => {
  const width = characterWidth(new Terminal());
  // An ASCII digit, a kanji and the full-width punctuation of the menu, the
  // ideographic space and the wave dash: one column, then two.
  const cases = [["7", 1], ["型", 2], ["：", 2], ["\u3000", 2], ["\u301c", 2]];
  for (const [character, columns] of cases) {
    assert.equal(width(character), columns, `U+${character.codePointAt(0).toString(16)}`);
  }
});

test("a terminal without them stops the page, naming what moved", () => {
  for (const insides of [{}, { _core: {} }, { _core: { unicodeService: {} } }]) {
    assert.throws(() => characterWidth(insides), /term\._core\.unicodeService\.wcwidth/);
  }
});

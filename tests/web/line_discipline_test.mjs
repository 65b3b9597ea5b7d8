// The page's line discipline (web/line_discipline.js) alone: what it hands
// the program and what it echoes, for the folds of a Japanese input
// method's characters, a tab, and a replacement of part of the line.
//
//   node --test tests/web/line_discipline_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";
import { LineDiscipline } from "../../web/line_discipline.js";

// A discipline whose screen is a list of what it did.
function discipline() {
  const screen = [];
  const d = new LineDiscipline({
    echo: text => screen.push(text),
    width: c => (c >= "\u1100" ? 2 : 1),
    interrupt: () => screen.push("interrupt"),
    startLine: () => screen.push("start"),
    redrawLine: text => screen.push(["redraw", text]),
  });
  const handedOver = () => Buffer.concat(d.handedOver).toString();
  return { d, screen, handedOver };
}

test("the folds: typed and pasted, as the ASCII character", () => {
  const cases = [
    // typed, handed over
    ["ー２。５", "-2.5"],          // hiragana mode: the long vowel mark, the ideographic full stop
    ["ｰ1｡5", "-1.5"],            // half-width katakana mode
    ["−3", "-3"],                // the typographic minus
    ["０１２３４５６７８９", "0123456789"],
    ["＋１．５ｅ－３Ｅ２", "+1.5e-3E2"],
    ["1\u30002", "1 2"],         // the ideographic space
    ["Ａ、「ｰ」〜～", "Ａ、「-」〜～"],  // nothing else changes
  ];
  for (const [typed, expected] of cases) {
    for (const pieces of [[...typed], [typed]]) {  // key by key, and pasted
      const { d, screen, handedOver } = discipline();
      for (const piece of pieces) d.input(piece);
      d.input("\r");
      assert.equal(handedOver(), `${expected}\n`, typed);
      assert.equal(screen.filter(s => typeof s === "string" && s !== "start").join(""),
                   `${expected}\r\n`, typed);
    }
  }
});

test("a folded character is taken back as one column", () => {
  const { d, screen, handedOver } = discipline();
  d.input("２ー\x7f\x7f5\r");
  assert.equal(handedOver(), "5\n");
  assert.deepEqual(screen, ["start", "2", "-", "\b \b", "\b \b", "start", "5", "\r\n"]);
});

test("a tab is handed over as a tab, and taken back by drawing the line again", () => {
  const { d, screen, handedOver } = discipline();
  d.input("1\t2");
  d.input("\x7f\x7f");
  assert.deepEqual(screen, ["start", "1", "\t", "2", "\b \b", ["redraw", "1"]]);
  d.input("\t3\x15");  // Ctrl-U over a tab: one redraw of nothing
  assert.deepEqual(screen.slice(6), ["\t", "3", ["redraw", ""]]);
  d.input("\t4\r");
  assert.equal(handedOver(), "\t4\n");
});

test("a replacement changes its range of the line, never what came before it", () => {
  const cases = [
    // line typed, [after, count, text], the line then
    ["12 3O", [0, 2, "30"], "12 30"],
    ["1 2x 4", [2, 2, "２"], "1 2 4"],        // folded as typed
    ["5", [0, 4, "7"], "7"],                   // a range from before the line: cut at its start
    ["5", [3, 2, "7"], "75"],                  // wholly before the line: at its start
    ["8", [0, 1, "a\rb\x03"], "ab"],           // no control characters
  ];
  for (const [typed, [after, count, text], expected] of cases) {
    const { d, screen, handedOver } = discipline();
    d.input(typed);
    d.replace(after, count, text);
    assert.deepEqual(screen.at(-1), ["redraw", expected], typed);
    d.input("\r");
    assert.equal(handedOver(), `${expected}\n`);
  }
  // On an empty line, the text is typed.
  const { d, screen } = discipline();
  d.replace(0, 0, "ー1");
  assert.deepEqual(screen, ["start", "-", "1"]);
});

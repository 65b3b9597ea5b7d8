// The terminal's font and size: columns follow the box, 80 where they fit,
// fewer on a narrow screen, never fewer than 32 (the menu's longest line is
// 30 columns, and the choice is typed after it): narrower boxes get a
// smaller font instead. ?cols= and ?rows= fix the size (the tests use them).
import { FitAddon } from "./addon-fit.mjs";

const params = new URLSearchParams(location.search);
const size = name => {
  const n = Number.parseInt(params.get(name) ?? "", 10);
  return n >= 10 && n <= 500 ? n : null;
};

const MOST_COLUMNS = 80;
const FEWEST_COLUMNS = 32;
const ROWS = 24;
export const FONT_SIZE = 16;
const SMALLEST_FONT_SIZE = 7;
const fixedColumns = size("cols");

export const INITIAL_COLUMNS = fixedColumns ?? MOST_COLUMNS;
export const INITIAL_ROWS = size("rows") ?? ROWS;

// Monospace fonts that have the Japanese characters, whichever the system
// has; the page ships none.
export const FONTS = [
  '"Noto Sans Mono CJK JP"', '"Source Han Mono"', '"IPAGothic"',
  '"IPAexGothic"', '"VL Gothic"', '"TakaoGothic"', '"MS Gothic"',
  '"Osaka-Mono"', '"BIZ UDGothic"', "monospace",
].join(", ");

// Keeps the terminal, opened in `box`, fitted to the box from now on. The
// fit add-on keeps the scrollbar's width free at the right, so it never
// covers a column.
export function followTheBox(term, box) {
  const fit = new FitAddon();
  term.loadAddon(fit);

  function layout() {
    if (fixedColumns) return;
    let fontSize = FONT_SIZE;
    const fits = () => fit.proposeDimensions()?.cols ?? MOST_COLUMNS;
    if (term.options.fontSize !== fontSize) term.options.fontSize = fontSize;
    while (fits() < FEWEST_COLUMNS && fontSize > SMALLEST_FONT_SIZE) {
      term.options.fontSize = --fontSize;
    }
    const cols = Math.min(MOST_COLUMNS, Math.max(FEWEST_COLUMNS, fits()));
    if (cols !== term.cols) term.resize(cols, term.rows);
  }

  // The page is no wider than 80 columns of the terminal at its usual font
  // (or the columns ?cols= asks for).
  function widestPage() {
    const screen = term.element.querySelector(".xterm-screen");
    const cell = screen.getBoundingClientRect().width / term.cols;
    if (!(cell > 0) || term.options.fontSize !== FONT_SIZE) return;
    const boxStyle = getComputedStyle(box);
    const frame = box.offsetWidth - box.clientWidth + parseFloat(boxStyle.paddingLeft)
        + parseFloat(boxStyle.paddingRight);
    const scrollbar = term.options.overviewRuler?.width || 14;
    const main = document.querySelector("main");
    const mainStyle = getComputedStyle(main);
    main.style.maxWidth = `${Math.ceil(INITIAL_COLUMNS * cell + scrollbar + frame + 1)
        + parseFloat(mainStyle.paddingLeft) + parseFloat(mainStyle.paddingRight)}px`;
  }

  widestPage();
  layout();
  new ResizeObserver(() => layout()).observe(box);
  document.fonts?.ready.then(() => { widestPage(); layout(); });
}

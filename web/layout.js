// The terminal's font and size. The font is the size the browser renders
// in the terminal's box: the page's 1rem, which follows the user's default
// font size, or the user's minimum font size when that is larger. Columns
// follow the box's width, 80 where they fit, fewer on a narrow screen,
// never fewer than the menu's widest line and the choice typed after it
// (the build writes that width, menu_columns.js, from the program's own
// menu): narrower boxes get a smaller font instead,
// down to 7 px or to the user's minimum, below which the columns are fewer
// and lines wrap. Rows follow the box's height, which the style sheet
// gives from the visible height. ?cols= and ?rows= fix the size (the tests
// use them).
import { FitAddon } from "./addon-fit.mjs";
import { MENU_COLUMNS } from "./menu_columns.js";

const params = new URLSearchParams(location.search);
const size = name => {
  const n = Number.parseInt(params.get(name) ?? "", 10);
  return n >= 10 && n <= 500 ? n : null;
};

const MOST_COLUMNS = 80;
const FEWEST_COLUMNS = MENU_COLUMNS + 2;  // the choice, and the cursor after it
const USUAL_ROWS = 24;
const FEWEST_ROWS = 4;
const SMALLEST_FONT_SIZE = 7;
const fixedColumns = size("cols");
const fixedRows = size("rows");
if (fixedRows) document.documentElement.dataset.fixedRows = "";

export const INITIAL_COLUMNS = fixedColumns ?? MOST_COLUMNS;
export const INITIAL_ROWS = fixedRows ?? USUAL_ROWS;

// The size in px the browser renders for text asked at `px` in `box`.
function rendered(box, px) {
  const probe = document.createElement("span");
  probe.style.fontSize = `${px}px`;
  box.append(probe);
  const size = parseFloat(getComputedStyle(probe).fontSize);
  probe.remove();
  return size;
}

// The part of the window a phone's keyboard covers, from the visual
// viewport, for the style sheet. A pinch zoom shows less of the page at
// a larger scale, and covers nothing.
function followTheKeyboard() {
  const view = window.visualViewport;
  if (!view) return;
  const inset = () => {
    const covered = Math.max(0, Math.round(innerHeight - view.height * view.scale));
    document.documentElement.style.setProperty("--keyboard-inset", `${covered}px`);
  };
  view.addEventListener("resize", inset);
  inset();
}

// Keeps the terminal, opened in `box`, fitted to the box from now on. The
// fit add-on keeps the scrollbar's width free at the right, so it never
// covers a column.
export function followTheBox(term, box) {
  const fit = new FitAddon();
  term.loadAddon(fit);

  const setFontSize = px => {
    if (term.options.fontSize !== px) term.options.fontSize = px;
  };
  const proposed = () => fit.proposeDimensions() ?? { cols: term.cols, rows: term.rows };

  function layout() {
    const usual = parseFloat(getComputedStyle(box).fontSize);
    setFontSize(usual);
    widestPage();
    let fontSize = usual;
    let fewest = FEWEST_COLUMNS;
    while (!fixedColumns && proposed().cols < FEWEST_COLUMNS) {
      const smaller = fontSize - 1;
      if (smaller < SMALLEST_FONT_SIZE) break;
      if (rendered(box, smaller) > smaller) {
        fewest = 1;  // the user's minimum font size: fewer columns, and lines wrap
        break;
      }
      setFontSize(fontSize = smaller);
    }
    const fits = proposed();
    const cols = fixedColumns ?? Math.min(MOST_COLUMNS, Math.max(fewest, fits.cols));
    const rows = fixedRows ?? Math.max(FEWEST_ROWS, fits.rows);
    if (cols !== term.cols || rows !== term.rows) term.resize(cols, rows);
  }

  // The page is no wider than 80 columns of the terminal at its usual font
  // (or the columns ?cols= asks for).
  function widestPage() {
    const screen = term.element.querySelector(".xterm-screen");
    const cell = screen.getBoundingClientRect().width / term.cols;
    if (!(cell > 0)) return;
    const boxStyle = getComputedStyle(box);
    const frame = box.offsetWidth - box.clientWidth + parseFloat(boxStyle.paddingLeft)
        + parseFloat(boxStyle.paddingRight);
    const scrollbar = term.options.overviewRuler?.width || 14;
    const main = document.querySelector("main");
    const mainStyle = getComputedStyle(main);
    main.style.maxWidth = `${Math.ceil(INITIAL_COLUMNS * cell + scrollbar + frame + 1)
        + parseFloat(mainStyle.paddingLeft) + parseFloat(mainStyle.paddingRight)}px`;
  }

  followTheKeyboard();
  layout();
  new ResizeObserver(() => layout()).observe(box);
  document.fonts?.ready.then(layout);
}

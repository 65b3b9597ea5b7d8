// The status line under the terminal, and the page's state in
// document.body.dataset (which the style sheet and the tests read).

const statusJa = document.getElementById("status-ja");
const statusEn = document.getElementById("status-en");

// Both languages of a text of texts.js; unchanged text is not set again,
// so that a screen reader hears each status once.
export function say([ja, en]) {
  if (statusEn.textContent !== en) {
    statusJa.textContent = ja;
    statusEn.textContent = en;
  }
}

// "loading", "running", "waiting", "ended" or "failed".
export function setState(state) {
  document.body.dataset.state = state;
}

export const state = () => document.body.dataset.state;

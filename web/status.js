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

// "loading", "running", "waiting", "ended" or "failed". The touch keys
// that only a running program takes (Ctrl-C, Ctrl-D) are disabled in the
// others; Enter still starts a new run after the end.
export function setState(state) {
  document.body.dataset.state = state;
  const running = state === "running" || state === "waiting";
  for (const key of document.querySelectorAll("#touch-keys [data-while-running]")) {
    key.disabled = !running;
  }
}

export const state = () => document.body.dataset.state;

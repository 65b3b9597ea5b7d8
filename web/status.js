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

// Every text the status can come to say lies unseen in the status's own
// grid cell, so the status is as tall as its longest text at the page's
// width, whatever the font: no status moves what is under it.
export function reserveRoom(texts) {
  const status = document.getElementById("status");
  for (const [ja, en] of texts) {
    const room = document.createElement("span");
    room.className = "status-text status-room";
    room.setAttribute("aria-hidden", "true");
    for (const [lang, text] of [["ja", ja], ["en", en]]) {
      const line = document.createElement("span");
      line.lang = lang;
      line.textContent = text;
      room.append(line);
    }
    status.append(room);
  }
}

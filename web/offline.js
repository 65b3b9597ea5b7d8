// Once the page is up, a service worker (sw.js) keeps the site for use
// offline. Pages opened from a file have none.
export function keepForOffline() {
  if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
    addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
  }
}

// The service worker: keeps the site in a cache named after this build, so
// that the page, once loaded, works with the network gone. A new build has
// a new name (the build writes it in), so the browser installs this worker
// again, and the old cache is deleted when the new one takes over.
const CACHE = "shisoku-@BUILD@";
const FILES = @FILES@;

self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // From the server, not from the browser's HTTP cache of an older build.
    await cache.addAll(FILES.map(file => new Request(file, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("shisoku-") && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's own files from the cache (?cols= and ?rows= are the same
// page); anything else from the network.
self.addEventListener("fetch", event => {
  if (event.request.method !== "GET") return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(event.request, { ignoreSearch: true }))
        ?? fetch(event.request);
  })());
});

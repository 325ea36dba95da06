// Keeps the whole site in the browser, so that after one visit the game and the viewer start and
// play without the network. The build writes the list of the site's files and the hash of their
// contents into this file; each build is one cache, served cache-first. A new build waits until
// the page says the player wants it (the page offers a reload), then takes over and drops the
// caches of older builds.
"use strict";

const siteHash = "@SITE_HASH@";
const siteFiles = [/* @SITE_FILES@ */];
const cachePrefix = "morvat-quob-";
const cacheName = cachePrefix + siteHash;

// The site's address of a request: the folder's own address is its index.html.
function siteKey(url) {
  const address = new URL(url);
  address.search = "";
  address.hash = "";
  if (address.pathname.endsWith("/")) {
    address.pathname += "index.html";
  }
  return address.href;
}

// Every file or none: a cache that lacks one would not start offline. On the first visit the
// page has just fetched most of them: they come from the browser's HTTP cache as they are, so
// that nothing is downloaded twice. A later build asks the server again for each file (a
// conditional request: an unchanged file costs a "not modified"), never an older copy.
self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const firstVisit = !(await caches.keys()).some((name) => name.startsWith(cachePrefix));
      const cache = await caches.open(cacheName);
      await cache.addAll(
        siteFiles.map(
          (name) =>
            new Request(new URL(name, self.registration.scope), { cache: firstVisit ? "force-cache" : "no-cache" }),
        ),
      );
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(cachePrefix) && name !== cacheName) {
          await caches.delete(name);
        }
      }
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") {
    self.skipWaiting();
  }
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    (async () => {
      const cache = await caches.open(cacheName);
      const cached = await cache.match(siteKey(request.url));
      return cached || fetch(request);
    })(),
  );
});

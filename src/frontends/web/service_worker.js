// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The web edition's service worker (sw.js in the site): it keeps the page,
// the program and the manifest, so that the magazine opens offline after the
// first visit and installs to a phone's home screen. The site's files are
// answered from the cache first; anything else goes to the network, and is
// kept for the next time (the credits and licences, once read). The build
// writes the site's own version into the cache's name (tools/web/build_site.sh),
// so a new build is fetched whole once and the old cache removed.
'use strict';
const kPrefix = 'glimmervoxhaven-';
const kCache = kPrefix + '@SITE_VERSION@';
const kFiles = ['index.html', 'glimmervoxhaven.js', 'glimmervoxhaven.wasm', 'manifest.webmanifest'];

// The files as the server has them now: what the page has just loaded is only
// revalidated (no second download where the host allows caching), and a new
// build's program and WebAssembly are never mixed with an old build's.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(kPrefix) && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The site's own address is its index.html; the page's address options
  // (?trace, ?mute, ...) do not change its files.
  const root = new URL(request.url).pathname === new URL('./', self.location).pathname;
  // Another page of the site (the credits, the licences) is kept once it has been fetched.
  event.respondWith(caches.open(kCache).then((cache) => cache.match(root ? 'index.html' : request, { ignoreSearch: true })
    .then((kept) => kept || fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    }))));
});

// The service worker: keeps every file of the site in a cache named after the build, so the game
// starts and plays offline after the first load. scripts/web.sh fills in the build's version and
// its file list.
'use strict';
var CACHE = 'tiltorbit-@VERSION@';
var FILES = [@FILES@];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(FILES); })
    .then(function() { return self.skipWaiting(); }));
});

// The pictures of the page's density (tiltorbit-2x.js and .data, or 3x), which the page names
// once it has loaded them: kept too, so the game plays offline as crisp as online.
self.addEventListener('message', function(event) {
  var names = (event.data && event.data.keep || []).filter(function(n) {
    return /^tiltorbit-[0-9]x\.(js|data)$/.test(n);
  });
  if (names.length) event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(names); }));
});

// A new build's worker drops the caches of older builds.
self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(n) { return n.indexOf('tiltorbit-') === 0 && n !== CACHE; })
      .map(function(n) { return caches.delete(n); }));
  }).then(function() { return self.clients.claim(); }));
});

// The cache first (the site's files never change within a build), the network otherwise.
// scores.json (whether a score server serves the site) only from the network: a score server
// answers it itself. Unreachable, it is answered {} ("not heard"), so the page keeps what it
// heard last and logs no failed request.
self.addEventListener('fetch', function(event) {
  if (event.request.method !== 'GET') return;
  var url = new URL(event.request.url);
  if (url.origin === location.origin && /\/scores\.json$/.test(url.pathname)) {
    event.respondWith(fetch(event.request).catch(function() {
      return new Response('{}', {headers: {'Content-Type': 'application/json'}});
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(event.request, {ignoreSearch: true}).then(function(hit) {
      return hit || fetch(event.request);
    });
  }));
});

// The page around the game: the checks and the loading bar before it starts, the browser's own
// gestures kept out of the way, full screen and sound on the first touch, links, and the folder the
// game keeps its progress in (IndexedDB through emscripten's IDBFS, written back at most about
// once a second and at once when the page is hidden; a second tab of the game writes nothing).
//
// What the page tells the console: the game's log lines (its errors as console errors), and
// "gloam: first frame N ms" when the first frame is drawn.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);

  const texts = {
    noWebGL2: 'Gloam needs WebGL 2, which this browser does not offer (or has switched off). ' +
      'A current Chrome, Firefox, Safari or Edge plays it.',
    failed: 'Gloam could not start: ',
    elsewhere: 'Gloam is open in another tab: this one saves nothing.',
    noStore: 'This browser keeps no saved game here (private browsing?): the game plays on without saving.',
    storeBroken: 'The saved game could not be opened: the game plays on without saving.',
    writeFailed: 'The game could not be saved (is the storage full?): it plays on and tries again.',
  };

  function message(text) {
    const m = $('message');
    m.replaceChildren(Object.assign(document.createElement('p'), { textContent: text }));
    m.hidden = false;
    $('loading').classList.add('done');
  }
  function notice(text) {
    const n = $('notice');
    n.textContent = text || '';
    n.hidden = !text;
  }

  // ---- WebGL 2, before anything is downloaded ----
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    message(texts.noWebGL2);
    return;
  }
  const lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  // ---- the browser's gestures: no scrolling, pull-to-refresh, zoom, long-press menu or selection ----
  const cancel = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu', 'selectstart', 'dragstart'])
    document.addEventListener(type, cancel, { passive: false });

  // ---- sound, full screen and links wait for a touch ----
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    const Tracked = function (options) {
      const c = new NativeAudioContext(options);
      audioContexts.push(c);
      return c;
    };
    Tracked.prototype = NativeAudioContext.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  let pendingLink = null;
  // The game opens links (http and https only) in a new tab that cannot reach back to this page.
  window.gloamOpenLink = function (url) {
    if (!/^https?:\/\//i.test(url)) return;
    const w = window.open(url, '_blank');
    if (w) w.opener = null;
    else pendingLink = url;  // refused without a touch: opened on the next one
  };
  let touchedOnce = false;
  function onGesture() {
    for (const c of audioContexts)
      if (c.state === 'suspended') c.resume().catch(() => {});
    if (pendingLink) {
      const url = pendingLink;
      pendingLink = null;
      window.gloamOpenLink(url);
    }
    if (touchedOnce) return;
    touchedOnce = true;
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      const p = request.call(root, { navigationUI: 'hide' });
      if (p && p.then)
        p.then(() => {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
        }, () => {});
    } catch (e) { /* full screen refused: the game plays in the page */ }
  }
  for (const type of ['touchend', 'pointerup', 'keydown'])
    document.addEventListener(type, onGesture, true);

  // ---- loading ----
  const sizes = { wasm: +document.body.dataset.wasmBytes || 0, data: +document.body.dataset.dataBytes || 0 };
  const loaded = { wasm: 0, data: 0 };
  function status(text) { $('status').textContent = text; }
  function showProgress() {
    const total = sizes.wasm + sizes.data;
    const done = Math.min(loaded.wasm, sizes.wasm) + Math.min(loaded.data, sizes.data);
    $('bar').firstElementChild.style.width = total ? (100 * done / total).toFixed(1) + '%' : '0';
  }
  async function fetchWithProgress(url, part) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      loaded[part] = length;
      showProgress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  // ---- the store's folder ----
  const store = { timer: 0, writing: false, again: false, last: 0, failed: false };
  function writeStore() {
    if (store.writing) {
      store.again = true;
      return;
    }
    store.writing = true;
    store.again = false;
    Module.FS.syncfs(false, (err) => {
      store.writing = false;
      store.last = performance.now();
      if (err && !store.failed) notice(texts.writeFailed);
      else if (!err && store.failed) notice('');
      store.failed = !!err;
      if (store.again) writeStore();
    });
  }
  function scheduleWrite() {
    if (Module.gloamStoreState !== 'ok' || store.timer) return;
    const wait = Math.max(0, store.last + 1000 - performance.now());
    store.timer = setTimeout(() => {
      store.timer = 0;
      writeStore();
    }, wait);
  }
  function writeNow() {
    if (Module.gloamStoreState !== 'ok' || !Module._gloam_web_flush) return;
    Module._gloam_web_flush();
    clearTimeout(store.timer);
    store.timer = 0;
    writeStore();
  }
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') writeNow(); });
  window.addEventListener('pagehide', writeNow);

  function openStore() {
    Module.addRunDependency('gloam-store');
    const done = (state) => {
      Module.gloamStoreState = state;
      if (state === 'elsewhere') notice(texts.elsewhere);
      if (state === 'unavailable') notice(texts.noStore);
      Module.removeRunDependency('gloam-store');
    };
    const mount = (state) => {
      const FS = Module.FS;
      try {
        FS.mkdir('/data');
        FS.mount(FS.filesystems.IDBFS, {}, '/data');
      } catch (e) {
        done('unavailable');
        return;
      }
      FS.syncfs(true, (err) => done(err ? 'unavailable' : state));
    };
    if (typeof indexedDB === 'undefined') {
      done('unavailable');
    } else if (navigator.locks && navigator.locks.request) {
      // The lock is held as long as this page lives; a tab that does not get it writes nothing.
      navigator.locks.request('gloam-store', { ifAvailable: true }, (lock) => {
        mount(lock ? 'ok' : 'elsewhere');
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => mount('ok'));
    } else {
      mount('ok');
    }
  }

  // A benchmark (tools/web-test/frame-bench.mjs) runs the game as the desktop's is run for the same
  // figures: before the page runs, it sets window.gloamArguments (the command line) and
  // window.gloamFiles (path: text, such as an input script), which are written before the game starts.
  function writeRunFiles() {
    for (const [path, text] of Object.entries(window.gloamFiles || {}))
      Module.FS.writeFile(path, text);
  }

  // ---- the screen: what a notch or rounded corners take, and the CSS pixel's size ----
  const insets = document.createElement('div');
  insets.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;padding:env(safe-area-inset-top) ' +
    'env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  document.body.appendChild(insets);
  // [left, top, right, bottom] in CSS pixels, and CSS pixels per inch (a touch screen's are a
  // phone's, about 160 to the inch; a mouse's a desktop's, 96)
  function gloamScreen() {
    const s = getComputedStyle(insets);
    const coarse = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    return [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map(parseFloat).concat(coarse ? 160 : 96);
  }

  // ---- the game ----
  window.Module = {
    canvas: $('canvas'),
    gloamStoreState: 'unavailable',
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [openStore, writeRunFiles],
    // frame times on the console with ?stats; a benchmark gives the whole command line
    arguments: window.gloamArguments || (/[?&]stats\b/.test(location.search) ? ['--stats'] : []),
    setStatus: (text) => {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) {
        loaded.data = +m[1];
        if (!sizes.data) sizes.data = +m[2];
        showProgress();
      }
    },
    instantiateWasm: (imports, receive) => {
      fetchWithProgress('gloam.wasm', 'wasm')
        .then((bytes) => {
          status('Starting…');
          return WebAssembly.instantiate(bytes, imports);
        })
        .then((result) => receive(result.instance, result.module))
        .catch((e) => message(texts.failed + e.message));
      return {};
    },
    onAbort: (what) => message(texts.failed + what),
    gloamFirstFrame: () => {
      $('loading').classList.add('done');
      console.log('gloam: first frame ' + Math.round(performance.now()) + ' ms');
    },
    gloamStoreChanged: scheduleWrite,
    gloamScreen,
    gloamNotice: (what) => { if (what === 'store') notice(texts.storeBroken); },
    gloamFailed: (what) => message(what === 'webgl2' ? texts.noWebGL2 : texts.failed + 'its renderer did not start.'),
  };

  for (const src of ['gloam.data.js', 'gloam.js']) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;  // both download at once and run in this order
    s.onerror = () => message(texts.failed + src + ' could not be loaded.');
    document.body.appendChild(s);
  }
})();

// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page around the magazine, appended to emscripten's loader after its
// canvas, sound and input (canvas.js, sound.js, input.js): it loads the
// WebAssembly module, shows its start screen, starts a run on the reader's
// first key or tap (which also lets the browser start sound), and gives each
// run what the web front-end asks of `Module.page` (src/frontends/web/page.cpp):
// a clock that stops while the tab is hidden, a sleep that any event ends, the
// canvas (which the display paces), the sound and the end of the run; beside
// it the screen as text (mirror.js, text_view.js), the zoom and the service
// worker. It keeps the state a test or a benchmark reads in `window.glimmervoxhaven`.
(function () {
  'use strict';
  const kTraceLines = 20000;
  // Browsers load no WebAssembly into a page opened from disk.
  const kFromDisk = 'This page was opened from disk (file://), where browsers do not load the magazine. ' +
    'Open it through a web server instead: for example, run "python3 -m http.server" in this folder ' +
    'and open http://localhost:8000/ (or run ./build.sh web in the source tree).';

  const status = {
    state: 'loading',  // loading, start, running, ended, failed
    message: '',
    notice: '',
    exitStatus: null,
    runs: 0,
    hidden: 0,  // times the tab was hidden during a run
    times: { startScreen: null, started: null, firstFrame: null },
    frames: 0,
    sleeps: 0,  // the run's turns given to the browser
    offline: 'none',  // none, registering, kept (the service worker has the files), failed: ...
    audio: { state: 'off', sampleRate: 0, played: 0, peak: 0, recentPeak: 0, late: 0, reports: 0, muted: false },
    trace: [],
  };
  window.glimmervoxhaven = status;
  // The current run's clock, in milliseconds.
  status.runMs = () => (run !== null ? run.page.nowMs() : 0);

  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('screen');
  const messageBox = $('message');
  const noticeBox = $('notice');
  const muteButton = $('mute');
  const fullscreenButton = $('fullscreen');
  const againButton = $('again');
  const textButton = $('text');
  const keyButtons = document.querySelectorAll('#keys button');
  const languageGroup = $('language');
  const languageButtons = { fr: $('lang-fr'), en: $('lang-en') };
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

  function fail(text) {
    status.state = 'failed';
    status.message = text;
    messageBox.textContent = text;
    messageBox.hidden = false;
  }

  function notice(text) {
    status.notice = text;
    noticeBox.textContent = text;
    noticeBox.hidden = text === '';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the magazine is made of. ' +
         'A current Firefox, Chrome, Edge or Safari can.');
    return;
  }

  // --- The run: one instance of the module, its clock and its sleep ------------
  let run = null;

  function newRun(startNow) {
    const r = {
      module: null,
      origin: performance.now(),
      paused: 0,
      hiddenAt: document.hidden ? performance.now() : null,
      begun: startNow,
      resume: null,
      timer: 0,
    };
    r.page = {
      tracing: params.has('trace'),
      // A fixed time of day for the run (seconds since midnight), as the
      // headless front-end's --clock: the runners then start where they did.
      clockS: params.has('clock') ? Number(params.get('clock')) : -1,
      nowMs: () => (r.hiddenAt !== null ? r.hiddenAt : performance.now()) - r.origin - r.paused,
      sleep: (ms, wakeUp) => {
        status.sleeps += 1;
        r.resume = wakeUp;
        r.timer = setTimeout(wake, ms);
      },
      started: () => r.begun,
      english: () => language === 'en',
      canvasWidth: () => video.width,
      canvasHeight: () => video.height,
      blit: (buffer, pointer, width, height, x, y, w, h) => video.blit(buffer, pointer, width, height, x, y, w, h),
      frameDone: () => {
        video.flush();
        mirror.changed();
      },
      displayReady: () => video.ready(),
      audioFrame: () => audio.frame(),
      pushAudio: (left, right, frames, start) => audio.push(left, right, frames, start),
      muted: () => audio.muted,
      reducedMotion: () => reducedMotion.matches,
      trace: (us, event) => {
        if (status.trace.length >= kTraceLines) status.trace.splice(0, kTraceLines / 10);
        status.trace.push(Math.round(us) + ' ' + event);
      },
      exited: (code) => ended(code),
    };
    return r;
  }

  // Ends the run's sleep now (an event came), or when the tab shows again.
  function wake() {
    const r = run;
    if (r === null || r.resume === null || r.hiddenAt !== null) return;
    clearTimeout(r.timer);
    const resume = r.resume;
    r.resume = null;
    try {
      resume();
    } catch (e) {
      // The magazine's own end unwinds through here; anything else is a fault.
      if (!(e && e.name === 'ExitStatus')) fail('The magazine stopped: ' + e);
    }
  }

  // The compiled module, fetched once; every run instantiates it afresh.
  let compiled = null;
  function compiledModule() {
    if (compiled === null) {
      const url = 'glimmervoxhaven.wasm';
      compiled = fetch(url).then((response) => {
        if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
        // A host that serves .wasm under another type gets the slower way.
        const slow = () => response.clone().arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
        if (typeof WebAssembly.compileStreaming !== 'function') return slow();
        return WebAssembly.compileStreaming(response.clone()).catch(slow);
      });
    }
    return compiled;
  }

  function launch(startNow) {
    const r = newRun(startNow);
    run = r;
    status.runs += 1;
    status.exitStatus = null;
    status.state = startNow ? 'running' : 'loading';
    const module = {
      arguments: startNow ? ['--now'] : [],
      page: r.page,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => fail('The magazine stopped: ' + what),
      instantiateWasm: (imports, done) => {
        compiledModule()
          .then((compiledWasm) => WebAssembly.instantiate(compiledWasm, imports)
            .then((instance) => done(instance, compiledWasm)))
          .catch((e) => fail(location.protocol === 'file:' ? kFromDisk
            : 'The magazine could not be loaded (' + e.message + '). Try reloading the page.'));
        return {};
      },
    };
    r.module = module;
    mirror.attach(module);
    createMagazine(module).then(() => {
      if (run === r && status.state === 'loading') status.state = 'start';
      keepOffline();
    }, (e) => fail('The magazine could not be started (' + e + ').'));
  }

  // Once the start screen shows, the service worker (sw.js) keeps the site's
  // files for the next visit, online or not. Browsers give service workers to
  // secure pages only (https, or 127.0.0.1), and none from disk.
  function keepOffline() {
    if (status.offline !== 'none' || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    status.offline = 'registering';
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
      status.offline = 'kept';
    }, (e) => {
      status.offline = 'failed: ' + e.message;
    });
  }

  // The reader's first key or tap: the run begins, and so may the sound.
  function begin() {
    if (run === null || status.state !== 'start') return;
    audio.start();
    run.origin = performance.now();
    run.paused = 0;
    if (run.hiddenAt !== null) run.hiddenAt = run.origin;  // begun hidden: the clock stands at 0 until shown
    run.begun = true;
    languageGroup.hidden = true;
    status.state = 'running';
    status.times.started = performance.now();
    video.mark();
    canvas.focus({ preventScroll: true });
    wake();
  }

  function ended(code) {
    status.state = 'ended';
    status.exitStatus = code;
    mirror.ended();
    audio.idle();
    againButton.hidden = false;
    againButton.focus({ preventScroll: true });
  }

  function readAgain() {
    againButton.hidden = true;
    audio.start();
    canvas.focus({ preventScroll: true });
    launch(true);
  }

  // The articles' language: French, the magazine as it was made, unless the
  // address says ?lang=en or the reader picks English on the start screen. The
  // run reads it when it begins; a reader whose browser is not French sees
  // English offered first.
  let language = params.get('lang') === 'en' ? 'en' : 'fr';
  function setLanguage(chosen) {
    language = chosen;
    status.language = chosen;
    for (const [code, button] of Object.entries(languageButtons))
      button.setAttribute('aria-pressed', code === chosen ? 'true' : 'false');
    mirror.languageChanged();
  }
  if (!/^fr\b/i.test(navigator.language || '')) languageGroup.prepend(languageButtons.en);
  for (const [code, button] of Object.entries(languageButtons)) {
    button.addEventListener('click', (e) => {
      setLanguage(code);
      if (e.detail !== 0) canvas.focus({ preventScroll: true });
    });
  }

  // A frame drawn: the run may hand over the next at once.
  const video = glimmervoxhavenCanvas(canvas, status, () => wake());
  status.readScreen = () => video.read();
  status.frameTimes = () => video.frameTimes();

  // The canvas is the largest 4:3 box the stage holds, in device pixels, times
  // the zoom: a pinch or a double tap makes it up to as tall as the stage (on
  // a phone held upright, an article's 80 columns grow from 5 CSS px a
  // character to about 11), and a sideways drag moves it.
  let zoom = 1;
  let zoomMost = 1;
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    let w = width;
    let h = height;
    if (width * 3 > height * 4) w = Math.floor(height * 4 / 3); else h = Math.floor(width * 3 / 4);
    zoomMost = Math.max(1, Math.min(4, height / Math.max(h, 3)));
    zoom = Math.min(zoom, zoomMost);
    w = Math.max(Math.floor(w * zoom), 4);
    h = Math.max(Math.floor(h * zoom), 3);
    video.resize(w, h);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    canvas.style.transform = '';
    status.zoom = zoom;
    wake();
  }

  // Zooms to `to` (1 .. zoomMost), keeping what is under `clientX` in place.
  function setZoom(to, clientX) {
    const before = zoom;
    const x = clientX - stage.getBoundingClientRect().left;
    const at = stage.scrollLeft + x;
    zoom = Math.max(1, Math.min(zoomMost, to));
    layout();
    stage.scrollLeft = at * zoom / before - x;
  }

  // During a pinch: the canvas scaled as it stands; the real size comes at its end.
  function previewZoom(to, clientX) {
    const scale = Math.max(1, Math.min(zoomMost, to)) / zoom;
    const box = canvas.getBoundingClientRect();
    canvas.style.transformOrigin = (clientX - box.left) + 'px 50%';
    canvas.style.transform = 'scale(' + scale + ')';
  }

  const audio = glimmervoxhavenSound(status, {
    wake,
    silent: (why) => {
      notice('No sound: ' + why + '. The magazine runs silent.');
      muteButton.disabled = true;
    },
  });

  const input = glimmervoxhavenInput({
    stage, canvas, keyButtons, status, begin, wake,
    liveModule: () => (run !== null && status.state === 'running' && run.module._gvh_key_down ? run.module : null),
    soundWakeUp: () => audio.wakeUp(),
    toggleFullscreen: () => toggleFullscreen(),
    inArticle: () => mirror.article() !== null,
    zoom: () => zoom,
    setZoom,
    previewZoom,
    toggleTextView: () => textView.toggle(),
    textViewOpen: () => textView.open,
  });

  // --- The screen as text: the mirror, the reading view ----------------------------
  const mirror = glimmervoxhavenMirror({ mirror: $('mirror'), live: $('live') }, status, (article) => {
    textButton.hidden = article === null;
    if (article === null) textView.hide();
  });
  const textView = glimmervoxhavenTextView({
    view: $('reading'), title: $('reading-title'), body: $('reading-body'), close: $('reading-close'),
    smaller: $('reading-smaller'), larger: $('reading-larger'),
  }, {
    text: () => mirror.articleText(),
    lang: () => mirror.articleLang(),
    // The viewer's first line shown: the indicator gives its last of sixteen.
    topLine: () => (mirror.article() !== null ? mirror.article().last - 15 : 3),
    changed: (open) => {
      textButton.setAttribute('aria-expanded', open ? 'true' : 'false');
      status.textView = open;
      if (open) input.keysLost(); else canvas.focus({ preventScroll: true });
    },
  });
  textButton.addEventListener('click', () => textView.toggle());

  // --- Full screen, mute, read again ----------------------------------------------
  const root = document.documentElement;
  const requestFullscreen = root.requestFullscreen || root.webkitRequestFullscreen;
  function toggleFullscreen() {
    const full = document.fullscreenElement || document.webkitFullscreenElement;
    if (full) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (requestFullscreen) {
      const request = requestFullscreen.call(root);
      if (request && request.catch) request.catch(() => {});
    }
  }
  if (!requestFullscreen) fullscreenButton.hidden = true;
  // A control clicked with the mouse gives the keys back to the magazine; one
  // pressed with Enter or Space (a click without a pointer) keeps the focus.
  const backToScreen = (e) => {
    if (e.detail !== 0) canvas.focus({ preventScroll: true });
  };
  fullscreenButton.addEventListener('click', (e) => {
    toggleFullscreen();
    backToScreen(e);
  });
  const fullscreenChanged = () => {
    const full = Boolean(document.fullscreenElement || document.webkitFullscreenElement);
    fullscreenButton.setAttribute('aria-pressed', full ? 'true' : 'false');
  };
  document.addEventListener('fullscreenchange', fullscreenChanged);
  document.addEventListener('webkitfullscreenchange', fullscreenChanged);
  // "Sound" is a toggle, pressed while the sound is on.
  function setMuted(muted) {
    audio.setMuted(muted);
    muteButton.lastChild.textContent = muted ? ': off' : ': on';
    muteButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
  }
  muteButton.addEventListener('click', (e) => {
    setMuted(!audio.muted);
    backToScreen(e);
  });
  againButton.addEventListener('click', readAgain);

  // --- The page's life ----------------------------------------------------------------
  // A hidden tab stops the run where it is, its clock and its sound with it.
  document.addEventListener('visibilitychange', () => {
    const r = run;
    if (document.hidden) {
      if (r !== null && r.hiddenAt === null) r.hiddenAt = performance.now();
      if (status.state === 'running') status.hidden += 1;
      input.keysLost();
      audio.idle();
    } else {
      if (r !== null && r.hiddenAt !== null) {
        r.paused += performance.now() - r.hiddenAt;
        r.hiddenAt = null;
      }
      audio.wakeUp();
      wake();
    }
  });
  window.addEventListener('blur', input.keysLost);
  window.addEventListener('keydown', input.onKey);
  window.addEventListener('keyup', input.onKey);
  window.addEventListener('resize', layout);
  if (typeof ResizeObserver === 'function') new ResizeObserver(layout).observe(stage);

  if (matchMedia('(pointer: coarse)').matches || params.has('keys')) document.body.classList.add('touch');
  setMuted(params.has('mute'));
  setLanguage(language);
  layout();
  compiledModule();
  launch(false);
})();


// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page around the magazine, appended to emscripten's loader after its
// canvas, sound and input (canvas.js, sound.js, input.js): it loads the
// WebAssembly module, shows its start screen, starts a run on the reader's
// first key or tap (which also lets the browser start sound), and gives each
// run what the web front-end asks of `Module.page` (src/frontends/web/page.cpp):
// a clock that stops while the tab is hidden, a sleep that any event ends, the
// canvas, the sound and the end of the run. It keeps the state a test or a
// benchmark reads in `window.glimmervoxhaven`.
(function () {
  'use strict';
  const kTraceLines = 20000;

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
  const keyButtons = document.querySelectorAll('#keys button');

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
      canvasWidth: () => video.width,
      canvasHeight: () => video.height,
      blit: (buffer, pointer, width, height, x, y, w, h) => video.blit(buffer, pointer, width, height, x, y, w, h),
      frameDone: () => video.flush(),
      displayIntervalUs: () => video.intervalUs,
      audioFrame: () => audio.frame(),
      pushAudio: (left, right, frames, start) => audio.push(left, right, frames, start),
      muted: () => audio.muted,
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
          .catch((e) => fail('The magazine could not be loaded (' + e.message + '). Try reloading the page.'));
        return {};
      },
    };
    r.module = module;
    createMagazine(module).then(() => {
      if (run === r && status.state === 'loading') status.state = 'start';
    }, (e) => fail('The magazine could not be started (' + e + ').'));
  }

  // The reader's first key or tap: the run begins, and so may the sound.
  function begin() {
    if (run === null || status.state !== 'start') return;
    audio.start();
    run.origin = performance.now();
    run.paused = 0;
    if (run.hiddenAt !== null) run.hiddenAt = run.origin;  // begun hidden: the clock stands at 0 until shown
    run.begun = true;
    status.state = 'running';
    status.times.started = performance.now();
    video.mark();
    canvas.focus({ preventScroll: true });
    wake();
  }

  function ended(code) {
    status.state = 'ended';
    status.exitStatus = code;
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

  const video = glimmervoxhavenCanvas(canvas, status);
  status.readScreen = () => video.read();

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    let w = width;
    let h = height;
    if (width * 3 > height * 4) w = Math.floor(height * 4 / 3); else h = Math.floor(width * 3 / 4);
    w = Math.max(w, 4);
    h = Math.max(h, 3);
    video.resize(w, h);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    wake();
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
  });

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
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    canvas.focus({ preventScroll: true });
  });
  function setMuted(muted) {
    audio.setMuted(muted);
    muteButton.textContent = muted ? 'Sound: off' : 'Sound: on';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }
  muteButton.addEventListener('click', () => {
    setMuted(!audio.muted);
    canvas.focus({ preventScroll: true });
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
  layout();
  compiledModule();
  launch(false);
})();


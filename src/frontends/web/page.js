// The page around the magazine, appended to emscripten's loader: it loads the
// WebAssembly module, shows its start screen, starts a run on the reader's
// first key or tap (which also lets the browser start sound), and gives each
// run what the web front-end asks of `Module.page` (src/frontends/web/page.cpp):
// a clock that stops while the tab is hidden, a sleep that any event ends, the
// canvas, the audio worklet and the end of the run. It keeps the state a test
// or a benchmark reads in `window.glimmervoxhaven`.
(function () {
  'use strict';
  const kChipRate = 49716;  // the FM chip's samples a second
  const kLongPressMs = 600;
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

  // --- The canvas ---------------------------------------------------------------
  // The pixels go to a worker that owns the canvas (an OffscreenCanvas) and draws
  // them at its animation frames: a frame then costs the page's own thread
  // nothing. Without OffscreenCanvas the page draws them itself.
  // It tells the page about its frames now and then (not at each: a message
  // costs as much as a frame), and at once for the first after a mark.
  function canvasWorkerMain() {
    let canvas = null;
    let context = null;
    let pending = [];
    let requested = false;
    let frames = 0;
    let marked = true;  // the first frame is news
    let told = 0;
    let last = 0;
    const deltas = [];
    const draw = (time) => {
      requested = false;
      for (const packed of pending) {
        const numbers = new Int32Array(packed, 0, 3);
        if (numbers[0] !== canvas.width || numbers[1] !== canvas.height) continue;  // made before a resize
        const count = numbers[2];
        const rects = new Int32Array(packed, 12, 4 * count);
        let at = 12 + 16 * count;
        for (let i = 0; i < count; i++) {
          const [x, y, w, h] = rects.subarray(4 * i, 4 * i + 4);
          context.putImageData(new ImageData(new Uint8ClampedArray(packed, at, w * h * 4), w, h), x, y);
          at += w * h * 4;
        }
      }
      pending = [];
      frames += 1;
      // The display's frame time, from animation frames that follow each other.
      if (time - last > 0 && time - last < 50) {
        deltas.push(time - last);
        if (deltas.length > 15) deltas.shift();
      }
      last = time;
      if (marked || time - told >= 500) {
        const sorted = deltas.slice().sort((a, b) => a - b);
        const interval = sorted.length > 0 ? sorted[sorted.length >> 1] : 0;
        postMessage({ frames, at: performance.timeOrigin + performance.now(), interval, marked });
        marked = false;
        told = time;
      }
    };
    onmessage = (e) => {
      const m = e.data;
      if (m instanceof ArrayBuffer) {
        pending.push(m);
        if (requested) return;
        requested = true;
        if (typeof requestAnimationFrame === 'function') requestAnimationFrame(draw); else setTimeout(() => draw(performance.now()), 0);
      } else if (m.mark) {
        marked = true;
      } else if (m.canvas) {
        canvas = m.canvas;
        context = canvas.getContext('2d', { alpha: false });
      } else if (m.size) {
        canvas.width = m.size[0];  // clears it: the run draws it all again
        canvas.height = m.size[1];
        pending = [];
      } else if (m.read) {
        const image = context.getImageData(0, 0, canvas.width, canvas.height);
        postMessage({ read: m.read, width: canvas.width, height: canvas.height, data: image.data }, [image.data.buffer]);
      }
    };
  }

  const video = {
    width: 0,
    height: 0,
    worker: null,
    batch: [],
    reads: new Map(),
    lastRead: 0,
    context: null,  // without a worker: the page draws
    image: null,
    pointer: 0,
    rects: [],
    requested: false,
    intervalUs: 0,
    lastDraw: 0,
    deltas: [],

    init() {
      if (typeof canvas.transferControlToOffscreen === 'function' && typeof Worker === 'function' &&
          !params.has('page-canvas')) {
        try {
          const code = new Blob(['(' + canvasWorkerMain.toString() + ')();'], { type: 'text/javascript' });
          this.worker = new Worker(URL.createObjectURL(code));
          const offscreen = canvas.transferControlToOffscreen();
          this.worker.postMessage({ canvas: offscreen }, [offscreen]);
          this.worker.onmessage = (e) => this.answer(e.data);
          status.canvas = 'worker';
          return;
        } catch (e) {
          this.worker = null;
        }
      }
      this.context = canvas.getContext('2d', { alpha: false });
      status.canvas = 'page';
    },

    resize(width, height) {
      if (width === this.width && height === this.height) return;
      this.width = width;
      this.height = height;
      if (this.worker !== null) {
        this.worker.postMessage({ size: [width, height] });
      } else {
        canvas.width = width;  // clears it: the run draws it all again
        canvas.height = height;
      }
    },

    // The run's canvas buffer (width x height, R G B A) of which a rectangle
    // changed; it is drawn at the next animation frame.
    blit(buffer, pointer, width, height, x, y, w, h) {
      if (this.worker !== null) {
        this.batch.push({ source: new Uint8ClampedArray(buffer, pointer, width * height * 4),
                          width, height, x, y, w, h });
        return;
      }
      const image = this.image;
      if (image === null || image.data.buffer !== buffer || this.pointer !== pointer ||
          image.width !== width || image.height !== height) {
        this.image = new ImageData(new Uint8ClampedArray(buffer, pointer, width * height * 4), width, height);
        this.pointer = pointer;
      }
      if (this.rects.length >= 256) this.rects = [[0, 0, width, height]];
      this.rects.push([x, y, w, h]);
      if (!this.requested) {
        this.requested = true;
        requestAnimationFrame((t) => this.draw(t));
      }
    },

    // A frame's rectangles are all handed over: to the worker in one buffer, the
    // canvas size and each rectangle's place first, then their pixels.
    flush() {
      const batch = this.batch;
      if (this.worker === null || batch.length === 0) return;
      const head = 3 + 4 * batch.length;
      let bytes = head * 4;
      for (const r of batch) bytes += r.w * r.h * 4;
      const packed = new ArrayBuffer(bytes);
      const numbers = new Int32Array(packed, 0, head);
      const pixels = new Uint8ClampedArray(packed);
      numbers.set([batch[0].width, batch[0].height, batch.length]);
      let at = head * 4;
      batch.forEach((r, i) => {
        numbers.set([r.x, r.y, r.w, r.h], 3 + 4 * i);
        for (let row = 0; row < r.h; row++) {
          const from = ((r.y + row) * r.width + r.x) * 4;
          pixels.set(r.source.subarray(from, from + r.w * 4), at);
          at += r.w * 4;
        }
      });
      this.worker.postMessage(packed, [packed]);
      this.batch = [];
    },

    draw(time) {
      this.requested = false;
      const image = this.image;
      const rects = this.rects;
      this.rects = [];
      if (image === null || image.width !== canvas.width || image.height !== canvas.height) return;
      for (const [x, y, w, h] of rects) this.context.putImageData(image, 0, 0, x, y, w, h);
      this.drawn(time);
    },

    // The worker's news of its frames, or a read of the canvas.
    answer(m) {
      if (m.frames !== undefined) {
        status.frames = m.frames;
        this.intervalUs = Math.round(m.interval * 1000);
        this.timeFrame(m.at - performance.timeOrigin, m.marked);
      } else if (m.read) {
        this.reads.get(m.read)(m);
        this.reads.delete(m.read);
      }
    },

    // The next frame drawn is the run's first.
    mark() {
      if (this.worker !== null) this.worker.postMessage({ mark: true });
    },

    // When the first frame showed (the start screen's) and the run's first.
    timeFrame(at, first) {
      const times = status.times;
      if (times.startScreen === null) times.startScreen = at;
      if (first && times.firstFrame === null && times.started !== null && at >= times.started) times.firstFrame = at;
    },

    drawn(time) {
      status.frames += 1;
      this.timeFrame(performance.now(), true);
      // The display's frame time, from animation frames that follow each other.
      const delta = time - this.lastDraw;
      this.lastDraw = time;
      if (delta <= 0 || delta > 50) return;
      this.deltas.push(delta);
      if (this.deltas.length > 15) this.deltas.shift();
      const sorted = this.deltas.slice().sort((a, b) => a - b);
      this.intervalUs = Math.round(sorted[sorted.length >> 1] * 1000);
    },

    // What the canvas holds: { width, height, data (R G B A) }.
    read() {
      if (this.worker === null) {
        const data = this.context.getImageData(0, 0, canvas.width, canvas.height).data;
        return Promise.resolve({ width: canvas.width, height: canvas.height, data });
      }
      return new Promise((resolve) => {
        this.lastRead += 1;
        const id = this.lastRead;
        this.reads.set(id, resolve);
        this.worker.postMessage({ read: id });
      });
    },
  };
  video.init();
  status.readScreen = () => video.read();

  // The canvas is the largest 4:3 box the stage holds, in device pixels.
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

  // --- Sound ----------------------------------------------------------------------
  // The samples the device is to play: chunks stamped with the chip frame they
  // start at; each device frame plays what falls on it (silence where nothing
  // does). `step` is chip frames a device frame (1 at the chip's own rate).
  // Used in the audio worklet's own scope as well, so it stands on its own.
  function makeFmQueue(step) {
    const chunks = [];
    const queue = { played: 0, peak: 0, late: 0 };  // late: frames that came after their time
    const chunkAt = (at) => {
      while (chunks.length > 0 && at >= chunks[0].start + chunks[0].frames) chunks.shift();
      return chunks.length > 0 ? chunks[0] : null;
    };
    queue.push = (chunk) => chunks.push(chunk);
    queue.flush = () => { chunks.length = 0; };
    // Fills n device frames from device frame `first` on.
    queue.fill = (left, right, n, first) => {
      if (step === 1) {
        let i = 0;
        while (i < n) {
          const at = first + i;
          const chunk = chunkAt(at);
          if (chunk === null) break;
          if (at < chunk.start) {
            i += Math.min(n - i, chunk.start - at);
            continue;
          }
          const k = at - chunk.start;
          if (!chunk.begun) {
            chunk.begun = true;
            queue.late += k;
          }
          const m = Math.min(n - i, chunk.frames - k);
          left.set(chunk.left.subarray(k, k + m), i);
          if (right !== left) right.set(chunk.right.subarray(k, k + m), i);
          i += m;
        }
      } else {
        // Each device frame between the two chip frames around it.
        for (let i = 0; i < n; i++) {
          const at = (first + i) * step;
          const chunk = chunkAt(at);
          if (chunk === null || at < chunk.start) continue;
          const k = Math.floor(at - chunk.start);
          const next = Math.min(k + 1, chunk.frames - 1);
          const t = at - chunk.start - k;
          left[i] = chunk.left[k] + (chunk.left[next] - chunk.left[k]) * t;
          if (right !== left) right[i] = chunk.right[k] + (chunk.right[next] - chunk.right[k]) * t;
        }
      }
      for (let i = 0; i < n; i += 8) queue.peak = Math.max(queue.peak, Math.abs(left[i]), Math.abs(right[i]));
      queue.played += n;
    };
    return queue;
  }

  // The audio worklet's code, sent to the audio thread as a module of its own.
  function workletMain(makeQueue) {
    class FmOutput extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.queue = makeQueue(options.processorOptions.chipRate / sampleRate);
        this.sinceReport = 0;
        this.port.onmessage = (e) => {
          if (e.data.flush) this.queue.flush(); else this.queue.push(e.data);
        };
      }

      process(inputs, outputs) {
        const left = outputs[0][0];
        this.queue.fill(left, outputs[0].length > 1 ? outputs[0][1] : left, left.length, currentFrame);
        this.sinceReport += left.length;
        if (this.sinceReport >= sampleRate / 4) {
          const q = this.queue;
          this.port.postMessage({ played: q.played, peak: q.peak, late: q.late });
          q.peak = 0;
          this.sinceReport = 0;
        }
        return true;
      }
    }
    registerProcessor('glimmervoxhaven-fm', FmOutput);
  }

  const audio = {
    context: null,
    // How the samples reach the device: { push(chunk), flush() }.
    output: null,
    asked: 0,  // the ScriptProcessor's: the chip frame up to which it has asked for samples
    muted: false,
    peaks: [],

    // In the reader's gesture: the context is made (or woken) there.
    start() {
      if (this.context !== null) {
        if (!this.muted) this.context.resume();
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return this.none('this browser offers no Web Audio');
      try {
        this.context = new Context({ sampleRate: kChipRate, latencyHint: 'playback' });
      } catch (e) {
        try {
          this.context = new Context({ latencyHint: 'playback' });  // the queue resamples
        } catch (e2) {
          return this.none('no audio device could be opened');
        }
      }
      const context = this.context;
      if (this.muted) context.suspend(); else context.resume();
      if (!context.audioWorklet || typeof AudioWorkletNode !== 'function') return this.mainThread(context);
      const code = '(' + workletMain.toString() + ')(' + makeFmQueue.toString() + ');';
      const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
      context.audioWorklet.addModule(url).then(() => {
        URL.revokeObjectURL(url);
        const node = new AudioWorkletNode(context, 'glimmervoxhaven-fm', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
          processorOptions: { chipRate: kChipRate },
        });
        node.port.onmessage = (e) => this.report(e.data);
        node.connect(context.destination);
        this.output = {
          push: (chunk) => node.port.postMessage(chunk, [chunk.left.buffer, chunk.right.buffer]),
          flush: () => node.port.postMessage({ flush: true }),
        };
        this.running('worklet');
      }).catch((e) => this.none('its audio worklet did not start (' + e.message + ')'));
    },

    // Browsers give audio worklets to secure pages only (https, or 127.0.0.1):
    // a page from a plain-http host plays through a ScriptProcessor on the
    // page's own thread, which the run leaves free often enough.
    mainThread(context) {
      if (typeof context.createScriptProcessor !== 'function') {
        context.close();
        this.context = null;
        return this.none('this browser has no audio worklets');
      }
      const queue = makeFmQueue(kChipRate / context.sampleRate);
      const node = context.createScriptProcessor(2048, 0, 2);
      let sinceReport = 0;
      node.onaudioprocess = (e) => {
        const out = e.outputBuffer;
        const left = out.getChannelData(0);
        left.fill(0);
        const right = out.numberOfChannels > 1 ? out.getChannelData(1) : left;
        if (right !== left) right.fill(0);
        const first = Math.round(e.playbackTime * context.sampleRate);
        queue.fill(left, right, left.length, first);
        // It asks well ahead of what plays: the run must render from where it asked.
        this.asked = Math.floor((first + left.length) * kChipRate / context.sampleRate);
        sinceReport += left.length;
        if (sinceReport >= context.sampleRate / 4) {
          this.report({ played: queue.played, peak: queue.peak, late: queue.late });
          queue.peak = 0;
          sinceReport = 0;
        }
      };
      node.connect(context.destination);
      this.output = queue;
      this.running('script-processor');
    },

    running(how) {
      status.audio.state = 'running';
      status.audio.path = how;
      status.audio.sampleRate = this.context.sampleRate;
      wake();
    },

    none(why) {
      status.audio.state = 'none';
      this.context = null;
      this.output = null;
      notice('No sound: ' + why + '. The magazine runs silent.');
      muteButton.disabled = true;
    },

    // The chip frame the device plays now; -1 when it plays nothing.
    frame() {
      if (this.output === null || this.muted || this.context.state !== 'running') return -1;
      return Math.max(Math.floor(this.context.currentTime * kChipRate), this.asked);
    },

    push(left, right, frames, start) {
      if (this.output !== null) this.output.push({ start, frames, left: left.slice(), right: right.slice() });
    },

    report(data) {
      const a = status.audio;
      a.played = data.played;
      a.late = data.late;
      if (this.muted) return;  // a report from before the device rested
      a.peak = Math.max(a.peak, data.peak);
      this.peaks.push(data.peak);
      if (this.peaks.length > 8) this.peaks.shift();
      a.recentPeak = Math.max(...this.peaks);  // over the last two seconds
      a.reports += 1;
    },

    // Muted, the device rests (the run's clock then runs the music's ticks).
    setMuted(muted) {
      this.muted = muted;
      status.audio.muted = muted;
      if (muted) {
        this.idle();
        this.peaks = [];
        status.audio.recentPeak = 0;
      } else {
        this.wakeUp();
      }
      muteButton.textContent = muted ? 'Sound: off' : 'Sound: on';
      muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
      wake();
    },

    // The tab is hidden, or no run plays: the device rests and its clock stops.
    idle() {
      if (this.output !== null) this.output.flush();
      if (this.context !== null) this.context.suspend();
    },
    wakeUp() {
      if (this.context !== null && status.state === 'running' && !this.muted && !document.hidden) {
        this.context.resume();
      }
    },
  };

  // --- Keys -------------------------------------------------------------------------
  function modifiersOf(e) {
    const state = (name) => typeof e.getModifierState === 'function' && e.getModifierState(name);
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
           (state('AltGraph') ? 16 : 0) | (state('NumLock') ? 32 : 0) | (e.repeat ? 64 : 0);
  }

  // The character KeyboardEvent.key names, when it names one ("é", not "Enter").
  function textOf(e) {
    const key = e.key;
    if (typeof key !== 'string' || key.length === 0) return 0;
    const c = key.codePointAt(0);
    return key.length === (c > 0xFFFF ? 2 : 1) ? c : 0;
  }

  // Hands KeyboardEvent.code to the run (the only string it takes).
  function setCode(module, code) {
    const at = module._gvh_key_code();
    const text = typeof code === 'string' ? code.slice(0, 31) : '';
    for (let i = 0; i < text.length; i++) module.HEAPU8[at + i] = text.charCodeAt(i) & 0x7F;
    module.HEAPU8[at + text.length] = 0;
  }

  function liveModule() {
    return run !== null && status.state === 'running' && run.module._gvh_key_down ? run.module : null;
  }

  // A key of the run's: returns what the run made of it (0: the browser's).
  function sendKey(down, code, text, modifiers) {
    const module = liveModule();
    if (module === null) return 0;
    setCode(module, code);
    const result = down ? module._gvh_key_down(text, modifiers) : module._gvh_key_up(modifiers);
    wake();
    return result;
  }

  const kModifierCodes = /^(Shift|Control|Alt|Meta|OS)(Left|Right)$|^(AltGraph|CapsLock|NumLock)$/;

  function onKey(e) {
    if (e.isComposing || e.keyCode === 229) return;  // an input method is composing
    const down = e.type === 'keydown';
    if (status.state === 'start') {
      // Any key but a modifier or a browser shortcut starts the run; it is not the magazine's.
      if (down && !kModifierCodes.test(e.code) && !e.ctrlKey && !e.metaKey && !e.altKey &&
          e.code !== 'Tab' && !/^F(5|6|12)$/.test(e.code)) {
        e.preventDefault();
        begin();
      }
      return;
    }
    // Enter and Space on a focused control of the page are the control's.
    if (document.activeElement && document.activeElement.tagName === 'BUTTON' &&
        (e.key === 'Enter' || e.key === ' ')) {
      return;
    }
    if (down) audio.wakeUp();  // a sound the browser held back may start with this key
    const result = sendKey(down, e.code, down ? textOf(e) : 0, modifiersOf(e));
    if (result === 0) return;
    e.preventDefault();
    if (result & 2) toggleFullscreen();
  }

  function keysLost() {
    const module = liveModule();
    if (module !== null) module._gvh_keys_lost();
  }

  // --- Touch: the key bar, swipes, a long press -------------------------------------
  function pressKey(code) {
    sendKey(true, code, 0, 0);
    sendKey(false, code, 0, 0);
  }

  for (const button of keyButtons) {
    const code = button.dataset.code;
    let held = false;
    const release = () => {
      if (held) sendKey(false, code, 0, 0);
      held = false;
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (status.state === 'start') return begin();
      audio.wakeUp();
      held = true;
      button.setPointerCapture(e.pointerId);
      sendKey(true, code, 0, 0);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    // A click without a pointer press (a screen reader's) is a press and release.
    button.addEventListener('click', (e) => {
      if (e.detail === 0 && !held) pressKey(code);
    });
  }

  let touch = null;
  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || status.state !== 'running') return;
    audio.wakeUp();
    const step = Math.max(24, canvas.clientHeight / 20);  // a swipe gives a key every `step` pixels
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, stepY: e.clientY, step, timer: 0 };
    touch.timer = setTimeout(() => {
      // A long press types character 255 (the hidden article's key).
      const module = liveModule();
      if (touch === null || module === null) return;
      touch.timer = 0;
      module._gvh_type_character(255);
      if (navigator.vibrate) navigator.vibrate(30);
      wake();
    }, kLongPressMs);
    stage.setPointerCapture(e.pointerId);
  });
  stage.addEventListener('pointermove', (e) => {
    if (touch === null || e.pointerId !== touch.id) return;
    if (Math.abs(e.clientX - touch.x) > 10 || Math.abs(e.clientY - touch.y) > 10) clearTimeout(touch.timer);
    while (Math.abs(e.clientY - touch.stepY) >= touch.step) {
      const up = e.clientY < touch.stepY;
      pressKey(up ? 'ArrowUp' : 'ArrowDown');
      touch.stepY += up ? -touch.step : touch.step;
    }
  });
  const touchEnds = (e) => {
    if (touch === null || e.pointerId !== touch.id) return;
    clearTimeout(touch.timer);
    touch = null;
  };
  stage.addEventListener('pointerup', touchEnds);
  stage.addEventListener('pointercancel', touchEnds);
  stage.addEventListener('click', () => begin());
  stage.addEventListener('contextmenu', (e) => e.preventDefault());  // a long press is ours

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
  muteButton.addEventListener('click', () => {
    audio.setMuted(!audio.muted);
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
      keysLost();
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
  window.addEventListener('blur', keysLost);
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('resize', layout);
  if (typeof ResizeObserver === 'function') new ResizeObserver(layout).observe(stage);

  if (matchMedia('(pointer: coarse)').matches || params.has('keys')) document.body.classList.add('touch');
  audio.setMuted(params.has('mute'));
  layout();
  compiledModule();
  launch(false);
})();

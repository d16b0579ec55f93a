// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page's canvas (src/frontends/web/page.js builds on it): the run hands
// over the rectangles of each frame that changed, and they are drawn at the
// next animation frame. The pixels go to a worker that owns the canvas (an
// OffscreenCanvas): a frame then costs the page's own thread nothing. Without
// OffscreenCanvas the page draws them itself.
// The display sets the pace: after a frame is handed over, the next waits
// until that one is drawn (`ready()`), and `drawn()` is called as soon as it
// is when the run waits, so that the run hands over the picture of the moment
// just after each animation frame and every animation frame gets one. `status` is the page's
// state for tests (frames, times of the first frames).
function glimmervoxhavenCanvas(canvas, status, drawn) {
  'use strict';
  // A frame that is not drawn after this long (animation frames stopped: a
  // hidden or throttled page) does not hold back the next.
  const kLongestDrawWaitMs = 100;

  // The worker tells the page of each animation frame that drew.
  function canvasWorkerMain() {
    let canvas = null;
    let context = null;
    let pending = [];
    let requested = false;
    let frames = 0;
    let marked = true;  // the first frame is news
    const times = makeTimeRing();
    const draw = () => {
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
      const at = performance.timeOrigin + performance.now();
      times.add(at);
      postMessage({ frames, at, marked });
      marked = false;
    };
    onmessage = (e) => {
      const m = e.data;
      if (m instanceof ArrayBuffer) {
        pending.push(m);
        if (requested) return;
        requested = true;
        if (typeof requestAnimationFrame === 'function') requestAnimationFrame(draw); else setTimeout(draw, 0);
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
      } else if (m.times) {
        postMessage({ times: m.times, list: times.list() });
      }
    };
  }

  // When the last frames were drawn (times since the epoch, in ms), for a
  // benchmark. Used in the worker as well, so it stands on its own.
  function makeTimeRing() {
    const kLength = 4096;
    const ring = new Float64Array(kLength);
    let count = 0;
    return {
      add(at) { ring[count++ % kLength] = at; },
      list() {
        const out = [];
        for (let i = Math.max(0, count - kLength); i < count; i++) out.push(ring[i % kLength]);
        return out;
      },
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
    handedOver: false,  // since the last frame drawn
    handedOverAt: 0,
    waiting: false,     // the run asked whether it could hand over a frame, and could not
    times: makeTimeRing(),

    init() {
      if (typeof canvas.transferControlToOffscreen === 'function' && typeof Worker === 'function') {
        try {
          const code = new Blob(['const makeTimeRing = ' + makeTimeRing.toString() + ';\n(' +
                                 canvasWorkerMain.toString() + ')();'], { type: 'text/javascript' });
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
        requestAnimationFrame(() => this.draw());
      }
    },

    // A frame's rectangles are all handed over: to the worker in one buffer, the
    // canvas size and each rectangle's place first, then their pixels.
    flush() {
      const batch = this.batch;
      if (this.worker === null || batch.length === 0) {
        if (this.worker === null && this.requested) this.handOver();
        return;
      }
      this.handOver();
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

    draw() {
      this.requested = false;
      const image = this.image;
      const rects = this.rects;
      this.rects = [];
      if (image !== null && image.width === canvas.width && image.height === canvas.height) {
        for (const [x, y, w, h] of rects) this.context.putImageData(image, 0, 0, x, y, w, h);
      }
      this.drawnHere();
    },

    handOver() {
      this.handedOver = true;
      this.handedOverAt = performance.now();
    },

    // Whether the display has drawn the last frame handed over, so that the
    // next may come.
    ready() {
      const ready = !this.handedOver || performance.now() - this.handedOverAt > kLongestDrawWaitMs;
      this.waiting = !ready;
      return ready;
    },

    // The frame handed over is drawn: the run may hand over the next, and is
    // woken for it if it waits.
    drawnAt(at, first) {
      this.timeFrame(at, first);
      this.handedOver = false;
      if (this.waiting) {
        this.waiting = false;
        drawn();
      }
    },

    // The worker's news of a frame drawn, or a read of the canvas.
    answer(m) {
      if (m.frames !== undefined) {
        status.frames = m.frames;
        this.drawnAt(m.at - performance.timeOrigin, m.marked);
      } else if (m.read || m.times) {
        const id = m.read || m.times;
        this.reads.get(id)(m);
        this.reads.delete(id);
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

    drawnHere() {
      status.frames += 1;
      this.times.add(performance.timeOrigin + performance.now());
      this.drawnAt(performance.now(), true);
    },

    // When the last frames were drawn, in the page's clock (performance.now()).
    frameTimes() {
      const local = (list) => list.map((at) => at - performance.timeOrigin);
      if (this.worker === null) return Promise.resolve(local(this.times.list()));
      return this.ask('times').then((m) => local(m.list));
    },

    // A question to the worker; its answer comes back under the same number.
    ask(what) {
      return new Promise((resolve) => {
        this.lastRead += 1;
        const id = this.lastRead;
        this.reads.set(id, resolve);
        this.worker.postMessage({ [what]: id });
      });
    },

    // What the canvas holds: { width, height, data (R G B A) }.
    read() {
      if (this.worker === null) {
        const data = this.context.getImageData(0, 0, canvas.width, canvas.height).data;
        return Promise.resolve({ width: canvas.width, height: canvas.height, data });
      }
      return this.ask('read');
    },
  };

  // The canvas is the largest 4:3 box the stage holds, in device pixels.
  video.init();
  return video;
}

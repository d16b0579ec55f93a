// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page's sound (src/frontends/web/page.js builds on it): a Web Audio
// context at the FM chip's rate, fed by the run with chunks of samples
// stamped with the chip frame they start at. An audio worklet plays them; a
// page from a plain-http host gets none from the browser and plays them
// through a ScriptProcessor on its own thread. `status.audio` tells a test
// what plays; `page.wake()` ends the run's sleep, `page.silent(why)` says on
// the page that there is no sound.
function glimmervoxhavenSound(status, page) {
  'use strict';
  const kChipRate = 49716;  // the FM chip's samples a second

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
      page.wake();
    },

    none(why) {
      status.audio.state = 'none';
      this.context = null;
      this.output = null;
      page.silent(why);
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
      page.wake();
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
  return audio;
}

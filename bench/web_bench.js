// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Figures for the web edition in Debian's chromium (headless) on this machine:
//   - page weight: the bytes of index.html, the .js and the .wasm, raw and
//     gzip-compressed (what a static host sends compressed);
//   - time from navigation to the start screen, from the reader's key to the
//     first intro frame, and from navigation to the first intro frame when the
//     key comes as soon as the start screen shows (five runs each);
//   - frames drawn a second during the intro's words (whose fades change the
//     palette at every retrace) and frames drawn in a PgDn glide of an article
//     (16 retraces, 228 ms), each against the browser's own animation frames
//     over the same stretch (requestAnimationFrame on the page: the display's rate);
//   - CPU of the browser's processes while the main menu idles, with the music
//     playing and muted: percent of one core over ten seconds, with the frames
//     and wake-ups a second; and the browser's own floor for a canvas that
//     changes as often as the runners move;
//   - how late the sound comes: audio frames that came after their time in the
//     three seconds after a hidden tab shows again (the main menu's music), and
//     over ten seconds of a ScriptProcessor (a page without audio worklets).
// usage: node web_bench.js SITE_DIR MAIN_MENU.png
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const b = require('../tests/web/browser.js');

const [site, mainMenu] = process.argv.slice(2);
const mainCells = b.cellsOfPng(mainMenu);
const hz = 100;  // clock ticks a second in /proc/*/stat (USER_HZ)

// The three files a first screen needs, and beside them what makes the site
// installable and offline (fetched by the service worker or on installing).
const kPageFiles = ['index.html', 'glimmervoxhaven.js', 'glimmervoxhaven.wasm'];
const kInstallFiles = ['manifest.webmanifest', 'sw.js', 'icon-32.png', 'icon-192.png', 'icon-512.png'];

function weight(names) {
  let raw = 0, gzip = 0;
  const rows = [];
  for (const name of names.filter((n) => fs.existsSync(path.join(site, n)))) {
    const bytes = fs.readFileSync(path.join(site, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzip += packed;
    rows.push(`  ${name.padEnd(22)} ${String(bytes.length).padStart(8)} B raw ${String(packed).padStart(8)} B gzip`);
  }
  return { raw, gzip, rows };
}

// The browser's process and its descendants, with their CPU ticks so far.
function processTicks(rootPid) {
  const children = new Map();
  const ticks = new Map();
  const kinds = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const pid = Number(entry);
      const parent = Number(fields[1]);
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(pid);
      const cmd = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const type = /--type=([a-z-]+)/.exec(cmd);
      const service = /--utility-sub-type=([a-zA-Z.]+)/.exec(cmd);
      kinds.set(pid, type ? type[1] + (service ? ' ' + service[1].replace(/^.*\./, '') : '') : 'browser');
    } catch (e) { /* gone meanwhile */ }
  }
  const result = new Map();
  const visit = (pid) => {
    if (ticks.has(pid)) result.set(pid, { ticks: ticks.get(pid), kind: kinds.get(pid) });
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(rootPid);
  return result;
}

async function toMainMenu(page) {
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start', null, 30);
  await page.keyboard.press('Space');
  await b.traced(page, 'mode 3', 30);
  await b.sleep(1500);
  await page.keyboard.press('Enter');
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    if (b.badCells(mainCells, (await b.cellsOfCanvas(page)).cells) <= 50) return;
    await b.sleep(100);
  }
  throw new Error('the main menu never showed');
}

// A page that counts the browser's animation frames from its start.
function countAnimationFrames() {
  window.animationFrames = [];
  const tick = (time) => {
    window.animationFrames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// The run's trace as [microseconds, event], and what converts the run's clock to the page's.
async function traceAndClock(page) {
  return page.evaluate(() => ({
    trace: window.glimmervoxhaven.trace.map((line) => [Number(line.slice(0, line.indexOf(' '))),
                                                      line.slice(line.indexOf(' ') + 1)]),
    offsetMs: performance.now() - window.glimmervoxhaven.runMs(),
  }));
}

const within = (times, [from, to]) => times.filter((t) => t >= from && t < to).length;

// Frames drawn a second during the words' fades, frames in a PgDn glide, and
// the browser's animation frames over the same stretches.
async function motion(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(countAnimationFrames);
  await page.goto(url + '?trace&clock=43200', { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start', null, 30);
  await page.keyboard.press('Space');
  await b.traced(page, 'mode 3', 30);
  // The four fades: from the mode set to the first pause, then from each pause's end to the next.
  let { trace, offsetMs } = await traceAndClock(page);
  const start = trace.find(([, e]) => e === 'mode 13h')[0];
  const pauses = trace.filter(([us, e]) => e === 'pause 500' && us > start).map(([us]) => us).slice(0, 4);
  const fades = [[start, pauses[0]], ...pauses.slice(0, 3).map((p, i) => [p + 500000, pauses[i + 1]])]
    .map(([from, to]) => [from / 1000 + offsetMs, to / 1000 + offsetMs]);
  let drawn = await page.evaluate(() => window.glimmervoxhaven.frameTimes());
  let animation = await page.evaluate(() => window.animationFrames);
  const fadeMs = fades.reduce((sum, [from, to]) => sum + to - from, 0);
  const words = {
    drawn: fades.reduce((sum, w) => sum + within(drawn, w), 0) * 1000 / fadeMs,
    animation: fades.reduce((sum, w) => sum + within(animation, w), 0) * 1000 / fadeMs,
  };

  // The first article: a page down and back up, twice.
  await b.sleep(1500);
  await page.keyboard.press('Enter');
  await b.sleep(2500);
  await page.keyboard.press('Enter');
  await b.traced(page, 'file-create KVX$SV.1', 20);
  const glides = [];
  const down = ['PageDown', 'key 0 81'], up = ['PageUp', 'key 0 73'];
  for (const [name, event] of [down, up, down, up]) {
    await b.sleep(1500);
    await page.keyboard.press(name);
    await b.sleep(1000);
    ({ trace, offsetMs } = await traceAndClock(page));
    const keys = trace.filter(([, e]) => e === event);
    const from = keys[keys.length - 1][0] / 1000 + offsetMs;
    // Nothing else moves in an article: every frame after the key is the glide's
    // (16 retraces, 228 ms); the display's frames are counted from its first to its last.
    drawn = (await page.evaluate(() => window.glimmervoxhaven.frameTimes())).filter((t) => t >= from && t < from + 600);
    animation = await page.evaluate(() => window.animationFrames);
    const span = drawn.length > 0 ? [drawn[0], drawn[drawn.length - 1] + 1] : [from, from];
    glides.push({ drawn: drawn.length, animation: within(animation, span) });
  }
  await page.close();
  return { words, glides };
}

async function idleCpu(browser, url, query, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url + '?trace&clock=43200' + query, { waitUntil: 'load' });
  await toMainMenu(page);
  await b.sleep(2000);
  const pid = browser.process().pid;
  const before = processTicks(pid);
  const stateBefore = await b.state(page);
  await b.sleep(seconds * 1000);
  const after = processTicks(pid);
  const stateAfter = await b.state(page);
  const audio = stateAfter.audio;
  const audioBefore = stateBefore.audio;
  await page.close();
  const byKind = new Map();
  let total = 0;
  for (const [p, a] of after) {
    const used = a.ticks - (before.has(p) ? before.get(p).ticks : 0);
    total += used;
    byKind.set(a.kind, (byKind.get(a.kind) || 0) + used);
  }
  const percent = (t) => (100 * t / hz / seconds).toFixed(1);
  const parts = [...byKind].filter(([, t]) => t > 0).map(([k, t]) => `${k} ${percent(t)}`).join(', ');
  return { percent: percent(total), parts, late: audio.late - audioBefore.late, peak: audio.recentPeak,
           frames: ((stateAfter.frames - stateBefore.frames) / seconds).toFixed(1),
           wakes: ((stateAfter.sleeps - stateBefore.sleeps) / seconds).toFixed(1) };
}

// What the browser itself spends on a canvas that changes `fps` times a second
// (a worker's 64 x 48 OffscreenCanvas, one cell each time): the floor under
// an idle menu whose runners move 18.2 times a second.
const kFloorPage = `<!doctype html><canvas id="c" width="64" height="48"></canvas><script>
const code = 'onmessage = (e) => { const x = e.data.canvas.getContext("2d"); let n = 0; const f = () => {' +
  ' x.fillStyle = n++ % 2 ? "#fff" : "#000"; x.fillRect(0, 0, 9, 16); }; setInterval(() => requestAnimationFrame(f),' +
  ' 1000 / Number(location.hash.slice(1) || 18)); };';
const w = new Worker(URL.createObjectURL(new Blob([code.replace('location.hash', JSON.stringify(location.hash))])));
const c = document.getElementById('c').transferControlToOffscreen();
w.postMessage({ canvas: c }, [c]);
</script>`;

async function floorCpu(browser, url, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url + 'floor.html#18', { waitUntil: 'load' });
  await b.sleep(2000);
  const pid = browser.process().pid;
  const total = (m) => [...m.values()].reduce((sum, a) => sum + a.ticks, 0);
  const before = total(processTicks(pid));
  await b.sleep(seconds * 1000);
  const used = total(processTicks(pid)) - before;
  await page.close();
  return (100 * used / hz / seconds).toFixed(1);
}

// A first visit, in a browser context of its own (no service worker, no cache).
async function startTimes(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url, { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start' &&
                  window.glimmervoxhaven.frames > 0, null, 30);
  await page.keyboard.press('Space');
  const t = await b.waitFor(page, 'the first intro frame', () => window.glimmervoxhaven.times.firstFrame &&
                            window.glimmervoxhaven.times, null, 10);
  await page.close();
  await context.close();
  return { start: t.startScreen, gesture: t.firstFrame - t.started, first: t.firstFrame };
}

// Late audio frames in the three seconds after a hidden tab (three seconds
// hidden) shows again, at the main menu with its music.
async function lateAfterHiddenTab(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url + '?trace&clock=43200', { waitUntil: 'load' });
  await toMainMenu(page);
  await b.sleep(2000);
  const other = await browser.newPage();
  await other.bringToFront();
  await b.sleep(3000);
  const before = (await b.state(page)).audio;
  await page.bringToFront();
  await other.close();
  await b.sleep(3000);
  const after = (await b.state(page)).audio;
  await page.close();
  return { late: after.late - before.late, played: after.played - before.played };
}

// Late audio frames over `seconds` of the ScriptProcessor a page gets without
// audio worklets (a plain-http host), from the start of the intro.
async function lateScriptProcessor(browser, url, seconds) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete BaseAudioContext.prototype.audioWorklet; });
  await page.goto(url, { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  await page.keyboard.press('Enter');
  const before = await b.waitFor(page, 'the fallback sound', () => {
    const a = window.glimmervoxhaven.audio;
    return a.path === 'script-processor' && a.played > 0 ? a : null;
  });
  await b.sleep(seconds * 1000);
  const after = (await b.state(page)).audio;
  await page.close();
  return { late: after.late - before.late, played: after.played - before.played };
}

const median = (xs) => xs.slice().sort((x, y) => x - y)[xs.length >> 1];
const ms = (xs) => xs.map((x) => x.toFixed(0)).join(' ') + ` ms (median ${median(xs).toFixed(0)})`;

(async () => {
  // The site, and beside it the page that measures the browser's floor.
  const root = fs.mkdtempSync(path.join(require('os').tmpdir(), 'web-bench-'));
  fs.cpSync(site, root, { recursive: true });
  fs.writeFileSync(path.join(root, 'floor.html'), kFloorPage);
  const server = await b.serve(root);
  const browser = await b.launch();
  try {
    const w = weight(kPageFiles);
    const extra = weight(kInstallFiles);
    // What a first visit fetches, the service worker's copies included (this
    // server forbids caching; a host that allows it serves those from the cache).
    const context = await browser.createBrowserContext();
    const visit = await context.newPage();
    const servedBefore = { ...server.served };
    await visit.goto(server.url, { waitUntil: 'load' });
    await b.waitFor(visit, 'the service worker', () => {
      const offline = window.glimmervoxhaven.offline;  // (a site from before there was one has none)
      return offline === undefined || offline === 'kept' || offline === 'none' || offline.startsWith('failed');
    }, null, 30);
    const firstVisit = { requests: server.served.requests - servedBefore.requests,
                         bytes: server.served.bytes - servedBefore.bytes };
    await context.close();
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push(await startTimes(browser, server.url));
    const moves = await motion(browser, server.url);
    const music = await idleCpu(browser, server.url, '', 10);
    const muted = await idleCpu(browser, server.url, '&mute', 10);
    const floor = await floorCpu(browser, server.url, 10);
    const shown = await lateAfterHiddenTab(browser, server.url);
    const script = await lateScriptProcessor(browser, server.url, 10);
    console.log('page weight:                 ' + `${w.raw} B raw, ${w.gzip} B gzip ` +
                `(${(w.gzip / 1048576 * 100).toFixed(1)} % of the 1 MiB goal)`);
    for (const row of w.rows) console.log(row);
    console.log('installable and offline:     ' + `${extra.raw} B raw, ${extra.gzip} B gzip, not needed for a first screen`);
    for (const row of extra.rows) console.log(row);
    console.log('a first visit fetches:       ' + `${firstVisit.requests} requests, ${firstVisit.bytes} B uncompressed ` +
                '(the service worker fetches the files it keeps once more where the host forbids caching)');
    console.log('navigation to start screen:  ' + ms(runs.map((r) => r.start)));
    console.log('key to first intro frame:    ' + ms(runs.map((r) => r.gesture)));
    console.log('navigation to intro frame:   ' + ms(runs.map((r) => r.first)) + ' (goal: under 1000 ms)');
    const w2 = moves.words;
    console.log(`intro words:                 ${w2.drawn.toFixed(1)} frames/s drawn, ` +
                `${w2.animation.toFixed(1)} animation frames/s (${(w2.drawn / w2.animation).toFixed(2)} of them; goal: 0.95)`);
    console.log('PgDn glides:                 ' + moves.glides.map((g) => `${g.drawn} frames of ${g.animation}`).join(', ') +
                ' animation frames (goal: 14 at 60 Hz)');
    console.log(`idle main menu, music:       ${music.percent} % of one core over 10 s (goal: under 10 %)`);
    console.log(`  [${music.parts}] ${music.frames} frames/s, ${music.wakes} wake-ups/s, ${music.late} late audio frames`);
    console.log(`idle main menu, muted:       ${muted.percent} % of one core over 10 s (goal: under 3 %)`);
    console.log(`  [${muted.parts}] ${muted.frames} frames/s, ${muted.wakes} wake-ups/s`);
    console.log(`the browser's floor:         ${floor} % for a 64 x 48 canvas changed 18 times a second in a worker`);
    console.log(`hidden tab shown again:      ${shown.late} late audio frames in the 3 s after (${shown.played} played)`);
    console.log(`ScriptProcessor (no worklet): ${script.late} late audio frames over 10 s (${script.played} played)`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
})();

// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The web edition in Debian's chromium (headless), driven as a reader drives
// it: keys on a desktop, touches on a phone. What the canvas shows is compared
// cell by cell with the headless front-end's snapshots of the same steps.
// usage: node web_test.js SITE_DIR REFERENCE_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const b = require('./browser.js');

const [site, refsDir, work] = process.argv.slice(2);
const refs = {};
for (const file of fs.readdirSync(refsDir)) {
  if (file.endsWith('.png')) refs[path.basename(file, '.png')] = b.cellsOfPng(path.join(refsDir, file));
}

// A few cells may differ: the runners run on their own, the cursor blinks.
const kMostBadCells = 50;
let failures = 0;
let current = null;  // the page under test, for the report of a failure

function check(what, ok, detail = '') {
  if (ok) {
    console.log('ok   ' + what);
  } else {
    failures += 1;
    console.log('FAIL ' + what + (detail ? ': ' + detail : ''));
  }
}

async function report(page, name) {
  const file = path.join(work, 'failed-' + name.replace(/[^a-z0-9-]/gi, '_') + '.png');
  await page.screenshot({ path: file }).catch(() => {});
  const s = await b.state(page).catch(() => ({}));
  const trace = (s.trace || []).filter((l) => !/ (vsync|palette)$/.test(l)).slice(-12);
  console.log('     page: ' + JSON.stringify({ state: s.state, message: s.message, notice: s.notice,
                                                 audio: s.audio, frames: s.frames }));
  console.log('     trace: ' + trace.join(' | '));
  console.log('     screenshot: ' + file);
}

// Waits until the canvas shows reference `name`, nearer to it than to `not`
// (the screen before the step) when given.
async function expectScreen(page, name, not = null, seconds = b.kWaitS) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    const shown = await b.cellsOfCanvas(page);
    const bad = b.badCells(refs[name], shown.cells);
    const other = not ? b.badCells(refs[not], shown.cells) : Infinity;
    last = { bad, other };
    if (bad <= kMostBadCells && bad < other) {
      check('the canvas shows ' + name + (not ? ' (not ' + not + ')' : ''), true);
      return shown;
    }
    await b.sleep(100);
  }
  check('the canvas shows ' + name, false, last.bad + ' cells differ' + (not ? ', ' + last.other + ' from ' + not : ''));
  await report(page, name);
  throw new Error('stopped at ' + name);
}

// Waits until `test` holds in the page (at most b.kWaitS) and reports that as
// a check; gives what `test` returned, or null.
async function checkEventually(page, what, test, arg) {
  try {
    const value = await b.waitFor(page, what, test, arg);
    check(what, true);
    return value;
  } catch (e) {
    check(what, false, e.message);
    return null;
  }
}

// Waits until the sound device has come to rest: the frames it played stay
// the same over a second (it reports four times a second while it plays).
async function soundAtRest(page) {
  const end = Date.now() + b.kWaitS * 1000;
  let last = (await b.state(page)).audio.played;
  while (Date.now() < end) {
    await b.sleep(1000);
    const now = (await b.state(page)).audio.played;
    if (now === last) return true;
    last = now;
  }
  return false;
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  current = page;
  page.on('pageerror', (e) => console.log('     page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('     console: ' + m.text()); });
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The 4:3 box in the middle of the stage, as large as it fits, one device pixel to a pixel:
// waited for (the page lays itself out again after a resize), at most b.kWaitS.
async function checkLayout(page, what) {
  const end = Date.now() + b.kWaitS * 1000;
  for (;;) {
    const { l, ok } = await layoutNow(page);
    if (ok || Date.now() >= end) {
      check(what + ': a 4:3 canvas as large as the stage holds, centred, a device pixel a pixel', ok, JSON.stringify(l));
      return l;
    }
    await b.sleep(100);
  }
}

async function layoutNow(page) {
  const l = await page.evaluate(() => {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { stage: { x: stage.x, y: stage.y, w: stage.width, h: stage.height },
             box: { x: box.x, y: box.y, w: box.width, h: box.height },
             width: canvas.width, height: canvas.height, ratio: devicePixelRatio };
  });
  const fits = Math.abs(l.box.w - l.stage.w) < 2 || Math.abs(l.box.h - l.stage.h) < 2;
  const centred = Math.abs(l.box.x - l.stage.x - (l.stage.w - l.box.w) / 2) < 2 &&
                  Math.abs(l.box.y - l.stage.y - (l.stage.h - l.box.h) / 2) < 2;
  const crisp = Math.abs(l.box.w * l.ratio - l.width) < 1.5 && Math.abs(l.box.h * l.ratio - l.height) < 1.5;
  return { l, ok: Math.abs(l.width * 3 - l.height * 4) <= 4 && fits && centred && crisp };
}

async function key(page, name, options) { await page.keyboard.press(name, options); }

// Presses each key and waits for the screen it leads to, nearer to it than to the one before.
async function walk(page, steps) {
  for (const [name, screen, before] of steps) {
    await key(page, name);
    await expectScreen(page, screen, before);
  }
}

// A keydown and keyup as a layout sends them for a character of its own.
async function typeCharacter(page, client, text, code, modifiers) {
  for (const type of ['keyDown', 'keyUp']) {
    await client.send('Input.dispatchKeyEvent', { type, key: text, code, text: type === 'keyDown' ? text : undefined,
                                                  unmodifiedText: text, modifiers });
  }
}

// A key event the page's handler sees; whether it kept it from the browser.
function prevented(page, init) {
  return page.evaluate((i) => {
    const event = new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, i));
    window.dispatchEvent(event);
    window.dispatchEvent(new KeyboardEvent('keyup', Object.assign({ bubbles: true, cancelable: true }, i)));
    return event.defaultPrevented;
  }, init);
}

// --- A desktop: the keyboard, the sound, a hidden tab, the end -------------------------
async function desktop(browser, url) {
  const page = await openPage(browser, url + '?trace', { width: 1280, height: 800 });
  const client = await page.target().createCDPSession();
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start' &&
                  window.glimmervoxhaven.frames > 0);
  const start = await b.cellsOfCanvas(page);
  const logoBad = b.badCells(refs.first, start.cells, 0, 12);
  const prompt = start.cells.slice(16 * b.kColumns + 27, 16 * b.kColumns + 53).filter((c) => c[0] > 40).length;
  check('the start screen: the title\'s logo and the prompt', logoBad <= 4 && prompt >= 10,
        logoBad + ' logo cells differ, ' + prompt + ' prompt cells lit');
  let s = await b.state(page);
  check('no sound and no run before the reader\'s gesture', s.audio.state === 'off' && s.trace.length === 0,
        JSON.stringify(s.audio));
  await checkLayout(page, 'desktop');

  await key(page, 'Space');  // the gesture: the run and the sound start
  await expectScreen(page, 'intro');
  await expectScreen(page, 'first', 'intro');
  await b.traced(page, 'music-start');
  s = await b.waitFor(page, 'the music in the audio graph', () => {
    const a = window.glimmervoxhaven.audio;
    return a.state === 'running' && a.recentPeak > 0.01 ? a : null;
  });
  // The worklet reports four times a second: 1.5 s more of frames played, and
  // the newest of them not silent.
  await checkEventually(page, 'the audio graph runs and is not silent after the music starts', (from) => {
    const a = window.glimmervoxhaven.audio;
    return a.played > from + 1.5 * 49716 && a.recentPeak > 0.01 && a.sampleRate > 0;
  }, s.played);

  // The mute control: the sound stops and the device rests; pressed again, the music plays on.
  await page.click('#mute');
  const rested = await soundAtRest(page);
  s = await b.state(page);
  check('muted: silence, the device at rest', rested && s.audio.muted && s.audio.recentPeak === 0,
        JSON.stringify(s.audio));
  await page.click('#mute');
  await checkEventually(page, 'unmuted: the music plays on', (before) => {
    const a = window.glimmervoxhaven.audio;
    return !a.muted && a.played > before + 20000 && a.recentPeak > 0.01;
  }, s.audio.played);

  await walk(page, [['Enter', 'main', 'first'], ['Enter', 'article', 'main'],
                    ['PageDown', 'article-pgdn', 'article'], ['Escape', 'main', 'article-pgdn']]);

  // Alt held while 2, 5, 5 are typed on the numeric keypad.
  await page.keyboard.down('Alt');
  for (const digit of ['Numpad2', 'Numpad5', 'Numpad5']) await key(page, digit);
  await page.keyboard.up('Alt');
  await b.traced(page, 'key 255 0');
  await expectScreen(page, 'hidden', 'main');
  await walk(page, [['Escape', 'main', 'hidden']]);
  // A typed no-break space (Option+Space on a Mac).
  await typeCharacter(page, client, '\u00a0', 'Space', 1);
  await b.traced(page, 'key 255 57');
  await expectScreen(page, 'hidden', 'main');
  await walk(page, [['Escape', 'main', 'hidden'], ['ArrowDown', 'second', 'main'], ['Enter', 'story', 'second']]);
  await page.keyboard.down('Control');
  await key(page, 'KeyC');
  await page.keyboard.up('Control');
  await b.traced(page, 'key 3 46');
  await b.sleep(300);  // a while for a change that must not come: the story menu stays
  await expectScreen(page, 'story', 'second');
  await walk(page, [['Escape', 'second', 'story'], ['ArrowUp', 'main', 'second']]);

  // The browser's own shortcuts stay the browser's; the magazine's keys are kept from it.
  const browserKeys = [{ code: 'F5', key: 'F5' }, { code: 'F12', key: 'F12' },
    { code: 'KeyW', key: 'w', ctrlKey: true }, { code: 'KeyT', key: 't', ctrlKey: true },
    { code: 'KeyL', key: 'l', ctrlKey: true }, { code: 'KeyR', key: 'r', ctrlKey: true }];
  const kept = [];
  for (const k of browserKeys) if (await prevented(page, k)) kept.push(k.code);
  check('F5, F12, Ctrl+W, Ctrl+T, Ctrl+L, Ctrl+R stay the browser\'s', kept.length === 0, 'kept: ' + kept);
  check('the magazine\'s keys are kept from the browser',
        await prevented(page, { code: 'KeyC', key: 'c', ctrlKey: true }) &&
        await prevented(page, { code: 'KeyA', key: 'a' }));

  // F11 toggles full screen; the screen fills it and comes back.
  await key(page, 'F11');
  await b.waitFor(page, 'full screen', () => document.fullscreenElement !== null);
  await expectScreen(page, 'main');
  await checkLayout(page, 'full screen');
  await key(page, 'F11');
  await b.waitFor(page, 'the end of full screen', () => document.fullscreenElement === null);
  check('F11 is not a key of the PC\'s', !(await b.state(page)).trace.some((l) => / key 0 133$/.test(l)));
  await page.click('#fullscreen');
  await b.waitFor(page, 'full screen from its control', () => document.fullscreenElement !== null);
  await page.click('#fullscreen');
  await b.waitFor(page, 'the end of full screen from its control', () => document.fullscreenElement === null);
  await expectScreen(page, 'main');

  // A hidden tab stops the run and its sound where they are; shown again, the
  // music goes on from where it stopped (how late its first samples come is
  // bench/web_bench.js's figure, not a check).
  const other = await browser.newPage();
  await other.bringToFront();
  await b.waitFor(page, 'the tab to be hidden', () => document.hidden && window.glimmervoxhaven.hidden === 1);
  const rests = await soundAtRest(page);
  const stopped = await page.evaluate(() => ({ clock: window.glimmervoxhaven.runMs(),
                                               played: window.glimmervoxhaven.audio.played }));
  await b.sleep(2000);  // hidden a while: what stopped stays stopped however long
  const still = await page.evaluate(() => ({ clock: window.glimmervoxhaven.runMs(),
                                             played: window.glimmervoxhaven.audio.played }));
  check('a hidden tab stops the run\'s clock and its sound', rests && still.clock === stopped.clock &&
        still.played === stopped.played, JSON.stringify({ stopped, still }));
  const showing = Date.now();
  await page.bringToFront();
  await other.close();
  // Over two seconds of frames played since (the peak covers the last two),
  // the newest not silent; the clock on from where it stopped, never ahead of
  // the time the tab has shown again (it did not count the hidden time).
  const resumed = await checkEventually(page,
    'shown again, the music goes on from where it stopped and a later sample is not silent', (from) => {
      const g = window.glimmervoxhaven;
      return !document.hidden && g.audio.played > from.played + 2.5 * 49716 && g.audio.recentPeak > 0.01 &&
             g.runMs() > from.clock ? { clock: g.runMs(), audio: g.audio } : null;
    }, stopped);
  if (resumed !== null) {
    const shownMs = Date.now() - showing;
    check('shown again, the run\'s clock goes on from where it stopped, without the hidden time',
          resumed.clock - stopped.clock <= shownMs + 100,
          JSON.stringify({ stopped: stopped.clock, resumed: resumed.clock, shownMs }));
  }

  // The end: the closing screen stays, with the page's own "read again".
  await key(page, 'Escape');
  await b.traced(page, 'exit 0');
  await b.waitFor(page, 'the end of the run', () => window.glimmervoxhaven.state === 'ended');
  await expectScreen(page, 'final', 'main');
  await b.sleep(2000);
  await expectScreen(page, 'final', 'main', 1);
  s = await b.state(page);
  const again = await page.evaluate(() => !document.getElementById('again').hidden);
  check('the closing screen stays, exit status 0, "read again" shown', s.exitStatus === 0 && again);
  await page.click('#again');
  await b.waitFor(page, 'a second run', () => window.glimmervoxhaven.runs === 2 &&
                  window.glimmervoxhaven.trace.some((l) => / mode 13h$/.test(l) && +l.split(' ')[0] < 1e6));
  await expectScreen(page, 'intro', 'final');
  await page.close();
}

// --- A phone: the key bar, swipes, a long press, both orientations ---------------------
async function phone(browser, url) {
  const page = await openPage(browser, url + '?trace',
    { width: 412, height: 860, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start' &&
                  window.glimmervoxhaven.frames > 0);
  const bar = await page.evaluate(() => [...document.querySelectorAll('#keys button')]
    .filter((e) => e.offsetParent !== null).map((e) => e.dataset.code));
  check('the key bar: Esc, Enter, Up, PgUp, Down, PgDn, Home, End',
        bar.join(' ') === 'Escape Enter ArrowUp PageUp ArrowDown PageDown Home End', bar.join(' '));
  const portrait = await checkLayout(page, 'portrait');
  const centre = { x: portrait.box.x + portrait.box.w / 2, y: portrait.box.y + portrait.box.h / 2 };
  await page.touchscreen.tap(centre.x, centre.y);  // the gesture
  await b.waitFor(page, 'the run to start', () => window.glimmervoxhaven.state === 'running');
  await expectScreen(page, 'first');

  const tapKey = async (code) => {
    const r = await page.evaluate((c) => {
      const box = document.querySelector('#keys button[data-code="' + c + '"]').getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }, code);
    await page.touchscreen.tap(r.x, r.y);
  };
  await tapKey('Enter');
  await expectScreen(page, 'main', 'first');
  await tapKey('ArrowDown');
  await expectScreen(page, 'second', 'main');
  // A swipe up is Up: one key a step of the finger.
  await page.touchscreen.touchStart(centre.x, centre.y + 20);
  for (let y = centre.y + 20; y >= centre.y - 20; y -= 5) await page.touchscreen.touchMove(centre.x, y);
  await page.touchscreen.touchEnd();
  await expectScreen(page, 'main', 'second');
  // A long press types character 255.
  await page.touchscreen.touchStart(centre.x, centre.y);
  await b.sleep(900);
  await page.touchscreen.touchEnd();
  await b.traced(page, 'key 255 0');
  await expectScreen(page, 'hidden', 'main');
  await tapKey('PageDown');
  await b.traced(page, 'key 0 81');
  await tapKey('Escape');
  await expectScreen(page, 'main', 'hidden');

  await page.setViewport({ width: 860, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await checkLayout(page, 'landscape');
  await expectScreen(page, 'main');
  await page.close();
}

// --- Bad conditions: a clear message on the page -----------------------------------------
async function conditions(browser, url) {
  let page = await browser.newPage();
  current = page;
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
  await page.goto(url, { waitUntil: 'load' });
  let s = await b.waitFor(page, 'a failed load', () => window.glimmervoxhaven.state === 'failed' &&
                          window.glimmervoxhaven);
  let shown = await page.evaluate(() => !document.getElementById('message').hidden);
  check('a failed load says so on the page', shown && /could not be loaded/.test(s.message), s.message);
  await page.close();

  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(url, { waitUntil: 'load' });
  s = await b.waitFor(page, 'no WebAssembly', () => window.glimmervoxhaven.state === 'failed' &&
                      window.glimmervoxhaven);
  shown = await page.evaluate(() => !document.getElementById('message').hidden);
  check('no WebAssembly says so on the page', shown && /WebAssembly/.test(s.message), s.message);
  await page.close();

  // A page from a plain-http host gets no audio worklet: the page's own thread plays.
  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete BaseAudioContext.prototype.audioWorklet; });
  await page.goto(url, { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  await key(page, 'Enter');
  // (Whether its samples come on time is bench/web_bench.js's figure.)
  await checkEventually(page, 'without audio worklets a ScriptProcessor plays the music', () => {
    const a = window.glimmervoxhaven.audio;
    return a.path === 'script-processor' && a.played > 3 * 49716 && a.peak > 0.01 ? a : null;
  });
  await page.close();

  // A run begun while the tab is hidden: its clock stands at 0 (not below)
  // until the tab shows, then runs on from there.
  page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  const front = await browser.newPage();
  await front.bringToFront();
  await b.waitFor(page, 'the tab to be hidden', () => document.hidden);
  await page.evaluate(() => document.getElementById('stage').click());
  await b.waitFor(page, 'the run to begin while hidden', () => window.glimmervoxhaven.state === 'running');
  const hiddenClock = await page.evaluate(() => window.glimmervoxhaven.runMs());
  check('a run begun in a hidden tab has its clock at 0', hiddenClock === 0, String(hiddenClock));
  await page.bringToFront();
  await front.close();
  await checkEventually(page, 'shown, the run begun hidden has its clock run on from 0', () => {
    const ms = window.glimmervoxhaven.runMs();
    return !document.hidden && ms > 0 ? { ms } : null;
  });
  await page.close();

  // An older browser: no Web Audio, and no OffscreenCanvas (the page draws the canvas itself).
  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
    delete HTMLCanvasElement.prototype.transferControlToOffscreen;
  });
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url + '?trace', { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  await key(page, 'Enter');
  await expectScreen(page, 'intro');
  s = await b.state(page);
  shown = await page.evaluate(() => !document.getElementById('notice').hidden);
  check('no Web Audio: the run goes on silent and says so', shown && s.audio.state === 'none' &&
        /No sound/.test(s.notice), s.notice);
  check('no OffscreenCanvas: the page draws the canvas itself', s.canvas === 'page', s.canvas);
  await page.close();
}

(async () => {
  const server = await b.serve(site);
  const browser = await b.launch();
  try {
    await desktop(browser, server.url);
    await phone(browser, server.url);
    await conditions(browser, server.url);
  } catch (e) {
    failures += 1;
    console.log('FAIL ' + e.message);
    if (current && !current.isClosed()) await report(current, 'last');
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(failures === 0 ? 'web test passed' : failures + ' checks failed');
  process.exit(failures === 0 ? 0 : 1);
})();

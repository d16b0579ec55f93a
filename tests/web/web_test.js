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
const refTexts = {};  // the snapshots' text: { rows, attributes }
for (const file of fs.readdirSync(refsDir)) {
  if (file.endsWith('.png')) refs[path.basename(file, '.png')] = b.cellsOfPng(path.join(refsDir, file));
  if (file.endsWith('.txt')) {
    const lines = fs.readFileSync(path.join(refsDir, file), 'utf8').split('\n');
    const rows = lines.indexOf('rows') + 1, attributes = lines.indexOf('attributes') + 1;
    refTexts[path.basename(file, '.txt')] = { rows: lines.slice(rows, rows + b.kRows),
                                              attributes: lines.slice(attributes, attributes + b.kRows) };
  }
}
// A snapshot's row as the mirror's live region says it: blanks folded, trimmed.
const spoken = (row) => row.replace(/[\u00a0\s]+/g, ' ').trim();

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

// A phone's controls: all at least 44 CSS px tall, and the key bar a cursor-key
// cluster (Down under Up).
async function checkControls(page, what) {
  const c = await page.evaluate(() => {
    const shown = [...document.querySelectorAll('button')].filter((e) => e.offsetParent !== null && !e.closest('[hidden]'));
    const box = (code) => document.querySelector('#keys [data-code="' + code + '"]').getBoundingClientRect();
    const up = box('ArrowUp'), down = box('ArrowDown');
    return { low: shown.filter((e) => e.getBoundingClientRect().height < 44).map((e) => e.textContent),
             count: shown.length, up: [up.x, up.y, up.width], down: [down.x, down.y, down.width] };
  });
  check(what + ': every control at least 44 CSS px tall, Down under Up',
        c.low.length === 0 && c.count >= 10 && Math.abs(c.up[0] - c.down[0]) < 2 && c.down[1] >= c.up[1] + 44,
        JSON.stringify(c));
}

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

// The focused element: its id, whether it shows a focus ring, its pressed state.
function focused(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    const style = getComputedStyle(e);
    return { id: e.id, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
             pressed: e.getAttribute('aria-pressed'), name: e.textContent };
  });
}

// The start screen by keyboard alone: Tab reaches the controls with a visible
// ring, and Enter or Space works them without starting the magazine.
async function keyboardOnly(page) {
  const seen = [];
  for (let i = 0; i < 6 && (seen.length === 0 || seen[seen.length - 1].id !== 'fullscreen'); i++) {
    await key(page, 'Tab');
    seen.push(await focused(page));
  }
  const ids = seen.map((f) => f.id);
  check('Tab reaches the screen, Sound and Full screen in that order, each with a focus ring',
        ids.join(' ') === 'screen mute fullscreen' && seen.every((f) => f.ring), JSON.stringify(seen));
  await page.keyboard.down('Shift');  // back to Sound
  await key(page, 'Tab');
  await page.keyboard.up('Shift');
  const steps = [];
  for (const name of ['Enter', 'Space']) {
    await key(page, name);
    const f = await focused(page);
    const s = await b.state(page);
    steps.push({ key: name, focus: f.id, pressed: f.pressed, muted: s.audio.muted, state: s.state });
  }
  check('Enter, then Space on Sound: off (aria-pressed false), then on again, without starting',
        steps[0].focus === 'mute' && steps[0].muted && steps[0].pressed === 'false' &&
        steps[1].focus === 'mute' && !steps[1].muted && steps[1].pressed === 'true' &&
        steps.every((t) => t.state === 'start'), JSON.stringify(steps));
  await key(page, 'Tab');
  await key(page, 'Enter');
  await b.waitFor(page, 'full screen from the keyboard', () => document.fullscreenElement !== null &&
                  document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true');
  await key(page, 'Space');
  await b.waitFor(page, 'the end of full screen from the keyboard', () => document.fullscreenElement === null &&
                  document.getElementById('fullscreen').getAttribute('aria-pressed') === 'false');
  let s = await b.state(page);
  check('Enter and Space on Full screen toggle it, without starting', s.state === 'start' &&
        s.trace.length === 0 && s.audio.state === 'off', JSON.stringify({ state: s.state, audio: s.audio }));
  // Back to the screen, which shows that it has the focus.
  await page.keyboard.down('Shift');
  await key(page, 'Tab');
  await key(page, 'Tab');
  await page.keyboard.up('Shift');
  const f = await focused(page);
  check('the screen shows a focus outline when it has the focus', f.id === 'screen' && f.ring, JSON.stringify(f));
}

// --- The screen as text ------------------------------------------------------------------
// The highlighted entry of a snapshot's menus (white on red), as the live region says it.
function highlightOf(name) {
  const { rows, attributes } = refTexts[name];
  for (let row = 13; row <= 19; row++) {
    const cells = [...rows[row]];
    const lit = cells.map((c, i) => (parseInt(attributes[row].substr(i * 2, 2), 16) >> 4 & 7) === 4);
    const first = lit.indexOf(true);
    if (first >= 0 && lit.lastIndexOf(true) - first >= 19) return spoken(cells.slice(first, lit.lastIndexOf(true) + 1).join(''));
  }
  return null;
}

// The mirror holds the snapshot's rows and its live region said the menu's highlighted entry.
async function mirrorsMenu(page, name) {
  const want = highlightOf(name);
  const got = await b.waitFor(page, 'the mirror of ' + name, (w) => {
    const m = window.glimmervoxhaven.mirror;
    return m.highlights.some((h) => h.text === w) && m.announced.includes(w) && m;
  }, want).catch((e) => ({ error: e.message }));
  check('the mirror announces the highlighted entry of ' + name + ' ("' + want + '")', !got.error, got.error);
}

// The mirror's rows are the snapshot's: the article's title row, and its text
// rows; the new lines were announced, in French.
async function mirrorsArticle(page, name) {
  const want = refTexts[name].rows;
  const got = await b.waitFor(page, 'the mirror of ' + name, (rows) => {
    const m = window.glimmervoxhaven.mirror;
    return m.rows[6] === rows[6] && m.rows[8] === rows[8] && m.rows[23] === rows[23] && m;
  }, want).catch(() => null);
  const dom = await page.evaluate(() => [...document.querySelectorAll('#mirror > div')]
    .map((e) => ({ text: e.textContent, lang: e.lang })));
  check('the mirror holds ' + name + '\'s title row and text rows as the snapshot has them',
        got !== null && dom[6].text === want[6] && dom[8].text === want[8] && dom[23].text === want[23],
        JSON.stringify({ want: [want[6], want[8]], got: got && [got.rows[6], got.rows[8]] }));
  check('the article\'s rows are marked French, the rest not',
        dom[6].lang === 'fr' && dom[8].lang === 'fr' && dom[23].lang === 'fr' && dom[2].lang === '' && dom[24].lang === '',
        JSON.stringify(dom.map((r) => r.lang)));
  const live = await page.evaluate(() => ({ text: document.getElementById('live').textContent,
                                            lang: document.getElementById('live').lang }));
  const lastLine = want.slice(8, 24).map(spoken).filter((l) => l !== '').pop();
  check('the live region says the lines that came into view, in French',
        live.lang === 'fr' && live.text.split('\n').includes(lastLine),
        JSON.stringify({ lastLine, live }).slice(0, 400));
}

// Ctrl+F9 shows the article as text over the screen, from the line shown
// first; Escape closes it and does not reach the magazine.
async function readingView(page, name) {
  const firstLine = spoken(refTexts[name].rows[8]);
  await page.keyboard.down('Control');
  await key(page, 'F9');
  await page.keyboard.up('Control');
  const view = await b.waitFor(page, 'the reading view', (line) => {
    const v = document.getElementById('reading');
    if (v.hidden) return null;
    const body = document.getElementById('reading-body');
    // Where the line the magazine shows first begins: on the view's top line of text.
    const span = [...body.querySelectorAll('span[data-line]')].find((e) => e.textContent === line);
    const lineHeight = parseFloat(getComputedStyle(body).lineHeight);
    return { title: document.getElementById('reading-title').textContent, text: body.textContent,
             select: getComputedStyle(body).userSelect, lang: body.lang,
             top: span ? (span.getClientRects()[0].top - body.getBoundingClientRect().top) / lineHeight : null,
             focus: document.activeElement.id, state: window.glimmervoxhaven.state };
  }, firstLine);
  check('Ctrl+F9: the article as selectable French text, the line shown first at its top',
        view.title.startsWith(spoken(refTexts[name].rows[6]).replace(/^TITLE /, '').replace(/ AUTHOR .*/, '')) &&
        view.text.includes(firstLine) && view.select === 'text' && view.lang === 'fr' &&
        view.top !== null && view.top >= -0.1 && view.top < 1 && view.focus === 'reading-body' &&
        view.state === 'running', JSON.stringify({ ...view, text: view.text.length, firstLine }));
  const traced = (await b.state(page)).trace.length;
  await key(page, 'Escape');
  await b.waitFor(page, 'the reading view to close', () => document.getElementById('reading').hidden &&
                  document.activeElement.id === 'screen');
  // The magazine takes its keys in order: once a later one is in, an Escape would be before it.
  await key(page, 'ArrowUp');
  await b.traced(page, 'key 0 72');
  const keys = (await b.state(page)).trace.slice(traced).filter((l) => / key /.test(l)).map((l) => l.replace(/^\d+ /, ''));
  check('Escape closes the reading view, and the magazine did not get it', keys.join(',') === 'key 0 72', keys.join(','));
  await key(page, 'ArrowDown');
  await expectScreen(page, name);
  // The Text button does the same.
  await page.click('#text');
  await b.waitFor(page, 'the reading view from its button', () => !document.getElementById('reading').hidden);
  await page.click('#reading-close');
  await b.waitFor(page, 'the reading view closed by its button', () => document.getElementById('reading').hidden);
  check('the Text button opens the reading view, its Close closes it', true);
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
  await keyboardOnly(page);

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

  await walk(page, [['Enter', 'main', 'first']]);
  await mirrorsMenu(page, 'main');
  await walk(page, [['Enter', 'article', 'main']]);
  await mirrorsArticle(page, 'article');
  await walk(page, [['PageDown', 'article-pgdn', 'article']]);
  await mirrorsArticle(page, 'article-pgdn');
  await readingView(page, 'article-pgdn');
  await walk(page, [['Escape', 'main', 'article-pgdn']]);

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
  await walk(page, [['Escape', 'main', 'hidden'], ['ArrowDown', 'second', 'main']]);
  await mirrorsMenu(page, 'second');
  await walk(page, [['Enter', 'story', 'second']]);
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
  await checkControls(page, 'portrait');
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
  // (Held until it has: how long the press must be is the page's figure, not a check.)
  await page.touchscreen.touchStart(centre.x, centre.y);
  await b.traced(page, 'key 255 0');
  await page.touchscreen.touchEnd();
  await expectScreen(page, 'hidden', 'main');
  await tapKey('PageDown');
  await b.traced(page, 'key 0 81');
  await tapKey('Escape');
  await expectScreen(page, 'main', 'hidden');

  // In an article a swipe moves the text as a phone scrolls a page: finger up, later lines.
  await tapKey('Enter');
  await expectScreen(page, 'article', 'main');
  const first = await b.waitFor(page, 'the mirror of the article', () => window.glimmervoxhaven.mirror.article &&
                                window.glimmervoxhaven.mirror.article.last);
  const swipe = async (from, to) => {
    await page.touchscreen.touchStart(centre.x, from);
    const step = from < to ? 5 : -5;
    for (let y = from; (step > 0 ? y <= to : y >= to); y += step) await page.touchscreen.touchMove(centre.x, y);
    await page.touchscreen.touchEnd();
  };
  await swipe(centre.y + 60, centre.y - 60);
  const later = await b.waitFor(page, 'later lines', (was) => {
    const a = window.glimmervoxhaven.mirror.article;
    return a !== null && a.last > was && a.last;
  }, first).catch(() => first);
  check('a swipe up in an article goes to later lines', later > first, first + ' -> ' + later);
  await b.waitFor(page, 'the flick to run out', () => !window.glimmervoxhaven.flinging);
  const settled = await page.evaluate(() => window.glimmervoxhaven.mirror.article.last);
  await swipe(centre.y - 40, centre.y + 40);
  const earlier = await b.waitFor(page, 'earlier lines', (was) => {
    const a = window.glimmervoxhaven.mirror.article;
    return a !== null && a.last < was && a.last;
  }, settled).catch(() => settled);
  check('a swipe down goes back to earlier lines', earlier < settled, settled + ' -> ' + earlier);
  // Its Text button shows it as text; Close goes back.
  await page.evaluate(() => document.getElementById('text').scrollIntoView());
  const textButton = await page.$('#text');
  await textButton.tap();
  await b.waitFor(page, 'the reading view', () => !document.getElementById('reading').hidden &&
                  document.getElementById('reading-body').textContent.length > 1000);
  await (await page.$('#reading-close')).tap();
  await b.waitFor(page, 'the reading view to close', () => document.getElementById('reading').hidden);
  check('the Text button shows the article as text on a phone', true);
  await tapKey('Escape');
  await expectScreen(page, 'main');

  // Two fingers spread on the screen: it grows, sharp, to as tall as the stage; a
  // sideways drag moves it; a double tap brings the whole screen back.
  const tracedBefore = (await b.state(page)).trace.length;
  const client = await page.target().createCDPSession();
  const fingers = (type, points) => client.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  await fingers('touchStart', [[centre.x - 30, centre.y], [centre.x + 30, centre.y]]);
  for (let d = 40; d <= 120; d += 10) await fingers('touchMove', [[centre.x - d, centre.y], [centre.x + d, centre.y]]);
  await fingers('touchEnd', []);
  const zoomed = await b.waitFor(page, 'the zoomed screen', () => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    // (The canvas's own size follows once a frame of the new size is drawn.)
    return window.glimmervoxhaven.zoom > 1.5 && Math.abs(box.width * devicePixelRatio - canvas.width) < 1.5 &&
      { zoom: window.glimmervoxhaven.zoom, w: box.width, h: box.height, width: canvas.width,
        ratio: devicePixelRatio, stage: document.getElementById('stage').clientHeight };
  }).catch(() => ({}));
  check('a pinch zooms the screen, sharp, an 80-column row at 9 CSS px a character or more, no taller than the stage',
        Math.abs(zoomed.w * zoomed.ratio - zoomed.width) < 1.5 && zoomed.w / 80 >= 9 && zoomed.h <= zoomed.stage + 1,
        JSON.stringify(zoomed));
  await expectScreen(page, 'main');
  const scroll = () => page.evaluate(() => document.getElementById('stage').scrollLeft);
  const left = await scroll();
  await page.touchscreen.touchStart(centre.x, centre.y);
  for (let x = centre.x; x >= centre.x - 100; x -= 10) await page.touchscreen.touchMove(x, centre.y + 2);
  await page.touchscreen.touchEnd();
  const moved = await scroll();
  check('a sideways drag moves the zoomed screen', moved > left + 50, left + ' -> ' + moved);
  await page.touchscreen.tap(centre.x, centre.y);
  await page.touchscreen.tap(centre.x, centre.y);
  await b.waitFor(page, 'the whole screen again', () => window.glimmervoxhaven.zoom === 1 &&
    Math.abs(document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio -
             document.getElementById('screen').width) < 1.5);
  await checkLayout(page, 'portrait after a double tap');
  const keys = (await b.state(page)).trace.slice(tracedBefore).filter((l) => / key /.test(l));
  check('no key came from the pinch, the drag or the taps', keys.length === 0, keys.join(' | '));

  await page.setViewport({ width: 860, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await checkLayout(page, 'landscape');
  await checkControls(page, 'landscape');
  await expectScreen(page, 'main');
  await page.close();
}

// --- Installable and offline ------------------------------------------------------------------
// The site is the three files, the manifest, the service worker and the icons,
// all named by relative paths; after a first visit it opens with the server gone.
async function offline(browser) {
  const files = fs.readdirSync(site).sort();
  const want = ['credits.html', 'glimmervoxhaven.js', 'glimmervoxhaven.wasm', 'icon-192.png', 'icon-32.png',
                'icon-512.png', 'index.html', 'licences', 'manifest.webmanifest', 'sw.js'];
  check('the site: the three files, the credits, the manifest, the service worker and the icons',
        files.join(' ') === want.join(' '), files.join(' '));
  const server = await b.serve(site);  // a server of its own, stopped halfway
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  current = page;
  page.on('pageerror', (e) => console.log('     page error: ' + e.message));
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(server.url, { waitUntil: 'load' });
  await b.waitFor(page, 'the service worker to keep the site', () => window.glimmervoxhaven.offline === 'kept' &&
                  navigator.serviceWorker.controller !== null);
  const client = await page.target().createCDPSession();
  const manifest = await client.send('Page.getAppManifest');
  // (A context of its own counts as incognito, where nothing installs; that one is no fault of the site's.)
  const installable = (await client.send('Page.getInstallabilityErrors')).installabilityErrors
    .filter((e) => e.errorId !== 'in-incognito');
  const m = JSON.parse(manifest.data);
  const relative = (u) => typeof u === 'string' && !/^([a-z]+:|\/)/i.test(u);
  const sizes = m.icons.map((i) => {
    const png = fs.readFileSync(path.join(site, i.src));
    return png.readUInt32BE(16) + 'x' + png.readUInt32BE(20) === i.sizes;
  });
  check('the manifest: standalone, landscape, its icons of the sizes it says, relative paths, installable',
        manifest.errors.length === 0 && installable.length === 0 && m.display === 'standalone' &&
        m.orientation === 'landscape' && relative(m.start_url) && relative(m.scope) &&
        m.icons.every((i) => relative(i.src)) && sizes.every((ok) => ok) && m.icons.some((i) => i.sizes === '512x512'),
        JSON.stringify({ errors: manifest.errors, installable, sizes }));
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const addresses = [...html.matchAll(/(?:src|href)="([^"]*)"/g)].map((x) => x[1])
    .concat(JSON.parse(/kFiles = (\[[^\]]*\])/.exec(worker)[1].replace(/'/g, '"')));
  check('the page and the worker name every file by a relative path', addresses.length > 5 &&
        addresses.every(relative), addresses.filter((a) => !relative(a)).join(' '));

  await server.close();
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  const shown = await b.waitFor(page, 'the start screen offline', () => window.glimmervoxhaven.state === 'start' &&
                                window.glimmervoxhaven.frames > 0).catch(() => false);
  const start = await b.cellsOfCanvas(page);
  const logoBad = b.badCells(refs.first, start.cells, 0, 12);
  check('offline, with the server gone, a reload shows the start screen', shown && logoBad <= 4,
        logoBad + ' logo cells differ; ' + JSON.stringify(await b.state(page).then((x) => [x.state, x.message])));
  await page.close();
  await context.close();
}

// --- Reduced motion: the flash ---------------------------------------------------------------
// The brightest the screen gets between the words and the standing picture: the
// share of cells that are near white, sampled as the intro runs.
async function brightestFlash(browser, url, reduce) {
  const page = await browser.newPage();
  current = page;
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduce ? 'reduce' : 'no-preference' }]);
  await page.setViewport({ width: 640, height: 480 });
  await page.goto(url + '?trace&mute', { waitUntil: 'load' });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  await key(page, 'Enter');
  const samples = [];
  const end = Date.now() + b.kWaitS * 1000;
  let trace = [];
  while (Date.now() < end && !trace.some((l) => / pause 3000$/.test(l))) {
    const at = await page.evaluate(() => window.glimmervoxhaven.runMs() * 1000);
    const { cells } = await b.cellsOfCanvas(page);
    samples.push({ at, white: cells.filter((c) => Math.min(...c) > 160).length / cells.length });
    trace = (await b.state(page)).trace;
  }
  await page.close();
  // From the pause before the flash to the pause on the picture.
  const times = (event) => trace.filter((l) => l.endsWith(' ' + event)).map((l) => Number(l.split(' ')[0]));
  const from = times('pause 500')[4], to = times('pause 3000')[0];
  const during = samples.filter((p) => p.at >= from && p.at <= to);
  return { samples: during.length, white: Math.max(0, ...during.map((p) => p.white)) };
}

async function reducedMotion(browser, url) {
  const plain = await brightestFlash(browser, url, false);
  const reduced = await brightestFlash(browser, url, true);
  check('the intro flashes the whole screen white', plain.samples >= 5 && plain.white > 0.9, JSON.stringify(plain));
  check('with reduced motion it fades through dark grey: no screen of white', reduced.samples >= 5 &&
        reduced.white < 0.1, JSON.stringify(reduced));
}

// --- Bad conditions: a clear message on the page -----------------------------------------
async function conditions(browser, url) {
  let page = await browser.newPage();
  current = page;
  await page.setBypassServiceWorker(true);  // the worker would answer from its cache
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
  await page.goto(url, { waitUntil: 'load' });
  let s = await b.waitFor(page, 'a failed load', () => window.glimmervoxhaven.state === 'failed' &&
                          window.glimmervoxhaven);
  let shown = await page.evaluate(() => !document.getElementById('message').hidden);
  check('a failed load says so on the page', shown && /could not be loaded/.test(s.message), s.message);
  await page.close();

  // Opened from disk: what to do instead.
  page = await browser.newPage();
  await page.goto('file://' + path.resolve(site, 'index.html'), { waitUntil: 'load' });
  s = await b.waitFor(page, 'a page from disk to fail', () => window.glimmervoxhaven.state === 'failed' &&
                      window.glimmervoxhaven);
  shown = await page.evaluate(() => document.getElementById('message').textContent);
  check('a page from disk says to open it through a web server',
        /file:\/\//.test(shown) && /python3 -m http\.server/.test(shown) && !/Failed to fetch/.test(shown), shown);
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

// The language control on the start screen: French unless chosen (a browser
// that is not French sees English first), the choice never starts the run, and
// the run then shows the English edition; ?lang=en chooses it from the address.
async function languages(browser, url) {
  const buttons = () => [...document.querySelectorAll('#language button')]
    .map((e) => ({ id: e.id, pressed: e.getAttribute('aria-pressed'), lang: e.lang }));
  let page = await openPage(browser, url + '?trace&mute', { width: 800, height: 600 });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  const navigatorLanguage = await page.evaluate(() => navigator.language);
  let got = await page.evaluate(buttons);
  check('the language control: French pressed, English offered first to a ' + navigatorLanguage + ' browser',
        got.length === 2 && got[0].id === 'lang-en' && got[1].pressed === 'true' && got[0].pressed === 'false' &&
        got[0].lang === 'en' && got[1].lang === 'fr', JSON.stringify(got));
  await page.focus('#lang-en');
  await key(page, 'Enter');
  got = await page.evaluate(buttons);
  let s = await b.state(page);
  check('Enter on English chooses it, without starting', s.state === 'start' && s.language === 'en' &&
        got[0].pressed === 'true' && got[1].pressed === 'false', JSON.stringify({ state: s.state, got }));
  await page.focus('#screen');
  await key(page, 'Space');
  await expectScreen(page, 'first');
  const hidden = await page.evaluate(() => document.getElementById('language').hidden);
  check('the control goes once the run has begun', hidden);
  await walk(page, [['Enter', 'main', 'first'], ['Enter', 'en-article', 'main']]);
  const want = refTexts['en-article'].rows;
  const mirror = await b.waitFor(page, 'the mirror of the English article', (rows) => {
    const m = window.glimmervoxhaven.mirror;
    return m.rows[6] === rows[6] && m.rows[10] === rows[10] && m;
  }, want).catch(() => null);
  const dom = await page.evaluate(() => [...document.querySelectorAll('#mirror > div')].map((e) => e.lang));
  check('the run shows the English edition, its rows marked English', mirror !== null && dom[6] === 'en',
        JSON.stringify({ want: want[6], got: mirror && mirror.rows[6], lang: dom[6] }));
  await page.close();

  page = await openPage(browser, url + '?lang=en&mute', { width: 800, height: 600 });
  await b.waitFor(page, 'the start screen', () => window.glimmervoxhaven.state === 'start');
  got = await page.evaluate(buttons);
  check('?lang=en: English pressed', got[0].id === 'lang-en' && got[0].pressed === 'true', JSON.stringify(got));
  await page.close();
}

(async () => {
  const server = await b.serve(site);
  const browser = await b.launch();
  try {
    // WEB_TEST_ONLY=phone,conditions runs those parts alone (while working on them).
    const only = (process.env.WEB_TEST_ONLY || '').split(',').filter((x) => x);
    const parts = { desktop, phone, reducedMotion, conditions, languages, offline: () => offline(browser) };
    for (const [name, part] of Object.entries(parts)) {
      if (only.length === 0 || only.includes(name)) await part(browser, server.url);
    }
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

// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the web edition's test and benchmark share: a static server for the
// site on 127.0.0.1, Debian's chromium driven through puppeteer-core, the
// page's state, and the screen compared cell by cell with a headless snapshot.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const kColumns = 80;
const kRows = 25;

// Serves `dir` on 127.0.0.1 at a free port, as any static host would; counts
// the bytes it sends.
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  const served = { requests: 0, bytes: 0 };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    served.requests += 1;
    if (!file.startsWith(path.resolve(dir) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    served.bytes += body.length;
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      // Closing ends the browser's kept-alive connections too: the server is gone at once.
      resolve({ url: 'http://127.0.0.1:' + server.address().port + '/', served,
                close: () => new Promise((done) => {
                  server.close(done);
                  server.closeAllConnections();
                }) });
    });
  });
}

function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root (CI) the sandbox cannot start; the page is our own.
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu'],
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long a wait may take before it counts as failed: generous, for a
// loaded machine; a wait ends as soon as what it waits for holds.
const kWaitS = 120;

// Waits until `test` (run in the page) gives a true value; returns it.
async function waitFor(page, what, test, arg, seconds = kWaitS) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await page.evaluate(test, arg);
    if (last) return last;
    await sleep(50);
  }
  throw new Error('timed out waiting for ' + what + ' (last: ' + JSON.stringify(last) + ')');
}

const state = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.glimmervoxhaven)));

// A trace line ("us event") of the page's current run, with ?trace.
function traced(page, event, seconds = kWaitS) {
  return waitFor(page, 'the trace to show "' + event + '"',
    (e) => window.glimmervoxhaven.trace.some((line) => line.slice(line.indexOf(' ') + 1) === e), event, seconds);
}

// --- Pictures -----------------------------------------------------------------
// A PNG as the headless front-end writes it: 8-bit RGB, not interlaced.
function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(file + ': not 8-bit RGB');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = v & 0xFF;
    }
  }
  return { width, height, rgb };
}

// The mean colour of each of the 80 x 25 cells of a picture.
function cellsOfPng(file) {
  const { width, height, rgb } = readPng(file);
  const cells = [];
  for (let row = 0; row < kRows; row++) {
    for (let column = 0; column < kColumns; column++) {
      const x0 = Math.floor(column * width / kColumns), x1 = Math.floor((column + 1) * width / kColumns);
      const y0 = Math.floor(row * height / kRows), y1 = Math.floor((row + 1) * height / kRows);
      const sum = [0, 0, 0];
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) for (let k = 0; k < 3; k++) sum[k] += rgb[(y * width + x) * 3 + k];
      }
      const n = (x1 - x0) * (y1 - y0);
      cells.push(sum.map((s) => s / n));
    }
  }
  return cells;
}

// The same of what the canvas holds (one pixel in from each cell's edges, where
// the scaler blends neighbours), and where the canvas sits on the page.
function cellsOfCanvas(page) {
  return page.evaluate(async (columns, rows) => {
    const canvas = document.getElementById('screen');
    const { width, height, data } = await window.glimmervoxhaven.readScreen();
    const cells = [];
    for (let row = 0; row < rows; row++) {
      for (let column = 0; column < columns; column++) {
        const x0 = Math.floor(column * width / columns) + 1, x1 = Math.floor((column + 1) * width / columns) - 1;
        const y0 = Math.floor(row * height / rows) + 1, y1 = Math.floor((row + 1) * height / rows) - 1;
        const sum = [0, 0, 0];
        for (let y = y0; y < y1; y++) {
          for (let x = x0; x < x1; x++) for (let k = 0; k < 3; k++) sum[k] += data[(y * width + x) * 4 + k];
        }
        const n = Math.max(1, (x1 - x0) * (y1 - y0));
        cells.push(sum.map((s) => s / n));
      }
    }
    const box = canvas.getBoundingClientRect();
    return { cells, width, height, box: { x: box.x, y: box.y, w: box.width, h: box.height } };
  }, kColumns, kRows);
}

// How many cells differ by more than the tolerance (of 255, per channel, on a
// cell's mean), within the rows [first, last).
function badCells(want, got, first = 0, last = kRows) {
  let bad = 0;
  for (let i = first * kColumns; i < last * kColumns; i++) {
    const diff = Math.max(...[0, 1, 2].map((k) => Math.abs(want[i][k] - got[i][k])));
    if (diff > 24) bad += 1;
  }
  return bad;
}

module.exports = { kWaitS, serve, launch, sleep, waitFor, state, traced, cellsOfPng, cellsOfCanvas, badCells, kColumns, kRows };

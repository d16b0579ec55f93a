// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The reading view (src/frontends/web/page.js builds on it): the article the
// magazine shows, as real text over its screen, in the page's width: it can be
// selected, made larger or smaller, and scrolled as any page; the magazine
// goes on underneath. The article's lines are wrapped at 80 columns or less,
// so they are joined again into paragraphs; a line that starts a reply ("- "),
// changes the indent or follows a short line starts a line of its own.
// `text()` gives the article (title, author, then its lines; "" when none is
// shown), `topLine()` the viewer's first line shown (3 for the top), `lang()`
// its language.
function glimmervoxhavenTextView(elements, page) {
  'use strict';
  const { view, title, body, close, smaller, larger } = elements;
  const kFirstLine = 3;
  const kSizes = [14, 16, 18, 21, 24, 28, 32];  // CSS px
  let size = 2;

  const indentOf = (line) => line.length - line.trimStart().length;

  // The lines as paragraphs of lines that read on: [[{ text, number, indent }]].
  function paragraphs(lines) {
    const out = [];
    let block = [];
    const widest = Math.max(1, ...lines.map((l) => l.trimEnd().length));
    lines.forEach((raw, i) => {
      const line = raw.replace(/\u00a0/g, ' ').trimEnd();
      if (line.trim() === '') {
        if (block.length > 0) out.push(block);
        block = [];
        return;
      }
      const entry = { text: line.trim(), number: kFirstLine + i, indent: indentOf(line), own: true };
      const last = block[block.length - 1];
      if (last !== undefined) {
        entry.own = /^[-–—*•]/.test(entry.text) || entry.indent !== last.indent ||
                    last.length < 0.6 * widest;
      }
      entry.length = line.length;
      block.push(entry);
    });
    if (block.length > 0) out.push(block);
    return out;
  }

  function fill(text) {
    const lines = text.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    title.textContent = lines[0] + (lines[1] ? ' — ' + lines[1] : '');
    body.textContent = '';
    for (const block of paragraphs(lines.slice(2))) {
      const p = document.createElement('p');
      block.forEach((entry, i) => {
        if (i > 0) p.appendChild(entry.own ? document.createElement('br') : document.createTextNode(' '));
        const span = document.createElement('span');
        span.dataset.line = entry.number;
        span.textContent = entry.text;
        if (entry.indent > 0 && entry.own) span.className = 'indented';
        p.appendChild(span);
      });
      body.appendChild(p);
    }
  }

  function setSize(step) {
    size = Math.max(0, Math.min(kSizes.length - 1, step));
    view.style.setProperty('--reading-size', kSizes[size] + 'px');
  }

  const api = {
    get open() { return !view.hidden; },

    // Shows the article the magazine shows, from the line it shows first.
    show() {
      const text = page.text();
      if (text === '') return false;
      fill(text);
      body.lang = page.lang();
      view.hidden = false;
      const top = page.topLine();
      const spans = [...body.querySelectorAll('span[data-line]')];
      const first = spans.find((s) => Number(s.dataset.line) >= top);
      body.scrollTop = 0;
      if (first && top > kFirstLine) body.scrollTop = first.offsetTop - body.offsetTop;
      body.focus({ preventScroll: true });
      page.changed(true);
      return true;
    },

    hide() {
      if (view.hidden) return;
      view.hidden = true;
      page.changed(false);
    },

    toggle() {
      if (api.open) api.hide(); else api.show();
    },
  };

  close.addEventListener('click', () => api.hide());
  smaller.addEventListener('click', () => setSize(size - 1));
  larger.addEventListener('click', () => setSize(size + 1));
  setSize(size);
  return api;
}

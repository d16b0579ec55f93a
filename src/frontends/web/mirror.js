// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The screen as text for screen readers (src/frontends/web/page.js builds on
// it): the 80 x 25 text page mirrored into an element off the screen, a row a
// line, and a live region that says what changed: the menu's highlighted
// entry, an article opened (its title and the lines shown), and in an article
// the lines that scrolled into view. Articles are marked with their language
// (lang="fr", or "en" in the English edition). The rows
// come from the run (src/frontends/web/mirror.cpp) a moment after the screen
// stops changing, and at least now and then while it keeps changing (the
// runners move all the time in a menu). `status.mirror` tells a test what the
// mirror holds and what it announced; `articleChanged(article)` hears of an
// article opened or closed.
function glimmervoxhavenMirror(elements, status, articleChanged) {
  'use strict';
  const kRows = 25;
  const kQuietMs = 100;     // the screen still for this long: the mirror catches up
  const kLongestWaitMs = 400;
  const kAnnounced = 20;    // the announcements a test can read back
  // Where the article viewer writes (0-based): its header row with the
  // "[ last/count]" indicator, and the sixteen rows of text.
  const kHeaderRow = 6;
  const kFirstTextRow = 8;
  const kTextRows = 16;
  // A menu's highlighted entry: a run of white-on-red cells in the menus' rows.
  const kFirstMenuRow = 13;
  const kLastMenuRow = 19;
  const kShortestHighlight = 20;
  const { mirror, live } = elements;

  const rowElements = [];
  for (let i = 0; i < kRows; i++) {
    const row = document.createElement('div');
    mirror.appendChild(row);
    rowElements.push(row);
  }
  const intro = document.createElement('div');
  intro.textContent = 'The intro: four words dissolve into each other, a flash, and a picture with music.';
  intro.hidden = true;
  mirror.appendChild(intro);

  status.mirror = { mode: '', rows: [], article: null, highlights: [], announced: [] };
  let module = null;
  let articleLang = 'fr';  // the articles' language: French, or English for that edition
  let timer = 0;
  let firstChangeAt = 0;
  let lastChangeAt = 0;

  // A NUL-terminated UTF-8 string of the run's.
  function stringAt(pointer) {
    const heap = module.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) end++;
    return new TextDecoder().decode(heap.subarray(pointer, end));
  }

  const blank = (text) => text.replace(/[\u00a0\u0000]/g, ' ');
  const trimmed = (text) => blank(text).replace(/\s+/g, ' ').trim();

  function announce(text, lang) {
    if (text === '') return;
    const a = status.mirror.announced;
    a.push(text);
    if (a.length > kAnnounced) a.shift();
    live.lang = lang;
    // The same words again are news too: the region is emptied first.
    live.textContent = '';
    live.textContent = text;
  }

  // The viewer's indicator, "[ 16/ 87]": the last line shown and the count.
  function articleOf(rows) {
    const m = /^\[\s*(\d+)\/\s*(\d+)\]/.exec(rows[kHeaderRow].slice(71));
    if (m === null) return null;
    // The frame's own labels: "TITLE" before the title, "AUTHOR" from column 39.
    return { title: trimmed(rows[kHeaderRow].slice(6, 39)), author: trimmed(rows[kHeaderRow].slice(46, 71)),
             last: Number(m[1]), count: Number(m[2]) };
  }

  function highlightsOf(rows, attributes) {
    const found = [];
    for (let row = kFirstMenuRow; row <= kLastMenuRow; row++) {
      let start = -1;
      for (let column = 0; column <= 80; column++) {
        const a = column < 80 ? parseInt(attributes[row].substr(column * 2, 2), 16) : 0;
        const lit = column < 80 && (a >> 4 & 7) === 4;
        if (lit && start < 0) start = column;
        if (!lit && start >= 0) {
          if (column - start >= kShortestHighlight) {
            found.push({ column: start, text: trimmed([...rows[row]].slice(start, column).join('')) });
          }
          start = -1;
        }
      }
    }
    return found;
  }

  const textLines = (rows, from, count) => rows.slice(from, from + count).map(trimmed).filter((l) => l !== '');

  function tell(rows, article, highlights) {
    const before = status.mirror.article;
    if (article !== null) {
      if (before === null || before.title !== article.title) {
        announce([article.title + ', ' + article.author, ...textLines(rows, kFirstTextRow, kTextRows)].join('\n'),
                 articleLang);
      } else if (article.last !== before.last) {
        // The lines that came in: at the foot going down, at the top going up.
        const moved = Math.min(kTextRows, Math.abs(article.last - before.last));
        const from = article.last > before.last ? kFirstTextRow + kTextRows - moved : kFirstTextRow;
        announce(textLines(rows, from, moved).join('\n'), articleLang);
      }
      return;
    }
    const old = status.mirror.highlights;
    for (const h of highlights) {
      if (!old.some((o) => o.column === h.column && o.text === h.text)) announce(h.text, 'en');
    }
  }

  function update() {
    timer = 0;
    if (module === null || typeof module._gvh_screen_text !== 'function') return;
    const lines = stringAt(module._gvh_screen_text()).split('\n');
    const mode = lines[0];
    const rows = lines.slice(1, 1 + kRows);
    const attributes = lines.slice(1 + kRows, 1 + 2 * kRows);
    const text = mode === 'mode 3';
    const article = text ? articleOf(rows) : null;
    const highlights = text && article === null ? highlightsOf(rows, attributes) : [];
    if (text) tell(rows, article, highlights);
    rows.forEach((row, i) => {
      const element = rowElements[i];
      if (element.textContent !== row) element.textContent = row;
      element.hidden = !text;
      const articleRow = article !== null &&
        (i === kHeaderRow || (i >= kFirstTextRow && i < kFirstTextRow + kTextRows));
      if (articleRow) element.lang = articleLang; else element.removeAttribute('lang');
    });
    intro.hidden = text;
    const before = status.mirror.article;
    Object.assign(status.mirror, { mode, rows, article, highlights });
    if ((before === null) !== (article === null) || (before !== null && before.title !== article.title)) {
      articleChanged(article);
    }
  }

  return {
    // A new run's module: the mirror reads its screen from now on. Its
    // articles are French unless the page chose the English edition.
    attach(m) {
      module = m;
      this.languageChanged();
      if (status.mirror.article !== null) articleChanged(null);
      status.mirror.article = null;
      status.mirror.highlights = [];
      this.changed();
    },

    // The screen changed: the mirror follows when it is still for a moment,
    // or after kLongestWaitMs at the latest.
    languageChanged() {
      articleLang = module !== null && module.page.english() ? 'en' : 'fr';
    },

    changed() {
      const now = performance.now();
      lastChangeAt = now;
      if (timer !== 0) return;
      firstChangeAt = now;
      const check = () => {
        const t = performance.now();
        if (t - lastChangeAt < kQuietMs && t - firstChangeAt < kLongestWaitMs) {
          timer = setTimeout(check, kQuietMs - (t - lastChangeAt));
        } else {
          update();
        }
      };
      timer = setTimeout(check, kQuietMs);
    },

    // The run ended: its last screen is read out.
    ended() {
      update();
      announce(textLines(status.mirror.rows, 0, kRows).join('\n'), 'en');
    },

    article: () => status.mirror.article,
    articleLang: () => articleLang,
    articleText() {
      if (module === null || typeof module._gvh_article_text !== 'function') return '';
      return stringAt(module._gvh_article_text());
    },
  };
}

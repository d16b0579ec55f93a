// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page's keys and touches (src/frontends/web/page.js builds on it): key
// events go to the run as KeyboardEvent codes, and the run (keys.cpp) says
// which are the magazine's and which stay the browser's; Ctrl+F9 (the page's
// own host key) opens and closes the reading view, whose keys are its own
// while it is open. On a touch screen the key bar's buttons are keys, a swipe
// is Up or Down (the text follows the finger in an article), a long press
// types character 255, and a pinch or a double tap zooms the screen. `page`
// gives the elements and the run's hooks.
function glimmervoxhavenInput(page) {
  'use strict';
  const kLongPressMs = 600;
  const { stage, canvas, keyButtons, status } = page;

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

  // A key of the run's: returns what the run made of it (0: the browser's).
  function sendKey(down, code, text, modifiers) {
    const module = page.liveModule();
    if (module === null) return 0;
    setCode(module, code);
    const result = down ? module._gvh_key_down(text, modifiers) : module._gvh_key_up(modifiers);
    page.wake();
    return result;
  }

  const kModifierCodes = /^(Shift|Control|Alt|Meta|OS)(Left|Right)$|^(AltGraph|CapsLock|NumLock)$/;

  function onKey(e) {
    if (e.isComposing || e.keyCode === 229) return;  // an input method is composing
    const down = e.type === 'keydown';
    // Enter and Space on a focused control of the page are the control's.
    if (document.activeElement && document.activeElement.tagName === 'BUTTON' &&
        (e.key === 'Enter' || e.key === ' ')) {
      return;
    }
    // The reading view's own host key, and its keys while it is open (Escape closes it).
    if (e.code === 'F9' && e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      if (down && !e.repeat) page.toggleTextView();
      return;
    }
    if (page.textViewOpen()) {
      if (down && e.key === 'Escape') {
        e.preventDefault();
        page.toggleTextView();
      }
      return;
    }
    if (status.state === 'start') {
      // Any key but a modifier or a browser shortcut starts the run; it is not the magazine's.
      if (down && !kModifierCodes.test(e.code) && !e.ctrlKey && !e.metaKey && !e.altKey &&
          e.code !== 'Tab' && !/^F(5|6|12)$/.test(e.code)) {
        e.preventDefault();
        page.begin();
      }
      return;
    }
    if (down) page.soundWakeUp();  // a sound the browser held back may start with this key
    const result = sendKey(down, e.code, down ? textOf(e) : 0, modifiersOf(e));
    if (result === 0) return;
    e.preventDefault();
    if (result & 2) page.toggleFullscreen();
  }

  function keysLost() {
    const module = page.liveModule();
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
      if (status.state === 'start') return page.begin();
      page.soundWakeUp();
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

  // One finger: in a menu a swipe moves the highlight with the finger (a key
  // every `step` pixels); in an article it moves the text as a phone scrolls
  // a page (finger up: later lines), a line a text row, and a flick goes on
  // for a while. On a zoomed screen a sideways drag moves the screen. Two
  // fingers pinch the screen larger or smaller; a double tap zooms in or out.
  let touch = null;
  let pinch = null;
  let fling = 0;
  let lastTap = null;
  const fingers = new Map();  // pointer id -> { x, y }

  const rowHeight = () => canvas.clientHeight / 25;
  function stopFling() {
    clearInterval(fling);
    fling = 0;
    status.flinging = false;
  }

  // In an article: keeps scrolling after a flick, slowing down.
  function startFling(velocity) {
    const step = touch.step;
    let speed = velocity;  // px/ms, negative: finger going up
    let travelled = 0;
    status.flinging = true;
    fling = setInterval(() => {
      travelled += speed * 16;
      speed *= 0.94;
      while (Math.abs(travelled) >= step) {
        pressKey(travelled < 0 ? 'ArrowDown' : 'ArrowUp');
        travelled += travelled < 0 ? step : -step;
      }
      if (Math.abs(speed) < 0.05 || status.state !== 'running') stopFling();
    }, 16);
  }

  function startPinch() {
    const [a, b] = [...fingers.values()];
    if (touch !== null) clearTimeout(touch.timer);
    touch = null;
    pinch = { distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), zoom: page.zoom(), scale: 1,
              x: (a.x + b.x) / 2 };
  }

  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    stopFling();
    fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    stage.setPointerCapture(e.pointerId);
    if (fingers.size === 2) return startPinch();
    if (fingers.size > 2 || status.state !== 'running') return;
    page.soundWakeUp();
    const article = page.inArticle();
    const step = article ? Math.max(8, rowHeight()) : Math.max(24, canvas.clientHeight / 20);
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, stepY: e.clientY, step, article, timer: 0,
              moved: false, sideways: false, startedAt: performance.now(), track: [] };
    touch.timer = setTimeout(() => {
      // A long press types character 255 (the hidden article's key).
      const module = page.liveModule();
      if (touch === null || module === null) return;
      touch.timer = 0;
      module._gvh_type_character(255);
      if (navigator.vibrate) navigator.vibrate(30);
      page.wake();
    }, kLongPressMs);
  });
  stage.addEventListener('pointermove', (e) => {
    const finger = fingers.get(e.pointerId);
    if (finger === undefined) return;
    const dx = e.clientX - finger.x;
    finger.x = e.clientX;
    finger.y = e.clientY;
    if (pinch !== null) {
      const [a, b] = [...fingers.values()];
      pinch.scale = Math.hypot(a.x - b.x, a.y - b.y) / pinch.distance;
      page.previewZoom(pinch.zoom * pinch.scale, pinch.x);
      return;
    }
    if (touch === null || e.pointerId !== touch.id) return;
    if (!touch.moved && (Math.abs(e.clientX - touch.x) > 10 || Math.abs(e.clientY - touch.y) > 10)) {
      touch.moved = true;
      clearTimeout(touch.timer);
      touch.sideways = page.zoom() > 1 && Math.abs(e.clientX - touch.x) > Math.abs(e.clientY - touch.y);
    }
    if (touch.sideways) {
      stage.scrollLeft -= dx;
      return;
    }
    touch.track.push({ t: performance.now(), y: e.clientY });
    if (touch.track.length > 8) touch.track.shift();
    while (Math.abs(e.clientY - touch.stepY) >= touch.step) {
      const up = e.clientY < touch.stepY;
      // In an article the text follows the finger: up brings the later lines.
      pressKey(up === touch.article ? 'ArrowDown' : 'ArrowUp');
      touch.stepY += up ? -touch.step : touch.step;
    }
  });
  const touchEnds = (e) => {
    if (!fingers.delete(e.pointerId)) return;
    if (pinch !== null) {
      if (fingers.size === 0) {
        page.setZoom(pinch.zoom * pinch.scale, pinch.x);
        pinch = null;
      }
      return;
    }
    if (touch === null || e.pointerId !== touch.id) return;
    clearTimeout(touch.timer);
    const now = performance.now();
    if (touch.article && touch.moved && !touch.sideways && e.type === 'pointerup' && touch.track.length > 1) {
      const first = touch.track.find((p) => now - p.t < 100) || touch.track[touch.track.length - 1];
      const velocity = (e.clientY - first.y) / Math.max(1, now - first.t);
      if (Math.abs(velocity) > 0.5) startFling(velocity);
    }
    if (!touch.moved && now - touch.startedAt < 300 && e.type === 'pointerup') {
      if (lastTap !== null && now - lastTap.at < 350 && Math.hypot(e.clientX - lastTap.x, e.clientY - lastTap.y) < 40) {
        page.setZoom(page.zoom() > 1 ? 1 : Infinity, e.clientX);
        lastTap = null;
      } else {
        lastTap = { at: now, x: e.clientX, y: e.clientY };
      }
    }
    touch = null;
  };
  stage.addEventListener('pointerup', touchEnds);
  stage.addEventListener('pointercancel', touchEnds);
  stage.addEventListener('click', () => page.begin());
  stage.addEventListener('contextmenu', (e) => e.preventDefault());  // a long press is ours
  return { onKey, keysLost };
}

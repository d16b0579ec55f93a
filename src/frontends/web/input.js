// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page's keys and touches (src/frontends/web/page.js builds on it): key
// events go to the run as KeyboardEvent codes, and the run (keys.cpp) says
// which are the magazine's and which stay the browser's; on a touch screen the
// key bar's buttons are keys, a swipe up or down is Up or Down and a long press
// types character 255. `page` gives the elements and the run's hooks.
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
    if (status.state === 'start') {
      // Any key but a modifier or a browser shortcut starts the run; it is not the magazine's.
      if (down && !kModifierCodes.test(e.code) && !e.ctrlKey && !e.metaKey && !e.altKey &&
          e.code !== 'Tab' && !/^F(5|6|12)$/.test(e.code)) {
        e.preventDefault();
        page.begin();
      }
      return;
    }
    // Enter and Space on a focused control of the page are the control's.
    if (document.activeElement && document.activeElement.tagName === 'BUTTON' &&
        (e.key === 'Enter' || e.key === ' ')) {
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

  let touch = null;
  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || status.state !== 'running') return;
    page.soundWakeUp();
    const step = Math.max(24, canvas.clientHeight / 20);  // a swipe gives a key every `step` pixels
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, stepY: e.clientY, step, timer: 0 };
    touch.timer = setTimeout(() => {
      // A long press types character 255 (the hidden article's key).
      const module = page.liveModule();
      if (touch === null || module === null) return;
      touch.timer = 0;
      module._gvh_type_character(255);
      if (navigator.vibrate) navigator.vibrate(30);
      page.wake();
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
  stage.addEventListener('click', () => page.begin());
  stage.addEventListener('contextmenu', (e) => e.preventDefault());  // a long press is ours
  return { onKey, keysLost };
}

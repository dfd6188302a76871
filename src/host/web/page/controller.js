// The player's controller on the page, as video players have it: play/pause, the time of the total, a seek
// bar across the picture's width with the show's ten parts marked on it, mute, a link to the moment, help
// and full screen. Real elements with roles and names, reachable by keyboard and by touch. Along the
// picture's bottom edge: over it (shown while the pointer moves, hidden when it rests) or, where the page
// has room under the picture (a phone held upright), below it and always there.
//
// It knows nothing of the show: the page tells it the parts and what is on the screen (setParts,
// setStatus), and it asks for a pause, a seek, mute, full screen or a link through the actions it is given.

const HIDE_AFTER_MS = 1500;       // the mouse at rest
const HIDE_AFTER_TAP_MS = 3000;   // a finger has no resting place: the controller stays a while after a tap
const DOUBLE_TAP_MS = 350;
const TAP_SLOP_PX = 12;           // a press that moved no further is a tap, not a drag
const MARK_SNAP_PX = 10;          // a press this near a part's mark takes that part's start
const SEEKS_EVERY_MS = 80;        // a drag seeks as it goes, no oftener than this
const WHEEL_NOTCH_PX = 50;        // a wheel's notch is about 100 px in Chromium, 40 in Firefox's lines

const ICONS = {
  play: 'M8 5v14l11-7z',
  pause: 'M6 5h4v14H6zm8 0h4v14h-4z',
  sound: 'M3 9v6h4l5 5V4L7 9zm13.5 3A4.5 4.5 0 0 0 14 8v8a4.5 4.5 0 0 0 2.5-4zM14 3.2v2.1a7 7 0 0 1 0 13.4v2.1a9 9 0 0 0 0-17.6z',
  muted: 'M3 9v6h4l5 5V4L7 9zm13.6 3 2.7-2.7-1.4-1.4-2.7 2.7-2.7-2.7-1.4 1.4 2.7 2.7-2.7 2.7 1.4 1.4 2.7-2.7 2.7 2.7 1.4-1.4z',
  link: 'M10.6 13.4a1 1 0 0 1 0-1.4l3.5-3.5a3 3 0 0 1 4.2 4.2l-2 2-1.4-1.4 2-2a1 1 0 0 0-1.4-1.4L12 13.4a1 1 0 0 1-1.4 0zm2.8-2.8a1 1 0 0 1 0 1.4L9.9 15.5a3 3 0 0 1-4.2-4.2l2-2 1.4 1.4-2 2a1 1 0 0 0 1.4 1.4L12 10.6a1 1 0 0 1 1.4 0z',
  help: 'M11 18h2v-2h-2zm1-16a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm0 18a8 8 0 1 1 0-16 8 8 0 0 1 0 16zm0-14a4 4 0 0 0-4 4h2a2 2 0 1 1 4 0c0 2-3 1.8-3 5h2c0-2.3 3-2.5 3-5a4 4 0 0 0-4-4z',
  full: 'M5 5h5v2H7v3H5zm9 0h5v5h-2V7h-3zM5 14h2v3h3v2H5zm12 0h2v5h-5v-2h3z',
};

function icon(name) {
  return `<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${ICONS[name]}"/></svg>`;
}

// 83.5 s as "1:23.5".
export function clockText(ms) {
  const tenths = Math.max(0, Math.floor(ms / 100));
  const minutes = Math.floor(tenths / 600);
  const seconds = ((tenths % 600) / 10).toFixed(1).padStart(4, '0');
  return `${minutes}:${seconds}`;
}

// The part on the screen at ms: the last one begun by then.
export function partAt(parts, ms) {
  let i = 0;
  while (i + 1 < parts.length && parts[i + 1].startMs <= ms) i++;
  return i;
}

export function createController({stage, actions, touchOnly}) {
  const $ = (id) => document.getElementById(id);
  const controller = $('controller'), seek = $('seek'), done = $('seek-done'), thumb = $('seek-thumb');
  const marks = $('seek-marks'), tip = $('seek-tip'), time = $('time'), partName = $('part');
  const play = $('play'), mute = $('mute'), link = $('link'), help = $('help'), full = $('full');
  const helpPanel = $('help-panel'), message = $('message');
  play.innerHTML = icon('pause');
  mute.innerHTML = icon('sound');
  link.innerHTML = icon('link');
  help.innerHTML = icon('help');
  full.innerHTML = icon('full');

  let parts = [], endMs = 0;
  let status = {ms: 0, paused: false, muted: false};
  let running = false, below = false, shown = false, hideTimer = 0, messageTimer = 0;
  let drag = null;         // {pointerId, ms, lastSeekAt, pendingMs} while a finger or the mouse holds the bar
  let press = null;        // a press on the picture: {x, y, at, type}
  let lastTap = null;      // the last tap on the picture, for a double tap

  // ---- Where it goes: the picture's rectangle in the stage, as the show draws it (4:3, centred) ----

  function pictureRect() {
    const W = stage.clientWidth, H = stage.clientHeight;
    const w = Math.min(W, Math.round((H * 4) / 3)), h = Math.min(H, Math.round((W * 3) / 4));
    return {x: Math.floor((W - w) / 2), y: Math.floor((H - h) / 2), w, h};
  }

  function place() {
    const r = pictureRect();
    controller.style.left = `${r.x}px`;
    controller.style.width = `${r.w}px`;
    const height = controller.offsetHeight;
    below = stage.clientHeight - (r.y + r.h) >= height;
    controller.classList.toggle('below', below);
    controller.style.top = `${below ? r.y + r.h : r.y + r.h - height}px`;
    message.style.left = `${r.x + 8}px`;
    message.style.top = `${r.y + 8}px`;
    if (below) reveal(false);
  }
  new ResizeObserver(() => running && place()).observe(stage);

  // ---- Shown and hidden ----

  function keepShown() {
    return below || drag !== null || controller.contains(document.activeElement) || !helpPanel.hidden ||
           controller.matches(':hover');
  }

  function reveal(forAWhile, after = HIDE_AFTER_MS) {
    if (!running) return;
    shown = true;
    controller.classList.remove('hide');
    stage.classList.remove('idle');
    clearTimeout(hideTimer);
    if (forAWhile) hideTimer = setTimeout(conceal, after);
  }

  function conceal() {
    clearTimeout(hideTimer);
    if (keepShown()) {
      if (!below) hideTimer = setTimeout(conceal, HIDE_AFTER_MS);
      return;
    }
    shown = false;
    controller.classList.add('hide');
    tip.hidden = true;
    if (!touchOnly) stage.classList.add('idle');  // the pointer hides with it, as over the window
  }

  // ---- What it shows ----

  function fraction(ms) {
    return endMs > 0 ? Math.min(1, Math.max(0, ms / endMs)) : 0;
  }

  function showPosition(ms) {
    const p = `${(fraction(ms) * 100).toFixed(3)}%`;
    done.style.width = p;
    thumb.style.left = p;
    time.textContent = `${clockText(ms)} / ${clockText(endMs)}`;
    const part = parts.length ? parts[partAt(parts, ms)].name : '';
    partName.textContent = part;
    seek.setAttribute('aria-valuenow', (Math.floor(ms / 100) / 10).toFixed(1));
    seek.setAttribute('aria-valuetext', `${clockText(ms)} of ${clockText(endMs)}, ${part}`);
  }

  function showStatus() {
    play.innerHTML = icon(status.paused ? 'play' : 'pause');
    play.setAttribute('aria-label', status.paused ? 'Play' : 'Pause');
    mute.innerHTML = icon(status.muted ? 'muted' : 'sound');
    mute.setAttribute('aria-label', status.muted ? 'Sound on' : 'Mute');
    if (!drag) showPosition(status.ms);
  }

  // ---- The seek bar ----

  // The show time under clientX, a part's start when it is near that part's mark.
  function msAt(clientX, snap) {
    const r = seek.getBoundingClientRect();
    const x = Math.min(r.width, Math.max(0, clientX - r.left));
    if (snap) {
      let nearest = null, distance = MARK_SNAP_PX;
      for (const p of parts) {
        const d = Math.abs(fraction(p.startMs) * r.width - x);
        if (d <= distance) [nearest, distance] = [p, d];
      }
      if (nearest) return nearest.startMs;
    }
    // A moment before the end: the end itself is no frame of the show.
    return Math.min(endMs - 1, (x / r.width) * endMs);
  }

  function showTip(ms) {
    if (!parts.length) return;
    tip.textContent = `${parts[partAt(parts, ms)].name} ${clockText(ms)}`;
    tip.style.left = `${(fraction(ms) * 100).toFixed(3)}%`;
    tip.hidden = false;
  }

  function seekNow(ms) {
    drag.lastSeekAt = performance.now();
    drag.pendingMs = null;
    actions.seek(ms);
  }

  function dragTo(e) {
    const ms = msAt(e.clientX, true);
    drag.ms = ms;
    showPosition(ms);
    showTip(ms);
    if (performance.now() - drag.lastSeekAt >= SEEKS_EVERY_MS) seekNow(ms);
    else drag.pendingMs = ms;
  }

  seek.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !endMs) return;
    e.preventDefault();
    seek.setPointerCapture(e.pointerId);
    seek.classList.add('dragging');
    drag = {pointerId: e.pointerId, ms: 0, lastSeekAt: 0, pendingMs: null};
    dragTo(e);
    reveal(false);
  });
  seek.addEventListener('pointermove', (e) => {
    if (drag && e.pointerId === drag.pointerId) dragTo(e);
    else if (e.pointerType === 'mouse' && endMs) showTip(msAt(e.clientX, true));
  });
  const endDrag = (e) => {
    if (!drag || e.pointerId !== drag.pointerId) return;
    if (drag.pendingMs !== null) seekNow(drag.pendingMs);
    drag = null;
    seek.classList.remove('dragging');
    if (e.pointerType !== 'mouse') tip.hidden = true;
    reveal(true, e.pointerType === 'mouse' ? HIDE_AFTER_MS : HIDE_AFTER_TAP_MS);
  };
  seek.addEventListener('pointerup', endDrag);
  seek.addEventListener('pointercancel', endDrag);
  seek.addEventListener('pointerleave', () => {
    if (!drag) tip.hidden = true;
  });

  // ---- The buttons ----

  const button = (element, action) => element.addEventListener('click', (e) => {
    e.stopPropagation();
    action();
    reveal(true, touchOnly ? HIDE_AFTER_TAP_MS : HIDE_AFTER_MS);
  });
  button(play, () => actions.pause());
  button(mute, () => actions.mute());
  button(link, () => actions.copyLink());
  button(full, () => actions.fullScreen());
  button(help, () => {
    helpPanel.hidden = !helpPanel.hidden;
    help.setAttribute('aria-expanded', String(!helpPanel.hidden));
  });
  controller.addEventListener('focusin', () => reveal(false));
  controller.addEventListener('focusout', () => reveal(true));

  // ---- The picture: the mouse shows the controller and a click pauses; a tap shows it; twice, full screen ----

  const onPicture = (e) => running && e.target === stage.querySelector('canvas');

  stage.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'mouse' && running) reveal(true);
  });
  stage.addEventListener('pointerleave', (e) => {
    if (e.pointerType === 'mouse' && !drag) conceal();
  });
  stage.addEventListener('pointerdown', (e) => {
    press = onPicture(e) && e.isPrimary ? {x: e.clientX, y: e.clientY, at: performance.now(), type: e.pointerType}
                                        : null;
  });
  stage.addEventListener('pointerup', (e) => {
    if (!press || !onPicture(e)) return;
    const moved = Math.hypot(e.clientX - press.x, e.clientY - press.y) > TAP_SLOP_PX;
    const tap = {x: e.clientX, y: e.clientY, at: performance.now(), type: press.type};
    press = null;
    if (moved) return;
    const double = lastTap && tap.type === lastTap.type && tap.at - lastTap.at <= DOUBLE_TAP_MS &&
                   Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) <= 3 * TAP_SLOP_PX;
    lastTap = double ? null : tap;
    if (!helpPanel.hidden) {
      helpPanel.hidden = true;
      help.setAttribute('aria-expanded', 'false');
    }
    if (double) {
      actions.fullScreen();
      return;
    }
    if (tap.type === 'mouse') {
      actions.pause();  // a double click pauses and goes on again, as on video sites, and goes full screen
      reveal(true);
    } else if (shown && !below) {
      conceal();
    } else {
      reveal(true, HIDE_AFTER_TAP_MS);
    }
  });

  // The wheel seeks, a second a notch, up for on as in mpv; a touchpad's small steps add up to notches.
  let wheeled = 0;
  stage.addEventListener('wheel', (e) => {
    if (!running) return;
    e.preventDefault();
    wheeled += e.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? e.deltaY : e.deltaY * 40;
    while (Math.abs(wheeled) >= WHEEL_NOTCH_PX) {
      actions.seekBy(wheeled < 0 ? 1 : -1);
      wheeled -= Math.sign(wheeled) * WHEEL_NOTCH_PX;
    }
    reveal(true);
  }, {passive: false});

  // ---- Messages over the picture: what a key or a tap did, for a moment ----

  function say(text, ms = 2000) {
    clearTimeout(messageTimer);
    message.textContent = text;
    if (text) messageTimer = setTimeout(() => (message.textContent = ''), ms);
  }

  return {
    // The show's parts [{name, startMs}] and its length.
    setParts(list, length) {
      parts = list;
      endMs = length;
      seek.setAttribute('aria-valuemax', String(Math.round(length) / 1000));
      marks.replaceChildren(...parts.map((p) => {
        const m = document.createElement('div');
        m.className = 'mark';
        m.style.left = `${(fraction(p.startMs) * 100).toFixed(3)}%`;
        return m;
      }));
      showStatus();
    },
    // What is on the screen: the show time of the frame shown, paused, muted.
    setStatus(next) {
      if (next.ms === status.ms && next.paused === status.paused && next.muted === status.muted) return;
      // A status comes with every frame: the icons are parsed again only when they change.
      const iconsChange = next.paused !== status.paused || next.muted !== status.muted;
      status = next;
      if (iconsChange) showStatus();
      else if (!drag) showPosition(status.ms);
    },
    get status() {
      return status;
    },
    start() {
      running = true;
      controller.hidden = false;
      place();
      reveal(true, touchOnly ? HIDE_AFTER_TAP_MS : HIDE_AFTER_MS);
    },
    stop() {
      running = false;
      drag = null;
      clearTimeout(hideTimer);
      controller.hidden = true;
      helpPanel.hidden = true;
      stage.classList.remove('idle');
      say('');
    },
    say,
  };
}

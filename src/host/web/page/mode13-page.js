// The page around the show: the start button (sound may start only after a gesture), the data files, the
// canvases the display draws on, the keys, the controller (controller.js), full screen, links to a moment,
// the sound card, and the line for what the native program writes to standard error. The show itself is
// mode13.js/mode13.wasm; its web host calls the functions of `web` below.
//
// URL options (page-options.js): fast=1 (the virtual clock, no sound, as --headless), trace=1 (the trace
// lines on the console), benchmark=1, loop=1, mute=1, volume=N, data=FOLDER (the data files' folder on the
// page's own site, default data), frames=1 (a hash of the canvas's pixels after each frame, for the tests).
// The address's fragment is a moment to start at, as --start takes it: #t=12.5, #t=0:12.5 or a part's name,
// #rotozoom.

import {createController, partAt} from './controller.js';
import {readOptions} from './page-options.js';

const DATA_FILES = ['piisi.s3m', 'pressent.tga', 'untitled.tga', 'nut.tga', 'griits.tga'];
const RATE = 44100;
const WIDTH = 320, HEIGHT = 200;

const options = readOptions(location.href, (line) => console.warn(line));
const stage = document.getElementById('stage');
const screen = document.getElementById('screen');
const startButton = document.getElementById('start');
const errors = document.getElementById('errors');
const out = document.getElementById('out');
const hint = document.getElementById('hint');
// A device with no fine pointer is taken to have no keyboard either: its hints name taps alone.
const touchOnly = !matchMedia('(any-pointer: fine)').matches && navigator.maxTouchPoints > 0;
const HINT = touchOnly ? 'tap: controls \u00b7 double tap: full screen'
                       : 'h: keys \u00b7 f: full screen \u00b7 l: link to this moment';
hint.textContent = HINT;

// What the tests read: the state, the exit status, the lines, the sound, the frames' hashes.
const page = {state: 'waiting', exitStatus: null, stdout: [], stderr: [], sound: null, analyser: null,
              audioContext: null, soundCalls: [], frames: options.frames ? [] : null,
              parts: [], lengthMs: 0, status: null, links: []};
window.mode13 = page;

// ---- The canvases: the 320x200 frame, its whole multiple, the screen, and the two overlay images ----

const frameCanvas = document.createElement('canvas');
frameCanvas.width = WIDTH;
frameCanvas.height = HEIGHT;
const frameContext = frameCanvas.getContext('2d', {willReadFrequently: page.frames !== null});
const frameImage = frameContext.createImageData(WIDTH, HEIGHT);
const multipleCanvas = document.createElement('canvas');
const multipleContext = multipleCanvas.getContext('2d');
const screenContext = screen.getContext('2d', {alpha: false});
const overlays = [null, null];  // {canvas, x, y}

function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(screen.clientWidth * ratio));
  const h = Math.max(1, Math.round(screen.clientHeight * ratio));
  if (screen.width !== w || screen.height !== h) {
    screen.width = w;
    screen.height = h;
    clearScreen();
  }
}

function clearScreen() {
  screenContext.fillStyle = '#000';
  screenContext.fillRect(0, 0, screen.width, screen.height);
}

new ResizeObserver(fitScreen).observe(screen);
fitScreen();

async function hashFrame() {
  const pixels = frameContext.getImageData(0, 0, WIDTH, HEIGHT).data;
  const digest = await crypto.subtle.digest('SHA-256', pixels);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// ---- Keys: before the show's one check they are typed ahead on its standard input; then the player's ----

const typedAhead = [];
let showStarted = false;  // the show's entry has run: keys are the player's from now on
const playerKeys = [];
const PAGE_KEYS = new Set([' ', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home',
                           'F1', 'F12', 'Escape']);

function typedCode(e) {
  if (e.key === 'Escape') return 27;
  if (e.key === 'Enter') return 13;
  if (e.key.length === 1 && e.key.charCodeAt(0) < 256) return e.key.charCodeAt(0);
  return null;
}

window.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  // A focused button or the help's own elements take their own Enter and Space.
  const control = e.target instanceof Element && e.target.closest('button, #help-panel');
  if (control && (e.key === ' ' || e.key === 'Enter')) return;
  if ((e.key === 'f' || e.key === 'F') && !e.repeat) {
    toggleFullScreen();
    e.preventDefault();
    return;
  }
  if ((e.key === 'l' || e.key === 'L') && !e.repeat && showStarted) {
    copyLink();
    e.preventDefault();
    return;
  }
  if (!showStarted) {
    const code = typedCode(e);
    if (code !== null && !e.repeat) typedAhead.push(code);
    if (e.key === ' ' && document.activeElement === startButton) return;  // the button's own press
  } else {
    playerKeys.push({name: e.key, repeat: e.repeat});
  }
  if (PAGE_KEYS.has(e.key)) e.preventDefault();
});

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().catch(() => {});
}

// ---- The controller, and links to a moment ----

let seekTo = null;  // the last seek asked for, until the show takes it

const controller = createController({
  stage,
  touchOnly,
  actions: {
    pause: () => playerKeys.push({name: ' ', repeat: false}),
    mute: () => playerKeys.push({name: 'm', repeat: false}),
    seek: (ms) => {
      seekTo = ms;
    },
    seekBy: (seconds) => playerKeys.push({name: seconds > 0 ? 'ArrowRight' : 'ArrowLeft', repeat: false}),
    fullScreen: toggleFullScreen,
    copyLink,
  },
});

// The page's help: what this device has (taps, or the mouse and keys) and the links to a moment.
document.getElementById('help-panel').innerHTML = `<h2>mode13</h2><ul>${(touchOnly ? [
  'A tap on the picture shows the controller; a double tap goes full screen.',
  'A tap or a drag on the bar goes there; near a part\u2019s mark, to that part\u2019s start.',
] : [
  'The mouse over the picture shows the controller; a click pauses and goes on; a double click or <code>f</code> ' +
    'goes full screen; the wheel seeks.',
  'A click or a drag on the bar goes there; near a part\u2019s mark, to that part\u2019s start.',
  '<code>h</code> shows the keys over the picture.',
]).concat([
  'The link button' + (touchOnly ? '' : ' (or <code>l</code>)') + ' copies a link to the moment on the screen.',
  'An address ending in <code>#t=12.5</code>, <code>#t=0:12.5</code> or a part\u2019s name such as ' +
    '<code>#rotozoom</code> starts the show there.',
]).map((line) => `<li>${line}</li>`).join('')}</ul>`;

// The address of this page at show time ms: #t= to the millisecond, never before the frame's own time, so
// that the link starts at the frame on the screen.
function linkAt(ms) {
  const url = new URL(location.href);
  url.hash = `t=${(Math.ceil(ms - 1e-6) / 1000).toFixed(3)}`;
  return url.href;
}

async function copyLink() {
  if (!page.status) return;
  const href = linkAt(page.status.ms);
  page.links.push(href);
  try {
    await navigator.clipboard.writeText(href);
    controller.say('link copied');
  } catch {
    // Without the clipboard (an insecure page, a refusal), the link is said where it can be selected.
    controller.say('');
    errors.textContent = href;
  }
}

// The fragment without its #: "t=12.5", "t=0:12.5" or "rotozoom"; "" for the start.
function startFromAddress() {
  try {
    return decodeURIComponent(location.hash.replace(/^#/, ''));
  } catch {
    return location.hash.replace(/^#/, '');
  }
}

// The address follows the part on the screen, so that a reload starts there; the first part is the start.
let addressPart = -1;
function followInAddress(ms) {
  const part = partAt(page.parts, ms);
  if (part === addressPart || !page.parts.length) return;
  addressPart = part;
  const url = new URL(location.href);
  url.hash = part > 0 ? page.parts[part].name : '';
  history.replaceState(null, '', url.href.replace(/#$/, ''));
}

// ---- Standard error: the line under the canvas, and the console ----

function writeError(line) {
  page.stderr.push(line);
  console.error(line);
  errors.textContent = page.stderr.slice(-3).join('\n');
}

function writeOut(line) {
  page.stdout.push(line);
  console.log(line);
  if (options.benchmark) out.textContent += line + '\n';
}

// ---- The sound card: libopenmpt in an AudioWorklet (sound.js), when the browser gives us one ----

let moduleBytes = null;   // piisi.s3m as fetched, the same bytes the show's kit reads
let moduleLoaded = false;
let gain = 1;

function loadModule() {
  if (!moduleLoaded) page.sound.load(moduleBytes);
  moduleLoaded = true;
}

async function openSound() {
  try {
    const context = new AudioContext({sampleRate: RATE, latencyHint: 'interactive'});
    await context.resume();
    const {createSound} = await import('./sound.js');
    const sound = await createSound(context, {onError: writeError});
    const analyser = context.createAnalyser();
    sound.node.connect(analyser);
    analyser.connect(context.destination);
    sound.setGain(gain);
    Object.assign(page, {sound, analyser, audioContext: context});
  } catch (e) {
    console.warn('mode13: no sound:', e);  // the show runs without sound, as on a machine without a card
  }
}

// ---- The web host's side ----

const web = {
  option(name) {
    showStarted = true;  // the show's entry reads its options first: its key check comes after
    const value = options[name];
    if (value === null || value === undefined) return -1;
    return typeof value === 'boolean' ? Number(value) : value;
  },
  screenOpen() {
    for (const o of overlays) if (o) o.shown = false;
    fitScreen();
    clearScreen();
  },
  screenClose() {
    for (const o of overlays) if (o) o.shown = false;
    clearScreen();
  },
  screenFrame(rgba) {
    frameImage.data.set(instance.HEAPU8.subarray(rgba, rgba + WIDTH * HEIGHT * 4));
    frameContext.putImageData(frameImage, 0, 0);
    if (page.frames) page.frames.push(hashFrame());
  },
  screenDraw(x, y, w, h, mx, my) {
    if (multipleCanvas.width !== WIDTH * mx || multipleCanvas.height !== HEIGHT * my) {
      multipleCanvas.width = WIDTH * mx;
      multipleCanvas.height = HEIGHT * my;
    }
    multipleContext.imageSmoothingEnabled = false;
    multipleContext.drawImage(frameCanvas, 0, 0, multipleCanvas.width, multipleCanvas.height);
    clearScreen();
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = 'low';  // linear, as the window's second step
    screenContext.drawImage(multipleCanvas, x, y, w, h);
    for (const o of overlays) if (o && o.shown) screenContext.drawImage(o.canvas, o.x, o.y);
  },
  // The figures change with every frame: each slot keeps its canvas and image, made anew only for a new size.
  screenOverlay(slot, rgba, w, h, x, y) {
    const o = overlays[slot] || (overlays[slot] = {canvas: document.createElement('canvas'), image: null});
    o.shown = rgba !== 0;
    if (!o.shown) return;
    if (!o.image || o.image.width !== w || o.image.height !== h) {
      o.canvas.width = w;
      o.canvas.height = h;
      o.context = o.canvas.getContext('2d');
      o.image = o.context.createImageData(w, h);
    }
    o.image.data.set(instance.HEAPU8.subarray(rgba, rgba + w * h * 4));
    o.context.putImageData(o.image, 0, 0);
    o.x = x;
    o.y = y;
  },
  screenSize(size) {
    fitScreen();
    instance.HEAP32[size >> 2] = screen.width;
    instance.HEAP32[(size >> 2) + 1] = screen.height;
  },
  nextKey(name, size, repeat) {
    const key = playerKeys.shift();
    if (!key) return 0;
    instance.stringToUTF8(key.name, name, size);
    instance.HEAP32[repeat >> 2] = key.repeat ? 1 : 0;
    return 1;
  },
  // "mode13 — paused": the tab's title.
  title(text) {
    document.title = text;
  },
  // What a key or a tap did, for a moment over the picture ("" when it is over).
  message(text) {
    controller.say(text, 1e9);  // the player says when it is over
  },
  // The parts as "name start_ms" lines, then "end length_ms": the show's table of contents.
  parts(text) {
    const lines = text.trim().split('\n').map((l) => l.split(' '));
    page.parts = lines.filter(([name]) => name !== 'end').map(([name, ms]) => ({name, startMs: Number(ms)}));
    page.lengthMs = Number(lines.find(([name]) => name === 'end')[1]);
    controller.setParts(page.parts, page.lengthMs);
    controller.start();
  },
  // The frame on the screen: its show time, and whether the player is paused and the sound off.
  status(ms, paused, muted) {
    page.status = {ms, paused: paused !== 0, muted: muted !== 0};
    controller.setStatus(page.status);
    followInAddress(ms);
  },
  // The moment to start at, from the address, into the show's buffer.
  startText(buffer, size) {
    instance.stringToUTF8(startAt, buffer, size);
  },
  // A seek the controller asks for: the show time to go to, or -1 for none.
  nextSeek() {
    const ms = seekTo;
    seekTo = null;
    return ms === null ? -1 : ms;
  },
  download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  },
  soundOpen(rate) {
    return page.sound !== null && page.audioContext.sampleRate === rate;
  },
  soundPlay() {
    loadModule();
    page.soundCalls.push('play');
    page.sound.play();
  },
  soundStop() {
    page.soundCalls.push('stop');
    page.sound.stop();
  },
  // A show that starts later than its first frame (#t=, #PART) has the module first heard here.
  soundResume(seconds) {
    loadModule();
    page.soundCalls.push(`resume ${seconds.toFixed(3)}`);
    page.sound.resume(Math.max(0, seconds));
  },
  // Seconds from a sample's output by the worklet to its being heard.
  soundLatency() {
    const context = page.audioContext;
    return context ? (context.baseLatency || 0) + (context.outputLatency || 0) : 0;
  },
  soundGain(g) {
    gain = g;
    if (page.sound) page.sound.setGain(g);
  },
};

// ---- Start ----

async function fetchData() {
  const folder = options.data;
  const files = await Promise.all(DATA_FILES.map(async (name) => {
    try {
      const response = await fetch(new URL(name, folder));
      return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : [name, null];
    } catch {
      return [name, null];
    }
  }));
  return files;  // a file that is not there is left out: the show says so, as natively
}

let instance = null;

let startAt = '';

async function start() {
  startButton.hidden = true;
  startAt = startFromAddress();
  addressPart = -1;
  page.state = 'loading';
  errors.textContent = '';
  const fast = options.fast || options.benchmark;
  const [files] = await Promise.all([fetchData(), fast || page.sound ? null : openSound()]);
  moduleBytes = files.find(([name]) => name === 'piisi.s3m')[1];
  moduleLoaded = false;
  showStarted = false;
  page.state = 'running';
  // The module object is the instance's own: the web host's calls reach HEAPU8 and the rest through it while
  // main is still running, before createMode13's promise settles.
  instance = {
    web,
    print: writeOut,
    printErr: writeError,
    stdin: () => (typedAhead.length ? typedAhead.shift() : null),
    preRun: [() => {
      const fs = instance.FS;
      fs.mkdir('/data');
      for (const [name, bytes] of files) if (bytes) fs.writeFile(`/data/${name}`, bytes);
    }],
    onExit: (status) => {
      controller.stop();
      // A show that ran to its end plays again from its start.
      if (status === 1) history.replaceState(null, '', location.href.replace(/#.*$/, ''));
      page.exitStatus = status;
      page.state = 'ended';
      startButton.textContent = 'Play again';
      startButton.hidden = false;
    },
  };
  await createMode13(instance);
}

startButton.addEventListener('click', () => {
  start().catch((e) => {
    writeError(`mode13: ${e.message || e}`);
    page.state = 'failed';
  });
});

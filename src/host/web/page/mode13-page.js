// The page around the show: the start button (sound may start only after a gesture), the data files, the
// canvases the display draws on, the keys, full screen, the sound card, and the line for what the native
// program writes to standard error. The show itself is mode13.js/mode13.wasm; its web host calls the
// functions of `web` below.
//
// URL options (page-options.js): fast=1 (the virtual clock, no sound, as --headless), trace=1 (the trace
// lines on the console), benchmark=1, loop=1, mute=1, volume=N, data=FOLDER (the data files' folder on the
// page's own site, default data), frames=1 (a hash of the canvas's pixels after each frame, for the tests).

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
const HINT = hint.textContent;

// What the tests read: the state, the exit status, the lines, the sound, the frames' hashes.
const page = {state: 'waiting', exitStatus: null, stdout: [], stderr: [], sound: null, analyser: null,
              audioContext: null, soundCalls: [], frames: options.frames ? [] : null};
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
  if ((e.key === 'f' || e.key === 'F') && !e.repeat) {
    toggleFullScreen();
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
document.getElementById('full').addEventListener('click', (e) => {
  toggleFullScreen();
  e.currentTarget.blur();
});
stage.addEventListener('dblclick', (e) => {
  if (e.target === screen) toggleFullScreen();
});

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
  // "mode13 — paused — saved ...": the tab's title, and the bar under the picture.
  title(text) {
    document.title = text;
    hint.textContent = text.replace(/^mode13( \u2014 )?/, '') || HINT;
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
    if (!moduleLoaded) page.sound.load(moduleBytes);
    moduleLoaded = true;
    page.soundCalls.push('play');
    page.sound.play();
  },
  soundStop() {
    page.soundCalls.push('stop');
    page.sound.stop();
  },
  soundResume(seconds) {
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

async function start() {
  startButton.hidden = true;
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

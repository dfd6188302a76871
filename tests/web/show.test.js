// The show in headless Chromium against the native program, from the same data: the trace, every frame's
// pixels, the pacing, the sound, the faults and the player's pause.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {spawnSync} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {crc32} from 'node:zlib';

import {build, dataFolder, launch, nativeProgram, nativeTrace, root, runShow, serve, webFolder} from './harness.js';
import {readPalettePng, toRgba} from './png.js';

const DATA_FILES = ['piisi.s3m', 'pressent.tga', 'untitled.tga', 'nut.tga', 'griits.tga'];
const SHOW_LINES = 984;
const fields = (line, n) => line.split(' ').slice(0, n).join(' ');

let browser, server, scratch;
// Altered copies of the data, each in a folder the test server serves under /alt/NAME/.
const altered = {};

function alteredData(name, change) {
  const folder = path.join(scratch, name);
  mkdirSync(folder);
  for (const f of DATA_FILES) copyFileSync(path.join(dataFolder, f), path.join(folder, f));
  change(folder);
  altered[name] = folder;
  return folder;
}

before(async () => {
  scratch = mkdtempSync(path.join(tmpdir(), 'mode13-web-'));
  const module = readFileSync(path.join(dataFolder, 'piisi.s3m'));
  alteredData('no-signature', (d) => {
    const bytes = Buffer.from(module);
    bytes.write('SCRX', 44, 'latin1');
    writeFileSync(path.join(d, 'piisi.s3m'), bytes);
  });
  alteredData('short-header', (d) => writeFileSync(path.join(d, 'piisi.s3m'), module.subarray(0, 60)));
  alteredData('cut-short', (d) => writeFileSync(path.join(d, 'piisi.s3m'), module.subarray(0, module.length >> 1)));
  alteredData('no-module', (d) => rmSync(path.join(d, 'piisi.s3m')));
  alteredData('no-nut', (d) => rmSync(path.join(d, 'nut.tga')));
  server = await serve({'/alt/': scratch});
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

describe('on the virtual clock (fast=1)', () => {
  let run, native, frames;

  before(async () => {
    run = await runShow(browser, server.url, 'fast=1&trace=1&frames=1');
    run.frames = await run.page.evaluate(() => Promise.all(window.mode13.frames));
    await run.page.close();
    const framesFolder = path.join(scratch, 'frames');
    native = nativeTrace(['--frames', framesFolder]);
    frames = readdirSync(framesFolder).sort().map((f) => readFileSync(path.join(framesFolder, f)));
  });

  test('every trace line equals the native one, in all five fields', () => {
    assert.equal(native.status, 1);
    assert.equal(native.lines.length, SHOW_LINES);
    assert.equal(run.exitStatus, 1);
    assert.deepEqual(run.stderr, []);
    assert.equal(run.stdout.length, SHOW_LINES);  // a page that never loaded its wasm would trace nothing
    assert.deepEqual(run.stdout, native.lines);
  });

  test("the canvas's pixels after every frame equal the native frame files", () => {
    assert.equal(frames.length, SHOW_LINES);
    assert.equal(run.frames.length, SHOW_LINES);
    const differing = [];
    frames.forEach((png, i) => {
      const expected = createHash('sha256').update(toRgba(readPalettePng(png))).digest('hex');
      if (expected !== run.frames[i]) differing.push(`${i} (${native.lines[i]})`);
    });
    assert.deepEqual(differing, [], `frames that differ: ${differing.slice(0, 5).join(', ')}`);
  });
});

describe('paced by the real clock, with sound', () => {
  const CAPTURE_FRAMES = 10 * 44100;
  let run, native, analysed, captured;

  before(async () => {
    // The native kit's own render of the first 10 s, which the worklet's output is held to: pulled in the
    // worklet's blocks of 128 frames, since libopenmpt's mix depends on them in the last bits.
    const reference = path.join(scratch, 'native-10s.f32');
    const render = spawnSync(path.join(build, 'tests', 'render_module'),
                             ['--block', '128', path.join(dataFolder, 'piisi.s3m'), '10', reference], {encoding: 'utf8'});
    assert.equal(render.status, 0, render.stderr);
    run = await runShow(browser, server.url, 'trace=1', {
      afterStart: async (page) => {
        await page.waitForFunction(() => window.mode13.state !== 'loading', null, {polling: 20});
        // Asked before the show's first frame: the first frames the worklet plays from the show's start.
        const capture = page.evaluate(async (frames) => {
          const sound = window.mode13.sound;
          if (!sound) return null;
          const got = await sound.capture(frames);
          const want = new Float32Array(await (await fetch('/alt/native-10s.f32')).arrayBuffer());
          const a = new Uint32Array(got.buffer, got.byteOffset, got.length), b = new Uint32Array(want.buffer);
          let first = -1;
          for (let i = 0; i < Math.max(a.length, b.length) && first < 0; i++) if (a[i] !== b[i]) first = i;
          return {length: a.length, wanted: b.length, first, got: first >= 0 ? got[first] : 0,
                  want: first >= 0 ? want[first] : 0};
        }, CAPTURE_FRAMES);
        // Some way into the show, the sound card's output is listened to for a moment.
        await page.waitForFunction(() => window.mode13.stdout.length > 80, null, {polling: 50});
        analysed = await page.evaluate(async () => {
          const analyser = window.mode13.analyser;
          if (!analyser) return null;
          const samples = new Float32Array(analyser.fftSize);
          let loudest = 0;
          for (let i = 0; i < 20; i++) {
            analyser.getFloatTimeDomainData(samples);
            for (const s of samples) loudest = Math.max(loudest, Math.abs(s));
            await new Promise((r) => setTimeout(r, 25));
          }
          return loudest;
        });
        captured = await capture;
      },
    });
    await run.page.close();
    native = nativeTrace([]);
  });

  test('the frames are the native ones, in order (the first four fields)', () => {
    assert.equal(run.exitStatus, 1);
    assert.equal(run.stdout.length, SHOW_LINES);
    assert.deepEqual(run.stdout.map((l) => fields(l, 4)), native.lines.map((l) => fields(l, 4)));
  });

  test('the pacing is within the native goals: median lateness under 1 ms, the total within 1 %', () => {
    const trace = path.join(scratch, 'paced.trace');
    writeFileSync(trace, run.stdout.join('\n') + '\n');
    const report = spawnSync('python3', [path.join(root, 'scripts/pacing.py'), trace], {encoding: 'utf8'});
    assert.equal(report.status, 0, report.stderr);
    const median = Number(/^all scene frames\s+\d+\s+(-?[\d.]+)/m.exec(report.stdout)[1]);
    const off = Number(/: ([+-][\d.]+) %$/m.exec(report.stdout)[1]);
    assert.ok(median < 1, `median lateness ${median} ms\n${report.stdout}`);
    assert.ok(Math.abs(off) < 1, `total off by ${off} %\n${report.stdout}`);
  });

  test('the sound card plays: its output is not silent during the show', () => {
    assert.ok(analysed !== null, 'the page opened no sound');
    assert.ok(analysed > 0.01, `loudest sample ${analysed}`);
  });

  test("the worklet's first 10 s from the show's start are the native kit's samples, bit for bit", () => {
    assert.ok(captured !== null, 'the page opened no sound');
    assert.equal(captured.length, 2 * CAPTURE_FRAMES);
    assert.equal(captured.wanted, 2 * CAPTURE_FRAMES);
    assert.equal(captured.first, -1,
                 `sample ${captured.first} differs: ${captured.got} in the browser, ${captured.want} natively`);
  });
});

describe('faults in the data', () => {
  // The kit's error table: each fault of the module file gives its line, and nothing plays or is drawn.
  const moduleFaults = [
    ['no-signature', 'MIDAS Error: Invalid module file'],
    ['short-header', 'MIDAS Error: Unexpected end of file'],
    ['cut-short', 'MIDAS Error: Unexpected end of file'],
    ['no-module', 'MIDAS Error: File does not exist'],
  ];
  for (const [name, line] of moduleFaults) {
    test(`a module with a fault (${name}) shows "${line}" on the page and plays nothing`, async () => {
      const run = await runShow(browser, server.url, `trace=1&data=alt/${name}/`);
      const calls = await run.page.evaluate(() => window.mode13.soundCalls.filter((c) => c !== 'stop'));
      await run.page.close();
      assert.equal(run.exitStatus, 255);
      assert.deepEqual(run.stderr, [line]);
      assert.equal(run.line, line);
      assert.deepEqual(run.stdout, []);
      assert.deepEqual(calls, []);
    });
  }

  test('a missing picture shows its line and the show goes on, as natively', async () => {
    const run = await runShow(browser, server.url, 'fast=1&trace=1&data=alt/no-nut/');
    await run.page.close();
    const native = nativeTrace([], altered['no-nut']);
    assert.equal(run.exitStatus, 1);
    // Read twice (the picture, then the rotozoom's texture), said once.
    assert.deepEqual(native.stderr.trim().split('\n'), ['mode13: cannot open nut.tga: No such file or directory']);
    assert.deepEqual(run.stderr, native.stderr.trim().split('\n'));
    assert.match(run.line, /cannot open nut\.tga/);
    assert.equal(run.stdout.length, SHOW_LINES);
    assert.deepEqual(run.stdout, native.lines);
  });
});

describe('URL options', () => {
  // A link cannot send the page to fetch its data elsewhere: data= of another site is ignored with one
  // console line, as is a volume that is no number, and the show plays from the page's own data/.
  test('data= of another site and a bad volume are ignored with a line each; the show plays its own data', async () => {
    const requested = [];
    const run = await runShow(browser, server.url, 'fast=1&trace=1&data=//example.invalid/x&volume=abc', {
      beforeStart: (page) => page.on('request', (r) => requested.push(r.url())),
    });
    await run.page.close();
    assert.equal(run.exitStatus, 1);
    assert.deepEqual(run.stderr, []);
    assert.equal(run.stdout.length, SHOW_LINES);
    assert.deepEqual(requested.filter((u) => !u.startsWith(server.url)), []);
    assert.deepEqual(run.console.warning.filter((l) => l.startsWith('mode13: ')), [
      "mode13: volume=abc is ignored: volume wants a whole number from 0 to 100",
      "mode13: data=//example.invalid/x is ignored: data wants a folder on the page's own site (a path such as data/ or alt/data/)",
    ]);
  });
});

describe('keys', () => {
  // From a subfolder of the server: its module is found (else the kit's error would end it with 255).
  test('Escape pressed before Start ends the show at its one check: nothing drawn, status 0', async () => {
    const run = await runShow(browser, `${server.url}sub/folder/`, 'trace=1',
                              {beforeStart: (page) => page.keyboard.press('Escape')});
    await run.page.close();
    assert.equal(run.exitStatus, 0);
    assert.deepEqual(run.stdout, []);
    assert.deepEqual(run.stderr, []);
  });

  test('a pause holds the show; a screenshot then is the frame on the screen; going on, it ends as natively', async () => {
    let paused, screenshot;
    const run = await runShow(browser, server.url, 'trace=1', {
      afterStart: async (page) => {
        await page.waitForFunction(() => window.mode13.stdout.length > 150, null, {polling: 20});
        await page.keyboard.press(' ');
        await page.waitForTimeout(200);  // a frame computed ahead may still come
        const before = await page.evaluate(() => window.mode13.stdout.length);
        await page.waitForTimeout(800);
        paused = {before, after: await page.evaluate(() => window.mode13.stdout.length)};
        const download = page.waitForEvent('download');
        await page.keyboard.press('s');
        screenshot = readFileSync(await (await download).path());
        paused.last = await page.evaluate(() => window.mode13.stdout.at(-1));
        await page.keyboard.press(' ');
      },
    });
    await run.page.close();
    assert.equal(paused.after, paused.before, 'frames came while paused');
    const png = readPalettePng(screenshot);
    const dac = Buffer.from(png.palette.map((v) => v >> 2));
    const crc = (bytes) => (crc32(bytes) >>> 0).toString(16).padStart(8, '0');
    assert.equal(`${crc(png.indices)} ${crc(dac)}`, fields(paused.last, 4).split(' ').slice(-2).join(' '));
    assert.equal(run.exitStatus, 1);
    const native = nativeTrace([]);
    assert.deepEqual(run.stdout.map((l) => fields(l, 4)), native.lines.map((l) => fields(l, 4)));
  });
  // A restart leaves the show's running order by an exception, through the stack that Asyncify unwinds and
  // winds back at every sleep.
  test('Home starts the show again from its first frame, and it runs to its end', async () => {
    const run = await runShow(browser, server.url, 'trace=1', {
      afterStart: async (page) => {
        await page.waitForFunction(() => window.mode13.stdout.length > 150, null, {polling: 20});
        await page.keyboard.press('Home');
      },
    });
    const calls = await run.page.evaluate(() => window.mode13.soundCalls);
    await run.page.close();
    assert.equal(run.exitStatus, 1);
    assert.deepEqual(run.stderr, []);
    const again = run.stdout.findLastIndex((l) => l.startsWith('picture pressent.tga'));
    assert.ok(again > 150, 'no second start');
    const native = nativeTrace([]);
    assert.deepEqual(run.stdout.slice(again).map((l) => fields(l, 4)), native.lines.map((l) => fields(l, 4)));
    // The music too: from its start again, as far on as it is heard.
    assert.ok(calls.filter((c) => c.startsWith('resume ')).some((c) => Number(c.split(' ')[1]) < 0.2), calls.join());
  });
});

describe('the picture on the page', () => {
  // During the second picture's hold (a picture with no black row or column at its edges): what is not black
  // is the canvas's largest 4:3 rectangle, centred.
  const sizes = [
    [{width: 1280, height: 960}, 'pillarboxed'],
    [{width: 800, height: 1000}, 'letterboxed'],
  ];
  for (const [viewport, how] of sizes) {
    test(`at ${viewport.width}x${viewport.height} it is 4:3, centred and ${how}`, async () => {
      let seen;
      const run = await runShow(browser, server.url, 'trace=1', {
        viewport,
        afterStart: async (page) => {
          await page.waitForFunction(() => window.mode13.stdout.some((l) => l.startsWith('picture untitled.tga')),
                                     null, {polling: 20});
          await page.waitForTimeout(300);
          seen = await page.evaluate(() => {
            const screen = document.getElementById('screen');
            const context = screen.getContext('2d');
            const rows = [], columns = [];
            const {data, width, height} = context.getImageData(0, 0, screen.width, screen.height);
            const black = (i) => data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0;
            for (let y = 0; y < height; y++) {
              let all = true;
              for (let x = 0; x < width && all; x++) all = black(4 * (y * width + x));
              rows.push(all);
            }
            for (let x = 0; x < width; x++) {
              let all = true;
              for (let y = 0; y < height && all; y++) all = black(4 * (y * width + x));
              columns.push(all);
            }
            const span = (flags) => [flags.indexOf(false), flags.lastIndexOf(false) + 1];
            return {width, height, rows: span(rows), columns: span(columns)};
          });
          await page.keyboard.press('q');
        },
      });
      await run.page.close();
      const {width, height} = seen;
      const w = Math.min(width, Math.round((height * 4) / 3)), h = Math.min(height, Math.round((width * 3) / 4));
      const x = Math.floor((width - w) / 2), y = Math.floor((height - h) / 2);
      assert.deepEqual({columns: seen.columns, rows: seen.rows}, {columns: [x, x + w], rows: [y, y + h]});
      assert.equal(run.exitStatus, 0);  // q: the viewer quit
    });
  }
});

// The web build's soundtrack in headless Chromium against the native sound kit: the worklet's samples must be
// the native ones bit for bit, from the start and after a seek. Needs build/web (scripts/web-sound.sh),
// build/tests/render_module and build/data/piisi.s3m: `make test-web-sound` makes them and runs this.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const build = resolve(root, process.env.MODE13_BUILD || 'build');
const webDir = join(build, 'web');
const renderer = join(build, 'tests', 'render_module');
const moduleBytes = readFileSync(join(build, 'data', 'piisi.s3m'));
const RATE = 44100;

// The page loads the sound from a subfolder, as a page served from anywhere does.
const PAGE = `<!doctype html><meta charset="utf-8"><title>sound</title>
<script type="module">
import {createSound} from './web/sound.js';
window.createSound = createSound;
window.soundReady = true;
</script>`;

const TYPES = {'.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html'};

function serve(modules) {
  const uploads = new Map();
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (req.method === 'POST' && url.pathname.startsWith('/samples/')) {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        uploads.set(url.pathname.slice('/samples/'.length), Buffer.concat(chunks));
        res.end('ok');
      });
      return;
    }
    let body, type;
    if (url.pathname === '/page.html') {
      [body, type] = [PAGE, TYPES['.html']];
    } else if (url.pathname.startsWith('/modules/') && modules.has(url.pathname.slice('/modules/'.length))) {
      [body, type] = [modules.get(url.pathname.slice('/modules/'.length)), 'application/octet-stream'];
    } else if (/^\/web\/[\w.-]+$/.test(url.pathname)) {
      try {
        body = readFileSync(join(webDir, url.pathname.slice('/web/'.length)));
        type = TYPES[extname(url.pathname)] || 'application/octet-stream';
      } catch {
        body = null;
      }
    }
    if (body == null) {
      if (process.env.MODE13_WEB_DEBUG) console.error(`server: no ${url.pathname}`);
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': type}).end(body);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({server, uploads})));
}

let tmp;
function nativeRender(seconds, start) {
  const out = join(tmp, `native-${seconds}-${start ?? 'start'}.f32`);
  const args = [join(build, 'data', 'piisi.s3m'), String(seconds), out];
  if (start !== undefined) args.push(String(start));
  execFileSync(renderer, args);
  const bytes = readFileSync(out);
  return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

// Equal float bits, or the first sample that differs, named by its frame and channel.
function assertSameBits(got, want, what) {
  assert.equal(got.length, want.length, `${what}: ${got.length / 2} frames, not ${want.length / 2}`);
  const f = (bits) => new Float32Array(new Uint32Array([bits]).buffer)[0];
  for (let i = 0; i < want.length; i++) {
    if (got[i] !== want[i]) {
      const hex = (b) => `0x${b.toString(16).padStart(8, '0')}`;
      assert.fail(`${what}: frame ${i >> 1} (${((i >> 1) / RATE).toFixed(4)} s), ${i & 1 ? 'right' : 'left'}: ` +
          `${f(got[i])} (${hex(got[i])}), native ${f(want[i])} (${hex(want[i])}); ` +
          `${countDifferent(got, want)} of ${want.length} samples differ`);
    }
  }
}
function countDifferent(a, b) {
  let n = 0;
  for (let i = 0; i < b.length; i++) n += a[i] !== b[i];
  return n;
}

describe('the web soundtrack', () => {
  let browser, server, uploads;
  const modules = new Map([['piisi.s3m', moduleBytes]]);
  // Faulty modules made from the good one: the kit's own checks refuse them with its lines.
  const noSignature = Buffer.from(moduleBytes);
  noSignature.write('XXXX', 44, 'latin1');
  modules.set('no-signature.s3m', noSignature);
  modules.set('short.s3m', moduleBytes.subarray(0, 50));
  modules.set('cut.s3m', moduleBytes.subarray(0, moduleBytes.length - 1000));

  before(async () => {
    tmp = mkdtempSync(join(tmpdir(), 'mode13-web-sound-'));
    ({server, uploads} = await serve(modules));
    browser = await chromium.launch({
      executablePath: process.env.MODE13_CHROMIUM || '/usr/bin/chromium',
      headless: false,
      args: ['--headless=new', '--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
  });
  after(async () => {
    await browser?.close();
    server?.close();
    if (tmp) rmSync(tmp, {recursive: true, force: true});
  });

  async function openPage() {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    if (process.env.MODE13_WEB_DEBUG) page.on('console', (m) => console.error(`page: ${m.text()}`));
    await page.goto(`http://127.0.0.1:${server.address().port}/page.html`);
    await page.waitForFunction(() => window.soundReady === true);
    return {page, errors};
  }

  // In the page: a 44100 Hz context, the sound with an analyser after it, the module loaded; then `steps`
  // (play, resume) with a capture of `frames` frames, its samples posted back as `name`.
  async function captureInPage(page, {module, frames, name, steps}) {
    return page.evaluate(async ({module, frames, name, steps}) => {
      const context = new AudioContext({sampleRate: 44100});
      await context.resume();
      const lines = [];
      const sound = await window.createSound(context, {onError: (line) => lines.push(line)});
      const analyser = new AnalyserNode(context, {fftSize: 2048});
      sound.node.connect(analyser).connect(context.destination);
      const bytes = new Uint8Array(await (await fetch(`/modules/${module}`)).arrayBuffer());
      const loaded = await sound.load(bytes);
      let peak = 0;
      const data = new Float32Array(analyser.fftSize);
      const watch = setInterval(() => {
        analyser.getFloatTimeDomainData(data);
        for (const v of data) peak = Math.max(peak, Math.abs(v));
      }, 50);
      let captured = null;
      for (const step of steps) {
        if (step.waitMs) await new Promise((ok) => setTimeout(ok, step.waitMs));
        else if (step.play) sound.play();
        else sound.resume(step.resume);
      }
      try {
        captured = frames ? await sound.capture(frames) : null;
      } finally {
        if (!frames) await new Promise((ok) => setTimeout(ok, 500));
        clearInterval(watch);
        sound.stop();
        await context.close();
      }
      if (captured) await fetch(`/samples/${name}`, {method: 'POST', body: captured});
      return {loaded, lines, peak};
    }, {module, frames, name, steps});
  }

  test('plays the first 10 s as the native kit does, bit for bit, and an analyser hears it', async () => {
    const {page, errors} = await openPage();
    const frames = 10 * RATE;
    const result = await captureInPage(page, {module: 'piisi.s3m', frames, name: 'start', steps: [{play: true}]});
    await page.close();
    assert.deepEqual(errors, []);
    assert.equal(result.loaded, true);
    assert.deepEqual(result.lines, []);
    assert.ok(result.peak > 0.01, `the analyser's peak was ${result.peak}`);
    const got = uploads.get('start');
    assertSameBits(new Uint32Array(got.buffer, got.byteOffset, got.length / 4), nativeRender(10), 'from the start');
  });

  // The player's seeks come while the module sounds (or after a pause of it); a seek within the song, one
  // past its end (the kit counts on into its loop), and one after a longer play.
  const seeks = [
    {name: 'a seek into the song', at: 12.5, waitMs: 200},
    {name: 'a seek past the song\'s end', at: 150, waitMs: 200},
    {name: 'a seek after a second of play', at: 30.25, waitMs: 1000},
  ];
  for (const seek of seeks) {
    test(`${seek.name} goes on as the native kit's seek to there`, async () => {
      const {page, errors} = await openPage();
      const frames = 2 * RATE;
      const name = `seek-${seek.at}`;
      const steps = [{play: true}, {waitMs: seek.waitMs}, {resume: seek.at}];
      const result = await captureInPage(page, {module: 'piisi.s3m', frames, name, steps});
      await page.close();
      assert.deepEqual(errors, []);
      assert.deepEqual(result.lines, []);
      const got = uploads.get(name);
      assertSameBits(new Uint32Array(got.buffer, got.byteOffset, got.length / 4), nativeRender(2, seek.at),
          `resume(${seek.at})`);
    });
  }

  const faults = [
    {module: 'no-signature.s3m', line: 'MIDAS Error: Invalid module file'},
    {module: 'short.s3m', line: 'MIDAS Error: Unexpected end of file'},
    {module: 'cut.s3m', line: 'MIDAS Error: Unexpected end of file'},
  ];
  for (const fault of faults) {
    test(`a faulty module (${fault.module}) gives the kit's line and plays nothing`, async () => {
      const {page, errors} = await openPage();
      const result = await captureInPage(page, {module: fault.module, frames: 0, steps: [{play: true}]});
      await page.close();
      assert.deepEqual(errors, []);
      assert.equal(result.loaded, false);
      assert.equal(result.lines[0], fault.line);
      assert.ok(result.lines.every((line) => line === fault.line), result.lines.join('\n'));
      assert.equal(result.peak, 0);
    });
  }

  test('refuses a context at another rate, and says which', async () => {
    const {page} = await openPage();
    const message = await page.evaluate(async () => {
      const context = new AudioContext({sampleRate: 48000});
      try {
        await window.createSound(context);
        return 'no error';
      } catch (e) {
        return e.message;
      } finally {
        await context.close();
      }
    });
    await page.close();
    assert.match(message, /44100 Hz, not 48000 Hz/);
  });
});

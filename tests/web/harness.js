// What the web tests share: the page's folder served on 127.0.0.1, Debian's Chromium driven headless by
// playwright-core (no browser of its own is downloaded), and the native program for the reference.
import {execFileSync, spawnSync} from 'node:child_process';
import {createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const build = path.resolve(root, process.env.MODE13_BUILD || 'build');
export const webFolder = path.join(build, 'web');
export const dataFolder = path.join(build, 'data');
export const nativeProgram = path.join(build, 'mode13');

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png'};

// Serves folders on 127.0.0.1: the page's at / and at /sub/folder/, others at the paths given (extra:
// {'/alt/': folder}). A plain static server: no special headers, which the page must not need.
export async function serve(extra = {}) {
  const mounts = [...Object.entries(extra), ['/sub/folder/', webFolder], ['/', webFolder]];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const [prefix, folder] = mounts.find(([p]) => url.pathname.startsWith(p));
    const file = path.join(folder, decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html');
    const name = existsSync(file) && statSync(file).isDirectory() ? path.join(file, 'index.html') : file;
    if (!name.startsWith(folder) || !existsSync(name)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream'});
    createReadStream(name).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))};
}

function chromiumPath() {
  if (process.env.MODE13_CHROMIUM) return process.env.MODE13_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  throw new Error('no Chromium on PATH (Debian package chromium, or set MODE13_CHROMIUM)');
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // playwright turns Chromium's sandbox off itself; the machine's closed network wants no background calls.
    args: ['--autoplay-policy=no-user-gesture-required', '--disable-background-networking', '--disable-component-update'],
  });
}

// Opens the page with these URL options, clicks Start (beforeStart and afterStart act on the page around
// that) and waits for the show to end.
// Returns the page, its console lines by type, and what the page recorded.
export async function runShow(browser, base, query,
                              {viewport = {width: 800, height: 600}, beforeStart, afterStart, timeout = 120000} = {}) {
  const page = await browser.newPage({viewport});
  const console_ = {log: [], error: [], warning: []};
  page.on('console', (m) => (console_[m.type()] ||= []).push(m.text()));
  page.on('pageerror', (e) => console_.error.push(`page error: ${e.message}`));
  await page.goto(`${base}?${query}`);
  if (beforeStart) await beforeStart(page);
  await page.click('#start');
  if (afterStart) await afterStart(page);
  await page.waitForFunction(() => window.mode13.state === 'ended' || window.mode13.state === 'failed', null,
                             {timeout, polling: 100});
  const result = await page.evaluate(() => ({
    state: window.mode13.state, exitStatus: window.mode13.exitStatus, stderr: window.mode13.stderr,
    stdout: window.mode13.stdout, line: document.getElementById('errors').textContent,
  }));
  return {page, console: console_, ...result};
}

// The native program's output for the same data: its trace lines (and frames, if asked).
export function nativeTrace(args, data = dataFolder) {
  const r = spawnSync(nativeProgram, ['--headless', '--trace', '-', '--data', data, ...args],
                      {encoding: 'utf8', maxBuffer: 64 << 20});
  return {status: r.status, lines: r.stdout.split('\n').filter(Boolean), stderr: r.stderr};
}

export {execFileSync};

// The page's controller and its links to a moment, as a phone (touch, 390x844) and a desktop (mouse and
// keys) use them: where the show starts, what a tap and a click do, the slider's values, the layout.
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launch, nativeTrace, serve} from './harness.js';

const fields = (line, n) => line.split(' ').slice(0, n).join(' ');
// Where the screenshots go for a person to look at (MODE13_SHOTS), else nowhere.
const shots = process.env.MODE13_SHOTS;

let browser, server, native;

before(async () => {
  server = await serve();
  browser = await launch();
  native = nativeTrace([]).lines;
  if (shots) mkdirSync(shots, {recursive: true});
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page at this address, presses Start and waits until the show has traced a line.
async function open(context, address) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
  await page.goto(`${server.url}${address}`);
  await page.click('#start');
  await page.waitForFunction(() => window.mode13.stdout.length > 0 && window.mode13.status, null, {polling: 20});
  return page;
}

const traced = (page) => page.evaluate(() => window.mode13.stdout.slice());
const shown = (page) => page.evaluate(() => window.mode13.status);

// The line the native run shows at show time ms: the last one stamped at or before it (the stamps printed
// to the thousandth).
function nativeAt(ms) {
  let line = native[0];
  for (const l of native) if (Number(l.split(' ')[4]) <= ms + 0.0005) line = l;
  return line;
}

describe('as a phone held upright (390x844, touch)', () => {
  let context, page;

  before(async () => {
    context = await browser.newContext({viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true,
                                        deviceScaleFactor: 2});
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    page = await open(context, '?trace=1#t=15.143');
  });
  after(async () => context?.close());

  test('#t=15.143 starts at rotozoom 0, the frames after it the native ones', async () => {
    await page.waitForFunction(() => window.mode13.stdout.length >= 10, null, {polling: 20});
    const lines = await traced(page);
    assert.match(lines[0], /^rotozoom 0 /);
    const from = native.findIndex((l) => l.startsWith('rotozoom 0 '));
    assert.deepEqual(lines.slice(0, 10).map((l) => fields(l, 4)), native.slice(from, from + 10).map((l) => fields(l, 4)));
    // The address follows the part on the screen.
    assert.equal(await page.evaluate(() => location.hash), '#rotozoom');
  });

  test('nothing is wider than the screen; every control is a touch target of 44 px or more', async () => {
    const sizes = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth, width: innerWidth,
      targets: [...document.querySelectorAll('#controller button, #seek')].map((e) => {
        const r = e.getBoundingClientRect();
        return {id: e.id, w: r.width, h: r.height, right: r.right};
      }),
    }));
    assert.ok(sizes.scroll <= sizes.width, `the page scrolls sideways: ${sizes.scroll} > ${sizes.width}`);
    for (const t of sizes.targets) {
      assert.ok(t.w >= 44 && t.h >= 44, `${t.id} is ${t.w}x${t.h}`);
      assert.ok(t.right <= sizes.width, `${t.id} ends at ${t.right}`);
    }
  });

  test('the hints name no key: a phone has none', async () => {
    const hint = await page.textContent('#hint');
    assert.match(hint, /tap/);
    assert.doesNotMatch(hint, /\b[a-z]: |key/i);
  });

  test('a tap shows the controller; its Pause button pauses', async () => {
    const canvas = await page.locator('#screen').boundingBox();
    await page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 4);
    const pause = page.getByRole('button', {name: 'Pause', exact: true});
    await pause.waitFor({state: 'visible'});
    if (shots) await page.screenshot({path: path.join(shots, 'page-phone.png')});
    await pause.tap();
    await page.waitForFunction(() => window.mode13.status.paused, null, {polling: 20});
    await page.getByRole('button', {name: 'Play', exact: true}).waitFor();
    const before = (await traced(page)).length;
    await page.waitForTimeout(500);
    assert.equal((await traced(page)).length, before, 'frames came while paused');
  });

  test("the slider's maximum is the show's length; a tap near its start seeks there", async () => {
    const slider = page.getByRole('slider', {name: 'Position'});
    assert.equal(await slider.getAttribute('aria-valuemin'), '0');
    assert.equal(await slider.getAttribute('aria-valuemax'), '19');
    assert.ok(Number(await slider.getAttribute('aria-valuenow')) >= 15.1);
    assert.match(await slider.getAttribute('aria-valuetext'), /rotozoom/);
    const bar = await slider.boundingBox();
    const count = (await traced(page)).length;
    // 2 % of the way: nearer the first part's mark than the second's.
    await page.touchscreen.tap(bar.x + bar.width * 0.02, bar.y + bar.height / 2);
    await page.waitForFunction((n) => window.mode13.stdout.length > n && window.mode13.status.ms < 100, count,
                               {polling: 20});
    const status = await shown(page);
    assert.ok(status.paused, 'a seek while paused stays paused');
    const last = (await traced(page)).at(-1);
    assert.equal(fields(last, 4), fields(nativeAt(status.ms), 4));
    assert.equal(await slider.getAttribute('aria-valuenow'), '0.0');
    assert.match(await slider.getAttribute('aria-valuetext'), /pressent/);
    assert.equal(await page.evaluate(() => location.hash), '', 'the first part is the address without a moment');
    // Where it landed is said over the picture, and to a screen reader (the element is a live status).
    const message = page.getByRole('status').filter({hasText: 'pressent'});
    await message.waitFor();
    assert.match(await message.textContent(), /^0:00\.0 \/ 0:19\.0 pressent$/);
  });

  test('a drag along the bar ends where it is let go, on a mark at that part', async () => {
    const bar = await page.getByRole('slider').boundingBox();
    const parts = await page.evaluate(() => window.mode13.parts);
    const length = await page.evaluate(() => window.mode13.lengthMs);
    const nut = parts.find((p) => p.name === 'nut');
    const y = bar.y + bar.height / 2;
    const session = await context.newCDPSession(page);
    const touch = (type, x) => session.send('Input.dispatchTouchEvent',
                                            {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
    await touch('touchStart', bar.x + bar.width * 0.3);
    for (let f = 0.3; f <= 0.7; f += 0.05) await touch('touchMove', bar.x + bar.width * f);
    await touch('touchMove', bar.x + (bar.width * nut.startMs) / length + 3);
    await touch('touchEnd');
    await page.waitForFunction((ms) => Math.abs(window.mode13.status.ms - ms) < 1, nut.startMs, {polling: 20});
    assert.match((await traced(page)).at(-1), /^picture nut\.tga /);
  });
});

describe('on a desktop (1280x800, mouse and keys)', () => {
  let context, page;

  before(async () => {
    context = await browser.newContext({viewport: {width: 1280, height: 800}});
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    page = await open(context, '?trace=1#wave_plaid');
  });
  after(async () => context?.close());

  const hidden = () => page.evaluate(() => document.getElementById('controller').classList.contains('hide'));

  test('#PART starts at its first frame', async () => {
    assert.match((await traced(page))[0], /^wave_plaid 0 /);
  });

  test('the mouse over the picture shows the controller; at rest it hides', async () => {
    await page.mouse.move(600, 300);
    await page.mouse.move(620, 320);
    assert.equal(await hidden(), false);
    if (shots) await page.screenshot({path: path.join(shots, 'page-desktop.png')});
    // Hidden 1.5 s after the last motion; 5 s bounds a controller that never hides.
    await page.waitForFunction(() => document.getElementById('controller').classList.contains('hide'), null,
                               {polling: 50, timeout: 5000});
    await page.mouse.move(640, 340);
    assert.equal(await hidden(), false);
  });

  test('a click on the picture pauses and a second goes on; Tab reaches the controls', async () => {
    await page.mouse.click(640, 200);
    await page.waitForFunction(() => window.mode13.status.paused, null, {polling: 20});
    // Slow enough apart not to be a double click.
    await page.waitForTimeout(500);
    await page.mouse.click(640, 200);
    await page.waitForFunction(() => !window.mode13.status.paused, null, {polling: 20});
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.id);
    assert.ok(['seek', 'play'].includes(focused), `Tab went to ${focused}`);
    // Space on the focused Pause button pauses once, not once for the button and again for the key.
    await page.focus('#play');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.mode13.status.paused, null, {polling: 20});
    await page.waitForTimeout(300);
    assert.equal((await shown(page)).paused, true);
  });

  test('l copies a link to the frame on the screen, which starts there', async () => {
    // Paused, which the page is told once the frame computed ahead is shown: nothing changes from here.
    await page.waitForFunction(() => window.mode13.status.paused, null, {polling: 20});
    await page.keyboard.press('l');
    await page.waitForFunction(() => window.mode13.links.length > 0, null, {polling: 20});
    const link = await page.evaluate(() => navigator.clipboard.readText());
    const status = await shown(page);
    const onScreen = (await traced(page)).at(-1);
    assert.match(link, /#t=\d+\.\d{3}$/);
    assert.equal(fields(onScreen, 4), fields(nativeAt(status.ms), 4));
    const again = await open(context, link.slice(server.url.length));
    assert.equal(fields((await traced(again))[0], 4), fields(onScreen, 4));
    await again.close();
  });

  test('a link to no moment of the show says so and plays from the start', async () => {
    const other = await open(context, '?trace=1#t=99');
    const lines = await traced(other);
    const said = await other.evaluate(() => window.mode13.stderr);
    await other.close();
    assert.match(lines[0], /^picture pressent\.tga /);
    assert.deepEqual(said, ["mode13: #t=99 is past the show's end at 19.000 s: playing from the start"]);
  });
});

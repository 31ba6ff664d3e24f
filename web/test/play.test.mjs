// The web build played the way a phone plays it: headless Chromium (Debian's) on the served page,
// a 390x844 portrait screen at twice the pixel density, touch events only. A tap starts the run
// and a drag steers it, level 0 is played to its win screen, the crystals grow; a reload finds
// the progress and the sound setting kept; the screen turned to landscape is followed by the
// canvas. The lane to steer to comes from the game's own coach (the lanes bot, watching); every
// move reaches the game as a touch event of the browser. Prints the page's figures as
// `name value unit` lines.
//
// Usage: node --test web/test/   (RUNGS_WEB_PAGE: the built page, default build/web/page;
// RUNGS_CHROMIUM: the browser, default /usr/bin/chromium)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';
import { existsSync } from 'node:fs';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = resolve(process.env.RUNGS_WEB_PAGE || join(here, '..', '..', 'build', 'web', 'page'));
const browserPath = process.env.RUNGS_CHROMIUM || '/usr/bin/chromium';
const screen = { width: 390, height: 844 };
const density = 2;
const kDownloadBudget = 1.2e6;  // bytes, gzipped: wasm + js + data

// WebGL 2 through SwiftShader, and none of the browser's own traffic.
const browserFlags = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-quic', '--autoplay-policy=user-gesture-required',
];

function figure(name, value, unit) {
  console.log(`${name} ${value} ${unit}`);
}

// The page's server on a free port of the loopback; resolves with its address.
function serve() {
  return new Promise((ok, fail) => {
    const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), '--dir', pageDir, '--port', '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', d => {
      out += d;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (m) ok({ server, url: m[1] });
    });
    server.on('exit', code => fail(new Error(`the page's server stopped (${code}) before listening`)));
  });
}

// What the game says of itself: the screen shown, the progress, the character's place, sizes.
async function status(page) {
  return JSON.parse(await page.evaluate(() => UTF8ToString(Module._rungs_web_status())));
}

async function until(page, what, check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await status(page);
    if (check(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out after ${timeoutMs / 1000} s waiting for ${what}; the game said ${JSON.stringify(last)}`);
}

async function running(page) {
  await page.waitForFunction(() => window.Module && Module.rungsRunning && Module._rungs_web_status &&
                                   JSON.parse(UTF8ToString(Module._rungs_web_status())).frame > 2,
                             null, { timeout: 30000 });
}

// A finger put down at `from` (CSS pixels), moved to `to` over `ms`, lifted.
async function drag(cdp, page, from, to, ms = 300) {
  const steps = 12;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from.x, y: from.y }] });
  for (let i = 1; i <= steps; ++i) {
    const x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
    await page.waitForTimeout(ms / steps);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Plays the run to its end by touch: a finger held on the track, moved sideways to take the
// character to the lane the game's coach names. Returns the status at the end screen.
async function steerToTheEnd(cdp, page, timeoutMs) {
  const home = { x: screen.width / 2, y: screen.height * 0.7 };
  const perMetre = (screen.width / 3) / 1.5;  // a third of the screen crosses a 1.5 m lane
  const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at ? [at] : [] });
  let finger = null;
  const end = Date.now() + timeoutMs;
  let s;
  while (Date.now() < end) {
    s = await status(page);
    if (s.showing === 'win' || s.showing === 'fail') break;
    const error = s.coachZ === null ? 0 : s.coachZ - (s.z + s.pendingZ);
    if (s.showing === 'run' && Math.abs(error) > 0.05) {
      if (!finger) {
        finger = { ...home };
        await touch('touchStart', finger);
      } else {
        // The track's +z is the character's left. Half the error a step: the last step may not
        // have reached the game yet.
        const dx = Math.max(-0.12 * screen.width, Math.min(0.12 * screen.width, -0.5 * error * perMetre));
        const x = finger.x + dx;
        if (x < 0.08 * screen.width || x > 0.92 * screen.width) {
          await touch('touchEnd');
          finger = null;
        } else {
          finger.x = x;
          await touch('touchMove', finger);
        }
      }
    }
    await page.waitForTimeout(40);
  }
  if (finger) await touch('touchEnd');
  return s;
}

test('the web build on a phone-sized screen, by touch alone', { timeout: 420000 }, async t => {
  assert.ok(existsSync(join(pageDir, 'rungs.wasm')), `no web build in ${pageDir} (scripts/web --build-only makes it)`);
  const { server, url } = await serve();
  const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: browserFlags });
  t.after(async () => {
    await browser.close();
    server.kill();
  });
  const context = await browser.newContext({ viewport: screen, deviceScaleFactor: density, isMobile: true, hasTouch: true });
  // Counts the pulses the game asks of the vibration motor (a headless browser has none).
  await context.addInitScript(() => {
    window.rungsVibrations = 0;
    navigator.vibrate = () => { window.rungsVibrations += 1; return true; };
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  const cdp = await context.newCDPSession(page);
  const middle = { x: screen.width / 2, y: screen.height / 2 };
  let crystalsWon = 0;

  await t.test('the page loads and draws the start screen at the screen\'s full pixel size', async () => {
    await page.goto(url);
    await running(page);
    const s = await until(page, 'the start screen', s => s.showing === 'start', 10000);
    assert.equal(s.width, screen.width * density);
    assert.equal(s.height, screen.height * density);
    const sizes = await page.evaluate(() => performance.getEntriesByType('resource')
      .filter(r => /rungs\.(wasm|js|data)$/.test(r.name))
      .map(r => ({ name: r.name.replace(/.*\//, ''), bytes: r.encodedBodySize })));
    const total = sizes.reduce((sum, r) => sum + r.bytes, 0);
    assert.equal(sizes.length, 3, `the page fetched ${JSON.stringify(sizes)}`);
    for (const r of sizes) figure(`web_download_${r.name.replace('rungs.', '')}`, (r.bytes / 1e6).toFixed(3), 'MB');
    figure('web_download_gzipped', (total / 1e6).toFixed(3), 'MB');
    figure('web_first_frame', s.firstFrameAt.toFixed(0), 'ms');
    assert.ok(await page.evaluate(() => crossOriginIsolated), 'the page is isolated, so its step timings are fine-grained');
    assert.ok(total <= kDownloadBudget, `the download is ${total} bytes gzipped, over ${kDownloadBudget}`);
  });

  await t.test('a tap starts the run, with sound, and a drag of a third of the screen crosses a lane', async () => {
    const before = await status(page);
    await page.touchscreen.tap(middle.x, middle.y);
    const started = await until(page, 'the run to start', s => s.showing === 'run' && s.x > before.x + 1, 5000);
    assert.equal(started.z, 0, 'the run starts in the middle lane');
    const sound = await page.evaluate(() => Object.values(AL.contexts).map(c => c.audioCtx.state));
    assert.deepEqual(sound, ['running'], 'the first tap starts the sound');

    // The run starts beside parts in the left lane, the track's +z.
    await drag(cdp, page, { x: middle.x + 60, y: 600 }, { x: middle.x + 60 - screen.width / 3, y: 600 });
    const left = await until(page, 'the character to change lanes', s => s.z > started.z + 1.2, 3000);
    assert.ok(left.z < started.z + 1.8, `one drag of a third of the screen crosses one lane, not to ${left.z}`);
    assert.ok(left.x > started.x, 'it ran on while steering');
  });

  await t.test('level 0 plays to its win screen and the crystals grow', async () => {
    const from = await status(page);
    const fromClock = await page.evaluate(() => performance.now());
    await page.evaluate(() => Module._rungs_web_coach(1));
    const won = await steerToTheEnd(cdp, page, 240000);
    await page.evaluate(() => Module._rungs_web_coach(0));
    assert.equal(won.showing, 'win', `level 0 ends in a win, not ${JSON.stringify(won)}`);
    // The browser's audio has followed the game's listener down the level, and the sounds that
    // play at the listener with it (float32 parameters: a few millimetres at a few hundred metres).
    const heard = await page.evaluate(() => {
      const ctx = AL.currentCtx, web = ctx.audioCtx.listener, at = ctx.listener.position;
      const offsets = [web.positionX.value - at[0], web.positionY.value - at[1], web.positionZ.value - at[2]];
      for (const src of Object.values(ctx.sources))
        if (src.relative && src.panner && src.position.every(v => v === 0))
          offsets.push(src.panner.positionX.value - at[0], src.panner.positionY.value - at[1], src.panner.positionZ.value - at[2]);
      return { x: at[0], offsets };
    });
    assert.ok(Math.abs(heard.x) > 50, `the listener went down the level (x ${heard.x})`);
    assert.ok(heard.offsets.every(d => Math.abs(d) < 0.01), `the sound is placed where the listener is: ${heard.offsets}`);
    const clock = await page.evaluate(() => performance.now());
    // The level's score flows into the crystals on the win screen.
    await until(page, 'the crystals to grow', s => s.crystals > from.crystals, 10000);

    const steps = won.steps - from.steps;
    figure('web_fps_390x844', ((won.frame - from.frame) / ((clock - fromClock) / 1000)).toFixed(1), 'fps');
    figure('web_world_step', ((won.stepMs - from.stepMs) / steps).toFixed(2), 'ms');
    // The median and the lower quartile: on a busy machine the mean and the median grow with the
    // load, the quartile less so.
    for (const [name, q] of [['p50', 0.5], ['p25', 0.25]]) {
      const ms = await page.evaluate(([a, b, q]) => Module._rungs_web_step_quantile(a, b, q), [from.steps, won.steps, q]);
      figure(`web_world_step_${name}`, ms.toFixed(2), 'ms');
    }
    figure('web_world_step_max', won.stepMaxMs.toFixed(1), 'ms');
    figure('web_heap_used_run_start', (from.heapUsed / 1e6).toFixed(2), 'MB');
    figure('web_heap_used_win', (won.heapUsed / 1e6).toFixed(2), 'MB');
    figure('web_memory_run_start', (from.heapSize / 1e6).toFixed(2), 'MB');
    figure('web_memory_win', (won.heapSize / 1e6).toFixed(2), 'MB');
    figure('web_vibrations', await page.evaluate(() => window.rungsVibrations), 'pulses');
  });

  await t.test('a reload finds the progress and the sound setting kept', async () => {
    await page.touchscreen.tap(middle.x, middle.y);  // the win screen's continue
    const next = await until(page, 'the next level\'s start screen', s => s.showing === 'start' && s.level === 1, 10000);
    crystalsWon = next.crystals;
    const [x, y, w, h] = next.soundButton;
    assert.ok(w > 0 && h > 0, 'the start screen shows the sound toggle');
    await page.touchscreen.tap((x + w / 2) / density, (y + h / 2) / density);
    const off = await until(page, 'the sound to go off', s => !s.sound, 3000);
    assert.equal(off.showing, 'start', 'the toggle takes its own tap, not the start');
    // Written back to IndexedDB within a few seconds of the change.
    const changed = await page.evaluate(() => performance.now());
    await page.waitForFunction(since => (Module.rungsSynced || 0) > since, changed, { timeout: 10000 });

    await page.reload();
    await running(page);
    const again = await until(page, 'the start screen after the reload', s => s.showing === 'start', 10000);
    assert.equal(again.level, 1, 'the won level stays won');
    assert.equal(again.crystals, crystalsWon, 'the crystals are kept');
    assert.equal(again.sound, false, 'the sound stays off');
  });

  await t.test('turned to landscape, the canvas follows the screen', async () => {
    const before = await status(page);
    await page.setViewportSize({ width: screen.height, height: screen.width });
    const turned = await until(page, 'the canvas to follow', s => s.width === screen.height * density &&
                                                                   s.height === screen.width * density, 5000);
    const css = await page.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight]);
    assert.deepEqual(css, [screen.height, screen.width]);
    await until(page, 'frames drawn at the new size', s => s.frame > turned.frame + 10, 5000);
    assert.ok(turned.frame > before.frame);
    await page.setViewportSize(screen);
    await until(page, 'the canvas to turn back', s => s.width === screen.width * density, 5000);
  });

  await t.test('a screen of three pixels to the CSS pixel gets a canvas of two', async () => {
    const dense = await browser.newContext({ viewport: screen, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const p = await dense.newPage();
    await p.goto(url);
    await running(p);
    const s = await until(p, 'the canvas at twice the CSS size',
                          s => s.width === screen.width * 2 && s.height === screen.height * 2, 10000);
    assert.equal(s.width, screen.width * 2);
    await dense.close();
  });

  await t.test('a browser without WebGL 2 is told so instead of a blank page', async () => {
    const bare = await browser.newContext({ viewport: screen });
    await bare.addInitScript(() => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    });
    const p = await bare.newPage();
    await p.goto(url);
    const text = await p.textContent('#message');
    assert.match(text, /needs WebGL 2/);
    assert.equal(await p.evaluate(() => typeof Module), 'undefined', 'the game is not downloaded');
    await bare.close();
  });

  assert.deepEqual(errors, [], 'the page threw no error');
});

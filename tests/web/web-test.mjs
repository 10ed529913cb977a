// The web player in a real browser: Debian's chromium, headless, rendering WebGL 2 on the CPU,
// with a phone's touch screen. Opens the page, accepts the privacy notice by touch, goes through
// the garage into career level 1 by touch, lets the autopilot (?autopilot=level) win it, reloads
// and checks that the cash and the unlock were kept; saves screenshots at two phone shapes and
// prints the download size, the time to the first menu frame and the frame rate.
//
//   node tests/web/web-test.mjs SITE_DIR OUT_DIR
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { get } from 'node:http';
import { gunzipSync } from 'node:zlib';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node web-test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) { passed++; console.log(`ok: ${what}`); }
  else { failed++; console.log(`FAILED: ${what}`); }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the server --------------------------------------------------------------------------------
const server = spawn('python3', [join(here, '../../app/web/serve.py'), '--root', site, '--port', '0', '--quiet'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /open (http:\/\/[^\s]+)/.exec(text);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`serve.py stopped (${code})`)));
});

// ---- the server's answers: compressed copies only to who takes them, the same bytes unpacked ---
function fetchRaw(path, headers) {
  return new Promise((resolve, reject) => {
    const u = new URL(base);  // the path goes out as written, '..' and all
    get({ host: u.hostname, port: u.port, path: '/' + path, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}
for (const [encoding, gzipped] of [['gzip', true], ['gzip, deflate, br', true], ['identity', false],
  ['gzip;q=0', false], ['', false], ['*', true], ['gzip;q=0, *', false]]) {
  const r = await fetchRaw('parvolo.wasm', { 'Accept-Encoding': encoding });
  const body = r.headers['content-encoding'] === 'gzip' ? gunzipSync(r.body) : r.body;
  check(r.status === 200 && (r.headers['content-encoding'] === 'gzip') === gzipped &&
    r.headers['content-type'] === 'application/wasm' && body.equals(readFileSync(join(site, 'parvolo.wasm'))),
  `Accept-Encoding "${encoding}": the WebAssembly ${gzipped ? 'compressed' : 'as it is'}, the same bytes`);
}
{
  const r = await fetchRaw('', { 'Accept-Encoding': 'gzip' });
  check(r.status === 200 && r.headers['content-encoding'] === 'gzip' && /\{\{\{|<canvas/.test(gunzipSync(r.body)),
    'the page itself comes compressed');
  const outside = await fetchRaw('../CMakeCache.txt', { 'Accept-Encoding': 'gzip' });
  check(outside.status === 404, 'nothing outside the page\'s folder is served');
}

// ---- the browser -------------------------------------------------------------------------------
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required'];
// Chromium refuses to run as root with its sandbox on.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({
  executablePath: process.env.PARVOLO_CHROMIUM || '/usr/bin/chromium', headless: true, args,
});

const lines = [];
function watch(page) {
  page.on('console', (m) => { lines.push(m.text()); if (process.env.PARVOLO_WEB_TRACE) console.log(`page: ${m.text()}`); });
  page.on('pageerror', (e) => { lines.push(`pageerror: ${e.message}`); console.log(`page error: ${e.message}`); });
}
const stats = (page) => page.evaluate(() => window.Module && Module.pvStats);
async function waitFor(page, what, fn, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(fn).catch(() => undefined);
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}
// A widget's centre in page (CSS) pixels, or null while it is not shown.
async function locate(page, what) {
  return page.evaluate((what) => {
    if (!window.Module || !Module._pv_web_locate) return null;
    const buf = Module._malloc(16), name = Module._malloc(256);
    stringToUTF8(what, name, 256);
    const ok = Module._pv_web_locate(name, buf, buf + 8);
    const x = HEAPF64[buf >> 3], y = HEAPF64[(buf >> 3) + 1];
    Module._free(buf); Module._free(name);
    if (!ok) return null;
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { x: r.left + x * r.width / c.width, y: r.top + y * r.height / c.height };
  }, what);
}
// Touches a widget when it shows (a real touch through the browser, as a finger would).
async function touch(page, what, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const p = await locate(page, what);
    if (p) {
      await page.touchscreen.tap(p.x, p.y);
      await sleep(400);
      return p;
    }
    if (Date.now() > until) throw new Error(`timed out waiting for "${what}" to show`);
    await sleep(200);
  }
}
async function touchIfShown(page, what, waitMs) {
  try { return await touch(page, what, waitMs); } catch (e) { return null; }
}
// The daily gift of a first visit: claimed and closed, as a player would.
async function takeDailyGift(page) {
  if (await touchIfShown(page, 'op:onclickgetgift', 2000)) await sleep(800);
  await touchIfShown(page, 'NoticeCanvas/DailyGift/Panel/Card/Close', 1500);
}
async function readSave(page) {
  return page.evaluate(() => {
    try { return FS.readFile('/parvolo/preferences.txt', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
}
const storeInt = (text, key) => {
  const m = new RegExp(`^i "${key}" (-?\\d+)$`, 'm').exec(text);
  return m ? Number(m[1]) : NaN;
};

let code = 0;
try {
  // ---- a phone at 19.5:9, landscape ------------------------------------------------------------
  const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  watch(page);
  await page.goto(`${base}?autopilot=level&mute`);
  await waitFor(page, 'the first menu frame', () => Module.pvStats && Module.pvStats.scenes.MainMenu, 120000);
  const first = await stats(page);
  const menuMs = first.scenes.MainMenu, bootMs = first.firstFrameMs;
  check(!first.failed, `the page runs (${first.failed || 'WebGL 2 up'})`);

  // The privacy notice of a first visit, by touch: the tick, then accept.
  await touch(page, 'NoticeCanvas/Privacy/Card/Tick');
  await touch(page, 'op:Acceptprivacy');
  await sleep(1000);
  await page.screenshot({ path: join(out, 'menu-19.5x9.png') });
  // Main menu, garage, career, level 1.
  await takeDailyGift(page);
  await touch(page, 'op:OnGarrage');
  await takeDailyGift(page);
  await sleep(1000);
  await page.screenshot({ path: join(out, 'garage-19.5x9.png') });
  await touch(page, 'op:next');
  await touch(page, 'op:SelectCareer');
  await touch(page, 'op:SelectLevel:1');
  await waitFor(page, 'career level 1 to open', () => Module.pvStats.scene.startsWith('SampleScene'), 120000);
  check(true, 'career level 1 opened by touch');

  // Frame rate while driving (the autopilot has the wheel).
  await sleep(3000);
  const f0 = await stats(page), t0 = Date.now();
  await sleep(5000);
  const f1 = await stats(page);
  const fps = (f1.frames - f0.frames) / ((Date.now() - t0) / 1000);
  const cpu = f1.cpuMs.slice(-Math.max(1, f1.frames - f0.frames)).sort((a, b) => a - b);
  const cpuMedian = cpu[cpu.length >> 1];
  await page.screenshot({ path: join(out, 'level-19.5x9.png') });

  const until = Date.now() + 6 * 60 * 1000;
  let result = '';
  while (!result && Date.now() < until) {
    result = lines.find((l) => /autopilot: career level 1 (won|lost|could not run)/.test(l)) || '';
    await sleep(500);
  }
  check(/career level 1 won/.test(result), `the autopilot wins career level 1 (${result || 'no result line'})`);
  await sleep(2500);  // the save goes out within a second; the copy to IndexedDB right after
  await page.screenshot({ path: join(out, 'won-19.5x9.png') });
  const saved = await readSave(page);
  const cash = storeInt(saved, 'Cash'), unlocked = storeInt(saved, 'LevelCompleted');
  const s1 = await stats(page);
  check(s1.saves > 0 && s1.saveErrors === 0, `the saved game went to IndexedDB (${s1.saves} copies, ${s1.saveErrors} errors)`);
  check(cash > 0 && unlocked >= 1, `won: Cash ${cash}, LevelCompleted ${unlocked}`);

  // ---- reload: the same saved game ----------------------------------------------------------
  await page.reload();
  await waitFor(page, 'the menu after the reload', () => Module.pvStats && Module.pvStats.scenes.MainMenu, 120000);
  const again = await readSave(page);
  check(storeInt(again, 'Cash') === cash && storeInt(again, 'LevelCompleted') === unlocked,
    `after the reload: Cash ${storeInt(again, 'Cash')}, LevelCompleted ${storeInt(again, 'LevelCompleted')}`);
  await sleep(1500);
  check(!(await locate(page, 'NoticeCanvas/Privacy/Card/Tick')), 'the privacy notice stays accepted');
  await takeDailyGift(page);
  await touch(page, 'op:OnGarrage');
  await takeDailyGift(page);
  await touch(page, 'op:next');
  await touch(page, 'op:SelectCareer');
  await sleep(1000);
  check(!!(await locate(page, 'op:SelectLevel:2')), 'career level 2 is unlocked after the reload');
  await page.screenshot({ path: join(out, 'levels-19.5x9.png') });

  // ---- a damaged saved game: set aside, never written over; the backup is used -------------
  const backup = await page.evaluate(() => {
    try { return FS.readFile('/parvolo/preferences.txt.bak', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile('/parvolo/preferences.txt', 'i "Cash" 999999\nnot a saved game\n');
    FS.syncfs(false, done);
  }));
  await page.reload();
  await waitFor(page, 'the menu after the damage', () => Module.pvStats && Module.pvStats.scenes.MainMenu, 120000);
  await sleep(2500);
  const aside = await page.evaluate(() => FS.readdir('/parvolo').filter((n) => n.includes('.damaged'))
    .map((n) => FS.readFile('/parvolo/' + n, { encoding: 'utf8' })));
  check(aside.some((t) => t.includes('not a saved game')), `the damaged copy is set aside whole (${aside.length} aside)`);
  // The folder holds the backup until the next save writes a new file.
  const restored = (await readSave(page)) || backup;
  check(storeInt(restored, 'Cash') === storeInt(backup, 'Cash') && storeInt(restored, 'Cash') !== 999999,
    `the game went on from the backup (Cash ${storeInt(restored, 'Cash')})`);
  await context.close();

  // ---- other landscape shapes: 16:9 and 4:3, a fresh visit each ---------------------------------
  for (const [name, width, height] of [['16x9', 640, 360], ['4x3', 1024, 768]]) {
    const ctx = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    const p = await ctx.newPage();
    watch(p);
    await p.goto(`${base}?mute`);
    await waitFor(p, `the menu at ${name}`, () => Module.pvStats && Module.pvStats.scenes.MainMenu, 120000);
    await sleep(1500);
    await p.screenshot({ path: join(out, `menu-${name}.png`) });
    const inside = [];
    for (const what of ['NoticeCanvas/Privacy/Card/Tick', 'NoticeCanvas/Privacy/Card/Accept']) {
      const at = await locate(p, what);
      inside.push(!!at && at.x > 0 && at.x < width && at.y > 0 && at.y < height);
    }
    check(inside.every(Boolean), `at ${name} the privacy notice's tick and button are on the screen`);
    await ctx.close();
  }

  // ---- a phone held upright ---------------------------------------------------------------------
  const upright = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const upage = await upright.newPage();
  await upage.goto(`${base}?mute`);
  await waitFor(upage, 'the page in portrait', () => Module.pvStats && Module.pvStats.frames > 0, 120000);
  const turnShown = await upage.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
  check(turnShown, 'in portrait the page asks to turn the phone');
  await upage.screenshot({ path: join(out, 'portrait.png') });
  await upright.close();

  let size = 0, packed = 0;
  for (const f of ['index.html', 'parvolo.js', 'parvolo.wasm', 'parvolo.data']) {
    size += statSync(join(site, f)).size;
    packed += statSync(join(site, existsSync(join(site, f + '.gz')) ? f + '.gz' : f)).size;
  }
  const figures = { downloadBytes: size, downloadGzipBytes: packed, firstFrameMs: Math.round(bootMs), firstMenuFrameMs: Math.round(menuMs),
    drivingFps: Math.round(fps * 10) / 10, drivingCpuMedianMs: Math.round(cpuMedian * 100) / 100 };
  writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`web: download ${(size / 1048576).toFixed(1)} MiB (${(packed / 1048576).toFixed(1)} MiB compressed), first frame after ${figures.firstFrameMs} ms, ` +
    `first menu frame after ${figures.firstMenuFrameMs} ms (after the 3 s splash), ${figures.drivingFps} frames/s ` +
    `driving, game ${figures.drivingCpuMedianMs} ms a frame (median; headless chromium, CPU rendering)`);
} catch (e) {
  failed++;
  console.log(`FAILED: ${e.message}`);
  console.log(lines.slice(-30).join('\n'));
} finally {
  await browser.close().catch(() => {});
  server.kill();
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : code);

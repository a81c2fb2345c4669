// The browser page in a real headless Chromium (Debian's, driven by
// playwright-core): its controls worked as a person works them, its frames=N
// pictures against kelvo-export's frames and against recorded digests, and
// not one error on the console. Run by scripts/check-web:
//
//   KELVO_EXPORT=build/dev/src/export/kelvo-export node --test web/page_test.mjs
//
// Every wait is on a state of the page, never on a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { servePage } from '../scripts/page-server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pageFolder = process.env.KELVO_PAGE_FOLDER || path.join(root, 'build/wasm/page');
const exportProgram = process.env.KELVO_EXPORT || path.join(root, 'build/dev/src/export/kelvo-export');
const stateTimeout = 120_000;

let server;
let base;
let profile;
let browser;

before(async () => {
  server = await servePage(pageFolder, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  profile = mkdtempSync(path.join(tmpdir(), 'kelvo-page-test-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1400, height: 1000 },
    deviceScaleFactor: 1,
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve) ?? resolve());
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A page with every error it shows collected: console errors, uncaught
// exceptions, failed requests and answers of 400 or more (a missing icon too).
async function openPage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => {
    // An icon whose load the page itself replaced (a quick second click) is
    // aborted, not failed.
    if (request.failure()?.errorText !== 'net::ERR_ABORTED') errors.push(`request failed: ${request.url()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()}: ${response.url()}`);
  });
  await page.goto(base + query);
  assert.equal(await page.evaluate(() => crossOriginIsolated), true, 'the page is not isolated');
  return { page, errors };
}

async function waitForBody(page, name, value) {
  await page.waitForFunction(([key, wanted]) => document.body.dataset[key] === wanted,
                             [name, value], { timeout: stateTimeout });
}

// The canvas's pixels as 0xRRGGBB numbers, top row first.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pixels = new Array(canvas.width * canvas.height);
    for (let i = 0; i < pixels.length; i += 1) {
      pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    }
    return { side: canvas.width, pixels };
  });
}

// FNV-1a over the side and the RGB pixels, as the frame digest test takes it.
function digestOf(side, pixels) {
  let value = 0xCBF29CE484222325n;
  const add = (word) => {
    for (let shift = 0; shift < 32; shift += 8) {
      value ^= BigInt((word >>> shift) & 0xFF);
      value = (value * 0x100000001B3n) & 0xFFFFFFFFFFFFFFFFn;
    }
  };
  add(side);
  for (const pixel of pixels) add(pixel);
  return `0x${value.toString(16).toUpperCase().padStart(16, '0')}`;
}

// kelvo-export's last frame for the same words, from its PPM stream.
function exportedLastFrame(words) {
  const args = ['--stream', 'ppm'];
  for (const [word, value] of new URLSearchParams(words)) args.push(`--${word}`, value);
  const stream = execFileSync(exportProgram, args, { maxBuffer: 1 << 30 });
  // Each picture: "P6\n<side> <side>\n255\n" and side * side * 3 bytes.
  let offset = 0;
  let last = null;
  while (offset < stream.length) {
    const header = stream.subarray(offset, offset + 32).toString('latin1');
    const match = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(header);
    assert.ok(match, `no PPM header at byte ${offset}`);
    const side = Number(match[1]);
    const start = offset + match[0].length;
    last = { side, bytes: stream.subarray(start, start + side * side * 3) };
    offset = start + side * side * 3;
  }
  const pixels = new Array(last.side * last.side);
  for (let i = 0; i < pixels.length; i += 1) {
    pixels[i] = (last.bytes[3 * i] << 16) | (last.bytes[3 * i + 1] << 8) | last.bytes[3 * i + 2];
  }
  return { side: last.side, pixels };
}

// The last frames of frames=N runs at the two sides of the comparison, with
// the digest of the canvas recorded from kelvo-export's last frame (the
// digest of the frame digest test, over this one frame).
const frameRuns = [
  { words: 'view=set&drawing=1&size=204&number=10&start=2.5&frames=4', digest: '0xCC556C9AD85F919B' },
  { words: 'view=set&drawing=2&size=612&number=4&start=2.5&frames=3', digest: '0x5ADB3AA9F51C41CB' },
  { words: 'view=parquet&drawing=2&size=204&seed=4711&frames=40', digest: '0xCEE33B1DF1FA65D0' },
  { words: 'view=parquet&drawing=5&size=612&number=3&seed=4711&frames=12', digest: '0x27EE02F8E85389AB' },
];

for (const run of frameRuns) {
  test(`frames=N shows kelvo-export's last frame: ${run.words}`, async () => {
    const { page, errors } = await openPage(`?${run.words}`);
    const frames = new URLSearchParams(run.words).get('frames');
    await waitForBody(page, 'framesDone', frames);
    const shown = await canvasPixels(page);
    const exported = exportedLastFrame(run.words);
    assert.equal(shown.side, exported.side);
    // Compared pixel for pixel; the first difference says where.
    const first = shown.pixels.findIndex((pixel, i) => pixel !== exported.pixels[i]);
    assert.equal(first, -1, `first different pixel at row ${Math.floor(first / shown.side)}, ` +
                            `column ${first % shown.side}`);
    assert.equal(digestOf(shown.side, shown.pixels), run.digest);
    // The address keeps the run's words, so the link shows the same picture.
    assert.ok(page.url().endsWith(`frames=${frames}`), page.url());
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the controls work as the window\'s do', async () => {
  const { page, errors } = await openPage('');
  const go = page.getByRole('button', { name: 'Go' });
  const stop = page.getByRole('button', { name: 'Stop' });
  const next = page.getByRole('button', { name: 'Next drawing' });
  const number = page.getByRole('textbox', { name: 'Exponent step' });
  await go.waitFor();
  await page.waitForFunction(() => !document.getElementById('go').disabled, null, { timeout: stateTimeout });
  assert.equal(await page.textContent('#caption'), 'Kelvo 1.0');
  assert.equal(await page.evaluate(() => document.getElementById('picture').width), 204);
  assert.equal(await next.getAttribute('title'), 'Next drawing of the set view (now drawing 1 of 6)');
  assert.equal(await stop.isDisabled(), true);
  // The set view's first drawing grays every option.
  for (const label of ['Image tracks', 'Real tracks', 'Low resolution', 'Low depth', 'Low interpolations']) {
    assert.equal(await page.getByLabel(label).isDisabled(), true, label);
  }

  // Enter on the next-drawing button: drawing 4, whose options can be chosen.
  for (let step = 0; step < 3; step += 1) {
    await next.focus();
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => document.getElementById('next').title.includes('drawing 4 of 6'),
                             null, { timeout: stateTimeout });
  assert.equal(await page.getByLabel('Real tracks').isDisabled(), false);
  await page.getByLabel('Real tracks').click();
  await page.waitForFunction(() => location.search.includes('options=real-tracks'), null,
                             { timeout: stateTimeout });

  // An unaccepted number disables go; an accepted one enables it again.
  await number.fill('0');
  await page.waitForFunction(() => document.getElementById('go').disabled, null, { timeout: stateTimeout });
  await number.fill('20');
  await page.waitForFunction(() => !document.getElementById('go').disabled, null, { timeout: stateTimeout });
  assert.ok(page.url().includes('number=20'), page.url());

  // Space on go starts the run: the controls follow, the caption counts up.
  await go.focus();
  await page.keyboard.press('Space');
  await waitForBody(page, 'running', 'true');
  assert.equal(await page.getByRole('button', { name: 'Skip ahead' }).getAttribute('title'),
               'Skip ahead by the number of steps in the box');
  assert.equal(await next.isDisabled(), true);
  await page.waitForFunction(() => document.getElementById('caption').textContent.startsWith('Kelvo 1.05'),
                             null, { timeout: stateTimeout });
  // Escape stops it.
  await page.keyboard.press('Escape');
  await waitForBody(page, 'running', 'false');
  assert.equal(await go.isDisabled(), false);

  // The clock: slow frames, and its name says so.
  await page.getByRole('button', { name: 'Clock: normal' }).click();
  await page.getByRole('button', { name: 'Clock: slow' }).waitFor();

  // The view switch from the menu: the parquet view's labels and number.
  await page.getByLabel('Parquet').click();
  await page.waitForFunction(() => document.getElementById('caption').textContent === 'Parquet ',
                             null, { timeout: stateTimeout });
  assert.equal(await page.getByRole('textbox', { name: 'Skip length' }).inputValue(), '100');
  assert.equal(await page.getByLabel('Alternate colors').isDisabled(), false);
  assert.equal(await page.getByLabel('Disable fly').isDisabled(), true);
  assert.ok(page.url().includes('view=parquet'), page.url());

  // A parquet run: go, then skip ahead while it runs, then stop.
  await go.click();
  await waitForBody(page, 'running', 'true');
  const pictures = Number(await page.evaluate(() => document.body.dataset.pictures));
  await page.waitForFunction((seen) => Number(document.body.dataset.pictures) > seen + 3, pictures,
                             { timeout: stateTimeout });
  await page.getByRole('button', { name: 'Skip ahead' }).click();
  await page.getByRole('button', { name: 'Stop' }).click();
  await waitForBody(page, 'running', 'false');

  // A new picture size: the canvas is the new size, and the address says it.
  await page.getByLabel('Picture size').fill('300');
  await page.getByLabel('Picture size').press('Enter');
  await page.waitForFunction(() => document.getElementById('picture').width === 300, null,
                             { timeout: stateTimeout });
  assert.ok(page.url().includes('size=300'), page.url());
  assert.deepEqual(errors, []);
  await page.close();
});

test('bad words in the address give one line and the defaults', async () => {
  const { page, errors } = await openPage('?view=set&size=9999');
  const line = page.getByRole('alert');
  await line.waitFor({ state: 'visible', timeout: stateTimeout });
  assert.equal(await line.textContent(), 'size must be a whole number from 134 to 2160, not \'9999\'');
  await page.waitForFunction(() => document.getElementById('picture').width === 204, null,
                             { timeout: stateTimeout });
  assert.equal(await page.textContent('#caption'), 'Kelvo 1.0');
  assert.deepEqual(errors, []);
  await page.close();
});

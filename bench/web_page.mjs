// Benchmark of the web page in Chromium: time to the first wait, what it transfers, what it costs idle,
// and what it holds after opening a large ZIP, and a large tar (unpacked by libarchive), many times.
// Run as `node bench/web_page.mjs` after scripts/build-web; prints a table and asserts nothing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  ChromiumPath, firstStop, keepWasmMemory, launchChromium, memoryUse, playwright, Root, serve, taskClock, WebDir,
  writeLargeTar, writeLargeZip,
} from '../tests/web/page_server.mjs';

const Loads = 10;
const IdleMs = 5000;
const LargeMegabytes = 50, Openings = 20;

const driver = playwright();
const missing = [
  ...(fs.existsSync(path.join(WebDir, 'index.html')) ? [] : [`${WebDir} (scripts/build-web)`]),
  ...(fs.existsSync(ChromiumPath) ? [] : [ChromiumPath]),
  ...(driver ? [] : ['playwright-core (npm ci)']),
];
if (missing.length > 0) {
  console.error(`web_page: es fehlt ${missing.join(', ')}`);
  process.exit(2);
}

// Set before the page's own scripts run: when the canvas first says `wait`, in the page's clock,
// which starts with the navigation.
function markFirstWait() {
  new MutationObserver((changes, observer) => {
    for (const change of changes) {
      if (change.target.id === 'screen' && change.target.dataset.state === 'wait') {
        window.magazinFirstWait = performance.now();
        observer.disconnect();
        return;
      }
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kib = (bytes) => (bytes / 1024).toFixed(1);
// The first column to the left, the numbers to the right.
const row = (cells, widths) =>
  cells.map((cell, i) => (i === 0 ? String(cell).padEnd(widths[i]) : String(cell).padStart(widths[i]))).join('  ');

const server = await serve({ '/': WebDir });
const browser = await launchChromium(driver);
try {
  // Each load in a fresh context: nothing cached, as on a first visit.
  const firstWaits = [], contentLoaded = [];
  let fetched = null;
  for (let load = 0; load < Loads; ++load) {
    const context = await browser.newContext({ viewport: { width: 1500, height: 900 } });
    const page = await context.newPage();
    await page.addInitScript(markFirstWait);
    const finished = [];
    page.on('requestfinished', (request) => finished.push(request));
    await page.goto(`${server.origin}/index.html`);
    await firstStop(page);
    await page.waitForFunction(() => window.magazinFirstWait !== undefined, null, { timeout: 20000 });
    const times = await page.evaluate(() => ({
      wait: window.magazinFirstWait,
      loaded: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    }));
    firstWaits.push(times.wait);
    contentLoaded.push(times.loaded);
    if (fetched === null) {
      fetched = await Promise.all(finished.map(async (request) => ({
        name: new URL(request.url()).pathname,
        bytes: (await request.sizes()).responseBodySize,
      })));
    }
    await context.close();
  }

  const context = await browser.newContext({ viewport: { width: 1500, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${server.origin}/index.html`);
  await firstStop(page);
  const clock = await taskClock(page);
  const busyBefore = await clock();
  await new Promise((resolve) => setTimeout(resolve, IdleMs));
  const idleMs = (await clock()) - busyBefore;
  await context.close();

  // The same large issue chosen again and again: what the page holds must not grow with it.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'magazin-bench-'));
  const large = path.join(work, 'gross.zip');
  writeLargeZip(large, path.join(Root, 'examples', 'heft'), LargeMegabytes);
  const largeTar = path.join(work, 'gross.tar');
  writeLargeTar(largeTar, path.join(Root, 'examples', 'heft'), LargeMegabytes);
  const openings = {};
  for (const file of [large, largeTar]) {
    const memoryContext = await browser.newContext({ viewport: { width: 1500, height: 900 } });
    const memoryPage = await memoryContext.newPage();
    await memoryPage.addInitScript(keepWasmMemory);
    await memoryPage.goto(`${server.origin}/index.html`);
    await firstStop(memoryPage);
    const memory = [['vor dem ersten Öffnen', await memoryUse(memoryPage)]];
    const openingMs = [];
    for (let opening = 1; opening <= Openings; ++opening) {
      const waits = await memoryPage.evaluate(() => Number(document.getElementById('screen').dataset.waits));
      const start = performance.now();
      await memoryPage.setInputFiles('#file', file);
      await memoryPage.waitForFunction((before) => {
        const screen = document.getElementById('screen');
        return screen.dataset.state === 'wait' && Number(screen.dataset.waits) > before;
      }, waits, { timeout: 30000 });
      openingMs.push(performance.now() - start);
      if ([1, 2, 10, Openings].includes(opening)) memory.push([`nach ${opening}× Öffnen`, await memoryUse(memoryPage)]);
    }
    await memoryContext.close();
    openings[path.extname(file).slice(1)] = { memory, openingMs };
  }
  fs.rmSync(work, { recursive: true, force: true });

  console.log(`Laden bis zum ersten Warten (${Loads} frische Seiten, Ziel < 300 ms von localhost)`);
  const timeWidths = [28, 12, 12, 12];
  console.log(row(['', 'Median ms', 'min ms', 'max ms'], timeWidths));
  for (const [label, values] of [['DOMContentLoaded', contentLoaded], ['erstes Warten (data-state)', firstWaits]]) {
    console.log(row([label, median(values).toFixed(1), Math.min(...values).toFixed(1), Math.max(...values).toFixed(1)],
      timeWidths));
  }

  console.log('\nGröße von build-web/ (gzip -9) und was die Seite geladen hat');
  const sizeWidths = [28, 12, 12, 12];
  console.log(row(['Datei', 'KiB', 'gzip KiB', 'geladen KiB'], sizeWidths));
  const totals = { disk: 0, gzip: 0, fetched: 0 };
  // libarchive's worker, loader and wasm come only when an archive needs them.
  const onDemand = (name) => /^(?:unpack|libarchive)\./.test(name);
  const sizeOf = (name) => {
    const bytes = fs.readFileSync(path.join(WebDir, name));
    return [bytes.length, zlib.gzipSync(bytes, { level: 9 }).length];
  };
  for (const name of fs.readdirSync(WebDir).sort().filter((name) => name !== 'magazin.html' && !onDemand(name))) {
    const [disk, gzip] = sizeOf(name);
    const got = fetched.filter((entry) => entry.name === `/${name}`).reduce((sum, entry) => sum + entry.bytes, 0);
    totals.disk += disk;
    totals.gzip += gzip;
    totals.fetched += got;
    console.log(row([name, kib(disk), kib(gzip), got > 0 ? kib(got) : '–'], sizeWidths));
  }
  console.log(row(['zusammen', kib(totals.disk), kib(totals.gzip), kib(totals.fetched)], sizeWidths));
  console.log('bei Bedarf (libarchive: nur für tar, 7z, RAR, CAB, ISO und seltenere ZIPs, nicht beim ersten Laden)');
  const demand = { disk: 0, gzip: 0 };
  for (const name of fs.readdirSync(WebDir).sort().filter(onDemand)) {
    const [disk, gzip] = sizeOf(name);
    demand.disk += disk;
    demand.gzip += gzip;
    const got = fetched.some((entry) => entry.name === `/${name}`);
    console.log(row([name, kib(disk), kib(gzip), got ? 'geladen!' : '–'], sizeWidths));
  }
  console.log(row(['zusammen bei Bedarf', kib(demand.disk), kib(demand.gzip), ''], sizeWidths));
  const others = fetched.filter((entry) => !fs.existsSync(path.join(WebDir, entry.name)));
  for (const entry of others) console.log(row([`(auch) ${entry.name}`, '', '', kib(entry.bytes)], sizeWidths));
  console.log(`${fetched.length} Anfragen`);
  const single = fs.readFileSync(path.join(WebDir, 'magazin.html'));
  console.log(row(['magazin.html (eine Datei)', kib(single.length), kib(zlib.gzipSync(single, { level: 9 }).length), ''],
    sizeWidths));

  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  for (const [kind, { memory, openingMs }] of Object.entries(openings)) {
    console.log(`\nSpeicher beim Öffnen eines ${kind === 'tar' ? 'tar (libarchive)' : 'ZIP'} von ${LargeMegabytes} MiB, ` +
      `${Openings}× nacheinander (Median ${median(openingMs).toFixed(0)} ms je Öffnen)`);
    const memoryWidths = [28, 12, 14, 14];
    console.log(row(['', 'JS-Heap MiB', 'Puffer MiB', 'Wasm MiB'], memoryWidths));
    for (const [label, use] of memory) console.log(row([label, mib(use.heap), mib(use.buffers), mib(use.wasm)], memoryWidths));
  }

  console.log(`\nRechenzeit beim Warten: TaskDuration ${idleMs.toFixed(1)} ms in ${IdleMs / 1000} s ` +
    `(${((idleMs / IdleMs) * 100).toFixed(2)} % eines Kerns)`);
} finally {
  await browser.close();
  await server.close();
}

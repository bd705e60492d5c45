// What the page's tests and its benchmark share: a small static server and Chromium driven by playwright-core.
import fs from 'node:fs';
import http from 'node:http';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

export const Root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The page as scripts/build-web makes it, or one built elsewhere.
export const WebDir = process.env.MAGAZIN_WEB_DIR || path.join(Root, 'build-web');
export const ChromiumPath = process.env.MAGAZIN_CHROMIUM || '/usr/bin/chromium';
export const FirefoxPath = process.env.MAGAZIN_FIREFOX || '/usr/bin/firefox-esr';

// The page's files by what the browser needs to hear: WebAssembly compiles while it streams only
// when it comes as application/wasm.
const Types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves each folder under its prefix ({ '/': build-web, '/hefte/': fixtures }) on 127.0.0.1 at a
// free port, the longest prefix first. Resolves to the origin and a close function. `headers(path)`
// adds response headers; a file for which `slowMs(path)` is above 0 comes in two halves that long
// apart.
export async function serve(folders, { headers = () => ({}), slowMs = () => 0 } = {}) {
  const prefixes = Object.keys(folders).sort((a, b) => b.length - a.length);
  const server = http.createServer(async (request, response) => {
    try {
      const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      const prefix = prefixes.find((candidate) => pathname.startsWith(candidate));
      if (prefix === undefined) throw new Error('no folder');
      const folder = path.resolve(folders[prefix]);
      const file = path.resolve(folder, '.' + pathname.slice(prefix.length - 1));
      if (!file.startsWith(folder + path.sep)) throw new Error('outside its folder');
      const bytes = await fs.promises.readFile(file);
      response.writeHead(200, {
        'content-type': Types[path.extname(file)] || 'application/octet-stream',
        'content-length': bytes.length,
        'cache-control': 'no-store',
        ...headers(pathname),
      });
      const slow = slowMs(pathname);
      if (slow > 0) {
        response.write(bytes.subarray(0, bytes.length >> 1));
        await new Promise((resolve) => setTimeout(resolve, slow));
        response.end(bytes.subarray(bytes.length >> 1));
        return;
      }
      response.end(bytes);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' });
      response.end('nicht gefunden\n');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    // Connections a browser still keeps open would hold close() up.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// playwright-core as the lock file pins it, or null when node_modules lacks it.
export function playwright() {
  try {
    return createRequire(path.join(Root, 'package.json'))('playwright-core');
  } catch {
    return null;
  }
}

export function launchChromium(driver) {
  return driver.chromium.launch({
    executablePath: ChromiumPath,
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
}

// Firefox as Debian ships it, driven over WebDriver BiDi (playwright-core's `moz-` channels), so
// that no browser build of playwright's own is needed.
export function launchFirefox(driver) {
  return driver.firefox.launch({ channel: 'moz-firefox', executablePath: FirefoxPath, headless: true });
}

// Resolves once the canvas has left `loading`: the reader waits for input, has ended or failed.
export function firstStop(page, timeout = 20000) {
  return page.waitForFunction(() => document.getElementById('screen').dataset.state !== 'loading', null,
    { timeout, polling: 20 });
}

// DevTools' TaskDuration of the page in milliseconds: the main thread's time spent in tasks.
export async function taskClock(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  return async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value * 1000;
  };
}

// Set before the page's scripts run: keeps the reader's WebAssembly memory where memoryUse finds it.
export function keepWasmMemory() {
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = async function (...args) {
      const result = await original.apply(this, args);
      const memory = Object.values((result.instance || result).exports).find((value) => value instanceof WebAssembly.Memory);
      if (memory) window.magazinWasmMemory = memory;
      return result;
    };
  }
}

// After a garbage collection: the page's JS heap, its array buffers' storage and the reader's
// WebAssembly memory, in bytes (the page loaded with keepWasmMemory as an init script).
export async function memoryUse(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const heap = await session.send('Runtime.getHeapUsage');
  const wasm = await page.evaluate(() => window.magazinWasmMemory?.buffer.byteLength ?? 0);
  await session.detach();
  return { heap: heap.usedSize, buffers: heap.backingStorageSize, wasm };
}

// The sample issue in a tar with `megabytes` of random bytes beside it.
export function writeLargeTar(file, heft, megabytes) {
  const script = `
import io, os, sys, tarfile
out, heft, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
with tarfile.open(out, 'w') as archive:
    for name in sorted(os.listdir(heft)):
        archive.add(os.path.join(heft, name), name)
    info = tarfile.TarInfo('BALLAST.BIN')
    info.size = size * 1024 * 1024
    archive.addfile(info, io.BytesIO(os.urandom(info.size)))
`;
  const result = spawnSync('python3', ['-c', script, file, heft, String(megabytes)], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`python3 failed: ${result.stderr}`);
}

// The sample issue in a ZIP with `megabytes` of random bytes stored beside it.
export function writeLargeZip(file, heft, megabytes) {
  const script = `
import os, sys, zipfile
out, heft, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(out, 'w') as archive:
    for name in sorted(os.listdir(heft)):
        archive.write(os.path.join(heft, name), name, zipfile.ZIP_DEFLATED)
    archive.writestr('BALLAST.BIN', os.urandom(size * 1024 * 1024), zipfile.ZIP_STORED)
`;
  const result = spawnSync('python3', ['-c', script, file, heft, String(megabytes)], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`python3 failed: ${result.stderr}`);
}

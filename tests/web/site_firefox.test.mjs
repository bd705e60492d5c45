// The page on a site in Firefox: an archive only libarchive reads (its worker a module worker,
// libarchive's wasm compiled by the page and handed to it) opens as the native reader opens it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { expectScreen, Native, press, readPage, runNative } from './page_checks.mjs';
import { FirefoxPath, firstStop, launchFirefox, playwright, Root, serve, WebDir } from './page_server.mjs';

const Required = process.env.MAGAZIN_WEB_TESTS_REQUIRED === '1';
const Heft = path.join(Root, 'examples', 'heft');

const missing = [
  ...(fs.existsSync(path.join(WebDir, 'index.html')) ? [] : [`${WebDir} (scripts/build-web)`]),
  ...(fs.existsSync(FirefoxPath) ? [] : [`${FirefoxPath} (Firefox)`]),
  ...(playwright() === null ? ['playwright-core (npm ci)'] : []),
  ...(fs.existsSync(Native) ? [] : [`the native reader ${Native} (MAGAZIN_BINARY)`]),
];
const reason = missing.length > 0 ? `missing: ${missing.join(', ')}` : null;

if (reason && Required) {
  test('the page can be tested in Firefox', () => assert.fail(`MAGAZIN_WEB_TESTS_REQUIRED=1, but ${reason}`));
}

describe('the page on a site in Firefox', { skip: reason || false }, () => {
  let work, server, browser;

  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'magazin-firefox-'));
    const made = spawnSync('python3', ['-c', `
import os, sys, tarfile
with tarfile.open(sys.argv[1], 'w:bz2') as archive:
    for name in sorted(os.listdir(sys.argv[2])):
        archive.add(os.path.join(sys.argv[2], name), name)
`, path.join(work, 'heft.tar.bz2'), Heft], { encoding: 'utf8' });
    assert.equal(made.status, 0, made.stderr);
    server = await serve({ '/': WebDir, '/hefte/': work });
    browser = await launchFirefox(playwright());
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  test('a tar.bz2 opens through libarchive as natively', { timeout: 60000 }, async (t) => {
    const context = await browser.newContext({ viewport: { width: 1500, height: 900 } });
    t.after(() => context.close());
    const page = await context.newPage();
    const thrown = [];
    page.on('pageerror', (error) => thrown.push(String(error)));
    await page.goto(`${server.origin}/index.html?issue=/hefte/heft.tar.bz2`);
    await firstStop(page, 30000);
    const shown = await readPage(page);
    assert.equal(shown.state, 'wait', shown.message);
    await press(page, 'Down Down Enter');
    await expectScreen(page, runNative(work, path.join(work, 'heft.tar.bz2'), 'Down Down Enter'), 'heft.tar.bz2');
    assert.deepEqual(thrown, [], 'the page threw');
  });
});

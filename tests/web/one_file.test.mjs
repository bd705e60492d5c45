// magazin.html, the page in one file, opened from file:// in Chromium and in Firefox: it starts with
// the sample issue and reads an archive chosen and loose files dropped as the native reader does.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dropFiles, expectScreen, Native, press, readPage, runNative, untilTaken } from './page_checks.mjs';
import { ChromiumPath, FirefoxPath, firstStop, launchChromium, launchFirefox, playwright, Root, WebDir } from './page_server.mjs';

const Required = process.env.MAGAZIN_WEB_TESTS_REQUIRED === '1';
const Heft = path.join(Root, 'examples', 'heft');
const OneFile = path.join(WebDir, 'magazin.html');

const Browsers = [
  { name: 'Chromium', executable: ChromiumPath, launch: launchChromium },
  { name: 'Firefox', executable: FirefoxPath, launch: launchFirefox },
];

function missingReason(browser) {
  const missing = [
    ...(fs.existsSync(OneFile) ? [] : [`${OneFile} (scripts/build-web)`]),
    ...(fs.existsSync(browser.executable) ? [] : [`${browser.executable} (${browser.name})`]),
    ...(playwright() === null ? ['playwright-core (npm ci)'] : []),
    ...(fs.existsSync(Native) ? [] : [`the native reader ${Native} (MAGAZIN_BINARY)`]),
  ];
  return missing.length > 0 ? `missing: ${missing.join(', ')}` : null;
}

// The sample issue as a ZIP, written by Python's zipfile.
function writeZip(file) {
  const script = `
import os, sys, zipfile
out, heft = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w') as archive:
    for name in sorted(os.listdir(heft)):
        archive.write(os.path.join(heft, name), name, zipfile.ZIP_DEFLATED)
`;
  const result = spawnSync('python3', ['-c', script, file, Heft], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`python3 failed: ${result.stderr}${result.error || ''}`);
}

for (const browser of Browsers) {
  const missing = missingReason(browser);
  if (missing && Required) {
    test(`magazin.html can be tested in ${browser.name}`, () => assert.fail(`MAGAZIN_WEB_TESTS_REQUIRED=1, but ${missing}`));
    continue;
  }
  describe(`magazin.html from file:// in ${browser.name}`, { skip: missing || false }, () => {
    let work, running;

    before(async () => {
      work = fs.mkdtempSync(path.join(os.tmpdir(), 'magazin-one-file-'));
      writeZip(path.join(work, 'heft.zip'));
      running = await browser.launch(playwright());
    });

    after(async () => {
      await running?.close();
      if (work) fs.rmSync(work, { recursive: true, force: true });
    });

    async function openOneFile(t) {
      const context = await running.newContext({ viewport: { width: 1500, height: 900 } });
      t.after(() => context.close());
      const page = await context.newPage();
      const thrown = [], asked = [];
      page.on('pageerror', (error) => thrown.push(String(error)));
      page.on('request', (request) => { if (!request.url().startsWith('data:')) asked.push(request.url()); });
      t.after(() => assert.deepEqual(thrown, [], 'the page threw'));
      await page.goto(`file://${OneFile}`);
      await firstStop(page);
      const shown = await readPage(page);
      assert.equal(shown.state, 'wait', shown.message);
      // (Firefox reports no request for the file:// navigation itself.)
      assert.deepEqual(asked.filter((url) => url !== `file://${OneFile}`), [], 'the one file loads nothing else');
      return page;
    }

    test('an archive chosen opens as natively', { timeout: 60000 }, async (t) => {
      const page = await openOneFile(t);
      await untilTaken(page, () => page.setInputFiles('#file', path.join(work, 'heft.zip')));
      await press(page, 'Down Down Enter');
      await expectScreen(page, runNative(work, path.join(work, 'heft.zip'), 'Down Down Enter'), 'heft.zip chosen');
    });

    test('loose files dropped together open as one issue', { timeout: 60000 }, async (t) => {
      const page = await openOneFile(t);
      await untilTaken(page, () => dropFiles(page, Heft));
      await press(page, 'End Enter PgDn');
      await expectScreen(page, runNative(work, Heft, 'End Enter PgDn'), 'the dropped files');
    });
  });
}

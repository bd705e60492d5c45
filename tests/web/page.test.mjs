// The browser page in Chromium against the native reader: the same pixels and text after the same
// input, issues from the page's own site, its ends and errors, and no processor time while it waits.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  ChromiumPath, firstStop, keepWasmMemory, launchChromium, memoryUse, playwright, Root, serve, taskClock, WebDir, writeLargeTar,
  writeLargeZip,
} from './page_server.mjs';
import { dropFiles, expectScreen, Native, press, readPage, runNative, sleep, untilTaken } from './page_checks.mjs';

const Required = process.env.MAGAZIN_WEB_TESTS_REQUIRED === '1';
const Heft = path.join(Root, 'examples', 'heft');
const Viewport = { width: 1500, height: 900 };  // room for the screen at twice its size
const Tools = ['python3', 'arj', 'lha', 'mkfs.fat', 'mcopy'];

function onPath(tool) {
  const folders = [...(process.env.PATH || '').split(path.delimiter), '/usr/sbin', '/sbin'];
  return folders.some((folder) => {
    try {
      fs.accessSync(path.join(folder, tool), fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

function missingReason() {
  const missing = [];
  const pageFiles = ['index.html', 'magazin.html', ...pageParts()];
  const missingFiles = pageFiles.filter((file) => !fs.existsSync(path.join(WebDir, file)));
  if (missingFiles.length > 0) missing.push(`${missingFiles.join(', ')} in ${WebDir} (scripts/build-web)`);
  if (!fs.existsSync(ChromiumPath)) missing.push(`${ChromiumPath} (MAGAZIN_CHROMIUM)`);
  if (playwright() === null) missing.push('playwright-core (npm ci)');
  if (!fs.existsSync(Native)) missing.push(`the native reader ${Native} (MAGAZIN_BINARY)`);
  missing.push(...Tools.filter((tool) => !onPath(tool)));
  return missing.length > 0 ? `missing: ${missing.join(', ')}` : null;
}

// The files index.html loads, by the names it gives them.
function pageParts() {
  const index = path.join(WebDir, 'index.html');
  if (!fs.existsSync(index)) return [];
  return [...fs.readFileSync(index, 'utf8').matchAll(/(?:src|href|content)="([^"]+\.(?:js|css|wasm))"/g)].map((match) => match[1]);
}

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', ...options });
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} failed (${result.status}): ${result.stderr}${result.error || ''}`);
  }
}

// The sample issue as each kind of file the page opens, a collection with two issues two folders
// down (only the named one is right), and files that hold no issue.
const MakeZips = `
import os, sys, zipfile
out, heft = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(heft))
def add(archive, folder, title=None):
    for name in names:
        data = open(os.path.join(heft, name), 'rb').read()
        if title and name == 'MAGAZIN.INI':
            data = data.replace(b'4/94', title)
        archive.writestr(folder + name, data, zipfile.ZIP_DEFLATED)
with zipfile.ZipFile(os.path.join(out, 'heft.zip'), 'w') as archive:
    add(archive, '')
with zipfile.ZipFile(os.path.join(out, 'ausgabe.dat'), 'w') as archive:
    add(archive, '')
with zipfile.ZipFile(os.path.join(out, 'sammlung.zip'), 'w') as archive:
    add(archive, '1994/heft4/')
    add(archive, '1994/heft5/', b'5/94')
with zipfile.ZipFile(os.path.join(out, 'kein-heft.zip'), 'w') as archive:
    archive.writestr('NOTIZ.TXT', b'Kein Heft, nur eine Notiz.\\r\\n', zipfile.ZIP_DEFLATED)
open(os.path.join(out, 'notiz.txt'), 'wb').write(b'Kein Heft, nur eine Notiz.\\r\\n')
# What a site's server may answer for a folder: a page, not an archive.
open(os.path.join(out, 'verzeichnis'), 'wb').write(b'<!doctype html><title>Index von /hefte/verzeichnis</title>')
# Formats the page names but does not read (the last three only as their first bytes).
import tarfile
with tarfile.open(os.path.join(out, 'heft.tar.gz'), 'w:gz') as archive:
    for name in names:
        archive.add(os.path.join(heft, name), name)
with zipfile.ZipFile(os.path.join(out, 'bzip2.zip'), 'w') as archive:
    add(archive, '')
    archive.writestr('LIESMICH.TXT', b'gepackt mit bzip2' * 20, zipfile.ZIP_BZIP2)
open(os.path.join(out, 'heft.7z'), 'wb').write(b'7z\\xbc\\xaf\\x27\\x1c\\x00\\x04' + bytes(100))
open(os.path.join(out, 'heft.rar'), 'wb').write(b'Rar!\\x1a\\x07\\x01\\x00' + bytes(100))
open(os.path.join(out, 'heft.cab'), 'wb').write(b'MSCF' + bytes(100))
`;

function buildFixtures(folder) {
  const names = fs.readdirSync(Heft).sort();
  run('python3', ['-c', MakeZips, folder, Heft]);
  run('arj', ['a', '-y', path.join(folder, 'heft.arj'), ...names], { cwd: Heft });
  run('lha', ['a', path.join(folder, 'heft.lzh'), ...names], { cwd: Heft });
  const image = path.join(folder, 'heft.img');
  run('mkfs.fat', ['-C', image, '1440']);
  run('mcopy', ['-i', image, ...names.map((name) => path.join(Heft, name)), '::/'],
    { env: { ...process.env, MTOOLS_SKIP_CHECK: '1' } });
}

// The archives the page unpacks with libarchive (and, last, two it reads itself), each the sample
// issue, by the tool that makes them; there is no tool here that writes RAR.
const UnpackedKinds = [
  { name: 'heft.tar', tool: null, unpacks: true },
  { name: 'heft.tar.gz', tool: null, unpacks: true },
  { name: 'heft.tar.xz', tool: null, unpacks: true },
  { name: 'namen.tar', tool: null, unpacks: true },
  { name: 'echt.7z', tool: '7z', unpacks: true },
  { name: 'echt.cab', tool: 'gcab', unpacks: true },
  { name: 'heft.iso', tool: 'xorriso', unpacks: true },
  { name: 'bzip2-7z.zip', tool: '7z', unpacks: true },
  { name: 'deflate64.zip', tool: '7z', unpacks: false },
  { name: 'heft.zip', tool: null, unpacks: false },
];

function toolMissing(tool) {
  return tool !== null && !onPath(tool) ? `${tool} fehlt` : false;
}

// Makes the archive `name` of UnpackedKinds in `folder` (heft.tar.gz is among the fixtures already).
function unpackFixture(folder, name) {
  const file = path.join(folder, name);
  if (fs.existsSync(file)) return file;
  const names = fs.readdirSync(Heft).sort();
  const tar = (mode) => run('python3', ['-c', `
import os, sys, tarfile
with tarfile.open(sys.argv[1], '${mode}') as archive:
    for name in sorted(os.listdir(sys.argv[2])):
        archive.add(os.path.join(sys.argv[2], name), name)
`, file, Heft]);
  const made = {
    'heft.tar': () => tar('w'),
    'heft.tar.xz': () => tar('w:xz'),
    // Names as no DOS disk has them: lower case, long, with spaces and characters DOS refuses.
    'namen.tar': () => run('python3', ['-c', `
import io, os, sys, tarfile
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as archive:
    for name in sorted(os.listdir(sys.argv[2])):
        archive.add(os.path.join(sys.argv[2], name), name.lower())
    for name in ('Überlange Namen mit Leerzeichen.txt', 'a:b?.txt', 'ordner/tief/unten.txt'):
        info = tarfile.TarInfo(name)
        info.size = 4
        archive.addfile(info, io.BytesIO(b'text'))
`, file, Heft]),
    'echt.7z': () => run('7z', ['a', '-bd', '-y', file, ...names], { cwd: Heft }),
    'echt.cab': () => run('gcab', ['-c', file, ...names], { cwd: Heft }),
    'heft.iso': () => run('xorriso', ['-as', 'mkisofs', '-quiet', '-J', '-R', '-o', file, Heft]),
    'bzip2-7z.zip': () => run('7z', ['a', '-bd', '-y', '-tzip', '-mm=BZip2', file, ...names], { cwd: Heft }),
    'deflate64.zip': () => run('7z', ['a', '-bd', '-y', '-tzip', '-mm=Deflate64', file, ...names], { cwd: Heft }),
  };
  made[name]();
  return file;
}

// Archives libarchive reads that the reader refuses: too many entries; a file of more than 4 GiB
// and one of 5 GiB, by their headers (the data are not there); cut off, damaged, no archive; a
// name longer than a listing takes.
const MakeRefused = `
import gzip, os, sys, tarfile, io
out = sys.argv[1]
def header(name, size):
    info = tarfile.TarInfo(name)
    info.size = size
    return info.tobuf(format=tarfile.USTAR_FORMAT)
with tarfile.open(os.path.join(out, 'viele.tar.gz'), 'w:gz', compresslevel=1) as archive:
    for number in range(65537):
        archive.addfile(tarfile.TarInfo('N%05d.TXT' % number))
open(os.path.join(out, 'ueber-4-gib.tar.gz'), 'wb').write(gzip.compress(header('NULLEN.BIN', (4 << 30) + (1 << 20)) + bytes(3 << 20)))
open(os.path.join(out, 'gross.tar.gz'), 'wb').write(gzip.compress(header('NULLEN.BIN', 5 << 30) + bytes(1 << 20)))
whole = io.BytesIO()
with tarfile.open(fileobj=whole, mode='w:gz') as archive:
    archive.addfile(tarfile.TarInfo('MAGAZIN.INI'), io.BytesIO(b''))
    data = os.urandom(200000)
    info = tarfile.TarInfo('BALLAST.BIN')
    info.size = len(data)
    archive.addfile(info, io.BytesIO(data))
open(os.path.join(out, 'abgeschnitten.tar.gz'), 'wb').write(whole.getvalue()[:700])
open(os.path.join(out, 'kein-archiv.gz'), 'wb').write(gzip.compress(b'Kein Archiv, nur ein Text.\\r\\n' * 40))
open(os.path.join(out, 'bzip2-kaputt.tar.bz2'), 'wb').write(b'BZh91AY&SY' + bytes(range(256)) * 4)
plain = io.BytesIO()
with tarfile.open(fileobj=plain, mode='w') as archive:
    for name in ['ERSTE.TXT', 'ZWEITE.TXT']:
        info = tarfile.TarInfo(name)
        info.size = 5000
        archive.addfile(info, io.BytesIO(bytes(5000)))
open(os.path.join(out, 'kurz.tar'), 'wb').write(plain.getvalue()[:8000])
with tarfile.open(os.path.join(out, 'langer-name.tar'), 'w', format=tarfile.PAX_FORMAT) as archive:
    info = tarfile.TarInfo('A/' * 520 + 'X.TXT')
    archive.addfile(info, io.BytesIO(b''))
`;

// The sample issue in a tar with names that aim outside it (one at the sample issue the page
// carries), an absolute one, and links out, one of them in place of an article's file.
const MakeHostile = `
import io, os, sys, tarfile
out, heft = sys.argv[1], sys.argv[2]
def link(archive, name, target):
    info = tarfile.TarInfo(name)
    info.type = tarfile.SYMTYPE
    info.linkname = target
    archive.addfile(info)
def text(archive, name, data):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    archive.addfile(info, io.BytesIO(data))
with tarfile.open(out, 'w', format=tarfile.USTAR_FORMAT) as archive:
    for name in sorted(os.listdir(heft)):
        if name != 'STORY.TXT':
            archive.add(os.path.join(heft, name), name)
    link(archive, 'STORY.TXT', '/beispiel/HEFT/STORY.TXT')
    link(archive, 'LINK', '../../../../etc/passwd')
    text(archive, '../AUSSEN.TXT', b'GEKAPERT\\r\\n')
    text(archive, '/etc/ABS.TXT', b'GEKAPERT\\r\\n')
    text(archive, '../../../beispiel/HEFT/VORWORT.TXT', b'GEKAPERT\\r\\n')
`;

// The native reader's message for a file it refuses, with the file named as the page names it.
function nativeMessage(file, named) {
  const result = spawnSync(Native, ['--headless', '--input', '', '--text', '/dev/null', file], { encoding: 'utf8' });
  assert.notEqual(result.status, 0, `${file}: the native reader took it`);
  return result.stderr.trim().split(file).join(named);
}

// Set before the page's scripts run: keeps the reader's module (and so its file system) as
// window.magazinModule.
function keepModule() {
  let factory;
  Object.defineProperty(window, 'createMagazin', {
    configurable: true,
    get() { return factory; },
    set(made) {
      factory = (options) => made(options).then((module) => {
        window.magazinModule = module;
        return module;
      });
    },
  });
}

// After pointer events, which may each take a wait of their own: until data-waits stands still.
async function settle(page) {
  let last = await readPage(page);
  for (let round = 0; round < 20; ++round) {
    await sleep(250);
    const now = await readPage(page);
    if (now.waits === last.waits && now.state === last.state) return now;
    last = now;
  }
  throw new Error(`the page did not settle: data-waits ${last.waits}, data-state ${last.state}`);
}

// The middle of the cell at `row`, `column` in the page's coordinates, from the canvas's CSS box.
async function cellPoint(page, row, column) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + ((column - 0.5) * box.width) / 80, y: box.y + ((row - 0.5) * 14 * box.height) / 400 };
}


const missing = missingReason();

if (missing && Required) {
  test('the web page can be tested', () => assert.fail(`MAGAZIN_WEB_TESTS_REQUIRED=1, but ${missing}`));
}

describe('the web page', { skip: missing || false }, () => {
  let work, fixtures, server, browser;

  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'magazin-web-'));
    fixtures = path.join(work, 'hefte');
    fs.mkdirSync(fixtures);
    buildFixtures(fixtures);
    server = await serve({ '/': WebDir, '/hefte/': fixtures });
    browser = await launchChromium(playwright());
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  // A fresh page at `query`, once it has stopped loading (unless `wait` is false), with the
  // addresses it asked for in page.asked; errors thrown in it fail the test.
  async function openPage(t, query = '', { init, origin = server.origin, at = '/index.html', wait = true } = {}) {
    const context = await browser.newContext({ viewport: Viewport });
    t.after(() => context.close());
    const page = await context.newPage();
    const thrown = [];
    page.on('pageerror', (error) => thrown.push(error));
    t.after(() => assert.deepEqual(thrown, [], 'the page threw'));
    page.asked = [];
    page.on('request', (request) => page.asked.push(request.url()));
    if (init) await page.addInitScript(init);
    await page.goto(`${origin}${at}${query}`);
    if (wait) await firstStop(page);
    return page;
  }

  const fixture = (name) => path.join(fixtures, name);

  test('keys give the native reader\'s picture and text', { timeout: 60000 }, async (t) => {
    // Between them every key the page takes: the menu, an article, and back.
    for (const events of ['Down Down Enter PgDn Down', 'End Up Left Right Space End PgUp Up',
      'Down Enter Home Backspace Right Enter Esc Left']) {
      const page = await openPage(t);
      assert.equal((await readPage(page)).state, 'wait');
      await press(page, events);
      await expectScreen(page, runNative(work, Heft, events), events);
    }
  });

  test('a left click opens the entry under it, at the CSS box\'s size', { timeout: 60000 }, async (t) => {
    const cases = [
      { query: '', ratio: 400 / 720, row: 5, column: 10, file: 'KLANG.TXT' },
      { query: '?aspect=1', ratio: 3 / 4, row: 9, column: 30, file: 'SPIELE.TXT' },
    ];
    for (const { query, ratio, row, column, file } of cases) {
      const page = await openPage(t, query);
      const box = await page.locator('#screen').boundingBox();
      assert.ok(Math.abs(box.height - box.width * ratio) < 1, `${query}: CSS box ${box.width} × ${box.height}`);
      const { x, y } = await cellPoint(page, row, column);
      await page.mouse.click(x, y);
      await settle(page);
      const native = runNative(work, Heft, `click:${row},${column}`);
      assert.match(native.text.split('\n')[1], new RegExp(file.replace('.', '\\.')), 'the native reader opened it');
      await expectScreen(page, native, `${query || 'no parameters'}: click:${row},${column}`);
    }
  });

  test('a notch of the wheel scrolls an article by three lines, the menu by one entry', { timeout: 60000 },
    async (t) => {
      // A notch as the browser reports it in pixels; the native reader takes the keys it stands for.
      const cases = [
        { keys: '', notches: [1, 1], native: 'Down Down' },
        { keys: 'Down Down Enter', notches: [1, 1, -1], native: 'Down Down Down Down Down Down Up Up Up' },
      ];
      for (const { keys, notches, native } of cases) {
        const page = await openPage(t);
        await press(page, keys);
        const { x, y } = await cellPoint(page, 12, 40);
        await page.mouse.move(x, y);
        for (const notch of notches) {
          await page.mouse.wheel(0, 100 * notch);
          await settle(page);
        }
        const events = `${keys} move:12,40 ${native}`;
        await expectScreen(page, runNative(work, Heft, events), `wheel ${notches} after "${keys}"`);
      }
    });

  test('mouse=0: a click does nothing, keys still work', { timeout: 60000 }, async (t) => {
    const page = await openPage(t, '?mouse=0');
    const { x, y } = await cellPoint(page, 5, 10);
    await page.mouse.click(x, y);
    await settle(page);
    await expectScreen(page, runNative(work, Heft, '', { mouse: false }), 'after the click');
    await press(page, 'Down Enter');
    await expectScreen(page, runNative(work, Heft, 'Down Enter', { mouse: false }), 'Down Enter');
  });

  test('issue= opens archives and images from the page\'s site as the native reader does', { timeout: 90000 },
    async (t) => {
      // The largest article, read to its end; on the shelf, the second issue's last article.
      const events = 'Down Down Down Enter End';
      for (const name of ['heft.zip', 'ausgabe.dat', 'heft.arj', 'heft.lzh', 'heft.img', 'sammlung.zip/1994/heft5',
        'sammlung.zip']) {  // the last a shelf of two issues
        const page = await openPage(t, `?issue=/hefte/${name}`);
        const shown = await readPage(page);
        assert.equal(shown.state, 'wait', `${name}: ${shown.message}`);
        await press(page, events);
        await expectScreen(page, runNative(work, fixture(name), events), name);
        assert.deepEqual(unpackerFiles(page.asked), [], `${name} fetched libarchive`);
      }
      assert.match(runNative(work, fixture('sammlung.zip/1994/heft5'), '').text, /5\/94/);
    });

  test('what holds no issue ends in an error naming it by its address', { timeout: 60000 }, async (t) => {
    // Addresses on the page's own site, as the message must name them: by what the user can call.
    const cases = [
      { issue: '/hefte/fehlt.zip', names: '/hefte/fehlt.zip' },
      { issue: '/hefte/notiz.txt', names: '/hefte/notiz.txt' },
      { issue: '/hefte/kein-heft.zip', names: '/hefte/kein-heft.zip' },
      { issue: '/hefte/sammlung.zip/1994/heft6', names: '/hefte/sammlung.zip/1994/heft6' },
      { issue: 'http://example.invalid/heft.zip', names: 'http://example.invalid/heft.zip' },
      // Not the page the site shows for a folder on the way: the address given.
      { issue: '/hefte/verzeichnis/1994/fehlt', names: '/hefte/verzeichnis/1994/fehlt' },
    ];
    for (const { issue, names } of cases) {
      const page = await openPage(t, `?issue=${encodeURIComponent(issue)}`);
      const shown = await readPage(page);
      const address = names.startsWith('/') ? server.origin + names : names;
      assert.equal(shown.state, 'error', issue);
      assert.ok(shown.message?.includes(address), `${issue}: "${shown.message}" does not name ${address}`);
      assert.equal(await page.title(), 'Fehler – magazin', `${issue}: the tab's title`);
    }
  });

  test('Esc in the menu ends with the exit line; "Noch einmal lesen" starts the issue again', { timeout: 60000 },
    async (t) => {
      // An issue from the site, not the sample, so that starting again must take the same one.
      const issue = 'sammlung.zip/1994/heft5';
      const page = await openPage(t, `?issue=/hefte/${issue}`);
      await press(page, 'Down Esc');
      const ended = await readPage(page);
      const native = runNative(work, fixture(issue), 'Down Esc');
      assert.equal(native.status, 0);
      assert.equal(ended.state, 'ended');
      assert.equal(ended.message, native.stdout.trim());
      await expectScreen(page, native, 'the screen the program left');
      await page.getByRole('button', { name: 'Noch einmal lesen' }).click();
      await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'wait', null,
        { polling: 10, timeout: 5000 });
      assert.equal((await readPage(page)).message, null, 'the message is hidden again');
      await expectScreen(page, runNative(work, fixture(issue), ''), 'started again');
      await press(page, 'Down Enter');
      await expectScreen(page, runNative(work, fixture(issue), 'Down Enter'), 'started again, Down Enter');
    });

  test('with the box ticked an issue opens where it was left, kept for its address; F1 shows the help',
    { timeout: 60000 }, async (t) => {
      const issue = 'sammlung.zip/1994/heft5';
      const page = await openPage(t, `?issue=/hefte/${issue}`);
      await expectScreen(page, runNative(work, fixture(issue), ''), 'the box not ticked yet');
      await press(page, 'F1');
      await expectScreen(page, runNative(work, fixture(issue), 'F1'), 'the help');
      await page.getByLabel('Weiterlesen, wo ich aufgehört habe').check();
      await page.locator('#screen').focus();
      await press(page, 'Esc Down Enter Esc Esc');
      assert.equal((await readPage(page)).state, 'ended');
      await page.getByRole('button', { name: 'Noch einmal lesen' }).click();
      await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'wait', null,
        { polling: 10, timeout: 5000 });
      await expectScreen(page, runNative(work, fixture(issue), 'Down'), 'started again where it was left');
      // Loaded anew, the box is still ticked and the place still kept; untick it and the issue starts afresh.
      await page.reload();
      await firstStop(page);
      assert.equal(await page.getByLabel('Weiterlesen, wo ich aufgehört habe').isChecked(), true);
      await expectScreen(page, runNative(work, fixture(issue), 'Down'), 'loaded anew');
      await page.getByLabel('Weiterlesen, wo ich aufgehört habe').uncheck();
      await page.reload();
      await firstStop(page);
      await expectScreen(page, runNative(work, fixture(issue), ''), 'the box not ticked');
      const kept = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('magazin.weiter:')));
      assert.deepEqual(kept, [`magazin.weiter:${server.origin}/hefte/${issue}`]);
    });

  test('on a phone: the screen fits, a tap opens, a swipe pages, Back and the close target go back', { timeout: 90000 },
    async (t) => {
      // Through a shelf: an issue, one of its articles, a page on, and back twice to the shelf.
      const issue = fixture('sammlung.zip');
      for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
        const what = `${viewport.width} × ${viewport.height}`;
        const context = await browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        t.after(() => context.close());
        const page = await context.newPage();
        await page.goto(`${server.origin}/index.html?issue=/hefte/sammlung.zip`);
        await firstStop(page);
        const box = await page.locator('#screen').boundingBox();
        const sizes = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
        assert.equal(sizes[0], sizes[1], `${what}: the page is wider than the phone`);
        assert.ok(box.y + box.height <= viewport.height && box.x >= 0 && box.x + box.width <= viewport.width, what);
        if (viewport.width < viewport.height) assert.equal(box.width, viewport.width, `${what}: the screen spans the width`);
        const close = await page.locator('#close').boundingBox();
        assert.ok(close.width >= 44 && close.height >= 44, `${what}: the close target is ${close.width} × ${close.height}`);
        // The target lies over the close symbol and above the screen, not over the "Heft öffnen" button.
        assert.ok(close.x <= box.x + 4 && close.y + close.height > box.y + 3 && close.y + close.height <= box.y + box.height / 28 + 1, what);
        const open = await page.locator('#open').boundingBox();
        assert.ok(open.y + open.height <= close.y || open.x + open.width <= close.x, `${what}: the button lies under the target`);

        const tap = async (row, column) => {
          const { x, y } = await cellPoint(page, row, column);
          await page.touchscreen.tap(x, y);
          return settle(page);
        };
        const swipeUp = async () => {
          const session = await context.newCDPSession(page);
          const x = box.x + box.width / 2;
          const points = (y) => [{ x, y }];
          await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(box.y + box.height * 0.8) });
          await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(box.y + box.height * 0.5) });
          await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(box.y + box.height * 0.2) });
          await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
          return settle(page);
        };
        await tap(4, 10);
        await tap(5, 10);
        await expectScreen(page, runNative(work, issue, 'click:4,10 click:5,10'), `${what}: two taps`);
        await swipeUp();
        await expectScreen(page, runNative(work, issue, 'click:4,10 click:5,10 PgDn'), `${what}: a swipe up`);
        await page.goBack();
        await settle(page);
        await expectScreen(page, runNative(work, issue, 'click:4,10 click:5,10 PgDn Esc'), `${what}: Back`);
        await page.goBack();
        await settle(page);
        await expectScreen(page, runNative(work, issue, 'click:4,10 click:5,10 PgDn Esc Esc'), `${what}: Back, Back`);
        assert.ok(page.url().includes('issue='), `${what}: Back on the shelf stays on the page until the shelf is left`);
        await tap(3, 10);
        await page.touchscreen.tap(close.x + 22, close.y + 10);
        await settle(page);
        await expectScreen(page, runNative(work, issue, 'click:3,10 click:1,1'), `${what}: the close target`);
      }
    });

  test('keyboard only: Tab reaches the button, the screen and the key help; keys reach the reader only while it has the focus',
    { timeout: 60000 }, async (t) => {
      const page = await openPage(t);
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
      assert.equal(await focused(), 'screen', 'the screen has the focus once the reader runs');
      const reached = [];
      for (const key of ['Shift+Tab', 'Tab', 'Tab']) {
        await page.keyboard.press(key);
        reached.push(await focused());
      }
      assert.deepEqual(reached, ['open', 'screen', 'SUMMARY']);
      // The key help opens with Enter; the reader does not hear keys that belong to the page.
      const before = await readPage(page);
      await page.keyboard.press('Enter');
      await page.keyboard.press('ArrowDown');
      await sleep(300);
      assert.ok(await page.evaluate(() => document.getElementById('keys').open), 'Enter opened the key help');
      assert.deepEqual(await readPage(page), before, 'keys went to the reader while the help had the focus');
      assert.match(await page.locator('#focus-hint').textContent(), /auf den Bildschirm klicken oder mit Tab/);
      // Enter and Space on "Heft öffnen …" open the chooser.
      let choosers = 0;
      page.on('filechooser', () => ++choosers);
      for (const [key, count] of [['Enter', 1], ['Space', 2]]) {
        await page.focus('#open');
        await page.keyboard.press(key);
        await page.waitForFunction(() => true);
        await sleep(200);
        assert.equal(choosers, count, `${key} on "Heft öffnen …"`);
      }
      await page.focus('#screen');
      assert.match(await page.locator('#focus-hint').textContent(), /Tasten gehen an den Leser/);
      const ring = await page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle);
      assert.notEqual(ring, 'none', 'the focused screen shows a ring');
      await press(page, 'Down Enter');
      await expectScreen(page, runNative(work, Heft, 'Down Enter'), 'Down Enter with the focus back on the screen');
    });

  test('a screen reader hears the selected entry with its place, the article with its line, and no box pieces',
    { timeout: 60000 }, async (t) => {
      const page = await openPage(t);
      const session = await page.context().newCDPSession(page);
      // What Chromium's accessibility tree holds in the page's polite live region.
      const heard = async () => {
        const { nodes } = await session.send('Accessibility.getFullAXTree');
        const live = nodes.filter((node) => node.properties?.some((p) => p.name === 'live' && p.value.value === 'polite') &&
          !node.properties.some((p) => p.name === 'container-live'));
        assert.equal(live.length, 1, 'one polite live region');
        const byId = new Map(nodes.map((node) => [node.nodeId, node]));
        const texts = (node) => node.role?.value === 'StaticText' ? [node.name.value]
          : (node.childIds || []).flatMap((id) => (byId.has(id) ? texts(byId.get(id)) : []));
        return texts(live[0]).join('');
      };
      const steps = [
        ['', 'Sektorbote 4/94 - Das Diskmagazin für Tüftler: Vorwort der Redaktion, 1 von 9'],
        ['Down', 'DOS-Tips: Mehr Speicher, 2 von 9'],
        ['Down', 'Test: Soundkarte Klangwerk 16, 3 von 9'],
        ['Enter', 'KLANG.TXT, Zeile 1: HARDWARE-TEST: SOUNDKARTE KLANGWERK 16'],
        ['PgDn', 'KLANG.TXT, Zeile 25: ---------'],
        ['Down', /^KLANG\.TXT, Zeile 26: Bei der Wiedergabe/],
        ['Esc', 'Sektorbote 4/94 - Das Diskmagazin für Tüftler: Test: Soundkarte Klangwerk 16, 3 von 9'],
      ];
      for (const [key, want] of steps) {
        await press(page, key);
        const got = await heard();
        if (want instanceof RegExp) assert.match(got, want, key);
        else assert.equal(got, want, key);
        assert.doesNotMatch(got, /[\u2500-\u259f↑↓⊠]/, `${key}: box pieces announced`);
      }
      const copy = await page.evaluate(() => document.getElementById('screen-text').getAttribute('aria-live'));
      assert.equal(copy, null, 'the 28 lines are no longer announced whole');
    });

  test('opening the next issue frees the last one\'s files and memory', { timeout: 90000 }, async (t) => {
    const large = path.join(work, 'gross.zip');
    writeLargeZip(large, Heft, 20);
    const page = await openPage(t, '', { init: keepWasmMemory });
    const openLarge = async () => {
      const { waits } = await readPage(page);
      await page.setInputFiles('#file', large);
      await page.waitForFunction((before) => {
        const screen = document.getElementById('screen');
        return screen.dataset.state === 'wait' && Number(screen.dataset.waits) > before;
      }, waits, { timeout: 20000 });
    };
    await openLarge();
    const once = await memoryUse(page);
    for (let opening = 0; opening < 5; ++opening) await openLarge();
    const after = await memoryUse(page);
    for (const kind of ['heap', 'buffers', 'wasm']) {
      assert.ok(after[kind] <= 2 * once[kind], `${kind}: ${once[kind]} bytes after one opening, ${after[kind]} after six`);
    }
    await press(page, 'Down Down Enter');
    await expectScreen(page, runNative(work, large, 'Down Down Enter'), 'the sixth opening');
    // An archive libarchive unpacks into the page's file system: freed as well.
    const largeTar = path.join(work, 'gross.tar');
    writeLargeTar(largeTar, Heft, 20);
    const openTar = async () => {
      await untilTaken(page, () => page.setInputFiles('#file', largeTar), 20000);
    };
    await openTar();
    const tarOnce = await memoryUse(page);
    for (let opening = 0; opening < 5; ++opening) await openTar();
    const tarAfter = await memoryUse(page);
    for (const kind of ['heap', 'buffers', 'wasm']) {
      assert.ok(tarAfter[kind] <= 2 * tarOnce[kind], `${kind}: ${tarOnce[kind]} bytes after one tar, ${tarAfter[kind]} after six`);
    }
  });

  // The files of libarchive the page fetches only when an archive needs it.
  const unpackerFiles = (asked) => asked.filter((url) => /\/(?:unpack|libarchive)\.[0-9a-f]+\.(?:js|wasm)$/.test(url));

  test('archives libarchive reads open as the native reader opens them, and only they fetch it', { timeout: 120000 },
    async (t) => {
      const events = 'Down Down Down Enter End';
      for (const { name, tool, unpacks } of UnpackedKinds) {
        await t.test(name, { skip: toolMissing(tool) }, async (t) => {
          const file = unpackFixture(fixtures, name);
          const page = await openPage(t, `?issue=/hefte/${name}`);
          const shown = await readPage(page);
          assert.equal(shown.state, 'wait', `${name}: ${shown.message}`);
          await press(page, events);
          await expectScreen(page, runNative(work, file, events), name);
          assert.equal(unpackerFiles(page.asked).length, unpacks ? 3 : 0, `${name}: ${page.asked.join(', ')}`);
        });
      }
      if (Required) assert.deepEqual(UnpackedKinds.filter(({ tool }) => toolMissing(tool)), []);
      // issue=ARCHIVE/INNER: the second issue of a shelf in a tar.xz.
      run('python3', ['-c', `
import io, os, sys, tarfile
with tarfile.open(sys.argv[1], 'w:xz') as archive:
    for folder, title in (('1994/heft4/', b'4/94'), ('1994/heft5/', b'5/94')):
        for name in sorted(os.listdir(sys.argv[2])):
            data = open(os.path.join(sys.argv[2], name), 'rb').read()
            if name == 'MAGAZIN.INI':
                data = data.replace(b'4/94', title)
            info = tarfile.TarInfo(folder + name)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
`, fixture('sammlung.tar.xz'), Heft]);
      const page = await openPage(t, '?issue=/hefte/sammlung.tar.xz/1994/heft5');
      await press(page, 'Down Enter');
      await expectScreen(page, runNative(work, fixture('sammlung.tar.xz/1994/heft5'), 'Down Enter'), 'sammlung.tar.xz/1994/heft5');
      assert.match((await readPage(page)).text, /5\/94/);
    });

  test('archives libarchive cannot open, or may not, end in the native reader\'s words', { timeout: 120000 },
    async (t) => {
      const bombs = path.join(work, 'bomben');
      fs.mkdirSync(bombs, { recursive: true });
      run('python3', ['-c', MakeRefused, bombs]);
      fs.copyFileSync(fixture('heft.rar'), path.join(bombs, 'nur-kopf.rar'));
      const site = await serve({ '/': WebDir, '/hefte/': bombs });
      t.after(() => site.close());
      const made = ['viele.tar.gz', 'ueber-4-gib.tar.gz', 'abgeschnitten.tar.gz', 'nur-kopf.rar', 'kein-archiv.gz',
        'bzip2-kaputt.tar.bz2', 'kurz.tar', 'langer-name.tar'];
      // Cut off within its header, and encrypted: the whole archive, or its files.
      if (!toolMissing('7z')) {
        const names = fs.readdirSync(Heft).sort();
        run('7z', ['a', '-bd', '-y', path.join(bombs, 'ganz.7z'), ...names], { cwd: Heft });
        fs.writeFileSync(path.join(bombs, 'halb.7z'), fs.readFileSync(path.join(bombs, 'ganz.7z')).subarray(0, 3000));
        run('7z', ['a', '-bd', '-y', '-mhe=on', '-pgeheim', path.join(bombs, 'geheim.7z'), ...names], { cwd: Heft });
        run('7z', ['a', '-bd', '-y', '-tzip', '-pgeheim', path.join(bombs, 'geheim.zip'), ...names], { cwd: Heft });
        made.push('halb.7z', 'geheim.7z', 'geheim.zip');
      } else if (Required) {
        assert.fail('7z fehlt');
      }
      for (const name of made) {
        const page = await openPage(t, `?issue=/hefte/${name}`, { origin: site.origin });
        const shown = await readPage(page);
        assert.equal(shown.state, 'error', name);
        assert.equal(shown.message, nativeMessage(path.join(bombs, name), `${site.origin}/hefte/${name}`), name);
      }
      // A file whose header says more than the page unpacks: refused before a byte of it is unpacked.
      const page = await openPage(t, '?issue=/hefte/gross.tar.gz', { origin: site.origin });
      assert.match((await readPage(page)).message, /ist zu groß für magazin im Browser: mehr als 64 MiB wären zu entpacken \(bei NULLEN\.BIN\)/);
      // A site that lacks libarchive's wasm: named, with its HTTP status.
      const withoutUnpacker = path.join(work, 'ohne-libarchive');
      fs.cpSync(WebDir, withoutUnpacker, { recursive: true });
      const unpackerWasm = fs.readdirSync(withoutUnpacker).find((name) => /^libarchive\.[0-9a-f]+\.wasm$/.test(name));
      fs.rmSync(path.join(withoutUnpacker, unpackerWasm));
      const lacking = await serve({ '/': withoutUnpacker, '/hefte/': fixtures });
      t.after(() => lacking.close());
      const without = await openPage(t, '?issue=/hefte/heft.tar.gz', { origin: lacking.origin });
      assert.equal((await readPage(without)).message, `Die Datei ${unpackerWasm} der Seite konnte nicht geladen werden (HTTP 404).`);
      // Inside another archive the reader meets it and names it.
      run('python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    archive.write(sys.argv[2], 'HEFT.TAR')
`, path.join(bombs, 'huelle.zip'), unpackFixture(fixtures, 'heft.tar')]);
      const inner = await openPage(t, '?issue=/hefte/huelle.zip/HEFT.TAR', { origin: site.origin });
      assert.equal((await readPage(inner)).message, `magazin: Das Archiv ${site.origin}/hefte/huelle.zip/HEFT.TAR ist ein tar-Archiv; ` +
        'im Browser öffnet magazin es nur als eigene Datei, nicht in einem Archiv oder Heftverzeichnis.');
      // While an issue runs, a notice; the issue stays.
      const running = await openPage(t, '', { origin: site.origin });
      await running.setInputFiles('#file', path.join(bombs, 'viele.tar.gz'));
      await running.locator('#notice').waitFor({ state: 'visible', timeout: 20000 });
      assert.match(await running.locator('#notice').textContent(), /^magazin: Das Archiv viele\.tar\.gz ist zu groß für magazin: mehr als 65536 Einträge\.$/);
      await press(running, 'Down Enter');
      await expectScreen(running, runNative(work, Heft, 'Down Enter'), 'the running issue');
    });

  test('an archive\'s hostile names and links are shown, never obeyed: nothing outside the issue is reached', { timeout: 60000 },
    async (t) => {
      const hostile = path.join(work, 'feindlich.tar');
      run('python3', ['-c', MakeHostile, hostile, Heft]);
      const page = await openPage(t, '', { init: keepModule });
      await untilTaken(page, () => page.setInputFiles('#file', hostile), 20000);
      // The sample issue the page carries, which two of the names aim at, is as it was; nothing
      // was made outside the folder the archive was unpacked into.
      const seen = await page.evaluate(() => {
        const FS = window.magazinModule.FS;
        const exists = (at) => FS.analyzePath(at).exists;
        const loaded = FS.readdir('/geladen').filter((name) => !name.startsWith('.'));
        return {
          sample: btoa(String.fromCharCode(...FS.readFile('/beispiel/HEFT/VORWORT.TXT'))),
          outside: ['/AUSSEN.TXT', '/etc/ABS.TXT', '/geladen/AUSSEN.TXT', `/geladen/${loaded[0]}/AUSSEN.TXT`].filter(exists),
          loaded: loaded.map((name) => FS.readdir(`/geladen/${name}`).filter((entry) => !entry.startsWith('.'))),
          link: FS.readlink(`/geladen/${loaded[0]}/feindlich.tar/STORY.TXT`),
        };
      });
      assert.equal(seen.sample, fs.readFileSync(path.join(Heft, 'VORWORT.TXT')).toString('base64'), 'the sample issue was overwritten');
      assert.deepEqual(seen.outside, [], 'files were made outside the unpacked archive');
      assert.deepEqual(seen.loaded, [['feindlich.tar']]);
      assert.equal(seen.link, '/', 'a link is kept as one that leads nowhere');
      // The menu, and the article whose file is a link out of the archive, as the native reader shows them.
      await press(page, 'End');
      await expectScreen(page, runNative(work, hostile, 'End'), 'the hostile archive\'s menu');
      const story = 'Home Down Down Down Down Down Down Enter';
      await press(page, story);
      await expectScreen(page, runNative(work, hostile, 'End ' + story), 'the article whose file is a link');
    });

  test('while libarchive loads, the loading line says so; under a sub-path too', { timeout: 60000 }, async (t) => {
    const slow = await serve({ '/archiv/seite/': WebDir, '/hefte/': fixtures },
      { slowMs: (pathname) => (/^\/archiv\/seite\/libarchive\.[0-9a-f]+\.wasm$/.test(pathname) ? 1500 : 0) });
    t.after(() => slow.close());
    const page = await openPage(t, '?issue=/hefte/heft.tar.gz', { origin: slow.origin, at: '/archiv/seite/index.html', wait: false });
    await page.waitForFunction(() => /Lädt: das Entpackprogramm \(libarchive\) .* von/.test(document.getElementById('loading').textContent),
      null, { timeout: 10000, polling: 20 });
    await firstStop(page);
    assert.equal((await readPage(page)).state, 'wait');
    assert.equal(await page.evaluate(() => document.getElementById('loading').checkVisibility()), false);
    await press(page, 'Down Enter');
    await expectScreen(page, runNative(work, fixture('heft.tar.gz'), 'Down Enter'), 'under /archiv/seite/');
    assert.equal(unpackerFiles(page.asked).filter((url) => url.startsWith(`${slow.origin}/archiv/seite/`)).length, 3);
  });

  test('magazin.html, with no libarchive, names those archives for what they are', { timeout: 60000 }, async (t) => {
    const context = await browser.newContext({ viewport: Viewport });
    t.after(() => context.close());
    const page = await context.newPage();
    await page.goto(`file://${path.join(WebDir, 'magazin.html')}`);
    await firstStop(page);
    const cases = [
      ['heft.tar.gz', /^heft\.tar\.gz ist eine mit gzip gepackte Datei \(etwa ein tar\.gz-Archiv\)\./],
      ['bzip2.zip', /^bzip2\.zip ist ein ZIP-Archiv mit Einträgen in bzip2\./],
      ['heft.7z', /^heft\.7z ist ein 7z-Archiv\./],
      ['heft.rar', /^heft\.rar ist ein RAR-Archiv\./],
      ['heft.cab', /^heft\.cab ist ein CAB-Archiv/],
    ];
    for (const [name, says] of cases) {
      await page.evaluate(() => { document.getElementById('notice').hidden = true; });
      await page.setInputFiles('#file', fixture(name));
      await page.locator('#notice').waitFor({ state: 'visible', timeout: 5000 });
      const notice = await page.locator('#notice').textContent();
      assert.match(notice, says, name);
      assert.match(notice, /ohne Server/, name);
    }
    // The running issue stays.
    await press(page, 'Down Enter');
    await expectScreen(page, runNative(work, Heft, 'Down Enter'), 'the running issue');
  });

  test('a reader that cannot start says why and offers no button that does nothing', { timeout: 60000 }, async (t) => {
    const withoutWasm = path.join(work, 'ohne-wasm');
    fs.cpSync(WebDir, withoutWasm, { recursive: true });
    const wasm = pageParts().find((name) => name.endsWith('.wasm'));
    fs.rmSync(path.join(withoutWasm, wasm));
    const strict = await serve({ '/': WebDir, '/ohne/': withoutWasm },
      { headers: (pathname) => (pathname === '/index.html' ? { 'content-security-policy': "script-src 'self'" } : {}) });
    t.after(() => strict.close());
    const cases = [
      { what: 'a CSP without wasm-unsafe-eval', url: `${strict.origin}/index.html`, says: /Content-Security-Policy.*'wasm-unsafe-eval'/ },
      { what: 'a missing magazin.wasm', url: `${strict.origin}/ohne/index.html`, says: new RegExp(`${wasm.replace(/\./g, '\\.')} .*\\(HTTP 404\\)`) },
      { what: 'file://', url: `file://${path.join(WebDir, 'index.html')}`, says: /file:\/\/.*magazin\.html/ },
      { what: 'no WebAssembly', url: `${server.origin}/index.html`, init: () => { delete window.WebAssembly; }, says: /kein WebAssembly/ },
    ];
    for (const { what, url, init, says } of cases) {
      const context = await browser.newContext({ viewport: Viewport });
      t.after(() => context.close());
      const page = await context.newPage();
      const thrown = [];
      page.on('pageerror', (error) => thrown.push(error));
      if (init) await page.addInitScript(init);
      await page.goto(url);
      await firstStop(page);
      const shown = await readPage(page);
      assert.equal(shown.state, 'error', what);
      assert.match(shown.message, says, what);
      assert.deepEqual(await page.evaluate(() => ['restart', 'open'].map((id) => document.getElementById(id).checkVisibility())),
        [false, false], `${what}: buttons shown that cannot work`);
      assert.deepEqual(thrown, [], `${what}: the page threw`);
    }
  });

  test('the reader and the issue load side by side, with a loading line; the latest choice wins', { timeout: 60000 },
    async (t) => {
      const slow = await serve({ '/': WebDir, '/hefte/': fixtures }, { slowMs: (pathname) => (pathname === '/hefte/heft.arj' ? 2500 : 0) });
      t.after(() => slow.close());
      const context = await browser.newContext({ viewport: Viewport });
      t.after(() => context.close());
      const page = await context.newPage();
      // When the issue was asked for, and when the reader's wasm had come.
      const times = {};
      page.on('request', (request) => { if (request.url().endsWith('heft.arj')) times.issue ??= performance.now(); });
      page.on('requestfinished', (request) => { if (request.url().endsWith('.wasm')) times.wasm ??= performance.now(); });
      await page.goto(`${slow.origin}/index.html?issue=/hefte/heft.arj`);
      await page.waitForFunction(() => /das Heft .* von/.test(document.getElementById('loading').textContent), null,
        { timeout: 5000, polling: 20 });
      assert.ok(times.issue !== undefined && times.wasm !== undefined, 'both requested');
      assert.ok(times.issue < times.wasm, 'the issue was asked for only after the reader had loaded');
      // Chosen while the download runs: that file, not the download, is what the reader shows.
      await page.waitForFunction(() => document.getElementById('screen').dataset.state !== 'loading' ||
        document.getElementById('loading').textContent.includes('das Heft'), null, { timeout: 5000 });
      await page.setInputFiles('#file', fixture('sammlung.zip'));
      await sleep(3500);
      assert.equal(await page.evaluate(() => document.getElementById('loading').checkVisibility()), false);
      await expectScreen(page, runNative(work, fixture('sammlung.zip'), ''), 'after the download ended');
    });

  test('loose files dropped together open as one issue', { timeout: 60000 }, async (t) => {
    const page = await openPage(t);
    await untilTaken(page, () => dropFiles(page, Heft));
    await press(page, 'Down Down Enter');
    await expectScreen(page, runNative(work, Heft, 'Down Down Enter'), 'the dropped files');
    assert.deepEqual(unpackerFiles(page.asked), [], 'the dropped files fetched libarchive');
  });

  test('issues from the origins magazin.json lists, with CORS; never from the query', { timeout: 60000 }, async (t) => {
    const site = path.join(work, 'site');
    fs.cpSync(WebDir, site, { recursive: true });
    const withCors = await serve({ '/': fixtures }, { headers: () => ({ 'access-control-allow-origin': '*' }) });
    const withoutCors = await serve({ '/': fixtures });
    t.after(() => Promise.all([withCors.close(), withoutCors.close()]));
    fs.writeFileSync(path.join(site, 'magazin.json'),
      JSON.stringify({ 'issues-from': [withCors.origin, withoutCors.origin, 'file:///', 'kein Ursprung'] }));
    const other = await serve({ '/': site });
    t.after(() => other.close());
    const cases = [
      { issue: `${withCors.origin}/sammlung.zip/1994/heft5`, opens: fixture('sammlung.zip/1994/heft5') },
      { issue: `${withoutCors.origin}/heft.zip`, says: /konnte nicht geladen werden: .*CORS/ },
      // "null", the origin of data: and file: addresses, is never allowed.
      { issue: 'data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==', says: /nur von ihrer eigenen Adresse/ },
      // Listed in the query, not in the site's configuration: refused.
      { issue: `${withCors.origin}/heft.zip`, query: '&issues-from=' + encodeURIComponent(withCors.origin), site: server,
        says: /nur von ihrer eigenen Adresse/ },
    ];
    for (const { issue, opens, says, query = '', site: host = other } of cases) {
      const context = await browser.newContext({ viewport: Viewport });
      t.after(() => context.close());
      const page = await context.newPage();
      await page.goto(`${host.origin}/index.html?issue=${encodeURIComponent(issue)}${query}`);
      await firstStop(page);
      const shown = await readPage(page);
      if (opens) {
        assert.equal(shown.state, 'wait', `${issue}: ${shown.message}`);
        await press(page, 'Down Enter');
        await expectScreen(page, runNative(work, opens, 'Down Enter'), issue);
      } else {
        assert.equal(shown.state, 'error', issue);
        assert.match(shown.message, says, issue);
      }
    }
  });

  test('in a frame the page fits without scroll bars; under the README\'s CSP it runs', { timeout: 60000 }, async (t) => {
    const readme = fs.readFileSync(path.join(Root, 'README.md'), 'utf8');
    const policy = /Content-Security-Policy: (.+)/.exec(readme)?.[1];
    assert.ok(policy, 'the README gives a CSP line');
    const embed = /(<iframe[^]*?<\/iframe>)/.exec(readme)?.[1];
    assert.ok(embed, 'the README gives an embed snippet');
    const host = path.join(work, 'einbettung');
    fs.mkdirSync(host, { recursive: true });
    // The README's snippet as a site would paste it, pointed at the test's page and issue.
    const snippet = embed.replace(/src="[^"]*"/, 'src="/index.html?issue=/hefte/heft.zip"');
    fs.writeFileSync(path.join(host, 'seite.html'),
      `<!doctype html><meta charset="utf-8"><body style="margin:0"><div id="spalte" style="width:900px">${snippet}</div>`);
    const site = await serve({ '/': WebDir, '/hefte/': fixtures, '/einbettung/': host },
      { headers: (pathname) => (pathname.startsWith('/einbettung/') ? {} : { 'content-security-policy': policy }) });
    t.after(() => site.close());
    const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
    t.after(() => context.close());
    const page = await context.newPage();
    const violations = [];
    page.on('console', (line) => { if (/Content Security Policy/.test(line.text())) violations.push(line.text()); });
    await page.goto(`${site.origin}/einbettung/seite.html`);
    const frame = page.frames().find((candidate) => candidate !== page.mainFrame());
    await frame.waitForFunction(() => document.getElementById('screen').dataset.state === 'wait', null, { timeout: 20000 });
    for (const width of [900, 640, 420]) {
      await page.evaluate((width) => { document.getElementById('spalte').style.width = width + 'px'; }, width);
      await sleep(200);
      const inside = await frame.evaluate(() => {
        const root = document.documentElement;
        const box = document.getElementById('screen').getBoundingClientRect();
        return { scroll: [root.scrollWidth, root.clientWidth, root.scrollHeight, root.clientHeight],
          screen: [box.right, box.bottom, box.width], room: [innerWidth, innerHeight] };
      });
      const [scrollWidth, clientWidth, scrollHeight, clientHeight] = inside.scroll;
      assert.ok(scrollWidth <= clientWidth && scrollHeight <= clientHeight, `${width}: the frame scrolls: ${inside.scroll}`);
      assert.ok(inside.screen[0] <= inside.room[0] && inside.screen[1] <= inside.room[1], `${width}: the screen sticks out`);
      // As large as the frame allows: across its width, or down to its foot but for the line under it.
      const fills = inside.screen[2] >= 0.9 * Math.min(inside.room[0], 720 * 2) || inside.screen[1] >= inside.room[1] - 50;
      assert.ok(fills, `${width}: the screen is ${inside.screen[2]} px wide, down to ${inside.screen[1]} of ${inside.room[1]}`);
    }
    await frame.focus('#screen');
    await press(frame, 'Down Enter', page.keyboard);
    await expectScreen(frame, runNative(work, fixture('heft.zip'), 'Down Enter'), 'in the frame');
    // libarchive's worker under the same rules.
    await untilTaken(frame, () => frame.setInputFiles('#file', fixture('heft.tar.gz')), 20000);
    await frame.focus('#screen');
    await press(frame, 'Down Enter', page.keyboard);
    await expectScreen(frame, runNative(work, fixture('heft.tar.gz'), 'Down Enter'), 'a tar.gz in the frame');
    assert.deepEqual(violations, [], 'the page broke its own CSP');
  });

  test('index.html loads its parts by names carrying their hashes; magazin.html runs from file://', { timeout: 60000 },
    async (t) => {
      for (const name of pageParts()) {
        const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(WebDir, name))).digest('hex');
        const named = /\.([0-9a-f]+)\.[a-z]+$/.exec(name)?.[1];
        assert.ok(named && hash.startsWith(named) && named.length >= 8, `${name} does not carry its hash`);
      }
      const context = await browser.newContext({ viewport: Viewport });
      t.after(() => context.close());
      const page = await context.newPage();
      const asked = [];
      page.on('request', (request) => { if (!request.url().startsWith('data:')) asked.push(request.url()); });
      await page.goto(`file://${path.join(WebDir, 'magazin.html')}`);
      await firstStop(page);
      assert.equal((await readPage(page)).state, 'wait', (await readPage(page)).message);
      assert.deepEqual(asked, [`file://${path.join(WebDir, 'magazin.html')}`], 'the one file loads nothing else');
      await untilTaken(page, () => page.setInputFiles('#file', fixture('heft.lzh')), 10000);
      await press(page, 'Down Down Enter');
      await expectScreen(page, runNative(work, fixture('heft.lzh'), 'Down Down Enter'), 'heft.lzh chosen in magazin.html');
    });

  test('while it waits, the page takes no processor time', { timeout: 60000 }, async (t) => {
    // Counts what could keep a page busy: animation frames and timers asked for, and run.
    const page = await openPage(t, '', {
      init: () => {
        const calls = {};
        window.magazinTestCalls = calls;
        for (const name of ['requestAnimationFrame', 'setTimeout', 'setInterval']) {
          const original = window[name];
          calls[name] = calls[name + ' ran'] = 0;
          window[name] = function (callback, ...rest) {
            ++calls[name];
            const counted = typeof callback !== 'function' ? callback : function (...args) {
              ++calls[name + ' ran'];
              return callback.apply(this, args);
            };
            return original.call(this, counted, ...rest);
          };
        }
      },
    });
    await press(page, 'Down Enter');
    const calls = () => page.evaluate(() => ({ ...window.magazinTestCalls }));
    const clock = await taskClock(page);
    const [callsBefore, busyBefore] = [await calls(), await clock()];
    await sleep(2000);
    const busy = (await clock()) - busyBefore;
    assert.deepEqual(await calls(), callsBefore, 'animation frames or timers asked for or run while waiting');
    assert.ok(busy < 20, `TaskDuration grew by ${busy.toFixed(1)} ms in 2 s of waiting`);
    assert.equal((await readPage(page)).state, 'wait');
  });
});

// What the page's tests hold the page against: the native reader headless, and the page's screen,
// text and keys as a user's script reads and types them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { Root } from './page_server.mjs';

export const Native = process.env.MAGAZIN_BINARY || path.join(Root, 'build', 'magazin');

// The native reader headless: the screen's text and picture after `events`, its status and output.
export function runNative(work, issue, events, { mouse = true } = {}) {
  const out = fs.mkdtempSync(path.join(work, 'native-'));
  const text = path.join(out, 'screen.txt');
  const picture = path.join(out, 'screen.png');
  const args = ['--headless', ...(mouse ? [] : ['--no-mouse']), '--input', events, '--text', text,
    '--screenshot', picture, issue];
  const result = spawnSync(Native, args, { encoding: 'utf8' });
  assert.equal(result.error, undefined, `${Native}: ${result.error}`);
  return {
    status: result.status,
    stdout: result.stdout,
    text: fs.readFileSync(text, 'utf8'),
    png: fs.readFileSync(picture).toString('base64'),
  };
}

// The headless reader's key names as the page's keys.
export const PageKeys = {
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown',
  Home: 'Home', End: 'End', Enter: 'Enter', Space: 'Space', Esc: 'Escape', Backspace: 'Backspace', F1: 'F1',
};

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function readPage(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const message = document.getElementById('message');
    return {
      state: screen.dataset.state,
      waits: Number(screen.dataset.waits),
      text: document.getElementById('screen-text').textContent,
      message: message.hidden ? null : document.getElementById('message-text').textContent,
    };
  });
}

// Each key as a user's script sends it: the key, then the wait for data-waits to grow.
// (In a frame: the frame, and its page's keyboard.)
export async function press(page, events, keyboard = page.keyboard) {
  for (const token of events.split(' ').filter(Boolean)) {
    const { waits } = await readPage(page);
    await keyboard.press(PageKeys[token]);
    await page.waitForFunction((before) => {
      const screen = document.getElementById('screen');
      return screen.dataset.state !== 'wait' || Number(screen.dataset.waits) > before;
    }, waits, { polling: 10, timeout: 5000 }).catch(() => {
      assert.fail(`${token} in "${events}": data-waits stayed at ${waits}, the key was not taken`);
    });
  }
}

// Runs in the page: the canvas's pixels against the native PNG (given as base64), decoded by the
// browser. Null when they are equal, else the first differing pixel and how many differ.
export async function comparePixels(png) {
  const bytes = Uint8Array.from(atob(png), (character) => character.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
    { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const decoded = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
  decoded.drawImage(bitmap, 0, 0);
  const screen = document.getElementById('screen');
  if (screen.width !== bitmap.width || screen.height !== bitmap.height) {
    return { size: `canvas ${screen.width} × ${screen.height}, native ${bitmap.width} × ${bitmap.height}` };
  }
  const want = decoded.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
  let first = null, count = 0;
  for (let at = 0; at < want.length; at += 4) {
    if (want[at] === got[at] && want[at + 1] === got[at + 1] && want[at + 2] === got[at + 2]) continue;
    ++count;
    if (first === null) {
      const pixel = at / 4;
      first = { x: pixel % screen.width, y: Math.floor(pixel / screen.width),
        page: [...got.subarray(at, at + 3)], native: [...want.subarray(at, at + 3)] };
    }
  }
  return first === null ? null : { ...first, count };
}

export async function expectScreen(page, native, what) {
  const shown = await readPage(page);
  assert.equal(shown.text, native.text, `${what}: #screen-text differs from --text`);
  const difference = await page.evaluate(comparePixels, native.png);
  if (difference === null) return;
  if (difference.size) assert.fail(`${what}: ${difference.size}`);
  const { x, y, count } = difference;
  assert.fail(`${what}: ${count} pixels differ from --screenshot, the first at x ${x}, y ${y} ` +
    `(row ${Math.floor(y / 14) + 1}, column ${Math.floor(x / 9) + 1}): ` +
    `page rgb(${difference.page}), native rgb(${difference.native})`);
}

// Does `action` (a file chosen, files dropped) and waits until data-waits has grown past what it
// was before: the reader took what it was given and waits again. (`page` may be a frame.)
export async function untilTaken(page, action, timeout = 10000) {
  const { waits } = await readPage(page);
  await action();
  await page.waitForFunction((before) => Number(document.getElementById('screen').dataset.waits) > before, waits,
    { timeout, polling: 20 });
}

// The files of `folder` dropped onto the screen together, as one drag from a file manager.
export function dropFiles(page, folder) {
  const files = fs.readdirSync(folder).map((name) => [name, fs.readFileSync(path.join(folder, name)).toString('base64')]);
  return page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, base64] of files) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, files);
}

// Lays out the page for a site from what the browser build made: every script, style sheet and
// the wasm under a name carrying a hash of its bytes (so caches never mix two builds), index.html
// pointing at them, and magazin.html, the whole page in one file that runs from file://.
// Usage: node host/web/publish.mjs BUILT_FOLDER OUT_FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [built, out] = process.argv.slice(2);
if (!built || !out) {
  console.error('Aufruf: node host/web/publish.mjs GEBAUT AUSGABE');
  process.exit(2);
}

const read = (name) => fs.readFileSync(path.join(built, name));
const Parts = ['page.css', 'fflate.js', 'magazin.js', 'page.js', 'magazin.wasm'];
// Loaded only when an archive needs libarchive, and never by magazin.html.
const Unpacker = ['unpack.js', 'libarchive.js', 'libarchive.wasm'];

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

const hashed = {};
for (const name of [...Parts, ...Unpacker]) {
  const bytes = read(name);
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
  const extension = path.extname(name);
  hashed[name] = `${path.basename(name, extension)}.${hash}${extension}`;
  fs.writeFileSync(path.join(out, hashed[name]), bytes);
}

// Each reference in index.html is an attribute naming the file alone: ="page.js".
const page = read('index.html').toString('utf8');
function replaceReference(html, name, by) {
  const reference = `="${name}"`;
  if (!html.includes(reference)) throw new Error(`index.html names no ${name}`);
  return html.split(reference).join(`="${by}"`);
}
let index = page;
for (const name of [...Parts, ...Unpacker]) index = replaceReference(index, name, hashed[name]);
fs.writeFileSync(path.join(out, 'index.html'), index);

// The one file: the style sheet and the scripts inline, the wasm as base64 for page.js to take;
// no libarchive, whose worker cannot start from file://.
// A script's text must not close its element early.
const inlineScript = (text) => `<script>${text.replace(/<\/script/gi, '<\\/script')}</script>`;
let single = page;
single = single.replace(/<link rel="stylesheet" href="page\.css">/, () => `<style>${read('page.css')}</style>`);
const scripts = [];
single = single.replace(/<meta name="magazin-(?:wasm|unpack)"[^>]*>\n?/g, '').replace(/<link rel="preload"[^>]*>\n?/, '');
single = single.replace(/<script src="([^"]+)"[^>]*><\/script>\n?/g, (whole, name) => {
  scripts.push(inlineScript(read(name).toString('utf8')));
  return '';
});
if (scripts.length !== 3) throw new Error(`index.html loads ${scripts.length} scripts, not 3`);
const wasm = inlineScript(`window.magazinOneFile = true;\nwindow.magazinWasm = '${read('magazin.wasm').toString('base64')}';`);
single = single.replace('</body>', () => [wasm, ...scripts, '</body>'].join('\n'));
fs.writeFileSync(path.join(out, 'magazin.html'), single);

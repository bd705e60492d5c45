// The page's side of the browser build: loads the reader, fetches or takes the issue, hands the
// page's keys and pointer to the reader, shows its screen, and unpacks ZIP data with fflate and
// the archives the reader has no format of its own for with libarchive (unpack.js), loaded only
// when one is opened.
'use strict';

(() => {
  const Width = 720, Height = 400, CellWidth = 9, CellHeight = 14;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(Width, Height);
  const screenText = document.getElementById('screen-text');
  const message = document.getElementById('message');
  const messageText = document.getElementById('message-text');
  const restart = document.getElementById('restart');
  const notice = document.getElementById('notice');
  const parameters = new URLSearchParams(location.search);
  const withMouse = parameters.get('mouse') !== '0';
  const aspect = parameters.get('aspect') === '1';
  const Sample = '/beispiel/HEFT';
  // With the box ticked, each issue opens where it was left: the reader's book of places is kept
  // in localStorage for each issue address, and the box itself too.
  const weiter = document.getElementById('weiter');
  const WeiterChoice = 'magazin.weiter';
  const WeiterPlaces = 'magazin.weiter:';

  let reader = null;       // the loaded module
  let running = false;     // a run is under way: input goes to it
  let again = null;        // what the message's button does: the last run or fetch once more
  let openNext = null;     // an issue to open in place of the running one
  let loads = 0;           // folders of the page's file system that issues were put in
  const outsideNames = new Map();  // by their paths there: the address or name issues came by
  let waits = 0;           // how often the program has waited for input, in every run so far
  const queue = [];        // events for the reader: [kind, a, b, c]
  let wake = null;         // resolves the reader's wait

  function setState(state) { canvas.dataset.state = state; }

  function showMessage(text, button) {
    messageText.textContent = text;
    restart.textContent = button;
    message.hidden = false;
    restart.focus();
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function push(event) {
    if (!running) return;
    queue.push(event);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  // Inflaters for the reader's ZIP files, by number: fflate's streaming Inflate, with the output
  // it made and the reader has not taken yet.
  const inflaters = new Map();
  let nextInflater = 1;

  function inflateTake(entry, room) {
    const size = Math.min(room, entry.pending);
    const out = new Uint8Array(size);
    let at = 0;
    while (at < size) {
      const chunk = entry.chunks[0];
      const part = Math.min(chunk.length - entry.offset, size - at);
      out.set(chunk.subarray(entry.offset, entry.offset + part), at);
      at += part;
      entry.offset += part;
      if (entry.offset === chunk.length) {
        entry.chunks.shift();
        entry.offset = 0;
      }
    }
    entry.pending -= size;
    return out;
  }

  // localStorage may be refused (private windows, a full quota): then nothing is kept.
  function stored(key) {
    try { return localStorage.getItem(key); } catch (failure) { return null; }
  }
  function store(key, value) {
    try { localStorage.setItem(key, value); return true; } catch (failure) { return false; }
  }
  weiter.checked = stored(WeiterChoice) === '1';
  weiter.addEventListener('change', () => store(WeiterChoice, weiter.checked ? '1' : '0'));

  // What the reader calls (host/web): Module.magazin.
  const bridge = {
    weiterWanted() { return weiter.checked; },
    places(path) { return stored(WeiterPlaces + byOutsideName(path)) || ''; },
    keepPlaces(path, text) { return store(WeiterPlaces + byOutsideName(path), text); },
    wait() {
      // Counted over every run of the page, so that a script's count goes on growing.
      // The first wait after an issue was handed over is the new issue's: the last one's files go.
      if (handed !== null) keepOnly(handed);
      canvas.dataset.waits = String(++waits);
      setState('wait');
      if (queue.length > 0) return Promise.resolve();
      return new Promise((resolve) => { wake = resolve; });
    },
    takeEvent() { return queue.shift(); },
    takeIssue() {
      const path = openNext;
      openNext = null;
      handed = path;
      return path;
    },
    showPicture(rgb, width, height) {
      const pixels = image.data;
      for (let from = 0, to = 0; from < width * height * 3; from += 3, to += 4) {
        pixels[to] = rgb[from];
        pixels[to + 1] = rgb[from + 1];
        pixels[to + 2] = rgb[from + 2];
        pixels[to + 3] = 255;
      }
      context.putImageData(image, 0, 0);
      // A new selection changes only the picture.
      hear();
    },
    showText(text, title) {
      screenText.textContent = text;
      document.title = title ? title + ' – magazin' : 'magazin';
      shownTitle = title;
      const room = roomOf(text.split('\n'));
      track(room, title);
      hear();
    },
    notice(text) {
      // The issue handed over could not be opened: the running one stays, the new one's files go.
      showNotice(byOutsideName(text));
      if (handed !== null) {
        const failed = handed;
        handed = null;
        removeFolder(folderOf(failed));
      }
    },
    ended(status, consoleText, errors) {
      running = false;
      queue.length = 0;
      if (status === 0) {
        setState('ended');
        const text = [consoleText.trim(), errors.trim()].filter(Boolean).join('\n');
        showMessage(byOutsideName(text), 'Noch einmal lesen');
      } else {
        setState('error');
        // The screen's title row holds the error's own text, cut to the row: the tab says what happened.
        document.title = 'Fehler – magazin';
        showMessage(byOutsideName(errors.trim() || consoleText.trim() || 'Das Heft konnte nicht gelesen werden.'),
          'Noch einmal versuchen');
      }
    },
    inflateStart() {
      const id = nextInflater++;
      const entry = { chunks: [], offset: 0, pending: 0, done: false };
      entry.inflater = new fflate.Inflate((chunk, final) => {
        if (chunk.length > 0) {
          entry.chunks.push(chunk);
          entry.pending += chunk.length;
        }
        if (final) entry.done = true;
      });
      inflaters.set(id, entry);
      return id;
    },
    inflatePush(id, bytes, last) {
      try {
        inflaters.get(id).inflater.push(bytes.slice(), last);
        return true;
      } catch (failure) {
        return false;
      }
    },
    inflatePending(id) { return inflaters.get(id).pending; },
    inflateTake(id, room) { return inflateTake(inflaters.get(id), room); },
    inflateDone(id) {
      const entry = inflaters.get(id);
      return entry.done && entry.pending === 0;
    },
    inflateEnd(id) { inflaters.delete(id); },
  };

  // Which of the reader's rooms a screen shows, by its frames on the second row: the list and the
  // preview side by side (a menu, or the shelf's list of issues), or one frame (an article).
  function roomOf(lines) {
    const frame = lines[1] || '';
    if (frame[0] !== '┌') return null;
    if (frame[35] === '┐' && frame[36] === '┌') return 'list';
    if (frame[79] === '┐') return 'article';
    return null;
  }

  // What a screen reader hears: what changed, in words. In a list, the selected entry with its
  // place among those shown ("3 von 12"); in an article, its name and line when it opens or
  // moves, with the first line shown. Box pieces, arrows and the screen's frame stay out.
  const announcer = document.getElementById('announce');
  let heard = null;  // { room, title, name, rows } of the screen last put into words
  const Boxes = /[\u2500-\u259f\u2190-\u2193\u22a0\u2595]/g;
  const words = (line) => line.replace(Boxes, ' ').replace(/\s+/g, ' ').trim();

  // The background of the cell at row, column (from 0) in the picture last shown, as one number.
  function background(row, column) {
    const at = ((row * CellHeight) * Width + column * CellWidth + CellWidth - 1) * 4;
    return (image.data[at] << 16) | (image.data[at + 1] << 8) | image.data[at + 2];
  }

  // The list's entries (rows 3 to 27 of the left frame, not its dividers) and which one stands out.
  function listEntries(lines) {
    const entries = [];
    let selected = -1;
    for (let row = 2; row < 27; ++row) {
      const text = words((lines[row] || '').slice(1, 34));
      if (text === '' || /^[─-]+$/.test(text)) continue;
      if (background(row, 2) !== background(row, 1)) selected = entries.length;
      entries.push(text);
    }
    return { entries, selected };
  }

  // How far an article moved: the shift of its rows that keeps the rows both screens show equal
  // (at least one of them not blank); null when none does.
  function shiftOf(before, after) {
    let best = null;
    for (let shift = -(after.length - 1); shift < after.length; ++shift) {
      let same = true, shown = 0;
      for (let row = 0; row < after.length && same; ++row) {
        const old = row + shift;
        if (old < 0 || old >= before.length) continue;
        same = before[old] === after[row];
        if (same && after[row] !== '') ++shown;
      }
      if (same && shown > 0 && (best === null || Math.abs(shift) < Math.abs(best))) best = shift;
    }
    return best;
  }

  function say(text) {
    if (text && announcer.textContent !== text) announcer.textContent = text;
  }

  // Puts the screen into words once the reader has shown both its picture and its text.
  let hearing = false, shownTitle = '';
  function hear() {
    if (hearing) return;
    hearing = true;
    queueMicrotask(() => {
      hearing = false;
      const lines = screenText.textContent.split('\n');
      announce(roomOf(lines), lines, shownTitle);
    });
  }

  function announce(room, lines, title) {
    if (room === 'list') {
      const { entries, selected } = listEntries(lines);
      const entry = selected >= 0 ? `${entries[selected]}, ${selected + 1} von ${entries.length}` : '';
      const fresh = !heard || heard.room !== room || heard.title !== title;
      heard = { room, title };
      say(fresh ? [title, entry].filter(Boolean).join(': ') : entry);
    } else if (room === 'article') {
      const name = words((lines[1] || '').slice(1, 79));
      const rows = lines.slice(2, 27).map((line) => words(line.slice(1, 79)));
      const first = rows.find((row) => row !== '') || '';
      if (!heard || heard.room !== room || heard.name !== name) {
        heard = { room, title, name, rows, line: 1, opened: rows.join('\n') };
        say(`${name}, Zeile 1: ${first}`);
        return;
      }
      const shift = shiftOf(heard.rows, rows);
      const line = rows.join('\n') === heard.opened ? 1 : shift === null || heard.line === null ? null : heard.line + shift;
      heard.rows = rows;
      heard.line = line;
      if (shift !== 0) say(line === null ? `${name}: ${first}` : `${name}, Zeile ${line}: ${first}`);
    } else {
      heard = null;
      say(lines.map(words).filter(Boolean).join(' '));
    }
  }

  // The browser's Back goes where Esc goes: from an article to its menu, from an issue's menu to
  // the shelf. Each room entered below the first gets a history entry of its own; Back (popstate)
  // sends Esc, and a room the reader leaves by itself takes its entry back.
  const rooms = [];    // the rooms the reader stands in, the first one's below: { room, title }
  let historyDepth = 0;  // entries of ours above the page's own in the browser's history
  let ownMoves = 0;      // history.go calls of ours whose popstate is still to come

  function track(room, title) {
    if (room === null) return;
    const top = rooms[rooms.length - 1];
    if (!top) {
      rooms.push({ room, title });
    } else if (room === 'article') {
      if (top.room === 'article') top.title = title;
      else rooms.push({ room, title });
    } else {
      if (top.room === 'article') rooms.pop();
      const list = rooms[rooms.length - 1];
      if (list.title !== title) {
        const below = rooms[rooms.length - 2];
        if (below && below.title === title) rooms.pop();
        else if (list) rooms.push({ room, title });
      }
    }
    syncHistory();
  }

  function syncHistory() {
    const depth = Math.max(0, rooms.length - 1);
    while (historyDepth < depth) history.pushState({ magazin: ++historyDepth }, '');
    if (historyDepth > depth) moveHistory(depth);
  }

  function moveHistory(depth) {
    if (depth === historyDepth) return;
    ++ownMoves;
    history.go(depth - historyDepth);
    historyDepth = depth;
  }

  window.addEventListener('popstate', (event) => {
    const depth = (event.state && event.state.magazin) || 0;
    if (ownMoves > 0) {
      --ownMoves;
      return;
    }
    if (depth < historyDepth && running) {
      for (let level = depth; level < historyDepth; ++level) push([1, OrdinaryKeys.Escape, 0, 0]);
      historyDepth = depth;
    } else if (depth !== historyDepth) {
      // Forward, or Back after the reader ended: the reader stays where it is.
      const want = historyDepth;
      historyDepth = depth;
      moveHistory(want);
    }
  });

  function run(path) {
    again = () => run(path);
    running = true;
    rooms.length = 0;
    moveHistory(0);
    keepOnly(path);
    queue.length = 0;
    message.hidden = true;
    notice.hidden = true;
    focusScreen();
    reader.ccall('magazin_run', 'number', ['string', 'number'], [path, withMouse ? 1 : 0], { async: true });
  }

  // Starts the issue at `path` in the page's file system, in place of the running one.
  function open(path) {
    filling.delete(folderOf(path));
    if (running) {
      openNext = path;
      push([5, 0, 0, 0]);
    } else {
      run(path);
    }
  }

  // The reader's messages name paths in the page's file system; the user knows the issue by the
  // address or file name it came by, and can call it again by what the message says.
  function byOutsideName(text) {
    for (const [inside, outside] of outsideNames) text = text.split(inside).join(outside);
    return text;
  }

  function freshFolder() {
    const folder = '/geladen/' + ++loads;
    reader.FS.mkdirTree(folder);
    filling.add(folder);
    return folder;
  }

  // The page's file system holds only the issue being read (and one being handed over): the
  // folder an issue's path lies in, and the removal of the others with all they hold.
  let handed = null;  // the path of an issue the reader has taken but not yet started
  const filling = new Set();  // folders an issue is being copied into
  function folderOf(path) {
    const match = /^\/geladen\/\d+/.exec(path);
    return match ? match[0] : null;
  }

  function removeTree(path) {
    const FS = reader.FS;
    if (FS.isDir(FS.lstat(path).mode)) {
      for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') removeTree(path + '/' + name);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  function removeFolder(folder) {
    if (folder === null) return;
    filling.delete(folder);
    try {
      removeTree(folder);
    } catch (failure) {
      // Already gone.
    }
    for (const inside of [...outsideNames.keys()]) if (folderOf(inside) === folder) outsideNames.delete(inside);
  }

  function keepOnly(path) {
    handed = null;
    const kept = folderOf(path);
    let names = [];
    try {
      names = reader.FS.readdir('/geladen');
    } catch (failure) {
      return;
    }
    for (const name of names) {
      const folder = '/geladen/' + name;
      if (name !== '.' && name !== '..' && folder !== kept && folder !== folderOf(openNext || '') &&
        !filling.has(folder)) {
        removeFolder(folder);
      }
    }
  }

  // A name from outside, made safe as one name in the page's file system.
  function safeName(name) {
    const cleaned = String(name).replace(/[\/\\\0]/g, '_').replace(/^\.+$/, '_');
    return cleaned || 'heft';
  }

  function fail(text) {
    running = false;
    setState('error');
    document.title = 'Fehler – magazin';
    showMessage(text, 'Noch einmal versuchen');
  }

  // What the user chose last: a download or copy that a later choice overtook is dropped.
  let choice = 0;
  let stopUnpacking = null;  // ends the unpacking of an archive an earlier choice asked for
  function choose() {
    if (stopUnpacking !== null) stopUnpacking();
    return ++choice;
  }
  let readerStarted;
  const readerReady = new Promise((resolve) => { readerStarted = resolve; });

  // What the page says while it loads: the reader's bytes and the issue's, fetched side by side.
  const loadingLine = document.getElementById('loading');
  // [got, total] in bytes, total 0 when unknown
  const loads_ = { reader: null, issue: null, unpacker: null, unpacked: null };
  function sizeText(bytes) {
    return bytes >= 1048576 ? (bytes / 1048576).toFixed(1).replace('.', ',') + ' MB'
      : Math.ceil(bytes / 1024) + ' KB';
  }
  function showLoading() {
    const parts = [];
    for (const [what, load] of [['der Leser', loads_.reader], ['das Heft', loads_.issue],
      ['das Entpackprogramm (libarchive)', loads_.unpacker], ['entpackt', loads_.unpacked]]) {
      if (load === null) continue;
      const [got, total] = load;
      parts.push(total > 0 ? `${what} ${sizeText(got)} von ${sizeText(total)}` : `${what} ${sizeText(got)}`);
    }
    loadingLine.textContent = parts.length > 0 ? 'Lädt: ' + parts.join(', ') + ' …' : '';
    loadingLine.hidden = parts.length === 0;
  }

  // The response's body as it arrives, its bytes counted into loads_[what].
  function counted(response, what) {
    const total = Number(response.headers.get('content-length')) || 0;
    loads_[what] = [0, total];
    showLoading();
    if (!response.body) return response;
    const source = response.body.getReader();
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await source.read();
        if (done) {
          loads_[what] = null;
          showLoading();
          controller.close();
          return;
        }
        loads_[what][0] += value.length;
        showLoading();
        controller.enqueue(value);
      },
      cancel(reason) { return source.cancel(reason); },
    });
    return new Response(body, { status: response.status, headers: response.headers });
  }

  // A reader that cannot start says why, and offers nothing it cannot do.
  class StartFailure extends Error {}
  function failStart(text) {
    running = false;
    setState('error');
    loads_.reader = loads_.issue = null;
    showLoading();
    document.title = 'Fehler – magazin';
    document.getElementById('open').hidden = true;
    document.getElementById('hint').hidden = true;
    messageText.textContent = text;
    restart.hidden = true;
    message.hidden = false;
  }

  let policyBlocked = null;  // the directive a Content-Security-Policy refused WebAssembly with
  document.addEventListener('securitypolicyviolation', (event) => {
    if (/wasm|eval/.test(event.blockedURI) || /wasm|eval/.test(event.sample || '')) policyBlocked = event.effectiveDirective;
  });
  const PolicyText = 'Die Sicherheitsregeln dieser Seite (ihre Content-Security-Policy) verbieten WebAssembly: ' +
    'script-src braucht \'wasm-unsafe-eval\'.';
  // Whether WebAssembly failed to compile or start because the policy refused it.
  const refusedByPolicy = (failure) => policyBlocked || /Content.Security.Policy|unsafe-eval/i.test(String(failure));

  // The file a part of the page comes from, as index.html names it.
  function partFile(part) {
    const element = document.querySelector(`[data-part="${part}"]`);
    return element ? element.getAttribute('src') || element.getAttribute('content') : part;
  }

  async function missingFile(file) {
    let status = 'keine Verbindung';
    try {
      status = 'HTTP ' + (await fetch(file, { method: 'HEAD', cache: 'no-store' })).status;
    } catch (failure) {
      // no answer at all
    }
    return new StartFailure(`Die Datei ${file} der Seite konnte nicht geladen werden (${status}).`);
  }

  // A wasm file of the page, its bytes counted into loads_[what] as they come; `file` is its name
  // as index.html gives it, for messages.
  async function fetchWasm(file, address, what) {
    let response;
    try {
      response = await fetch(address);
    } catch (failure) {
      throw new StartFailure(`Die Datei ${file} der Seite konnte nicht geladen werden (keine Verbindung).`);
    }
    if (!response.ok) throw new StartFailure(`Die Datei ${file} der Seite konnte nicht geladen werden (HTTP ${response.status}).`);
    return { response, body: counted(response, what) };
  }

  async function loadWasm(imports) {
    // magazin.html carries the wasm itself.
    if (window.magazinWasm) {
      const bytes = Uint8Array.from(atob(window.magazinWasm), (character) => character.charCodeAt(0));
      return (await WebAssembly.instantiate(bytes, imports)).instance;
    }
    const { response, body } = await fetchWasm(partFile('wasm'), partFile('wasm'), 'reader');
    try {
      if (WebAssembly.instantiateStreaming && /application\/wasm/.test(response.headers.get('content-type') || '')) {
        return (await WebAssembly.instantiateStreaming(body, imports)).instance;
      }
      return (await WebAssembly.instantiate(await body.arrayBuffer(), imports)).instance;
    } catch (failure) {
      if (refusedByPolicy(failure)) throw new StartFailure(PolicyText);
      throw failure;
    }
  }

  // issue=URL or URL/INNER: the archive is the first part of the path that names one.
  const ArchiveName = /\.(zip|arj|lzh|lha|img|ima|dsk|vfd|flp|tar|tgz|gz|tbz2?|bz2|txz|xz|7z|rar|cab|iso)$/i;

  // Other sites the page may fetch issues from, from magazin.json beside it (never from its address).
  let allowedOrigins = null;
  async function issueOrigins() {
    if (allowedOrigins) return allowedOrigins;
    const origins = new Set([location.origin]);
    try {
      const response = await fetch(partFile('config'), { cache: 'no-cache' });
      if (response.ok) {
        const config = await response.json();
        const listed = config['issues-from'];
        for (const origin of Array.isArray(listed) ? listed : String(listed || '').split(',')) {
          try {
            // Only web origins: "null" (file:, data:) would let a link hand the page any bytes.
            const allowed = new URL(String(origin).trim());
            if (/^https?:$/.test(allowed.protocol)) origins.add(allowed.origin);
          } catch (failure) {
            // not an origin: left out
          }
        }
      }
    } catch (failure) {
      // no configuration: the page's own site only
    }
    allowedOrigins = origins;
    return origins;
  }

  // The issue behind an address, fetched: { bytes, name, archive, inner } or { failure }.
  async function download(value) {
    let address;
    try {
      address = new URL(value, location.href);
    } catch (failure) {
      return { failure: 'Die Adresse des Hefts ist ungültig: ' + value };
    }
    // An address from a link must not make the page fetch from anywhere its site did not allow.
    const origins = address.origin === location.origin ? null : await issueOrigins();
    if (origins && !origins.has(address.origin)) {
      return { failure: 'Hefte kann die Seite nur von ihrer eigenen Adresse laden, nicht von ' + address.href };
    }
    const parts = address.pathname.split('/');
    // The archive is the first part whose name says it is one; with none, the whole path, and
    // while the site has nothing there, a shorter path whose bytes are an archive (ausgabe.dat/HEFT4).
    const named = parts.findIndex((part, index) => index > 0 && ArchiveName.test(decodeURIComponent(part)));
    let cut = named >= 0 ? named : parts.length - 1;
    const lowest = named >= 0 ? named : Math.max(1, parts.length - 8);
    let firstStatus = null;
    for (;;) {
      const archive = new URL(parts.slice(0, cut + 1).join('/') + address.search, address.href);
      let response;
      try {
        response = await fetch(archive.href, origins ? { mode: 'cors', credentials: 'omit' } : {});
      } catch (failure) {
        return { failure: 'Das Heft ' + address.href + ' konnte nicht geladen werden: keine Verbindung' +
          (origins ? ' (oder die Seite dort erlaubt das Laden nicht: CORS).' : '.') };
      }
      if (firstStatus === null) firstStatus = response.status;
      const shorter = cut < parts.length - 1;
      if (response.ok) {
        const bytes = new Uint8Array(await counted(response, 'issue').arrayBuffer());
        loads_.issue = null;
        showLoading();
        // A shorter path stands for the archive only when its bytes say it is one.
        if (!shorter || archiveKind(bytes) !== null) {
          const inner = parts.slice(cut + 1).filter(Boolean).map(decodeURIComponent).join('/');
          return { bytes, name: decodeURIComponent(parts[cut] || 'heft'), archive: archive.href, inner };
        }
      } else if (response.status !== 404 && !shorter) {
        return { failure: 'Das Heft ' + address.href + ' konnte nicht geladen werden (HTTP ' + response.status + ').' };
      }
      if (cut <= lowest) break;
      --cut;
    }
    return { failure: 'Das Heft ' + address.href + ' konnte nicht geladen werden (HTTP ' + firstStatus + ').' };
  }

  // What the first bytes say a file is: a kind the page reads, one it names, or null.
  function archiveKind(bytes) {
    const at = (offset, text) => [...text].every((character, i) => bytes[offset + i] === character.charCodeAt(0));
    if (at(0, 'PK\x03\x04') || at(0, 'PK\x05\x06')) return 'zip';
    if (bytes[0] === 0x60 && bytes[1] === 0xea) return 'arj';
    if (at(2, '-l') && bytes[6] === 0x2d) return 'lzh';
    if (bytes.length >= 512 && bytes[510] === 0x55 && bytes[511] === 0xaa && (bytes[0] === 0xeb || bytes[0] === 0xe9)) return 'fat';
    return unreadKind(bytes) === null ? null : 'other';
  }

  // Formats the page does not read, named for what they are.
  const ZipMethods = { 1: 'Shrink', 2: 'Reduce', 3: 'Reduce', 4: 'Reduce', 5: 'Reduce', 6: 'Implode',
    12: 'bzip2', 14: 'LZMA', 93: 'Zstandard', 95: 'XZ', 98: 'PPMd', 99: 'AES-Verschlüsselung' };
  function unreadKind(bytes) {
    const at = (offset, text) => [...text].every((character, i) => bytes[offset + i] === character.charCodeAt(0));
    if (at(257, 'ustar')) return 'ein tar-Archiv';
    if (bytes[0] === 0x1f && bytes[1] === 0x8b) return 'eine mit gzip gepackte Datei (etwa ein tar.gz-Archiv)';
    if (at(0, 'BZh')) return 'eine mit bzip2 gepackte Datei (etwa ein tar.bz2-Archiv)';
    if (at(0, '\xfd7zXZ\x00')) return 'eine mit XZ gepackte Datei (etwa ein tar.xz-Archiv)';
    if (at(0, '7z\xbc\xaf\x27\x1c')) return 'ein 7z-Archiv';
    if (at(0, 'Rar!\x1a\x07')) return 'ein RAR-Archiv';
    if (at(0, 'MSCF')) return 'ein CAB-Archiv (Microsoft Cabinet)';
    if (at(0x8001, 'CD001')) return 'ein CD-Abbild (ISO 9660)';
    if (at(0, 'PK\x03\x04')) {
      const methods = zipMethods(bytes);
      if (methods.length > 0) return `ein ZIP-Archiv mit Einträgen in ${methods.join(', ')}`;
    }
    return null;
  }

  // The ZIP's packing methods the reader lacks (it has stored, Deflate and Deflate64), from its
  // central directory.
  function zipMethods(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
      if (view.getUint32(at, true) === 0x06054b50) {
        end = at;
        break;
      }
    }
    if (end < 0) return [];
    const found = new Set();
    let at = view.getUint32(end + 16, true);
    for (let entry = view.getUint16(end + 10, true); entry > 0 && at + 46 <= end; --entry) {
      if (view.getUint32(at, true) !== 0x02014b50) break;
      const flags = view.getUint16(at + 8, true), method = view.getUint16(at + 10, true);
      if ((flags & 1) !== 0) found.add('Verschlüsselung');
      else if (method !== 0 && method !== 8 && method !== 9) found.add(ZipMethods[method] || `Methode ${method}`);
      at += 46 + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    }
    return [...found];
  }

  // What cannot be opened: a notice while an issue runs (it stays), else the error screen.
  function refuse(text) {
    if (running) showNotice(text);
    else fail(text);
  }

  // Bytes the reader has no format for go to libarchive where the page has it, else end in a
  // message naming them; true when they were handed on.
  function openBytes(bytes, name, outside, inner = '') {
    const kind = unreadKind(bytes);
    if (kind !== null) {
      const parts = unpackParts();
      if (parts !== null) {
        unpackArchive(parts, bytes, name, outside, inner);
        return true;
      }
      refuse(`${outside} ist ${kind}. Das liest magazin in dieser Datei ohne Server nicht; ` +
        'die Seite auf einer Website und das Programm magazin auf dem eigenen Rechner lesen es.');
      return false;
    }
    const file = freshFolder() + '/' + safeName(name);
    reader.FS.writeFile(file, bytes);
    outsideNames.set(file, outside);
    open(inner ? file + '/' + inner : file);
    return true;
  }

  // libarchive's files, as index.html names them: its worker (unpack.js), libarchive.js's loader
  // and wasm. magazin.html has none (a worker cannot start from file://).
  function unpackParts() {
    const element = document.querySelector('[data-part="unpack"]');
    if (element === null || window.magazinOneFile) return null;
    const names = { worker: element.getAttribute('content'), glue: element.dataset.glue, wasm: element.dataset.wasm };
    const urls = {};
    for (const [part, name] of Object.entries(names)) urls[part] = new URL(name, document.baseURI).href;
    return { names, urls };
  }

  // libarchive's wasm, fetched and compiled once, on the first archive that needs it.
  let unpackerModule = null;
  function unpacker(parts) {
    if (unpackerModule === null) {
      unpackerModule = compileUnpacker(parts).catch((failure) => {
        unpackerModule = null;
        throw failure;
      });
    }
    return unpackerModule;
  }

  async function compileUnpacker(parts) {
    const { response, body } = await fetchWasm(parts.names.wasm, parts.urls.wasm, 'unpacker');
    try {
      if (WebAssembly.compileStreaming && /application\/wasm/.test(response.headers.get('content-type') || '')) {
        return await WebAssembly.compileStreaming(body);
      }
      return await WebAssembly.compile(await body.arrayBuffer());
    } catch (failure) {
      if (refusedByPolicy(failure)) throw new StartFailure(PolicyText);
      console.error(failure);
      throw new StartFailure(`Die Datei ${parts.names.wasm} der Seite ist beschädigt: sie ist kein lesbares WebAssembly.`);
    } finally {
      loads_.unpacker = null;
      showLoading();
    }
  }

  // What an unpacked archive may hold, as the reader's own listings do: entries met (every name,
  // a repeated one too), the length of one name and of all names together.
  const MaxEntries = 65536, MaxNameBytes = 1024, MaxListingBytes = 16 << 20;
  // What it may unpack to: 64 MiB, or eight times the archive where that is more, up to 1 GiB.
  const unpackLimit = (size) => Math.min(1 << 30, Math.max(64 << 20, 8 * size));
  const encoder = new TextEncoder();
  const byteLength = (text) => encoder.encode(text).length;

  // A stored name's parts as the reader's listings take them: parted at '/' and '\', empty parts,
  // "." and a drive prefix dropped, ".." going up but never above the archive's top.
  function foldedParts(name) {
    const path = /^[a-z]:/i.test(name) ? name.slice(2) : name;
    const parts = [];
    for (const part of path.split(/[\/\\]/)) {
      if (part === '' || part === '.') continue;
      if (part === '..') parts.pop();
      else parts.push(part);
    }
    return parts;
  }

  // The unpacked archive as a folder of the page's file system, built as the reader builds a
  // listing: a name there already keeps what it was, a name below a file names nothing, links
  // and what is no file or folder are listed but lead nowhere (a link to the root, which the
  // reader never follows out of the issue), and so is a file whose data are damaged.
  class UnpackedTree {
    constructor(FS, base) {
      this.FS = FS;
      this.base = base;
      this.kinds = new Map([['', 'dir']]);
      this.met = 0;
      this.entries = 0;
      this.nameBytes = 0;
      this.bytes = 0;
    }

    // Null, or the limit the entry would pass, as the reader's messages name it.
    add({ name, kind, data, damaged }) {
      if (this.met === MaxEntries) return `mehr als ${MaxEntries} Einträge`;
      ++this.met;
      if (byteLength(name) > MaxNameBytes) return `ein Name mit mehr als ${MaxNameBytes} Zeichen`;
      const parts = foldedParts(name);
      let at = '';
      for (let index = 0; index < parts.length; ++index) {
        if (this.kinds.get(at) !== 'dir') return null;
        const next = at === '' ? parts[index] : at + '/' + parts[index];
        if (!this.kinds.has(next)) {
          if (this.entries === MaxEntries) return `mehr als ${MaxEntries} Einträge`;
          const size = byteLength(parts[index]);
          if (this.nameBytes + size > MaxListingBytes) return `mehr als ${MaxListingBytes >> 20} MiB an Namen`;
          ++this.entries;
          this.nameBytes += size;
          const last = index === parts.length - 1;
          const made = !last ? 'dir' : kind === 'file' && damaged ? 'other' : kind;
          this.kinds.set(next, made);
          const path = this.base + '/' + next;
          if (made === 'dir') {
            this.FS.mkdir(path);
          } else if (made === 'file') {
            this.FS.writeFile(path, data);
            this.bytes += data.length;
          } else {
            this.FS.symlink('/', path);
          }
        }
        at = next;
      }
      return null;
    }
  }

  // (libarchive.js's build has no zstd: the reader names that packing itself.)
  const PackedNames = [[[0x1f, 0x8b], 'gzip'], [[0x42, 0x5a, 0x68], 'bzip2'], [[0xfd, 0x37, 0x7a, 0x58, 0x5a, 0], 'xz']];
  const packedWith = (bytes) => (PackedNames.find(([start]) => start.every((byte, i) => bytes[i] === byte)) || [])[1];

  // libarchive's words for a method it lacks, as the reader's messages name it.
  function unreadMethod(error) {
    const zip = /Unsupported ZIP compression method \((\d+)/.exec(error || '');
    if (zip) {
      const names = { 1: 'Shrink', 2: 'Reduce', 3: 'Reduce', 4: 'Reduce', 5: 'Reduce', 6: 'Implode', 7: 'Tokenize',
        9: 'Deflate64', 10: 'PKWARE-Implode', 18: 'IBM TERSE', 19: 'IBM LZ77', 96: 'JPEG', 97: 'WavPack' };
      return 'mit dem Verfahren ' + (names[zip[1]] || 'Nummer ' + zip[1]);
    }
    return 'mit einem Verfahren';
  }

  // Why the archive was not unpacked, in the reader's words for the same archive.
  function unpackFailure(failed, named, outside, packing, lastName, limit) {
    const { why, name, error, encrypted } = failed;
    if (why === 'entries') return `${named} ist zu groß für magazin: mehr als ${MaxEntries} Einträge.`;
    if (why === 'huge') return `${named} ist zu groß für magazin: mehr als 4 GiB wären zu entpacken, nur um seine Einträge aufzuzählen.`;
    if (why === 'size') {
      return `${named} ist zu groß für magazin im Browser: mehr als ${limit >> 20} MiB wären zu entpacken ` +
        `(bei ${name}); das Programm magazin auf dem eigenen Rechner liest es.`;
    }
    if (why === 'encrypted') return `${named} lässt sich nicht lesen: ${name} ist verschlüsselt.`;
    if (why === 'method') return `${named} lässt sich nicht lesen: ${name} ist ${unreadMethod(error)} gepackt, das magazin nicht entpacken kann.`;
    if (encrypted) return `${named} ist verschlüsselt.`;
    if (lastName === '') {
      if (why === 'broken' || /Unrecognized archive format/i.test(error || '')) {
        return `${outside} ist weder ein Heftverzeichnis noch ein Archiv oder Diskettenabbild, das magazin lesen kann.`;
      }
      if (packing) return `${named} ist mit ${packing} gepackt, aber abgeschnitten oder beschädigt.`;
      return `${named} ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.`;
    }
    return `${named} ist beschädigt: nach ${lastName} ist es nicht lesbar.`;
  }

  // Unpacks the archive in libarchive's worker into a folder of its own, then opens that as a
  // dropped folder opens. The latest choice wins: one overtaken meanwhile is dropped.
  async function unpackArchive(parts, bytes, name, outside, inner) {
    const mine = choice;
    const named = `Das Archiv ${outside}`;
    const packing = packedWith(bytes);
    const limit = unpackLimit(bytes.length);
    let module;
    try {
      module = await unpacker(parts);
    } catch (failure) {
      console.error(failure);
      if (mine === choice) {
        refuse(failure instanceof StartFailure ? failure.message : 'Das Entpackprogramm (libarchive) der Seite konnte nicht gestartet werden.');
      }
      return;
    }
    if (mine !== choice) return;
    const folder = freshFolder();
    const base = folder + '/' + safeName(name);
    reader.FS.mkdir(base);
    const tree = new UnpackedTree(reader.FS, base);
    let lastName = '';
    loads_.unpacked = [0, 0];
    showLoading();
    const worker = new Worker(parts.urls.worker, { type: 'module' });
    const outcome = await new Promise((resolve) => {
      stopUnpacking = () => resolve({ overtaken: true });
      // Before it said anything the worker's file did not load; after, libarchive broke off.
      worker.onerror = () => resolve(tree.met === 0 ? { missing: parts.names.worker }
        : { text: unpackFailure({ why: 'broken' }, named, outside, packing, lastName, limit) });
      worker.onmessage = ({ data }) => {
        if (mine !== choice) {
          resolve({ overtaken: true });
        } else if (data.entry) {
          let limitHit;
          try {
            limitHit = tree.add(data.entry);
          } catch (failure) {
            console.error(failure);
            resolve({ text: `${named} ist zu groß für magazin im Browser: der Speicher der Seite reicht nicht.` });
            return;
          }
          if (limitHit !== null) resolve({ text: `${named} ist zu groß für magazin: ${limitHit}.` });
          if (foldedParts(data.entry.name).length > 0) lastName = data.entry.name;
          // The line follows the bytes, not each of thousands of empty entries.
          if (data.entry.data || tree.met % 1024 === 0) {
            loads_.unpacked = [tree.bytes, 0];
            showLoading();
          }
        } else if (data.failed && data.failed.why === 'glue') {
          resolve({ missing: parts.names.glue });
        } else if (data.failed && data.failed.why === 'unstarted') {
          resolve({ plain: 'Das Entpackprogramm (libarchive) der Seite konnte nicht gestartet werden.' });
        } else if (data.failed) {
          resolve({ text: unpackFailure(data.failed, named, outside, packing, lastName, limit) });
        } else if (tree.met === 0 && !packing) {
          // libarchive gives no reason here: an archive of its formats that lists nothing at all
          // broke off before its first entry.
          resolve({ text: `${named} ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.` });
        } else {
          resolve({ end: true });
        }
      };
      const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
      worker.postMessage({ glue: parts.urls.glue, module, bytes: whole.buffer, limit, maxEntries: MaxEntries },
        [whole.buffer]);
    });
    worker.terminate();
    if (mine === choice) stopUnpacking = null;
    loads_.unpacked = null;
    showLoading();
    if (!outcome.end || mine !== choice) {
      removeFolder(folder);
      if (mine !== choice) return;
      if (outcome.missing) refuse((await missingFile(outcome.missing)).message);
      else if (outcome.plain) refuse(outcome.plain);
      else if (outcome.text) refuse('magazin: ' + outcome.text);  // as the reader's own messages come
      return;
    }
    outsideNames.set(base, outside);
    open(inner ? base + '/' + inner : base);
  }

  async function fetchIssue(value, fetched = download(value)) {
    const mine = choose();
    again = () => fetchIssue(value);
    message.hidden = true;
    setState('loading');
    const got = await fetched;
    await readerReady;
    if (mine !== choice) return;
    if (got.failure) {
      fail(got.failure);
      return;
    }
    openBytes(got.bytes, got.name, got.archive, got.inner);
  }

  async function openFile(file) {
    const mine = choose();
    const bytes = new Uint8Array(await file.arrayBuffer());
    await readerReady;
    if (mine === choice) openBytes(bytes, file.name, file.name);
  }

  // A dropped folder or file, copied into the page's file system as it is.
  async function copyEntry(entry, into) {
    const target = into + '/' + safeName(entry.name);
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      reader.FS.writeFile(target, new Uint8Array(await file.arrayBuffer()));
      return target;
    }
    reader.FS.mkdirTree(target);
    const directory = entry.createReader();
    for (;;) {
      const entries = await new Promise((resolve, reject) => directory.readEntries(resolve, reject));
      if (entries.length === 0) break;
      for (const child of entries) await copyEntry(child, target);
    }
    return target;
  }

  // One folder, or one file, opens as it is; loose files dropped together are one issue's folder.
  async function drop(transfer) {
    const entries = [...(transfer.items || [])].map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter(Boolean);
    const files = [...transfer.files];
    const mine = choose();
    let folder = null;
    try {
      if (entries.length === 1 && entries[0].isDirectory) {
        folder = freshFolder();
        const copied = await copyEntry(entries[0], folder);
        if (mine !== choice) throw new Error('overtaken');
        outsideNames.set(copied, entries[0].name);
        open(copied);
      } else if (files.length === 1 && (entries.length === 0 || entries[0].isFile)) {
        const bytes = new Uint8Array(await files[0].arrayBuffer());
        if (mine === choice) openBytes(bytes, files[0].name, files[0].name);
      } else if (entries.length > 1 || files.length > 1) {
        folder = freshFolder();
        if (entries.length > 0) {
          for (const entry of entries) await copyEntry(entry, folder);
        } else {
          for (const file of files) reader.FS.writeFile(folder + '/' + safeName(file.name), new Uint8Array(await file.arrayBuffer()));
        }
        if (mine !== choice) throw new Error('overtaken');
        outsideNames.set(folder, 'die abgelegten Dateien');
        open(folder);
      }
    } catch (failure) {
      removeFolder(folder);
      if (mine === choice) showNotice('Das abgelegte Heft konnte nicht gelesen werden.');
    }
  }

  // Keys as the terminal takes them: these the browser does not act on.
  const ExtendedKeys = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
    PageUp: 73, PageDown: 81, Home: 71, End: 79, F1: 59,
  };
  const OrdinaryKeys = { Enter: 13, Escape: 27, Backspace: 8, ' ': 32 };

  // The reader takes keys only while its screen has the focus: elsewhere Enter and Space belong
  // to the page's buttons, and Tab always moves on.
  canvas.addEventListener('keydown', (event) => {
    if (!running || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key in ExtendedKeys) {
      push([2, ExtendedKeys[event.key], 0, 0]);
      event.preventDefault();
    } else if (event.key in OrdinaryKeys) {
      push([1, OrdinaryKeys[event.key], 0, 0]);
      event.preventDefault();
    } else if ([...event.key].length === 1) {
      push([1, event.key.codePointAt(0), 0, 0]);
    }
  });

  // The picture's pixel under a point of the page, from the canvas's CSS box.
  function pixelAt(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor(((clientX - box.left) * Width) / box.width), Math.floor(((clientY - box.top) * Height) / box.height)];
  }

  function pointer(event) {
    const [x, y] = pixelAt(event.clientX, event.clientY);
    push([3, x, y, event.buttons & 7]);
  }

  // A finger: a tap is a left click where it was lifted, a swipe pages (toward the end when the
  // finger moves up or to the left). Nothing reaches the reader before the finger is lifted, so a
  // swipe that starts on an entry does not open it.
  const SwipePixels = 30;
  const touches = new Map();
  function click(x, y) {
    push([3, x, y, 1]);
    push([3, x, y, 0]);
  }
  function touchEnd(event) {
    const start = touches.get(event.pointerId);
    touches.delete(event.pointerId);
    if (!start || event.type === 'pointercancel') return;
    const dx = event.clientX - start.x, dy = event.clientY - start.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SwipePixels) {
      click(...pixelAt(event.clientX, event.clientY));
    } else {
      const forward = Math.abs(dy) >= Math.abs(dx) ? dy < 0 : dx < 0;
      push([2, forward ? ExtendedKeys.PageDown : ExtendedKeys.PageUp, 0, 0]);
    }
  }

  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    canvas.focus({ preventScroll: true });
    if (event.pointerType === 'touch') {
      touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
      return;
    }
    canvas.setPointerCapture(event.pointerId);
    pointer(event);
  });
  for (const kind of ['pointerup', 'pointermove', 'pointercancel']) {
    canvas.addEventListener(kind, (event) => {
      if (event.pointerType !== 'touch') pointer(event);
      else if (kind !== 'pointermove') touchEnd(event);
    });
  }
  // On touch the close symbol is a target of its own, large enough for a finger: it clicks the
  // symbol in the screen's top left cell (without a mouse driver it is Esc, which goes back too).
  document.getElementById('close').addEventListener('click', () => {
    if (withMouse) click(CellWidth / 2, CellHeight / 2);
    else push([1, OrdinaryKeys.Escape, 0, 0]);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // A notch is 100 pixels, 3 lines or a page of scrolling, as browsers report them.
  let wheelSum = 0;
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const notch = [100, 3, 1][event.deltaMode] || 100;
    wheelSum += event.deltaY;
    while (Math.abs(wheelSum) >= notch) {
      push([4, wheelSum > 0 ? 1 : 0, 0, 0]);
      wheelSum -= Math.sign(wheelSum) * notch;
    }
  }, { passive: false });

  const fileInput = document.getElementById('file');
  document.getElementById('open').addEventListener('click', (event) => {
    event.currentTarget.blur();
    fileInput.click();
  });
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) openFile(fileInput.files[0]);
    fileInput.value = '';
  });
  restart.addEventListener('click', (event) => {
    event.currentTarget.blur();
    if (again) again();
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (reader) drop(event.dataTransfer);
  });

  // The screen as large as the room allows: a whole factor of the device's pixels where that
  // fills most of it, else the fitting size in whole device pixels, drawn with hard pixel edges
  // (on a phone in portrait the screen spans the width); 4:3 with aspect=1.
  const focusLine = document.getElementById('focus-hint');
  // In a frame the page is the frame: the screen scaled into it, nothing to scroll.
  const framed = window.self !== window.top;
  if (framed) document.documentElement.classList.add('framed');

  function fit() {
    const shownHeight = aspect ? (Width * 3) / 4 : Height;
    const ratio = window.devicePixelRatio || 1;
    const narrow = document.documentElement.clientWidth < 600;
    const bar = document.getElementById('bar');
    const beside = getComputedStyle(bar).flexDirection === 'column' ? bar.offsetWidth : 0;
    const roomWidth = document.documentElement.clientWidth - beside - (narrow || framed ? 0 : 16);
    const stage = document.getElementById('stage');
    const style = getComputedStyle(stage);
    const roomHeight = window.innerHeight - (beside ? 0 : stage.offsetTop) - parseFloat(style.paddingTop) -
      parseFloat(style.paddingBottom) - (narrow || framed ? 0 : 16) - (framed ? focusLine.offsetHeight + 8 : 0);
    const fits = Math.max(0.1, Math.min(roomWidth / Width, roomHeight / shownHeight));
    const whole = Math.floor(fits * ratio);
    const devicePixels = whole >= 1 && whole >= 0.85 * fits * ratio ? whole : Math.floor(fits * ratio * Width) / Width;
    // Below one device pixel a picture pixel, hard edges would drop whole rows of the glyphs.
    canvas.style.imageRendering = devicePixels < 1 ? 'auto' : '';
    canvas.style.width = Math.round(devicePixels * Width) / ratio + 'px';
    canvas.style.height = Math.round(devicePixels * shownHeight) / ratio + 'px';
    // The close symbol's target covers the top row's first cells and the room above the screen.
    const close = document.getElementById('close');
    const rowHeight = canvas.offsetHeight / 28;
    close.style.left = canvas.offsetLeft + 'px';
    close.style.top = canvas.offsetTop + rowHeight - close.offsetHeight + 'px';
  }
  const focusHint = document.getElementById('focus-hint');
  function sayFocus() {
    focusHint.textContent = document.activeElement === canvas
      ? 'Die Tasten gehen an den Leser (Tab verlässt ihn).'
      : 'Für die Tasten auf den Bildschirm klicken oder mit Tab hingehen.';
  }
  canvas.addEventListener('focus', sayFocus);
  canvas.addEventListener('blur', sayFocus);
  sayFocus();
  // A run takes the focus unless the user has put it on something else of the page.
  function focusScreen() {
    if (document.activeElement === null || document.activeElement === document.body) canvas.focus({ preventScroll: true });
  }

  window.addEventListener('resize', fit);
  fit();
  // With a mouse driver the program draws its own pointer on the screen.
  if (withMouse) canvas.style.cursor = 'none';

  // The reader and the issue load side by side; a page that cannot start its reader says why.
  async function start() {
    const issue = parameters.get('issue');
    const fetched = issue ? download(issue) : null;
    if (issue) fetchIssue(issue, fetched);
    try {
      if (typeof WebAssembly !== 'object') throw new StartFailure('Dieser Browser kann kein WebAssembly ausführen; magazin braucht es.');
      if (location.protocol === 'file:' && !window.magazinOneFile) {
        throw new StartFailure('Aus einer Datei (file://) geöffnet kann diese Seite ihren Leser nicht laden. ' +
          'Dafür gibt es magazin.html: die Seite in einer einzigen Datei, die ohne Server läuft.');
      }
      if (typeof createMagazin !== 'function') throw await missingFile(partFile('reader'));
      if (typeof fflate !== 'object') throw await missingFile(partFile('inflate'));
      let wasmFailed;
      const failing = new Promise((resolve, reject) => { wasmFailed = reject; });
      const module = await Promise.race([failing, createMagazin({
        magazin: bridge, print() {}, printErr() {},
        instantiateWasm(imports, receive) {
          loadWasm(imports).then((instance) => receive(instance), wasmFailed);
          return {};
        },
      })]);
      reader = module;
    } catch (failure) {
      console.error(failure);
      failStart(failure instanceof StartFailure ? failure.message
        : policyBlocked ? PolicyText : 'Der Leser konnte nicht gestartet werden: ' + failure.message);
      return;
    }
    loads_.reader = null;
    showLoading();
    readerStarted();
    if (!issue) run(Sample);
  }
  start();
})();

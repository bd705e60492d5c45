// The page's unpacker for the archives its reader has no format of its own for (tar, packed tar,
// 7z, RAR, CAB, ISO 9660, ZIPs of rarer methods): libarchive, as the libarchive.js package builds
// it, in a worker of its own, started for one archive and ended with it.
//
// The page sends { glue, module, bytes, limit, maxEntries }: the URL of libarchive's loader, its
// compiled wasm, the archive's bytes, how many bytes may be unpacked in all and how many entries
// are read at most. The worker answers, in the archive's order:
//   { entry: { name, kind: 'file' | 'dir' | 'other', data?, damaged? } }   one for each entry
//   { end: true }                                                          the archive was read through
//   { failed: { why, name?, error?, encrypted? } }                         it stopped there
// (why: 'glue' the loader did not load, 'unstarted' libarchive's wasm would not start,
// 'start' or 'header' libarchive stopped at a header,
// 'broken' it broke off, 'entries', 'size' or 'huge' a limit, 'encrypted', 'method')
// A file's size as its header gives it is checked against what is left of the limit before a
// byte of it is unpacked; libarchive gives sizes here only below 4 GiB, so a file that goes on
// past its size is one of more than 4 GiB.
'use strict';

const Chunk = 1 << 20;
const TypeMask = 0o170000, RegularFile = 0o100000, Directory = 0o040000;

self.onmessage = async ({ data }) => {
  const { glue, module, bytes, limit, maxEntries } = data;
  let lib;
  try {
    const factory = (await import(glue)).default;
    lib = await factory({
      print() {},
      printErr() {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
          (failure) => self.postMessage({ failed: { why: 'unstarted', error: String(failure) } }));
        return {};
      },
    });
  } catch (failure) {
    self.postMessage({ failed: { why: 'glue', error: String(failure) } });
    return;
  }
  try {
    read(lib, new Uint8Array(bytes), limit, maxEntries);
  } catch (failure) {
    // Memory ran out in libarchive, or it broke off: the archive is not read.
    self.postMessage({ failed: { why: 'broken', error: String(failure) } });
  }
};

function read(lib, bytes, limit, maxEntries) {
  const open = lib.cwrap('archive_open', 'number', ['number', 'number', 'string', 'string']);
  const errorText = lib.cwrap('archive_error_string', 'string', ['number']);
  const stored = lib._malloc(bytes.length);
  if (stored === 0) throw new Error('no memory for the archive');
  lib.HEAPU8.set(bytes, stored);
  const archive = open(stored, bytes.length, null, 'en_US.UTF-8');
  const encrypted = () => lib._archive_read_has_encrypted_entries(archive) > 0;

  // The C string at `at` as libarchive gives it, read as UTF-8.
  const decoder = new TextDecoder();
  const text = (at) => {
    if (!at) return null;
    let end = at;
    while (lib.HEAPU8[end] !== 0) ++end;
    return decoder.decode(lib.HEAPU8.subarray(at, end));
  };

  // Whether the entry being read goes on past the size its header gave. libarchive's reading into
  // a buffer of its own does not say how much it wrote, so the buffer is marked before and looked
  // at after: the allocator takes back the block just given up, keeping its first bytes for its
  // own lists. A size past 4 GiB came as what is left over it, so an entry that goes on has at
  // least 4 GiB more, and fills the whole probe.
  const Probe = 4096, Kept = 64;
  const goesOn = () => {
    for (const mark of [0xa5, 0x5a]) {
      const before = lib._malloc(Probe);
      lib.HEAPU8.fill(mark, before, before + Probe);
      lib._free(before);
      const got = lib._get_filedata(archive, Probe);
      if (got <= 0) return false;
      const same = got === before && lib.HEAPU8.subarray(got + Kept, got + Probe).every((byte) => byte === mark);
      lib._free(got);
      if (got !== before) return false;
      if (!same) return true;
    }
    return false;
  };

  let met = 0, unpacked = 0;
  for (;;) {
    const entry = lib._get_next_entry(archive);
    if (entry === 0) {
      const error = errorText(archive);
      if (!error) self.postMessage({ end: true });
      else self.postMessage({ failed: { why: met === 0 ? 'start' : 'header', error, encrypted: encrypted() } });
      return;
    }
    if (++met > maxEntries) {
      self.postMessage({ failed: { why: 'entries' } });
      return;
    }
    const name = text(lib._archive_entry_pathname(entry)) ?? text(lib._archive_entry_pathname_utf8(entry)) ?? '';
    if (lib._archive_entry_is_encrypted(entry)) {
      self.postMessage({ failed: { why: 'encrypted', name } });
      return;
    }
    const type = lib._archive_entry_filetype(entry) & TypeMask;
    if (type === Directory) {
      self.postMessage({ entry: { name, kind: 'dir' } });
      continue;
    }
    if (type !== RegularFile) {
      self.postMessage({ entry: { name, kind: 'other' } });
      continue;
    }
    const size = lib._archive_entry_size(entry) >>> 0;
    if (size > limit - unpacked) {
      self.postMessage({ failed: { why: 'size', name } });
      return;
    }
    const data = new Uint8Array(size);
    let got = 0, damaged = false;
    while (got < size) {
      const step = Math.min(Chunk, size - got);
      const at = lib._get_filedata(archive, step);
      if (at <= 0) {
        damaged = true;
        break;
      }
      data.set(lib.HEAPU8.subarray(at, at + step), got);
      lib._free(at);
      got += step;
    }
    if (damaged && got === 0) {
      const error = errorText(archive);
      if (lib._archive_entry_is_encrypted(entry)) {
        self.postMessage({ failed: { why: 'encrypted', name } });
        return;
      }
      if (error && /nsupported|Unknown codec|nknown compression/.test(error)) {
        self.postMessage({ failed: { why: 'method', name, error } });
        return;
      }
    }
    if (!damaged && goesOn()) {
      self.postMessage({ failed: { why: 'huge', name } });
      return;
    }
    unpacked += size;
    self.postMessage({ entry: { name, kind: 'file', data, damaged } }, [data.buffer]);
  }
}

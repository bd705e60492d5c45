// A cabinet (CAB) checked before libarchive is let at it: its header, the folders' entries, each
// data block's header and the files' entries, as the format lays them out (little-endian).
#include "volume/formats/cabinet_check.h"

#include <algorithm>
#include <cstring>

#include "volume/formats/little_endian.h"

namespace magazin {

namespace {

constexpr std::size_t SearchBytes = 128 << 10;
constexpr std::size_t HeaderBytes = 36;
constexpr std::uint32_t MaxUnpackedBlock = 32768, MaxPackedBlock = 32768 + 6144;
constexpr std::uint32_t HasReserve = 4;
constexpr std::size_t MaxNameBytes = 256;  // as the format allows, the ending zero byte included

}  // namespace

// The test of readable matters: when ReadCabinetLayout gives up early, folder_sound holds only the
// folders reached. A readable cabinet without folders is sound, as all_of holds for an empty
// range.
bool CabinetLayout::Sound() const {
  return readable && std::all_of(folder_sound.begin(), folder_sound.end(), [](bool sound) { return sound; });
}

// With folder_sound {true, false} and files in folders 0, 1, 0, only index 0 is reachable: the
// third file's own folder is sound, but the second lies before it. A folder number past the table
// fails like a damaged folder.
bool CabinetLayout::Reachable(std::size_t index) const {
  if (!readable || index >= files.size()) return false;
  for (std::size_t i = 0; i <= index; ++i) {
    if (files[i].folder >= folder_sound.size() || !folder_sound[files[i].folder]) return false;
  }
  return true;
}

CabinetLayout ReadCabinetLayout(ByteSource& source) {
  CabinetLayout layout;
  std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), SearchBytes)));
  if (!ReadExactly(source, 0, head.size(), head.data())) return layout;
  std::size_t at = 0;
  // The four bytes after the signature must be zero too, so the bare letters MSCF do not count.
  // The bound is tested first, which also covers a source shorter than a header.
  for (;; ++at) {
    if (at + HeaderBytes > head.size()) return layout;  // no cabinet header
    if (std::memcmp(head.data() + at, "MSCF", 4) == 0 && Le32(head.data() + at + 4) == 0) break;
  }
  layout.found = true;
  const std::uint64_t size = source.Size();
  unsigned char header[HeaderBytes];
  if (!ReadExactly(source, at, HeaderBytes, header)) return layout;
  const std::uint64_t files_at = at + Le32(header + 16);
  const unsigned folders = Le16(header + 26), files = Le16(header + 28), flags = Le16(header + 30);
  std::uint64_t folder_at = at + HeaderBytes;
  unsigned folder_reserve = 0, block_reserve = 0;
  if ((flags & HasReserve) != 0) {
    // This overwrites the start of header, so the offset, counts and flags had to be taken out
    // above.
    if (!ReadExactly(source, folder_at, 4, header)) return layout;
    folder_reserve = header[2];
    block_reserve = header[3];
    folder_at += 4 + Le16(header);
  }
  // The names of the cabinets before and after this one, when it is part of a set.
  for (std::uint32_t bit : {1u, 2u}) {
    if ((flags & bit) == 0) continue;
    for (int strings = 0; strings < 2; ++strings) {
      unsigned char c = 1;
      while (c != 0) {
        if (!ReadExactly(source, folder_at++, 1, &c)) return layout;
      }
    }
  }
  for (unsigned folder = 0; folder < folders; ++folder, folder_at += 8 + folder_reserve) {
    unsigned char entry[8];
    if (!ReadExactly(source, folder_at, 8, entry)) return layout;
    std::uint64_t block_at = at + Le32(entry);
    const unsigned blocks = Le16(entry + 4);
    const bool stored = (Le16(entry + 6) & 0x0F) == 0;
    bool sound = true;
    // The next block's place follows from this one's packed size, so the walk stops at the first
    // bad block. That marks only this folder; the others are still checked.
    for (unsigned block = 0; block < blocks && sound; ++block) {
      unsigned char data[8];
      if (!ReadExactly(source, block_at, 8, data)) {
        sound = false;
        break;
      }
      const std::uint32_t packed = Le16(data + 4), unpacked = Le16(data + 6);
      if (packed > MaxPackedBlock || unpacked > MaxUnpackedBlock || (stored && packed != unpacked)) sound = false;
      block_at += 8 + block_reserve + packed;
      // Only block headers are read, so cut-off data shows here: a block at 100 with 500 packed
      // bytes and no reserve ends at 608, which fits a source of 608 bytes but not one of 607.
      if (block_at > size) sound = false;
    }
    layout.folder_sound.push_back(sound);
  }
  std::uint64_t file_at = files_at;
  for (unsigned file = 0; file < files; ++file) {
    unsigned char entry[16];
    if (!ReadExactly(source, file_at, sizeof entry, entry)) return layout;
    std::string name;
    for (file_at += sizeof entry;; ++file_at) {
      unsigned char c = 0;
      // A name of 255 bytes and its zero passes; once 256 are taken, even a zero comes too late.
      if (!ReadExactly(source, file_at, 1, &c) || name.size() == MaxNameBytes) return layout;
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    ++file_at;
    layout.files.push_back({std::move(name), Le16(entry + 8)});
  }
  layout.readable = true;
  return layout;
}

}  // namespace magazin

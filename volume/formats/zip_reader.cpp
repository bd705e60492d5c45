// ZIP archives: the end of central directory record at the end of the file (and, for big ones,
// the ZIP64 records before it) points to the central directory, one entry per file with its
// method, sizes, CRC-32 and where its local header is; the packed bytes follow that header.
// All numbers are little-endian.
#include "volume/formats/zip_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "volume/formats/checked_entry.h"
#include "volume/formats/inflate_decoder.h"
#include "volume/formats/little_endian.h"
#include "volume/formats/raw_inflate.h"

namespace magazin {

namespace {

constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t SplitSignature = 0x08074b50;

constexpr std::size_t EndBytes = 22;
constexpr std::size_t MaxCommentBytes = 0xFFFF;
constexpr std::size_t Zip64LocatorBytes = 20;
constexpr std::size_t Zip64EndBytes = 56;
constexpr std::size_t CentralBytes = 46;
constexpr std::size_t LocalBytes = 30;

constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;
constexpr std::uint16_t Deflate64 = 9;
constexpr unsigned EncryptedFlag = 0x0001;
constexpr std::uint16_t Zip64ExtraId = 0x0001;

constexpr unsigned MadeOnUnix = 3;      // the high byte of "version made by"
constexpr std::uint32_t UnixTypeMask = 0170000;
constexpr std::uint32_t UnixRegular = 0100000;
constexpr std::uint32_t UnixDirectory = 0040000;
constexpr std::uint32_t DosDirectory = 0x10;

constexpr std::size_t InputChunk = 16 << 10;
constexpr std::size_t CentralWindow = 64 << 10;


// Reads a range of the source through a window, so that a central directory of many entries
// costs a few reads rather than two for each entry.
class WindowedReader {
 public:
  explicit WindowedReader(ByteSource& source) : source_(source) {}

  // The `size` bytes at `offset`, valid up to the next call; nothing when they are not all there.
  const unsigned char* At(std::uint64_t offset, std::size_t size) {
    static const unsigned char nothing = 0;
    if (size == 0) return offset <= source_.Size() ? &nothing : nullptr;
    if (offset >= start_ && size <= window_.size() && offset - start_ <= window_.size() - size) {
      return window_.data() + (offset - start_);
    }
    if (offset > source_.Size() || size > source_.Size() - offset) return nullptr;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max(size, CentralWindow), source_.Size() - offset));
    window_.resize(wanted);
    if (!ReadExactly(source_, offset, wanted, window_.data())) {
      window_.clear();
      return nullptr;
    }
    start_ = offset;
    return window_.data();
  }

 private:
  ByteSource& source_;
  std::vector<unsigned char> window_;
  std::uint64_t start_ = 0;
};

// Where the central directory is, as the end records give it.
struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;   // as recorded
  std::uint64_t end_at = 0;   // where the record after it (ZIP64 or not) starts in the file
};

enum class Found { Yes, NotZip, Lies, Piece };

// The end of central directory record: the last one whose comment ends the file, searched for
// backwards over the longest comment it may have. Bytes that merely hold its signature further
// up (an archive inside a tar, a stray match) are no ZIP.
Found FindDirectory(ByteSource& source, Directory& directory) {
  const std::uint64_t size = source.Size();
  if (size < EndBytes) return Found::NotZip;
  // Nearly every archive has a short comment or none: its last kilobyte is read first, and the
  // longest tail only when the record is not in it.
  std::vector<unsigned char> tail;
  std::uint64_t tail_start = 0;
  std::size_t at = 0;
  bool found = false;
  for (std::size_t longest : {EndBytes + 1024, EndBytes + MaxCommentBytes}) {
    const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, longest));
    if (tail_size <= tail.size()) break;
    tail.resize(tail_size);
    tail_start = size - tail_size;
    if (!ReadExactly(source, tail_start, tail_size, tail.data())) return Found::NotZip;
    for (at = tail_size - EndBytes;; --at) {
      if (Le32(tail.data() + at) == EndSignature && at + EndBytes + Le16(tail.data() + at + 20) == tail_size) {
        found = true;
        break;
      }
      if (at == 0) break;
    }
    if (found) break;
  }
  if (!found) return Found::NotZip;
  const unsigned char* end = tail.data() + at;
  // The last piece of an archive split over several disks or files, which does not start with
  // the first entry as a whole archive (one whose disk numbers are damaged) does.
  if (Le16(end + 4) != 0 || Le16(end + 6) != 0) {
    unsigned char start[4];
    const bool whole = ReadExactly(source, 0, sizeof start, start) && Le32(start) == LocalSignature;
    return whole ? Found::NotZip : Found::Piece;
  }
  directory.entries = Le16(end + 10);
  directory.size = Le32(end + 12);
  directory.offset = Le32(end + 16);
  directory.end_at = tail_start + at;

  const bool zip64 = directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF;
  if (zip64 && directory.end_at >= Zip64LocatorBytes) {
    unsigned char locator[Zip64LocatorBytes];
    const std::uint64_t locator_at = directory.end_at - Zip64LocatorBytes;
    if (ReadExactly(source, locator_at, sizeof locator, locator) && Le32(locator) == Zip64LocatorSignature) {
      // The record is where the locator says, or, in an archive behind other bytes, right before
      // the locator.
      unsigned char record[Zip64EndBytes];
      std::uint64_t record_at = Le64(locator + 8);
      if (!ReadExactly(source, record_at, sizeof record, record) || Le32(record) != Zip64EndSignature) {
        if (locator_at < Zip64EndBytes) return Found::Lies;
        record_at = locator_at - Zip64EndBytes;
        if (!ReadExactly(source, record_at, sizeof record, record) || Le32(record) != Zip64EndSignature) {
          return Found::Lies;
        }
      }
      directory.entries = Le64(record + 32);
      directory.size = Le64(record + 40);
      directory.offset = Le64(record + 48);
      directory.end_at = record_at;
    }
  }
  return Found::Yes;
}

struct Entry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;   // in the file
  EntryKind kind = EntryKind::File;
  std::uint16_t dos_time = 0, dos_date = 0;  // when it was last changed, as DOS stamps a file
};

// A DOS date and time stamp (local time, two-second steps, years from 1980) as seconds since
// 1970, taken as UTC: what orders issues by date needs no time zone.
std::int64_t DosStampSeconds(std::uint16_t date, std::uint16_t time) {
  const int year = 1980 + (date >> 9), month = std::clamp((date >> 5) & 15, 1, 12), day = std::max(date & 31, 1);
  // Days from 1970-01-01 to the date, by the civil calendar's rule for counting days.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400, year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
  return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
}

// Replaces the sizes and the offset whose 32-bit fields are full by the 64-bit values of the
// ZIP64 extra field, in the order they come there. False when the field is missing or short.
bool TakeZip64Extra(const unsigned char* extra, std::size_t size, std::uint32_t packed32, std::uint32_t size32,
                    std::uint32_t offset32, Entry& entry) {
  const bool need_size = size32 == 0xFFFFFFFF, need_packed = packed32 == 0xFFFFFFFF,
             need_offset = offset32 == 0xFFFFFFFF;
  if (!need_size && !need_packed && !need_offset) return true;
  for (std::size_t at = 0; at + 4 <= size;) {
    const std::size_t field_size = Le16(extra + at + 2);
    if (field_size > size - at - 4) return false;
    if (Le16(extra + at) == Zip64ExtraId) {
      const unsigned char* field = extra + at + 4;
      std::size_t used = 0;
      auto next = [&](std::uint64_t& value) {
        if (used + 8 > field_size) return false;
        value = Le64(field + used);
        used += 8;
        return true;
      };
      return (!need_size || next(entry.size)) && (!need_packed || next(entry.packed_size)) &&
             (!need_offset || next(entry.local_offset));
    }
    at += 4 + field_size;
  }
  return false;
}

// One entry's bytes, unpacked as they are read; its CRC-32 and size are checked at its end.
class ZipFile final : public CheckedEntry {
 public:
  ZipFile(std::shared_ptr<ByteSource> source, const Entry& entry, std::uint64_t data_at)
      : CheckedEntry(entry.size, Check::Crc32, entry.crc), source_(std::move(source)), method_(entry.method),
        packed_size_(entry.packed_size), data_at_(data_at) {}
  // False when no inflater could be started.
  bool Start() {
    if (method_ == Deflate64) {
      inflate64_ = std::make_unique<InflateDecoder>(source_, data_at_, packed_size_, true);
      return true;
    }
    if (method_ != Deflated) return true;
    inflate_ = StartRawInflate();
    if (!inflate_) return false;
    input_.resize(InputChunk);
    return true;
  }

 private:
  bool Unpack(char* buffer, std::size_t size) override {
    if (method_ == Stored) {
      // The stored bytes lie in the packed range: more of them than that is damage.
      if (consumed_ + size > packed_size_) return false;
      const std::ptrdiff_t got = source_->ReadAt(data_at_ + consumed_, buffer, size);
      consumed_ += size;
      return got == static_cast<std::ptrdiff_t>(size);
    }
    if (inflate64_) return inflate64_->Decode(buffer, size) == static_cast<std::ptrdiff_t>(size);
    std::size_t left = size;
    return Inflate(buffer, left) && left == 0;
  }

  // The deflate data ends with the entry's last byte, not later.
  bool EndsHere() override {
    if (method_ == Stored) return true;
    char beyond = 0;
    if (inflate64_) return inflate64_->Decode(&beyond, 1) == 0 && inflate64_->Ended();
    std::size_t left = 1;
    return Inflate(&beyond, left) && left == 1 && ended_;
  }

  void Release() override {
    inflate_.reset();
    inflate64_.reset();
  }

  // Inflates into `output` until it is full or the deflate data ends; false on damage.
  bool Inflate(char* output, std::size_t& output_left) {
    while (output_left > 0 && !ended_) {
      if (input_left_ == 0 && consumed_ < packed_size_) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(InputChunk, packed_size_ - consumed_));
        if (source_->ReadAt(data_at_ + consumed_, reinterpret_cast<char*>(input_.data()), chunk) !=
            static_cast<std::ptrdiff_t>(chunk)) {
          return false;
        }
        consumed_ += chunk;
        input_at_ = input_.data();
        input_left_ = chunk;
      }
      // With all packed bytes taken, the inflater may still hold output for them: it is called on
      // without input, and when it can make no progress the packed bytes ended before the deflate
      // data did.
      const RawInflate::Step step = inflate_->Run(input_at_, input_left_, consumed_ == packed_size_, output, output_left);
      if (step == RawInflate::Step::End) {
        ended_ = true;
      } else if (step != RawInflate::Step::More) {
        return false;
      }
    }
    return true;
  }

  std::shared_ptr<ByteSource> source_;
  std::uint16_t method_;
  std::uint64_t packed_size_, data_at_;
  std::unique_ptr<RawInflate> inflate_;
  std::unique_ptr<InflateDecoder> inflate64_;
  std::vector<unsigned char> input_;
  const unsigned char* input_at_ = nullptr;
  std::size_t input_left_ = 0;
  std::uint64_t consumed_ = 0;
  bool ended_ = false;
};

// Opens an entry: its local header is read only now, for where its data starts.
std::unique_ptr<VolumeFile> OpenEntry(const std::shared_ptr<ByteSource>& source, const Entry& entry, int& error) {
  error = volume_error::ReadFailed;
  unsigned char local[LocalBytes];
  if (!ReadExactly(*source, entry.local_offset, sizeof local, local) || Le32(local) != LocalSignature) return nullptr;
  const std::uint64_t data_at = entry.local_offset + LocalBytes + Le16(local + 26) + Le16(local + 28);
  if (data_at > source->Size() || entry.packed_size > source->Size() - data_at) return nullptr;
  auto file = std::make_unique<ZipFile>(source, entry, data_at);
  if (!file->Start()) return nullptr;
  error = 0;
  return file;
}

// The kind of entry, from its name and, where the archive was made on Unix, its mode.
EntryKind KindOf(const std::string& name, unsigned made_by, std::uint32_t external) {
  if (made_by == MadeOnUnix) {
    const std::uint32_t type = (external >> 16) & UnixTypeMask;
    if (type == UnixDirectory) return EntryKind::Directory;
    // Links, devices, FIFOs; 0 is what archivers write that keep no mode.
    if (type != 0 && type != UnixRegular) return EntryKind::Other;
  }
  if (name.back() == '/' || name.back() == '\\') return EntryKind::Directory;
  if (made_by != MadeOnUnix && (external & DosDirectory) != 0) return EntryKind::Directory;
  return EntryKind::File;
}

}  // namespace

ReadResult ReadZip(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  const std::string archive_named = "Das Archiv " + name_for_messages;
  const std::string unreadable = archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
  const std::uint64_t file_size = source->Size();

  const std::string piece =
      archive_named + " ist ein Teil eines mehrteiligen Archivs; magazin liest nur Archive aus einem Stück.";
  Directory directory;
  switch (FindDirectory(*source, directory)) {
    case Found::NotZip: {
      // The first piece of a split archive starts with the split marker before its first entry.
      unsigned char start[8];
      if (ReadExactly(*source, 0, sizeof start, start) && Le32(start) == SplitSignature && Le32(start + 4) == LocalSignature) {
        return piece;
      }
      return std::nullopt;
    }
    case Found::Lies: return unreadable;
    case Found::Piece: return piece;
    case Found::Yes: break;
  }
  // The count the archive declares is believed only as far as the listing's cap.
  if (directory.entries > MemoryTree::MaxEntries) {
    return archive_named + " ist zu groß für magazin: mehr als " + std::to_string(MemoryTree::MaxEntries) +
           " Einträge.";
  }
  if (directory.size > directory.end_at) return unreadable;
  // The directory ends where the end records start; offsets in an archive behind other bytes (a
  // self-extractor's program) are short by those bytes.
  const std::uint64_t directory_at = directory.end_at - directory.size;
  if (directory.offset > directory_at) return unreadable;
  const std::uint64_t shift = directory_at - directory.offset;
  if (directory.entries > directory.size / CentralBytes) return unreadable;

  WindowedReader reader(*source);
  if (directory.entries > 0) {
    const unsigned char* first = reader.At(directory_at, 4);
    // Bytes that only end like a ZIP: no directory where the end record points.
    if (first == nullptr || Le32(first) != CentralSignature) return std::nullopt;
  }

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(directory.entries, MemoryTree::MaxEntries + 1)));
  bool left_to_libarchive = false;
  std::uint64_t at = directory_at;
  const std::uint64_t directory_end = directory_at + directory.size;
  for (std::uint64_t index = 0; index < directory.entries; ++index) {
    if (directory_end - at < CentralBytes) return unreadable;
    const unsigned char* fixed = reader.At(at, CentralBytes);
    if (fixed == nullptr || Le32(fixed) != CentralSignature) return unreadable;
    const unsigned made_by = fixed[5];
    const unsigned flags = Le16(fixed + 8);
    Entry entry;
    entry.method = static_cast<std::uint16_t>(Le16(fixed + 10));
    entry.dos_time = static_cast<std::uint16_t>(Le16(fixed + 12));
    entry.dos_date = static_cast<std::uint16_t>(Le16(fixed + 14));
    entry.crc = Le32(fixed + 16);
    const std::uint32_t packed32 = Le32(fixed + 20), size32 = Le32(fixed + 24), offset32 = Le32(fixed + 42);
    entry.packed_size = packed32;
    entry.size = size32;
    entry.local_offset = offset32;
    const std::uint32_t external = Le32(fixed + 38);
    const std::size_t name_size = Le16(fixed + 28), extra_size = Le16(fixed + 30), comment_size = Le16(fixed + 32);
    const std::size_t variable = name_size + extra_size + comment_size;
    if (directory_end - at - CentralBytes < variable) return unreadable;
    if (name_size > MemoryTree::MaxNameBytes) {
      return archive_named + " ist zu groß für magazin: ein Name mit mehr als " +
             std::to_string(MemoryTree::MaxNameBytes) + " Zeichen.";
    }
    const unsigned char* names = reader.At(at + CentralBytes, name_size + extra_size);
    if (names == nullptr) return unreadable;
    entry.name.assign(reinterpret_cast<const char*>(names), name_size);
    if (!TakeZip64Extra(names + name_size, extra_size, packed32, size32, offset32, entry)) return unreadable;
    at += CentralBytes + variable;

    // Methods other than these three (Shrink, Reduce, Implode, bzip2, LZMA, ...) and
    // encryption are left to the libarchive reader, which bids after this one and names them in
    // its message: once the directory has been read through, this reader declines the archive.
    if ((flags & EncryptedFlag) != 0 || (entry.method != Stored && entry.method != Deflated && entry.method != Deflate64)) {
      left_to_libarchive = true;
    }
    if (entry.name.empty()) continue;
    entry.kind = KindOf(entry.name, made_by, external);
    if (entry.kind == EntryKind::File) {
      // Names and sizes that lead past the file are a directory that lies.
      if (entry.local_offset > std::numeric_limits<std::uint64_t>::max() - shift) return unreadable;
      entry.local_offset += shift;
      if (entry.local_offset > file_size || file_size - entry.local_offset < LocalBytes ||
          entry.packed_size > file_size - entry.local_offset - LocalBytes) {
        return unreadable;
      }
    }
    entries.push_back(std::move(entry));
  }
  if (left_to_libarchive) return std::nullopt;

  auto tree = std::make_unique<MemoryTree>();
  for (Entry& entry : entries) {
    bool added = true;
    switch (entry.kind) {
      case EntryKind::Directory: added = tree->AddDirectory(entry.name); break;
      case EntryKind::Other: added = tree->AddOther(entry.name); break;
      case EntryKind::File: {
        const std::string name = entry.name;
        const std::int64_t modified = DosStampSeconds(entry.dos_date, entry.dos_time);
        added = tree->AddFile(
            name, [source, entry = std::move(entry)](int& error) { return OpenEntry(source, entry, error); }, modified);
        break;
      }
    }
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

}  // namespace magazin

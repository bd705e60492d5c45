// Archives read through libarchive: the listing, and each file of the tree reading the archive up
// to its entry and unpacking only as far as it is read.
#include "volume/formats/archive_reader.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "volume/formats/cabinet_check.h"
#include "volume/formats/libarchive_errors.h"
#include "volume/formats/libarchive_reading.h"
#include "volume/formats/needs_libarchive.h"
#include "volume/formats/seven_zip_check.h"
#include "volume/path_parts.h"

namespace magazin {

namespace {

// Packed and solid archives are unpacked as they are passed over, even to list them: a listing
// that needs more than this is taken for a bomb rather than an issue.
constexpr std::uint64_t MaxUnpackedForListing = std::uint64_t{4} << 30;
// While a stream (packed tar, solid 7z, RAR, CAB) is listed, files up to this size are kept as
// they are passed, up to the total below, so that opening them costs no further pass.
constexpr std::uint64_t MaxKeptEntry = std::uint64_t{1} << 20;
constexpr std::uint64_t MaxKeptBytes = std::uint64_t{32} << 20;

bool TakesAnyBytes(int format) {
  const int base = format & ARCHIVE_FORMAT_BASE_MASK;
  return base == ARCHIVE_FORMAT_RAW || base == ARCHIVE_FORMAT_EMPTY || base == ARCHIVE_FORMAT_MTREE;
}

// Formats whose entries are passed over by unpacking them (solid blocks, packed folders).
bool PassingUnpacks(int format) {
  const int base = format & ARCHIVE_FORMAT_BASE_MASK;
  return base == ARCHIVE_FORMAT_7ZIP || base == ARCHIVE_FORMAT_RAR || base == ARCHIVE_FORMAT_RAR_V5 ||
         base == ARCHIVE_FORMAT_CAB;
}

bool ArchiveSaysEncrypted(struct archive* archive) { return Lib().archive_read_has_encrypted_entries(archive) > 0; }

// The reading an entry file left behind when it was closed, and the entry it stands at: an
// entry further on is reached from there, not from the archive's start, so that files opened
// in the order they are stored cost one pass over the archive between them.
struct ReadingsKept {
  std::unique_ptr<ArchiveReading> reading;
  std::size_t index = 0;
};

// An open entry, unpacked as it is read.
class EntryFile final : public VolumeFile {
 public:
  EntryFile(std::unique_ptr<ArchiveReading> reading, std::size_t index, std::shared_ptr<ReadingsKept> kept)
      : reading_(std::move(reading)), index_(index), kept_(std::move(kept)) {}
  ~EntryFile() override {
    if (!failed_) {
      kept_->reading = std::move(reading_);
      kept_->index = index_;
    }
  }
  EntryFile(const EntryFile&) = delete;
  EntryFile& operator=(const EntryFile&) = delete;

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    if (failed_) return -1;
    if (size == 0) return 0;
    const la_ssize_t got = Lib().archive_read_data(reading_->Get(), buffer, size);
    if (got < 0) {
      failed_ = true;  // a bad CRC, damaged packed data, a short archive: it stays failed
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }

 private:
  std::unique_ptr<ArchiveReading> reading_;
  std::size_t index_;
  std::shared_ptr<ReadingsKept> kept_;
  bool failed_ = false;
};

// Reads the archive up to entry `index`, which must still have the name it was listed by: from
// the reading kept when it stands before the entry, else anew from the start.
std::unique_ptr<VolumeFile> OpenEntry(const std::shared_ptr<ByteSource>& source,
                                      const std::shared_ptr<ReadingsKept>& kept, std::size_t index,
                                      const std::string& name, int& error) {
  error = volume_error::ReadFailed;
  const Utf8Names names;
  std::unique_ptr<ArchiveReading> reading;
  std::size_t at = 0;
  if (kept->reading && kept->index < index) {
    reading = std::move(kept->reading);
    at = kept->index + 1;
  } else {
    reading = std::make_unique<ArchiveReading>(source);
    if (!reading->Open()) return nullptr;
  }
  struct archive_entry* entry = nullptr;
  for (; at <= index; ++at) {
    const int status = Lib().archive_read_next_header(reading->Get(), &entry);
    if (status < ARCHIVE_WARN || status == ARCHIVE_RETRY) return nullptr;
  }
  if (EntryName(entry) != name) return nullptr;
  error = 0;
  return std::make_unique<EntryFile>(std::move(reading), index, kept);
}


// A file kept whole while the archive was listed: its bytes, then, where its data were damaged,
// the read error, as a bad disk gives it.
class KeptFile final : public VolumeFile {
 public:
  KeptFile(std::shared_ptr<const std::vector<char>> bytes, bool damaged) : bytes_(std::move(bytes)), damaged_(damaged) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_->size() - at_);
    if (count == 0 && size > 0 && damaged_) return -1;
    std::copy_n(bytes_->data() + at_, count, buffer);
    at_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::shared_ptr<const std::vector<char>> bytes_;
  bool damaged_;
  std::size_t at_ = 0;
};

// Where a stored name puts its entry in the tree, as one string.
std::string TreeKey(std::string_view name) {
  std::string key;
  for (const std::string& part : FoldedPath(name)) key.append(part).push_back('/');
  return key;
}

// Whether a packed stream breaks off or is damaged within the first bytes it unpacks to.
bool PackingBroken(const std::shared_ptr<ByteSource>& source) {
  constexpr std::uint64_t Probed = std::uint64_t{16} << 20;
  ArchiveReading reading(source);
  // Too short for the unpacker to know it: broken as well.
  if (!reading.Open(true) || Lib().archive_filter_code(reading.Get(), 0) == ARCHIVE_FILTER_NONE) return true;
  struct archive_entry* entry = nullptr;
  if (Lib().archive_read_next_header(reading.Get(), &entry) != ARCHIVE_OK) return true;
  std::vector<char> block(BlockBytes);
  for (std::uint64_t unpacked = 0; unpacked < Probed;) {
    const la_ssize_t got = Lib().archive_read_data(reading.Get(), block.data(), block.size());
    if (got < 0) return true;
    if (got == 0) return false;
    unpacked += static_cast<std::uint64_t>(got);
  }
  return false;
}

// Why bytes that libarchive would not start on, or found no entry in, are still an archive's;
// nothing when they are no archive.
ReadResult NotStarted(const std::shared_ptr<ByteSource>& source, const std::string& name) {
  const std::string format = FormatNeedingLibarchive(*source);
  if (format.empty()) return std::nullopt;
  if (PackedStream(*source)) {
    if (!PackingBroken(source)) return std::nullopt;  // whole, and no archive inside
    return "Das Archiv " + name + " ist " + format + ", aber abgeschnitten oder beschädigt.";
  }
  return "Das Archiv " + name + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
}

// A cabinet with data blocks libarchive cannot be made to pass over: listed from its own file
// entries; a file libarchive can reach without passing over a damaged block opens through it, the
// others fail to open with the read error, as on a bad disk.
ReadResult UnsoundCabinet(const std::shared_ptr<ByteSource>& source, CabinetLayout layout,
                          const std::string& archive_named) {
  auto tree = std::make_unique<MemoryTree>();
  auto kept = std::make_shared<ReadingsKept>();
  for (std::size_t index = 0; index < layout.files.size(); ++index) {
    // libarchive names a cabinet's files with '/' between directories.
    std::string name = layout.files[index].name;
    std::replace(name.begin(), name.end(), '\\', '/');
    bool added = true;
    if (layout.Reachable(index)) {
      added = tree->AddFile(
          name, [source, kept, index, name](int& error) { return OpenEntry(source, kept, index, name, error); });
    } else {
      added = tree->AddFile(name, [](int& error) -> std::unique_ptr<VolumeFile> {
        error = volume_error::ReadFailed;
        return nullptr;
      });
    }
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

bool AllZero(ByteSource& source) {
  char block[4096];
  const std::ptrdiff_t got = source.ReadAt(0, block, sizeof block);
  return got > 0 && std::all_of(block, block + got, [](char c) { return c == 0; });
}

}  // namespace

ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  if (LoadLibarchive() == nullptr) {
    const std::string format = FormatNeedingLibarchive(*source);
    if (format.empty()) return std::nullopt;
    return "Das Archiv " + name_for_messages + " ist " + format +
           "; magazin liest es mit der Bibliothek libarchive, die hier nicht installiert ist.";
  }
  const Utf8Names names;
  const std::string archive_named = "Das Archiv " + name_for_messages;
  if (std::optional<std::string> refused = SevenZipBeyondCaps(*source, archive_named)) return std::move(*refused);
  ArchiveReading reading(source);
  if (!reading.Open()) return NotStarted(source, name_for_messages);
  struct archive* archive = reading.Get();

  auto tree = std::make_unique<MemoryTree>();
  auto kept = std::make_shared<ReadingsKept>();
  std::string last_name;
  std::uint64_t passed_sizes = 0;  // of entries passed over by unpacking them (solid blocks, folders)
  std::uint64_t kept_bytes = 0;
  // The regular files listed so far, by their place in the tree, which a hard link names.
  struct Listed {
    std::size_t index;
    std::string name;
  };
  std::unordered_map<std::string, Listed> files;
  for (std::size_t index = 0;; ++index) {
    struct archive_entry* entry = nullptr;
    const int status = Lib().archive_read_next_header(archive, &entry);
    const int format = Lib().archive_format(archive);
    const bool packed = Lib().archive_filter_code(archive, 0) != ARCHIVE_FILTER_NONE;
    // Bytes no archive format took are left to others, unless they are packed and the packing
    // itself is cut off or damaged, or they start as an archive does.
    if (index == 0 && (format == 0 || TakesAnyBytes(format))) return NotStarted(source, name_for_messages);
    if (index == 0 && (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_CAB) {
      CabinetLayout layout = ReadCabinetLayout(*source);
      if (layout.found && !layout.readable) {
        return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
      }
      if (layout.found && !layout.Sound()) return UnsoundCabinet(source, std::move(layout), archive_named);
    }
    if (status == ARCHIVE_EOF) {
      if (index == 0 && !packed && AllZero(*source)) {
        return "Die Datei " + name_for_messages + " enthält nur Nullbytes: sie ist leer, kein Archiv und kein Abbild.";
      }
      break;
    }
    // A header libarchive had to pass over (ARCHIVE_RETRY: a tar header whose checksum is wrong)
    // is damage too, not an entry to skip.
    if (status < ARCHIVE_WARN || status == ARCHIVE_RETRY) {
      if (ArchiveSaysEncrypted(archive)) return archive_named + " ist verschlüsselt.";
      if (last_name.empty()) return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
      return archive_named + " ist beschädigt: nach " + last_name + " ist es nicht lesbar.";
    }

    // The next header is reached by passing over this entry's data: where that means unpacking
    // it, its size counts before it is passed, so that a bomb is refused without unpacking it. In
    // a packed stream the headers and data unpacked so far count as well.
    const bool passing_unpacks = packed || PassingUnpacks(format);
    const std::uint64_t size = Lib().archive_entry_size_is_set(entry) && Lib().archive_entry_size(entry) > 0
                                   ? static_cast<std::uint64_t>(Lib().archive_entry_size(entry))
                                   : 0;
    if (PassingUnpacks(format)) passed_sizes += size;
    const std::uint64_t unpacked =
        packed ? static_cast<std::uint64_t>(std::max<la_int64_t>(Lib().archive_filter_bytes(archive, 0), 0)) + size
               : passed_sizes;
    if (unpacked > MaxUnpackedForListing) {
      return archive_named + " ist zu groß für magazin: mehr als " + std::to_string(MaxUnpackedForListing >> 30) +
             " GiB wären zu entpacken, nur um seine Einträge aufzuzählen.";
    }

    const std::string name = EntryName(entry);
    if (!FoldedPath(name).empty()) last_name = name;
    if (Lib().archive_entry_is_encrypted(entry))
      return archive_named + " lässt sich nicht lesen: " + name + " ist verschlüsselt.";

    bool added = true;
    const mode_t type = Lib().archive_entry_filetype(entry);
    const char* hardlink = Lib().archive_entry_hardlink(entry);
    if (type == AE_IFDIR) {
      added = tree->AddDirectory(name);
    } else if (hardlink != nullptr) {
      // A hard link opens the file it links to, when that came before it in the archive.
      if (auto found = files.find(TreeKey(hardlink)); found != files.end()) {
        const std::size_t target_index = found->second.index;
        const std::string target = found->second.name;
        added = tree->AddFile(name, [source, kept, target_index, target](int& error) {
          return OpenEntry(source, kept, target_index, target, error);
        });
      } else {
        added = tree->AddOther(name);
      }
    } else if (type == AE_IFREG) {
      // The first bytes tell whether libarchive can unpack the entry at all: an archive with an
      // entry nothing here reads is refused whole, naming the entry and its method. Small files
      // of a stream are kept whole as they are passed.
      const bool keep = passing_unpacks && size <= MaxKeptEntry && kept_bytes + size <= MaxKeptBytes;
      std::vector<char> bytes(keep ? static_cast<std::size_t>(size) + 1 : 1);
      std::size_t got = 0;
      bool damaged = false;
      while (got < bytes.size()) {
        const la_ssize_t read = Lib().archive_read_data(archive, bytes.data() + got, bytes.size() - got);
        if (read < 0) {
          damaged = true;
          break;
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
        if (!keep) break;
      }
      if (damaged && got == 0) {
        if (Lib().archive_entry_is_data_encrypted(entry)) {
          return archive_named + " lässt sich nicht lesen: " + name + " ist verschlüsselt.";
        }
        if (std::string method = UnreadableMethod(Lib().archive_error_string(archive)); !method.empty()) {
          return archive_named + " lässt sich nicht lesen: " + name + " ist " + method +
                 " gepackt, das magazin nicht entpacken kann.";
        }
        // Otherwise the entry is damaged: opening it gives the read error, as a bad disk would.
      }
      if (keep && got <= size) {
        bytes.resize(got);
        kept_bytes += got;
        auto shared = std::make_shared<const std::vector<char>>(std::move(bytes));
        added = tree->AddFile(name, [shared, damaged](int& error) -> std::unique_ptr<VolumeFile> {
          error = 0;
          return std::make_unique<KeptFile>(shared, damaged);
        });
      } else {
        added = tree->AddFile(
            name, [source, kept, index, name](int& error) { return OpenEntry(source, kept, index, name, error); });
      }
      if (added) files.emplace(TreeKey(name), Listed{index, name});
    } else {
      added = tree->AddOther(name);  // links, devices, FIFOs: listed, never opened
    }
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

}  // namespace magazin

// Archives read through libarchive, fed from a byte source by callbacks; each file of the tree
// reads the archive up to its entry and unpacks only as far as it is read.
#include "volume/formats/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "volume/formats/cabinet_check.h"
#include "volume/formats/libarchive_calls.h"
#include "volume/formats/libarchive_errors.h"

namespace magazin {

namespace {

// Only called once ReadLibarchive has found the library.
const Libarchive& Lib() { return *LoadLibarchive(); }

constexpr std::size_t BlockBytes = 64 << 10;
// Packed and solid archives are unpacked as they are passed over, even to list them: a listing
// that needs more than this is taken for a bomb rather than an issue.
constexpr std::uint64_t MaxUnpackedForListing = std::uint64_t{4} << 30;

// One reading of an archive from its start, libarchive pulling the bytes from the source.
class ArchiveReading {
 public:
  explicit ArchiveReading(std::shared_ptr<ByteSource> source) : source_(std::move(source)), block_(BlockBytes) {}
  ~ArchiveReading() {
    if (archive_ != nullptr) Lib().archive_read_free(archive_);
  }
  ArchiveReading(const ArchiveReading&) = delete;
  ArchiveReading& operator=(const ArchiveReading&) = delete;

  // False when libarchive could not start on the bytes at all.
  bool Open() {
    archive_ = Lib().archive_read_new();
    if (archive_ == nullptr) return false;
    Lib().archive_read_support_filter_all(archive_);
    // Every format libarchive bids with; the ones that take any bytes at all (raw, empty, mtree)
    // are turned away once the bidding has chosen them.
    Lib().archive_read_support_format_all(archive_);
    Lib().archive_read_set_read_callback(archive_, &ReadBlock);
    Lib().archive_read_set_skip_callback(archive_, &Skip);
    Lib().archive_read_set_seek_callback(archive_, &Seek);
    Lib().archive_read_set_callback_data(archive_, this);
    return Lib().archive_read_open1(archive_) == ARCHIVE_OK;
  }

  struct archive* Get() const {
    return archive_;
  }

 private:
  static la_ssize_t ReadBlock(struct archive* archive, void* data, const void** block) {
    auto* self = static_cast<ArchiveReading*>(data);
    const std::ptrdiff_t got = self->source_->ReadAt(self->at_, self->block_.data(), self->block_.size());
    if (got < 0) {
      Lib().archive_set_error(archive, EIO, "read failed");
      return ARCHIVE_FATAL;
    }
    self->at_ += static_cast<std::uint64_t>(got);
    *block = self->block_.data();
    return got;
  }

  static la_int64_t Skip(struct archive*, void* data, la_int64_t request) {
    auto* self = static_cast<ArchiveReading*>(data);
    const std::uint64_t size = self->source_->Size();
    if (request <= 0 || self->at_ >= size) return 0;
    const std::uint64_t step = std::min(static_cast<std::uint64_t>(request), size - self->at_);
    self->at_ += step;
    return static_cast<la_int64_t>(step);
  }

  static la_int64_t Seek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<ArchiveReading*>(data);
    const auto size = static_cast<la_int64_t>(self->source_->Size());
    la_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<la_int64_t>(self->at_);
    if (whence == SEEK_END) base = size;
    // Offsets from a damaged archive may be anything: nothing before the start, nothing that
    // overflows; past the end reads give nothing.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base)) return ARCHIVE_FATAL;
    self->at_ = static_cast<std::uint64_t>(base + offset);
    return base + offset;
  }

  std::shared_ptr<ByteSource> source_;
  std::vector<char> block_;
  std::uint64_t at_ = 0;
  struct archive* archive_ = nullptr;
};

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

std::string EntryName(struct archive_entry* entry) {
  if (const char* name = Lib().archive_entry_pathname(entry)) return name;
  if (const char* name = Lib().archive_entry_pathname_utf8(entry)) return name;
  return {};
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
    if (Lib().archive_read_next_header(reading->Get(), &entry) < ARCHIVE_WARN) return nullptr;
  }
  if (EntryName(entry) != name) return nullptr;
  error = 0;
  return std::make_unique<EntryFile>(std::move(reading), index, kept);
}

}  // namespace

ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source || LoadLibarchive() == nullptr) return std::nullopt;
  const std::string archive_named = "Das Archiv " + name_for_messages;
  ArchiveReading reading(source);
  if (!reading.Open()) return std::nullopt;
  struct archive* archive = reading.Get();

  auto tree = std::make_unique<MemoryTree>();
  auto kept = std::make_shared<ReadingsKept>();
  std::string last_name;
  std::uint64_t passed_bytes = 0;  // unpacked by passing over entries
  for (std::size_t index = 0;; ++index) {
    struct archive_entry* entry = nullptr;
    const int status = Lib().archive_read_next_header(archive, &entry);
    if (index == 0 && (Lib().archive_format(archive) == 0 || TakesAnyBytes(Lib().archive_format(archive)))) return std::nullopt;
    if (index == 0 && (Lib().archive_format(archive) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_CAB &&
        !CabinetBlocksSound(*source)) {
      return archive_named + " ist beschädigt: seine Datenblöcke sind nicht lesbar.";
    }
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      if (ArchiveSaysEncrypted(archive)) return archive_named + " ist verschlüsselt.";
      if (index == 0) return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
      return archive_named + " ist beschädigt: nach " + last_name + " ist es nicht lesbar.";
    }

    // The next header is reached by passing over this entry's data: where that means unpacking
    // it, its size counts before it is passed, so that a bomb is refused without unpacking it.
    const bool passing_unpacks =
        PassingUnpacks(Lib().archive_format(archive)) || Lib().archive_filter_code(archive, 0) != ARCHIVE_FILTER_NONE;
    if (passing_unpacks && Lib().archive_entry_size_is_set(entry) && Lib().archive_entry_size(entry) > 0) {
      passed_bytes += static_cast<std::uint64_t>(Lib().archive_entry_size(entry));
    }
    if (passed_bytes > MaxUnpackedForListing) {
      return archive_named + " ist zu groß für magazin: mehr als " + std::to_string(MaxUnpackedForListing >> 30) +
             " GiB wären zu entpacken, nur um seine Einträge aufzuzählen.";
    }

    const std::string name = EntryName(entry);
    last_name = name;
    if (name.empty()) continue;
    if (Lib().archive_entry_is_encrypted(entry))
      return archive_named + " lässt sich nicht lesen: " + name + " ist verschlüsselt.";

    bool added = true;
    const mode_t type = Lib().archive_entry_filetype(entry);
    if (type == AE_IFDIR) {
      added = tree->AddDirectory(name);
    } else if (type == AE_IFREG && Lib().archive_entry_hardlink(entry) == nullptr) {
      // The first byte tells whether libarchive can unpack the entry at all: an archive with an
      // entry nothing here reads is refused whole, naming the entry and its method.
      char first = 0;
      if (Lib().archive_read_data(archive, &first, 1) < 0) {
        if (Lib().archive_entry_is_data_encrypted(entry)) {
          return archive_named + " lässt sich nicht lesen: " + name + " ist verschlüsselt.";
        }
        if (std::string method = UnreadableMethod(Lib().archive_error_string(archive)); !method.empty()) {
          return archive_named + " lässt sich nicht lesen: " + name + " ist " + method +
                 " gepackt, das magazin nicht entpacken kann.";
        }
        // Otherwise the entry is damaged: opening it gives the read error, as a bad disk would.
      }
      added = tree->AddFile(
          name, [source, kept, index, name](int& error) { return OpenEntry(source, kept, index, name, error); });
    } else {
      added = tree->AddOther(name);  // links, devices, FIFOs: listed, never opened
    }
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

}  // namespace magazin

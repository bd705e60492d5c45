// One reading of an archive through libarchive, fed from a byte source by callbacks, with names
// in UTF-8 whatever the locale: what the libarchive reader and its 7z check share.
#pragma once

#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "volume/byte_source.h"
#include "volume/formats/libarchive_calls.h"

namespace magazin {

// Only called once ReadLibarchive has found the library.
inline const Libarchive& Lib() { return *LoadLibarchive(); }

// The blocks libarchive is fed from a byte source in.
inline constexpr std::size_t BlockBytes = 64 << 10;

// libarchive converts names to the charset of the current locale, and fails on what the C locale
// cannot hold: while it runs, this thread's locale is UTF-8 whatever the process has set, so names
// come back as UTF-8 (7z, CAB, ZIP entries marked UTF-8) or as their stored bytes (ZIP, tar).
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = [] {
      locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
      if (made == static_cast<locale_t>(0)) made = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
      return made;
    }();
    if (utf8 != static_cast<locale_t>(0)) before_ = ::uselocale(utf8);
  }
  ~Utf8Names() {
    if (before_ != static_cast<locale_t>(0)) ::uselocale(before_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t before_ = static_cast<locale_t>(0);
};

// One reading of an archive from its start, libarchive pulling the bytes from the source.
class ArchiveReading {
 public:
  explicit ArchiveReading(std::shared_ptr<ByteSource> source) : source_(std::move(source)), block_(BlockBytes) {}
  ~ArchiveReading() {
    if (archive_ != nullptr) Lib().archive_read_free(archive_);
  }
  ArchiveReading(const ArchiveReading&) = delete;
  ArchiveReading& operator=(const ArchiveReading&) = delete;

  // False when libarchive could not start on the bytes at all. `raw` reads them as one entry,
  // only unpacked.
  bool Open(bool raw = false) {
    archive_ = Lib().archive_read_new();
    if (archive_ == nullptr) return false;
    Lib().archive_read_support_filter_all(archive_);
    // Every format libarchive bids with; the ones that take any bytes at all (raw, empty, mtree)
    // are turned away once the bidding has chosen them.
    if (raw) {
      Lib().archive_read_support_format_raw(archive_);
    } else {
      Lib().archive_read_support_format_all(archive_);
    }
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

// The entry's name in whatever form libarchive could make of it; a name it could not convert
// keeps its stand-ins ('?', '_'), never nothing, so that the entry stays listed.
std::string EntryName(struct archive_entry* entry);

}  // namespace magazin

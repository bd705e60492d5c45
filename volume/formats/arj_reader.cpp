// ARJ archives: the main header, a local header before each file, and each file's packed bytes.
//
// Every header starts with 0x60 0xEA and its basic size (0 ends the archive); the basic header
// (a fixed part of first_hdr_size bytes, then the name and the comment, each ended by a zero
// byte) is followed by its CRC-32 and by extended headers, each a size, its bytes and a CRC-32,
// up to one of size 0. All numbers are little-endian.
#include "volume/formats/arj_reader.h"

#include <algorithm>

#include "volume/formats/checked_entry.h"
#include "volume/formats/little_endian.h"
#include "volume/formats/lzh_decoder.h"

namespace magazin {

namespace {

constexpr std::size_t MaxBasicHeader = 2600;     // as the archiver itself allows
constexpr std::size_t FixedHeaderBytes = 30;     // first_hdr_size up to the host data
constexpr std::uint64_t SelfExtractorSearch = 64 * 1024;

// Offsets in the basic header, from first_hdr_size on.
constexpr std::size_t FlagsAt = 4;
constexpr std::size_t MethodAt = 5;
constexpr std::size_t TypeAt = 6;
constexpr std::size_t PackedSizeAt = 12;
constexpr std::size_t OriginalSizeAt = 16;
constexpr std::size_t CrcAt = 20;

constexpr unsigned GarbledFlag = 0x01;
constexpr unsigned VolumeFlag = 0x04;    // continued in the next part
constexpr unsigned ExtFileFlag = 0x08;   // continued from the previous part

enum FileType : unsigned char { Binary = 0, Text = 1, MainHeader = 2, Directory = 3 };

struct Header {
  std::vector<unsigned char> basic;  // from first_hdr_size to the end of the comment
  std::string name;
  std::uint64_t data_offset = 0;     // after the extended headers
};

enum class HeaderRead { Ok, End, Damaged };

// The header at `offset`: the basic header with its CRC checked and the extended headers passed.
HeaderRead ReadHeader(ByteSource& source, std::uint64_t offset, Header& header) {
  std::vector<unsigned char> bytes;
  if (!ReadExactly(source, offset, 4, bytes) || bytes[0] != 0x60 || bytes[1] != 0xEA) return HeaderRead::Damaged;
  const std::size_t basic_size = Le16(bytes.data() + 2);
  if (basic_size == 0) return HeaderRead::End;
  if (basic_size < FixedHeaderBytes || basic_size > MaxBasicHeader) return HeaderRead::Damaged;
  offset += 4;
  if (!ReadExactly(source, offset, basic_size + 4, bytes)) return HeaderRead::Damaged;
  if (Crc32(0, reinterpret_cast<const char*>(bytes.data()), basic_size) != Le32(bytes.data() + basic_size)) {
    return HeaderRead::Damaged;
  }
  const std::size_t first_size = bytes[0];
  if (first_size < FixedHeaderBytes || first_size > basic_size) return HeaderRead::Damaged;
  const auto name_begin = bytes.begin() + static_cast<std::ptrdiff_t>(first_size);
  const auto name_end = std::find(name_begin, bytes.begin() + static_cast<std::ptrdiff_t>(basic_size), 0);
  if (name_end == bytes.begin() + static_cast<std::ptrdiff_t>(basic_size)) return HeaderRead::Damaged;
  header.name.assign(name_begin, name_end);
  bytes.resize(basic_size);
  header.basic = std::move(bytes);
  offset += basic_size + 4;
  // Extended headers: no archiver writes ones a reader needs; each is passed by its size.
  std::vector<unsigned char> size_bytes;
  for (;;) {
    if (!ReadExactly(source, offset, 2, size_bytes)) return HeaderRead::Damaged;
    const std::uint32_t extended = Le16(size_bytes.data());
    offset += 2;
    if (extended == 0) break;
    offset += extended + 4;
    if (offset > source.Size()) return HeaderRead::Damaged;
  }
  header.data_offset = offset;
  return HeaderRead::Ok;
}

// Where the main header is: at the start, or after a self-extractor's DOS program ("MZ"), found
// as the archiver finds it, by the first 0x60 0xEA whose header holds together.
std::optional<std::uint64_t> FindMainHeader(ByteSource& source) {
  const auto is_main = [&source](std::uint64_t offset) {
    Header header;
    return ReadHeader(source, offset, header) == HeaderRead::Ok && header.basic[TypeAt] == MainHeader;
  };
  std::vector<unsigned char> start;
  const std::size_t searched = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), SelfExtractorSearch));
  if (!ReadExactly(source, 0, searched, start) || searched < 4) return std::nullopt;
  if (start[0] == 0x60 && start[1] == 0xEA) {
    if (is_main(0)) return 0;
    return std::nullopt;
  }
  if (start[0] != 'M' || start[1] != 'Z') return std::nullopt;
  for (std::size_t at = 2; at + 1 < searched; ++at) {
    if (start[at] == 0x60 && start[at + 1] == 0xEA && is_main(at)) return at;
  }
  return std::nullopt;
}

struct Entry {
  std::uint64_t offset = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t original_size = 0;
  std::uint32_t crc = 0;
  unsigned method = 0;
};

// Method 4: LZ77 without Huffman codes. A length is a run of up to 7 one bits, stopped early by a
// zero bit, then as many bits: 0 is a literal (8 bits follow), n a match of n + 2 bytes whose
// distance follows the same way, with a run of up to 4 one bits and 9 to 13 bits.
class FastestDecoder {
 public:
  FastestDecoder(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size)
      : bits_(std::move(source), offset, size), window_(16) {}

  std::ptrdiff_t Decode(char* out, std::size_t size) {
    std::size_t done = 0;
    while (!damaged_ && done < size) {
      if (window_.InMatch()) {
        done += window_.ContinueMatch(out + done, size - done);
        continue;
      }
      const std::uint32_t length = RunThenBits(0, 7);
      if (length == 0) {
        window_.Literal(out + done++, static_cast<unsigned char>(bits_.Get(8)));
      } else {
        const std::uint32_t distance = RunThenBits(9, 13) + 1;
        if (!window_.StartMatch(distance, length + 2)) damaged_ = true;
      }
      if (bits_.Damaged()) damaged_ = true;
    }
    return damaged_ ? -1 : static_cast<std::ptrdiff_t>(done);
  }

 private:
  // Each one bit of the run doubles the range the following bits cover, and passes the one before.
  std::uint32_t RunThenBits(int first_width, int last_width) {
    std::uint32_t passed = 0;
    int width = first_width;
    while (width < last_width && bits_.Get(1) == 1) {
      passed += 1u << width;
      ++width;
    }
    return passed + bits_.Get(width);
  }

  PackedBits bits_;
  SlidingWindow window_;
  bool damaged_ = false;
};

class ArjFile final : public CheckedEntry {
 public:
  ArjFile(std::shared_ptr<ByteSource> source, const Entry& entry)
      : CheckedEntry(entry.original_size, Check::Crc32, entry.crc), source_(std::move(source)), entry_(entry) {
    if (entry.method == 4) {
      fastest_ = std::make_unique<FastestDecoder>(source_, entry.offset, entry.packed_size);
    } else if (entry.method != 0) {
      lzh_ = std::make_unique<LzhDecoder>(source_, entry.offset, entry.packed_size, ArjLzhParameters);
    }
  }

 private:
  bool Unpack(char* buffer, std::size_t size) override {
    const auto wanted = static_cast<std::ptrdiff_t>(size);
    if (fastest_) return fastest_->Decode(buffer, size) == wanted;
    if (lzh_) return lzh_->Decode(buffer, size) == wanted;
    if (stored_read_ + size > entry_.packed_size) return false;
    const std::ptrdiff_t got = source_->ReadAt(entry_.offset + stored_read_, buffer, size);
    stored_read_ += size;
    return got == wanted;
  }

  void Release() override {
    fastest_.reset();
    lzh_.reset();
  }

  std::shared_ptr<ByteSource> source_;
  Entry entry_;
  std::unique_ptr<LzhDecoder> lzh_;
  std::unique_ptr<FastestDecoder> fastest_;
  std::uint64_t stored_read_ = 0;
};

}  // namespace

ReadResult ReadArj(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  const std::optional<std::uint64_t> main_at = FindMainHeader(*source);
  if (!main_at) return std::nullopt;

  const std::string archive_named = "Das Archiv " + name_for_messages;
  Header header;
  ReadHeader(*source, *main_at, header);  // read whole once already, when it was found
  if (header.basic[FlagsAt] & VolumeFlag) {
    return archive_named + " ist ein Teil eines mehrteiligen Archivs; magazin liest nur Archive aus einem Stück.";
  }
  auto tree = std::make_unique<MemoryTree>();
  std::uint64_t offset = header.data_offset;
  std::string last_name;
  for (;;) {
    const HeaderRead read = ReadHeader(*source, offset, header);
    if (read == HeaderRead::End) break;
    if (read == HeaderRead::Damaged) {
      if (last_name.empty()) return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
      return archive_named + " ist beschädigt: nach " + last_name + " ist es nicht lesbar.";
    }
    const unsigned char* basic = header.basic.data();
    Entry entry;
    entry.offset = header.data_offset;
    entry.packed_size = Le32(basic + PackedSizeAt);
    entry.original_size = Le32(basic + OriginalSizeAt);
    entry.crc = Le32(basic + CrcAt);
    entry.method = basic[MethodAt];
    const unsigned flags = basic[FlagsAt];
    const unsigned type = basic[TypeAt];
    if (entry.packed_size > source->Size() - entry.offset) {
      return archive_named + " ist beschädigt: " + header.name + " fehlt zum Teil.";
    }
    offset = entry.offset + entry.packed_size;
    last_name = header.name;

    bool added = true;
    if (type == Directory) {
      added = tree->AddDirectory(header.name);
    } else if (type == Binary || type == Text) {
      if (flags & GarbledFlag) return archive_named + " lässt sich nicht lesen: " + header.name + " ist verschlüsselt.";
      if (flags & (VolumeFlag | ExtFileFlag)) {
        return archive_named + " lässt sich nicht lesen: " + header.name + " ist auf mehrere Teile verteilt.";
      }
      if (entry.method > 4) {
        return archive_named + " lässt sich nicht lesen: " + header.name + " ist mit dem Verfahren " +
               std::to_string(entry.method) + " gepackt, das magazin nicht kennt.";
      }
      added = tree->AddFile(header.name, [source, entry](int& error) -> std::unique_ptr<VolumeFile> {
        error = 0;
        return std::make_unique<ArjFile>(source, entry);
      });
    }
    // Volume and chapter labels name no file.
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

}  // namespace magazin

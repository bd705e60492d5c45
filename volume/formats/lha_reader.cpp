// LHA/LZH archives: a header before each file's packed bytes, up to a header size of 0.
//
// Every level has, from the third byte on, the method ("-lh5-"), the packed and the unpacked
// size and, at byte 20, the level. Level 0 and 1 headers start with their size (one byte, from
// the method on) and a byte sum of those bytes; the name (its length in byte 21) and the CRC-16
// follow. Level 1 then has a chain of extended headers (each its type, its data and the size of
// the next), counted in the packed size. Level 2 starts with the size of the whole header (two
// bytes); its name and directory are extended headers only. All numbers are little-endian.
#include "volume/formats/lha_reader.h"

#include <algorithm>
#include <string_view>

#include "volume/formats/checked_entry.h"
#include "volume/formats/little_endian.h"
#include "volume/formats/lzh_decoder.h"

namespace magazin {

namespace {

constexpr std::size_t CommonBytes = 22;  // the fields every level has, up to byte 21
constexpr std::size_t Level2FixedBytes = 26;

constexpr unsigned char FileNameHeader = 0x01;
constexpr unsigned char DirectoryHeader = 0x02;
constexpr unsigned char PathSeparator = 0xFF;  // between the parts of a directory header

std::string PathOf(const unsigned char* bytes, std::size_t size) {
  std::string path(reinterpret_cast<const char*>(bytes), size);
  std::replace(path.begin(), path.end(), static_cast<char>(PathSeparator), '/');
  return path;
}

struct Header {
  std::string method;  // "-lh5-"
  std::string name;    // with its directory
  std::uint64_t data_offset = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t original_size = 0;
  std::uint16_t crc = 0;
};

enum class HeaderRead { Ok, End, Damaged };

// Takes what an extended header says of the name; other kinds (times, attributes) are passed.
void TakeExtended(const unsigned char* bytes, std::size_t size, std::string& file_name, std::string& directory) {
  const std::size_t data_size = size - 3;  // less the type and the next header's size
  if (bytes[0] == FileNameHeader) file_name = PathOf(bytes + 1, data_size);
  if (bytes[0] == DirectoryHeader) directory = PathOf(bytes + 1, data_size);
}

HeaderRead ReadHeader(ByteSource& source, std::uint64_t offset, Header& header) {
  std::vector<unsigned char> bytes;
  // The archive ends with a header size of 0; one that just stops between entries is taken as ended.
  if (offset == source.Size()) return HeaderRead::End;
  if (!ReadExactly(source, offset, 1, bytes)) return HeaderRead::Damaged;
  if (bytes[0] == 0) return HeaderRead::End;
  if (!ReadExactly(source, offset, CommonBytes, bytes)) return HeaderRead::Damaged;
  const unsigned level = bytes[20];
  header.method.assign(bytes.begin() + 2, bytes.begin() + 7);
  header.packed_size = Le32(bytes.data() + 7);
  header.original_size = Le32(bytes.data() + 11);
  std::string file_name;
  std::string directory;
  if (level == 0 || level == 1) {
    const std::size_t size = std::size_t{bytes[0]} + 2;
    if (!ReadExactly(source, offset, size, bytes)) return HeaderRead::Damaged;
    unsigned sum = 0;
    for (std::size_t i = 2; i < size; ++i) sum += bytes[i];
    if ((sum & 0xFF) != bytes[1]) return HeaderRead::Damaged;
    const std::size_t name_size = bytes[21];
    const std::size_t name_end = CommonBytes + name_size;
    if (name_end + 2 + (level == 1 ? 3 : 0) > size) return HeaderRead::Damaged;
    file_name = PathOf(bytes.data() + CommonBytes, name_size);
    header.crc = static_cast<std::uint16_t>(Le16(bytes.data() + name_end));
    std::uint64_t at = offset + size;
    if (level == 1) {
      // The extended headers stand between this header and the data, and are counted in its size.
      std::uint32_t next = Le16(bytes.data() + size - 2);
      while (next != 0) {
        if (next < 3 || !ReadExactly(source, at, next, bytes)) return HeaderRead::Damaged;
        TakeExtended(bytes.data(), next, file_name, directory);
        at += next;
        if (at - (offset + size) > header.packed_size) return HeaderRead::Damaged;
        next = Le16(bytes.data() + next - 2);
      }
      header.packed_size -= at - (offset + size);
    }
    header.data_offset = at;
  } else if (level == 2) {
    const std::size_t size = Le16(bytes.data());
    if (size < Level2FixedBytes || !ReadExactly(source, offset, size, bytes)) return HeaderRead::Damaged;
    header.crc = static_cast<std::uint16_t>(Le16(bytes.data() + 21));
    std::size_t at = Level2FixedBytes;
    std::size_t next = Le16(bytes.data() + 24);
    while (next != 0) {
      if (next < 3 || next > size - at) return HeaderRead::Damaged;
      TakeExtended(bytes.data() + at, next, file_name, directory);
      at += next;
      next = Le16(bytes.data() + at - 2);
    }
    header.data_offset = offset + size;
  } else {
    return HeaderRead::Damaged;
  }
  if (!directory.empty() && directory.back() != '/') directory += '/';
  header.name = directory + file_name;
  return HeaderRead::Ok;
}

bool LooksLikeMethod(const std::string& method) {
  return method.size() == 5 && method[0] == '-' && method[1] == 'l' && (method[2] == 'h' || method[2] == 'z') &&
         method[4] == '-';
}

std::optional<LzhParameters> PackedWith(const std::string& method) {
  if (method == "-lh5-") return Lh5Parameters;
  if (method == "-lh6-") return Lh6Parameters;
  if (method == "-lh7-") return Lh7Parameters;
  return std::nullopt;
}

class LhaFile final : public CheckedEntry {
 public:
  LhaFile(std::shared_ptr<ByteSource> source, const Header& header, std::optional<LzhParameters> packed)
      : CheckedEntry(header.original_size, Check::Crc16, header.crc), source_(std::move(source)), header_(header) {
    if (packed) decoder_ = std::make_unique<LzhDecoder>(source_, header.data_offset, header.packed_size, *packed);
  }

 private:
  bool Unpack(char* buffer, std::size_t size) override {
    const auto wanted = static_cast<std::ptrdiff_t>(size);
    if (decoder_) return decoder_->Decode(buffer, size) == wanted;
    if (stored_read_ + size > header_.packed_size) return false;
    const std::ptrdiff_t got = source_->ReadAt(header_.data_offset + stored_read_, buffer, size);
    stored_read_ += size;
    return got == wanted;
  }

  void Release() override { decoder_.reset(); }

  std::shared_ptr<ByteSource> source_;
  Header header_;
  std::unique_ptr<LzhDecoder> decoder_;
  std::uint64_t stored_read_ = 0;
};

}  // namespace

ReadResult ReadLha(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  Header header;
  if (ReadHeader(*source, 0, header) != HeaderRead::Ok || !LooksLikeMethod(header.method)) return std::nullopt;

  const std::string archive_named = "Das Archiv " + name_for_messages;
  auto tree = std::make_unique<MemoryTree>();
  std::uint64_t offset = 0;
  std::string last_name;
  for (;;) {
    const HeaderRead read = ReadHeader(*source, offset, header);
    if (read == HeaderRead::End) break;
    if (read == HeaderRead::Damaged || !LooksLikeMethod(header.method)) {
      if (last_name.empty()) return archive_named + " ist beschädigt: sein Inhaltsverzeichnis ist nicht lesbar.";
      return archive_named + " ist beschädigt: nach " + last_name + " ist es nicht lesbar.";
    }
    if (header.packed_size > source->Size() - header.data_offset) {
      return archive_named + " ist beschädigt: " + header.name + " fehlt zum Teil.";
    }
    offset = header.data_offset + header.packed_size;
    last_name = header.name;

    bool added = true;
    if (header.method == "-lhd-") {
      added = tree->AddDirectory(header.name);
    } else {
      const std::optional<LzhParameters> packed = PackedWith(header.method);
      if (!packed && header.method != "-lh0-" && header.method != "-lz4-") {
        return archive_named + " lässt sich nicht lesen: " + header.name + " ist mit dem Verfahren " + header.method +
               " gepackt, das magazin nicht kennt.";
      }
      added = tree->AddFile(header.name, [source, header, packed](int& error) -> std::unique_ptr<VolumeFile> {
        error = 0;
        return std::make_unique<LhaFile>(source, header, packed);
      });
    }
    if (!added) return archive_named + " ist zu groß für magazin: " + tree->LimitHit() + ".";
  }
  return tree;
}

}  // namespace magazin

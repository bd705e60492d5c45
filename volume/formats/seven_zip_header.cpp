// A 7z archive's header read as far as the listing's cap needs it. The header is a sequence of
// property ids, each followed by its data; numbers take one to nine bytes, the leading one bits
// of the first byte saying how many follow (little-endian), its other bits the highest ones.
#include "volume/formats/seven_zip_header.h"

#include <cstring>
#include <vector>

#include "volume/formats/checksums.h"
#include "volume/formats/little_endian.h"

namespace magazin {

namespace {

// Finds a 7z header block from the archive's first 32 bytes, then walks the block until it knows
// the declared file count or, for a packed header, where the packed bytes lie and how they unpack.
// One Cursor goes by reference through the nested readers, and each must consume its section
// exactly, or the next id is read from the wrong place. Failure is sticky and replaces error
// returns, so results count only once Failed() has been checked.
enum Id : std::uint8_t {
  End = 0x00,
  Header = 0x01,
  ArchiveProperties = 0x02,
  AdditionalStreamsInfo = 0x03,
  MainStreamsInfo = 0x04,
  FilesInfo = 0x05,
  PackInfo = 0x06,
  UnpackInfo = 0x07,
  SubStreamsInfo = 0x08,
  Size = 0x09,
  Crc = 0x0A,
  Folder = 0x0B,
  CodersUnpackSize = 0x0C,
  NumUnpackStream = 0x0D,
  EncodedHeader = 0x17,
};

constexpr unsigned char LzmaCoder[] = {0x03, 0x01, 0x01};

// Reads bytes and numbers on, failing for good at the first that is not there.
class Cursor {
 public:
  Cursor(const unsigned char* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}

  bool Failed() const { return failed_; }
  std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }

  std::uint8_t Byte() {
    if (at_ == end_) return Fail();
    return *at_++;
  }

  // Each leading one bit of the first byte brings in the next byte, one position higher. The bytes
  // 0x81 0x02 give 0x02 plus 0x01 << 8, which is 258. After 0xFF eight full bytes follow and the
  // first adds no bits.
  std::uint64_t Number() {
    const std::uint8_t first = Byte();
    std::uint64_t value = 0;
    std::uint8_t mask = 0x80;
    for (int i = 0; i < 8; ++i, mask >>= 1) {
      if ((first & mask) == 0) return value | static_cast<std::uint64_t>(first & (mask - 1)) << (8 * i);
      value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    }
    return value;
  }

  // A count of things of at least `each` bytes that must still be there.
  std::size_t Count(std::size_t each = 1) {
    const std::uint64_t count = Number();
    // Keeps allocations and loops in proportion to the input: with 10 bytes left and `each` 2, a
    // count of 6 passes and 7 fails.
    if (count > Left() / each + 1) Fail();
    return failed_ ? 0 : static_cast<std::size_t>(count);
  }

  const unsigned char* Take(std::uint64_t size) {
    if (size > Left()) {
      Fail();
      return nullptr;
    }
    const unsigned char* taken = at_;
    at_ += static_cast<std::size_t>(size);
    return taken;
  }

  // Moving to the end makes later byte reads fail too, and the returned 0 equals End.
  std::uint8_t Fail() {
    failed_ = true;
    at_ = end_;
    return 0;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
  bool failed_ = false;
};

// Digests: which of `count` are defined, then four bytes for each that is. Whether each is.
std::vector<bool> Digests(Cursor& cursor, std::size_t count) {
  std::vector<bool> defined(count, true);
  // Zero announces a bitmap, highest bit first: 10 items take two bytes, and item 9 is bit 6 of
  // the second. Any other value means that all are defined.
  if (cursor.Byte() == 0) {
    const unsigned char* bits = cursor.Take((count + 7) / 8);
    if (bits == nullptr) return {};
    for (std::size_t i = 0; i < count; ++i) defined[i] = ((bits[i / 8] >> (7 - i % 8)) & 1) != 0;
  }
  std::uint64_t present = 0;
  for (bool one : defined) present += one ? 1 : 0;
  cursor.Take(present * 4);
  return defined;
}

struct Streams {
  std::uint64_t pack_position = 0;
  std::uint64_t pack_size = 0;        // of the first pack stream
  std::uint64_t unpack_size = 0;      // of the first folder's last output
  std::string lzma_properties;        // of the first folder, when it is LZMA alone
};

void ReadPackInfo(Cursor& cursor, Streams& streams) {
  streams.pack_position = cursor.Number();
  const std::size_t count = cursor.Count();
  for (std::uint8_t id = cursor.Byte(); !cursor.Failed() && id != End; id = cursor.Byte()) {
    if (id == Size) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t size = cursor.Number();
        if (i == 0) streams.pack_size = size;
      }
    } else if (id == Crc) {
      Digests(cursor, count);
    } else {
      cursor.Fail();
    }
  }
}

// The folders' coders and sizes; the CRCs the folders have, for the substreams after.
std::vector<bool> ReadUnpackInfo(Cursor& cursor, Streams& streams, std::vector<std::size_t>& outputs) {
  if (cursor.Byte() != Folder) return cursor.Fail(), std::vector<bool>{};
  // A folder takes at least two bytes: its coder count and one coder's flags.
  const std::size_t folders = cursor.Count(2);
  if (cursor.Byte() != 0) return cursor.Fail(), std::vector<bool>{};  // folders kept elsewhere
  outputs.assign(folders, 0);
  for (std::size_t f = 0; f < folders && !cursor.Failed(); ++f) {
    const std::size_t coders = cursor.Count(2);
    std::size_t inputs = 0;
    for (std::size_t c = 0; c < coders && !cursor.Failed(); ++c) {
      const std::uint8_t flags = cursor.Byte();
      // The low four bits of the flags are the id's length; 0x10 announces input and output counts
      // (one each otherwise), 0x20 properties.
      const unsigned char* id = cursor.Take(flags & 0x0F);
      std::size_t in = 1, out = 1;
      if ((flags & 0x10) != 0) {
        in = cursor.Count();
        out = cursor.Count();
      }
      inputs += in;
      outputs[f] += out;
      std::uint64_t properties_size = 0;
      const unsigned char* properties = nullptr;
      if ((flags & 0x20) != 0) {
        properties_size = cursor.Number();
        properties = cursor.Take(properties_size);
      }
      // The id's length is compared before memcmp, which could otherwise read past a shorter id.
      if (f == 0 && coders == 1 && id != nullptr && (flags & 0x0F) == sizeof LzmaCoder &&
          std::memcmp(id, LzmaCoder, sizeof LzmaCoder) == 0 && properties_size == 5 && properties != nullptr) {
        streams.lzma_properties.assign(reinterpret_cast<const char*>(properties), 5);
      }
    }
    // Zero outputs would wrap the subtraction below.
    if (outputs[f] == 0 || outputs[f] > cursor.Left() + 1) return cursor.Fail(), std::vector<bool>{};
    const std::size_t bind_pairs = outputs[f] - 1;
    for (std::size_t b = 0; b < bind_pairs; ++b) {
      cursor.Number();
      cursor.Number();
    }
    if (inputs < bind_pairs) return cursor.Fail(), std::vector<bool>{};
    const std::size_t packed = inputs - bind_pairs;
    // A single packed stream has no index stored. Two chained coders with one input and one output
    // each make 1 bind pair and 1 packed stream, so nothing is read here.
    if (packed > 1) {
      for (std::size_t p = 0; p < packed; ++p) cursor.Number();
    }
  }
  if (cursor.Byte() != CodersUnpackSize) return cursor.Fail(), std::vector<bool>{};
  for (std::size_t f = 0; f < folders && !cursor.Failed(); ++f) {
    for (std::size_t o = 0; o < outputs[f]; ++o) {
      const std::uint64_t size = cursor.Number();
      if (f == 0) streams.unpack_size = size;  // the last output is the folder's
    }
  }
  std::vector<bool> crcs(folders, false);
  for (std::uint8_t id = cursor.Byte(); !cursor.Failed() && id != End; id = cursor.Byte()) {
    if (id != Crc) return cursor.Fail(), std::vector<bool>{};
    crcs = Digests(cursor, folders);
  }
  return crcs;
}

void ReadSubStreamsInfo(Cursor& cursor, const std::vector<bool>& folder_crcs) {
  std::vector<std::size_t> streams(folder_crcs.size(), 1);
  std::uint8_t id = cursor.Byte();
  if (id == NumUnpackStream) {
    for (std::size_t& count : streams) count = cursor.Count();
    id = cursor.Byte();
  }
  if (id == Size) {
    for (std::size_t count : streams) {
      // The last size in a folder is the remainder and is not stored: 3 streams have 2 numbers
      // here, 0 or 1 have none.
      for (std::size_t s = 1; s < count && !cursor.Failed(); ++s) cursor.Number();
    }
    id = cursor.Byte();
  }
  while (!cursor.Failed() && id != End) {
    if (id != Crc) {
      cursor.Fail();
      return;
    }
    std::size_t unknown = 0;
    for (std::size_t f = 0; f < streams.size(); ++f) {
      // A lone stream in a folder with a known CRC shares that CRC and gets no digest here. One
      // such folder and another of 3 streams make 3 digests.
      if (!(streams[f] == 1 && folder_crcs[f])) unknown += streams[f];
    }
    // Digests allocates for the whole count before it reads, so the count is bounded first, by the
    // one bit each item needs in a bitmap.
    if (unknown > cursor.Left() * 8 + 8) {
      cursor.Fail();
      return;
    }
    Digests(cursor, unknown);
    id = cursor.Byte();
  }
}

Streams ReadStreamsInfo(Cursor& cursor) {
  Streams streams;
  std::vector<bool> folder_crcs;
  std::vector<std::size_t> outputs;
  for (std::uint8_t id = cursor.Byte(); !cursor.Failed() && id != End; id = cursor.Byte()) {
    switch (id) {
      case PackInfo: ReadPackInfo(cursor, streams); break;
      // Has to precede SubStreamsInfo, which takes the number of folders and their CRC flags from
      // this result.
      case UnpackInfo: folder_crcs = ReadUnpackInfo(cursor, streams, outputs); break;
      case SubStreamsInfo: ReadSubStreamsInfo(cursor, folder_crcs); break;
      default: cursor.Fail(); break;
    }
  }
  return streams;
}

}  // namespace

SevenZipStart ReadSevenZipStart(const unsigned char* bytes, std::size_t size) {
  SevenZipStart start;
  static constexpr unsigned char Signature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
  if (size < SevenZipStartBytes || std::memcmp(bytes, Signature, sizeof Signature) != 0) return start;
  // The CRC at byte 8 covers the 20 bytes from 12 on, so the offset and size are used only once it
  // matches.
  if (Crc32(0, reinterpret_cast<const char*>(bytes + 12), 20) != Le32(bytes + 8)) return start;
  start.is_7z = true;
  start.header_offset = SevenZipStartBytes + Le64(bytes + 12);
  start.header_size = Le64(bytes + 20);
  // A recorded offset of 0xFFFFFFFFFFFFFFFF would come out as 31, inside the start itself; the
  // maximum lies beyond any real file.
  if (start.header_offset < SevenZipStartBytes) start.header_offset = UINT64_MAX;  // wrapped around
  return start;
}

// The kind stays Damaged until the needed part has been read without failure, so early returns
// report damage. For an Encoded result `files` is still 0: the block has to be unpacked and passed
// through here again for the count.
SevenZipHeader ReadSevenZipHeader(const unsigned char* bytes, std::size_t size) {
  SevenZipHeader header;
  Cursor cursor(bytes, size);
  const std::uint8_t first = cursor.Byte();
  if (first == EncodedHeader) {
    const Streams streams = ReadStreamsInfo(cursor);
    if (cursor.Failed()) return header;
    header.kind = SevenZipHeader::Kind::Encoded;
    header.pack_position = streams.pack_position;
    header.pack_size = streams.pack_size;
    header.unpack_size = streams.unpack_size;
    header.lzma_properties = streams.lzma_properties;
    return header;
  }
  if (first != Header) return header;
  std::uint8_t id = cursor.Byte();
  if (id == ArchiveProperties) {
    for (std::uint8_t type = cursor.Byte(); !cursor.Failed() && type != 0; type = cursor.Byte()) {
      cursor.Take(cursor.Number());
    }
    id = cursor.Byte();
  }
  if (id == AdditionalStreamsInfo) {
    // The result is dropped, but the section carries no overall length, so it must be parsed
    // through to reach the next id.
    ReadStreamsInfo(cursor);
    id = cursor.Byte();
  }
  if (id == MainStreamsInfo) {
    ReadStreamsInfo(cursor);
    id = cursor.Byte();
  }
  if (id == FilesInfo) {
    // Reading stops at the count, and the file properties after it are not looked at. A header
    // with End here instead is Plain with 0 files.
    header.files = cursor.Number();
  } else if (id != End) {
    cursor.Fail();
  }
  if (!cursor.Failed()) header.kind = SevenZipHeader::Kind::Plain;
  return header;
}

}  // namespace magazin

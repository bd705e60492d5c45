// The archive formats read only through libarchive, told by their signatures.
#include "volume/formats/needs_libarchive.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace magazin {

namespace {

struct Signature {
  std::size_t at;
  std::string_view bytes;
  const char* named;
  bool packing = false;
};

// Lengths are spelled out because some signatures contain zero bytes, at which a plain C string
// would end. The first matching row wins.
constexpr Signature Signatures[] = {
    {0, {"7z\xBC\xAF\x27\x1C", 6}, "ein 7z-Archiv"},
    {0, {"Rar!\x1A\x07", 6}, "ein RAR-Archiv"},
    {0, {"MSCF\0\0\0\0", 8}, "ein Cabinet-Archiv (CAB)"},
    {0, {"\x1F\x8B", 2}, "mit gzip gepackt", true},
    {0, {"BZh", 3}, "mit bzip2 gepackt", true},
    {0, {"\xFD" "7zXZ\0", 6}, "mit xz gepackt", true},
    {0, {"\x28\xB5\x2F\xFD", 4}, "mit zstd gepackt", true},
    {257, {"ustar", 5}, "ein tar-Archiv"},
    {0x8001, {"CD001", 5}, "ein CD-ROM-Abbild (ISO 9660)"},
};

const Signature* SignatureOf(ByteSource& source) {
  // Sized to the end of the farthest signature, 0x8001 + 5 = 32774 bytes. A row reaching beyond
  // that could never match unless this grows too.
  std::vector<char> head(0x8001 + 5);
  const std::ptrdiff_t got = source.ReadAt(0, head.data(), head.size());
  // A failed read and an empty source both count as no known format.
  if (got <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(got);
  for (const Signature& signature : Signatures) {
    // Keeps the comparison inside the bytes read: a 100-byte source can still match at offset 0,
    // while "ustar" needs 262 bytes.
    if (signature.at + signature.bytes.size() <= size &&
        std::memcmp(head.data() + signature.at, signature.bytes.data(), signature.bytes.size()) == 0) {
      return &signature;
    }
  }
  return nullptr;
}

}  // namespace

std::string FormatNeedingLibarchive(ByteSource& source) {
  const Signature* signature = SignatureOf(source);
  return signature != nullptr ? signature->named : std::string();
}

// Reads the head afresh, independently of FormatNeedingLibarchive.
bool PackedStream(ByteSource& source) {
  const Signature* signature = SignatureOf(source);
  return signature != nullptr && signature->packing;
}

}  // namespace magazin

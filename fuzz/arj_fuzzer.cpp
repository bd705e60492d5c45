// Fuzzer for the ARJ and LHA readers and the decoders they share: bytes as an archive, listed
// whole and every file read in part, in blocks of changing size so that matches are cut at every
// place. Bytes that do not start as an ARJ archive are also packed data, put into an ARJ archive
// of one file around them, so that the decoders are fuzzed past the headers' CRCs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "volume/arj_reader.h"
#include "volume/lha_reader.h"

namespace {

// Reads are bounded: what any one file gives is capped, as the program reads at most its lines;
// a few bytes of codes that take no bits can stand for gigabytes.
constexpr std::size_t MaxReadPerFile = 256 << 10;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Walk(magazin::MemoryTree& tree, const magazin::VolumePath& directory) {
  const std::vector<magazin::VolumeEntry>* entries = tree.List(directory);
  if (entries == nullptr) Fail("a listed directory cannot be listed");
  for (const magazin::VolumeEntry& entry : *entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
        entry.name.find_first_of("/\\") != std::string::npos) {
      Fail("a listed name leads out of its directory");
    }
    magazin::VolumePath path = directory;
    path.push_back(entry.name);
    if (entry.kind == magazin::EntryKind::Directory) {
      Walk(tree, path);
    } else if (entry.kind == magazin::EntryKind::File) {
      int error = 0;
      std::unique_ptr<magazin::VolumeFile> file = tree.Open(path, error);
      if (!file) Fail("a listed file does not open");
      char buffer[4096];
      std::size_t total = 0;
      for (std::size_t block = 1; total < MaxReadPerFile; block = block * 3 % sizeof buffer + 1) {
        const std::ptrdiff_t got = file->Read(buffer, block);
        if (got < -1 || got > static_cast<std::ptrdiff_t>(block)) Fail("a read gives more than asked");
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
      }
    }
  }
}

void PutLe(std::vector<char>& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

void PutHeader(std::vector<char>& archive, unsigned method, unsigned type, std::uint32_t packed_size,
               std::uint32_t original_size, std::uint32_t crc, const char* name) {
  std::vector<char> basic;
  for (unsigned byte : {30u, 11u, 1u, 0u, 0u, method, type, 0u}) basic.push_back(static_cast<char>(byte));
  PutLe(basic, 0, 4);  // date and time
  PutLe(basic, packed_size, 4);
  PutLe(basic, original_size, 4);
  PutLe(basic, crc, 4);
  PutLe(basic, 0, 6);  // filespec position, access mode, host data
  for (const char* c = name; *c != 0; ++c) basic.push_back(*c);
  basic.push_back(0);
  basic.push_back(0);  // no comment
  archive.push_back('\x60');
  archive.push_back('\xEA');
  PutLe(archive, static_cast<std::uint32_t>(basic.size()), 2);
  archive.insert(archive.end(), basic.begin(), basic.end());
  PutLe(archive, magazin::Crc32(0, basic.data(), basic.size()), 4);
  PutLe(archive, 0, 2);  // no extended header
}

// The first byte chooses the method, the next three the unpacked size, the next four its CRC.
std::vector<char> ArchiveAround(const std::uint8_t* data, std::size_t size) {
  std::vector<char> archive;
  if (size < 8) return archive;
  const auto le = [data](int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | data[at + i];
    return value;
  };
  const std::uint32_t original_size = le(1, 3);
  const std::uint32_t crc = le(4, 4);
  PutHeader(archive, 0, 2, 0, 0, 0, "FUZZ.ARJ");
  PutHeader(archive, data[0] % 5u, 0, static_cast<std::uint32_t>(size - 8), original_size, crc, "DATEI.TXT");
  archive.insert(archive.end(), data + 8, data + size);
  PutLe(archive, 0xEA60, 2);
  PutLe(archive, 0, 2);
  return archive;
}

void Check(std::optional<std::variant<std::unique_ptr<magazin::MemoryTree>, std::string>> read, const char* prefix) {
  if (!read) return;
  if (auto* message = std::get_if<std::string>(&*read)) {
    if (message->rfind(prefix, 0) != 0) Fail("a message does not name the archive");
    return;
  }
  Walk(*std::get<std::unique_ptr<magazin::MemoryTree>>(*read), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(magazin::ReadLha(magazin::MemorySource(std::vector<char>(data, data + size)), "FUZZ.LZH"), "Das Archiv FUZZ.LZH ");
  const bool archive = size >= 2 && data[0] == 0x60 && data[1] == 0xEA;
  auto read = magazin::ReadArj(
      magazin::MemorySource(archive ? std::vector<char>(data, data + size) : ArchiveAround(data, size)), "FUZZ.ARJ");
  if (!read && !archive && size >= 8) Fail("an archive made around packed data is not recognised");
  Check(std::move(read), "Das Archiv FUZZ.ARJ ");
  return 0;
}

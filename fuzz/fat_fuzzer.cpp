// Fuzzer for the FAT12/FAT16 image reader: bytes as a disk image, listed whole and every file read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "volume/fat_image.h"

namespace {

// What any one file gives is capped, as the program reads at most its lines; a chain that loops
// must fail well before this.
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
      // Odd-sized reads, so that they end inside clusters as well as on their edges.
      char buffer[1000];
      std::size_t total = 0;
      while (total < MaxReadPerFile) {
        const std::ptrdiff_t got = file->Read(buffer, sizeof buffer);
        if (got < -1 || got > static_cast<std::ptrdiff_t>(sizeof buffer)) Fail("a read gives more than asked");
        if (got == -1 && file->Read(buffer, sizeof buffer) != -1) Fail("a file reads on after a failed read");
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = magazin::ReadFatImage(magazin::MemorySource(std::vector<char>(data, data + size)), "FUZZ.IMA");
  if (!read) return 0;
  if (auto* message = std::get_if<std::string>(&*read)) {
    if (message->rfind("Das Diskettenabbild FUZZ.IMA ", 0) != 0 && message->rfind("Das Plattenabbild FUZZ.IMA ", 0) != 0) {
      Fail("a message does not name the image");
    }
    return 0;
  }
  Walk(*std::get<std::unique_ptr<magazin::MemoryTree>>(*read), {});
  return 0;
}

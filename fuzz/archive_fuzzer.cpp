// Fuzzer for the libarchive reader: bytes as an archive, listed whole and every file read in part.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "volume/archive_reader.h"

namespace {

// Reads are bounded: what any one file gives is capped, as the program reads at most its lines.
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
      if (!file) {
        if (error != magazin::volume_error::ReadFailed) Fail("a listed file fails to open other than as a bad read");
        continue;
      }
      char buffer[4096];
      std::size_t total = 0;
      while (total < MaxReadPerFile) {
        const std::ptrdiff_t got = file->Read(buffer, sizeof buffer);
        if (got < -1 || got > static_cast<std::ptrdiff_t>(sizeof buffer)) Fail("a read gives more than asked");
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = magazin::ReadLibarchive(magazin::MemorySource(std::vector<char>(data, data + size)), "FUZZ.ZIP");
  if (!read) return 0;
  if (auto* message = std::get_if<std::string>(&*read)) {
    if (message->rfind("Das Archiv FUZZ.ZIP ", 0) != 0) Fail("a message does not name the archive");
    return 0;
  }
  Walk(*std::get<std::unique_ptr<magazin::MemoryTree>>(*read), {});
  return 0;
}

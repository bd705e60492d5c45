// What every volume offers on top of opening and reading its files.
#include "volume/volume.h"

namespace magazin {

std::string ReadFirstBytes(Volume& volume, const VolumePath& file, std::size_t limit) {
  int error = 0;
  std::unique_ptr<VolumeFile> opened = volume.Open(file, error);
  if (!opened) return {};
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const std::ptrdiff_t read = opened->Read(bytes.data() + got, limit - got);
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace magazin

// A directory of a volume presented as a volume of its own.
#include "volume/sub_volume.h"

#include <algorithm>

#include "volume/path_parts.h"

namespace magazin {

// Shows a folder of another volume as a root: List and Open refuse parts that lead away, then pass
// on the path with `root_` put before it.
VolumePath SubVolume::Inside(const VolumePath& path) const {
  VolumePath inside = root_;
  inside.insert(inside.end(), path.begin(), path.end());
  return inside;
}

const std::vector<VolumeEntry>* SubVolume::List(const VolumePath& directory) {
  if (std::any_of(directory.begin(), directory.end(), LeadsAway)) return nullptr;
  return volume_->List(Inside(directory));
}

std::unique_ptr<VolumeFile> SubVolume::Open(const VolumePath& file, int& error) {
  // An empty path would name `root_` itself; List takes that, Open does not.
  if (file.empty() || std::any_of(file.begin(), file.end(), LeadsAway)) {
    error = volume_error::NotFound;
    return nullptr;
  }
  return volume_->Open(Inside(file), error);
}

}  // namespace magazin

// A directory of a volume presented as a volume of its own.
#include "volume/sub_volume.h"

#include <algorithm>

namespace magazin {

namespace {

// A component that could lead above the root on a host directory: never one a listing holds.
bool LeadsAway(const std::string& part) {
  return part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
         part.find('\0') != std::string::npos;
}

}  // namespace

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
  if (file.empty() || std::any_of(file.begin(), file.end(), LeadsAway)) {
    error = volume_error::NotFound;
    return nullptr;
  }
  return volume_->Open(Inside(file), error);
}

}  // namespace magazin

// A directory of a volume presented as a volume of its own, that directory its root: the issue
// directory inside an archive becomes the drive DOS sees.
#pragma once

#include <memory>

#include "volume/volume.h"

namespace magazin {

class SubVolume final : public Volume {
 public:
  // `root`: a directory of `volume`, by its components as listed.
  SubVolume(std::shared_ptr<Volume> volume, VolumePath root) : volume_(std::move(volume)), root_(std::move(root)) {}

  const std::vector<VolumeEntry>* List(const VolumePath& directory) override;
  std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) override;

 private:
  VolumePath Inside(const VolumePath& path) const;

  std::shared_ptr<Volume> volume_;
  VolumePath root_;
};

}  // namespace magazin

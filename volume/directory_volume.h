// A directory on the host as a volume: the issue directory is its root.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "volume/volume.h"

namespace magazin {

class DirectoryVolume final : public Volume {
 public:
  explicit DirectoryVolume(std::string root) : root_(std::move(root)) {}

  // Each directory is read once, however many entries it holds, and its listing kept. Kinds are
  // the host's with links followed: a link to a regular file is a File, to a directory a
  // Directory; a dangling or looping link, a device, FIFO or socket is Other.
  const std::vector<VolumeEntry>* List(const VolumePath& directory) override;
  // Only a regular file opens, checked on what was opened, so a name swapped for a FIFO, a
  // device or a directory since it was listed gives NotFound and never waits.
  std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) override;

  const std::string& Root() const { return root_; }

 private:
  // The host path of a path on the volume; nothing for a component that could lead elsewhere.
  std::optional<std::string> HostPath(const VolumePath& path) const;

  std::string root_;
  std::map<VolumePath, std::optional<std::vector<VolumeEntry>>> listings_;  // nothing: no directory
};

}  // namespace magazin

// A directory on the host as a volume: the issue directory is its root.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "volume/volume.h"

namespace magazin {

class DirectoryVolume final : public Volume {
 public:
  // How a name is resolved beneath the root. Kernel: by openat2(2), where the kernel has it, else
  // as Walk; Walk: component by component here. Both give the same answers; Walk is chosen
  // only by tests, to run the same cases through both.
  enum class Lookup : std::uint8_t { Kernel, Walk };
  // Where a listed name's kind comes from. Read: the directory read, which on most file systems
  // tells it (a link, and a name on one that does not, is looked at on its own); LookedAt: every
  // name looked at, as on a file system that never tells. LookedAt too is chosen only by tests.
  enum class Kinds : std::uint8_t { Read, LookedAt };

  // `root` may itself be a link: it is followed once, and the directory it leads to is the root.
  explicit DirectoryVolume(std::string root, Lookup lookup = Lookup::Kernel, Kinds kinds = Kinds::Read)
      : root_(std::move(root)), lookup_(lookup), kinds_(kinds) {}
  ~DirectoryVolume() override;
  DirectoryVolume(const DirectoryVolume&) = delete;
  DirectoryVolume& operator=(const DirectoryVolume&) = delete;

  // Each directory is read once, however many entries it holds, and its listing kept. Kinds are
  // the host's with links followed: a link to a regular file is a File, to a directory a
  // Directory; a dangling or looping link, a link that leads out of the root (or goes through
  // anything above it on the way), a device, FIFO or socket is Other. Only the directory is
  // read: a name is looked at on its own only when the read does not tell its kind (a link, or a
  // file system that does not say). A regular file named directly carries the read's inode
  // number, as long as the read gives the directory itself its own ('.' as fstat has it).
  const std::vector<VolumeEntry>* List(const VolumePath& directory) override;
  // Only a regular file beneath the root opens, checked on what was opened, so a name swapped
  // for a FIFO, a device, a directory or a link out since it was listed gives NotFound and never
  // waits.
  std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) override;

  const std::string& Root() const { return root_; }

  // Takes `entries` as the listing of `directory`, unless it was listed already: a listing
  // another volume read of the same directory, where it says what this one's read would (regular
  // files named directly, nothing that is looked at from the root).
  void Adopt(const VolumePath& directory, const std::vector<VolumeEntry>& entries) {
    listings_.try_emplace(directory, entries);
  }

 private:
  // The root's descriptor, opened at the first look-up that finds it; -1 while it cannot be.
  int RootFd();
  // `path` opened with `flags`, every link on the way followed as long as each step stays
  // beneath the root: the one place a path on the volume becomes a file on the host. -1 with
  // errno set when it cannot be (EXDEV for a way out of the root).
  int OpenBeneath(const VolumePath& path, int flags);
  int WalkBeneath(const VolumePath& path, int flags);
  EntryKind KindOf(const VolumePath& directory, int directory_fd, const char* name, unsigned char& type);

  std::string root_;
  Lookup lookup_;
  Kinds kinds_;
  int root_fd_ = -1;
  std::map<VolumePath, std::optional<std::vector<VolumeEntry>>> listings_;  // nothing: no directory
};

}  // namespace magazin

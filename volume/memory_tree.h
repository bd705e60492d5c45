// A read-only tree in memory, built from the listing of an archive or a disk image: its files are
// unpacked only when the program opens them, and only as far as it reads them.
#pragma once

#include <cstddef>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "volume/volume.h"

namespace magazin {

class MemoryTree final : public Volume {
 public:
  // Unpacks one file: a reader from its start, or nothing with a volume_error number in `error`.
  using Opener = std::function<std::unique_ptr<VolumeFile>(int& error)>;

  // What a listing may hold at most, whatever an archive claims. The entries are the names
  // added (repeats and names that fold to the root included) and the nodes made, each at most so.
  static constexpr std::size_t MaxEntries = 65536;
  static constexpr std::size_t MaxNameBytes = 1024;          // of one stored name, whole path
  static constexpr std::size_t MaxListingBytes = 16 << 20;   // of all names together

  // Adds what an archive or image names. `path` is parted at '/' and '\'; empty parts, "." and a
  // drive prefix ("C:") are dropped, and ".." goes up but never above the root, so nothing
  // outside the tree can be named. The directories on the way are made. A name that is there
  // already keeps what it was. False, with LimitHit() saying which, once a limit is reached:
  // the tree then takes nothing more.
  bool AddFile(std::string_view path, Opener opener);
  // The same, with the time the archive gives for the file (seconds since 1970), which its
  // opened file then tells.
  bool AddFile(std::string_view path, Opener opener, std::int64_t modified_seconds);
  bool AddDirectory(std::string_view path);
  // Links, devices and the like: listed, never opened.
  bool AddOther(std::string_view path);

  // The German name of the limit that stopped the listing ("mehr als 65536 Einträge"), or empty.
  const std::string& LimitHit() const { return limit_hit_; }

  const std::vector<VolumeEntry>* List(const VolumePath& directory) override;
  std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) override;

 private:
  struct Node {
    EntryKind kind = EntryKind::Directory;
    Opener opener;                            // files only
    std::map<std::string, std::unique_ptr<Node>> children;  // directories only, in name order
    std::vector<VolumeEntry> listing;         // made on the first List
    bool listed = false;
  };

  bool Add(std::string_view path, EntryKind kind, Opener opener);
  Node* Find(const VolumePath& path);

  Node root_;
  std::size_t entries_ = 0;
  std::size_t met_ = 0;
  std::size_t listing_bytes_ = 0;
  std::string limit_hit_;
};

// A VolumeFile over bytes in memory.
std::unique_ptr<VolumeFile> MemoryFile(std::shared_ptr<const std::vector<char>> bytes);

}  // namespace magazin

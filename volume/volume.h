// The drive the emulated DOS reads: a read-only tree of directories and regular files, either a
// directory on the host or a tree built in memory from an archive or a disk image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace magazin {

enum class EntryKind : std::uint8_t {
  File,       // a regular file: the only kind DOS finds and opens
  Directory,
  Other,      // devices, FIFOs, sockets, links that lead nowhere or in a loop, links in archives
};

struct VolumeEntry {
  std::string name;  // one component, as stored: the host's bytes, or the archive's name
  EntryKind kind = EntryKind::Other;
  // A regular file that a host directory names itself (not through a link): its inode number, as
  // the directory read gave it, on the directory's device. 0 where that is not known: in an
  // archive, for a link, or where the read's numbers are not the files' own.
  std::uint64_t inode = 0;
};

// A directory or file, by its components from the root, each exactly as its listing has it.
using VolumePath = std::vector<std::string>;

// Error numbers a volume gives for a file it cannot open or read, as DOS reports them.
namespace volume_error {
inline constexpr int NotFound = 53;
inline constexpr int ReadFailed = 57;  // a damaged entry, a bad sector, an I/O error
inline constexpr int NoPermission = 70;
}  // namespace volume_error

// An open regular file, read from its start onwards.
class VolumeFile {
 public:
  virtual ~VolumeFile() = default;
  // Up to `size` bytes into `buffer`: how many, 0 at the end, or -1 when the read failed.
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
  // When the file was last changed, in seconds since 1970 as the host has it; nothing where the
  // volume does not tell (an archive's entries).
  virtual std::optional<std::int64_t> ModifiedSeconds() const { return std::nullopt; }
};

class Volume {
 public:
  virtual ~Volume() = default;
  // The entries of a directory, hidden ones included, in name order (bytewise); nothing when the
  // path names no directory or it cannot be listed. A directory is listed once: the listing
  // stays valid and unchanged as long as the volume.
  virtual const std::vector<VolumeEntry>* List(const VolumePath& directory) = 0;
  // Opens a regular file for reading. Whatever the name has turned into on the host since it was
  // listed, opening never blocks. On failure nothing, and `error` holds a volume_error number.
  virtual std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) = 0;
};

// The first `limit` bytes of a file of the volume: fewer where it is shorter or a read fails,
// none where it does not open.
std::string ReadFirstBytes(Volume& volume, const VolumePath& file, std::size_t limit);

}  // namespace magazin

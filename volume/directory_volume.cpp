// A directory on the host as a volume: the issue directory is its root.
#include "volume/directory_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace magazin {

namespace {

// A component of a path on the volume that names something a listing never holds, and could
// lead above the root or into another directory on the host.
bool LeadsAway(const std::string& part) {
  return part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
         part.find('\0') != std::string::npos;
}

// The kind of an entry, links followed. The listing tells the kind of most entries; only a
// link, or an entry on a file system that does not say, is looked up.
EntryKind KindOf(int directory_fd, const char* name, unsigned char type) {
  if (type == DT_REG) return EntryKind::File;
  if (type == DT_DIR) return EntryKind::Directory;
  if (type != DT_LNK && type != DT_UNKNOWN) return EntryKind::Other;
  struct stat info {};
  if (::fstatat(directory_fd, name, &info, 0) != 0) return EntryKind::Other;  // dangling or looping
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

class HostFile final : public VolumeFile {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { ::close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      // The descriptor is non-blocking, so a file that would make a read wait (some files of
      // /proc and /sys look regular) fails here instead: EAGAIN is a read error like any other.
      return -1;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> DirectoryVolume::HostPath(const VolumePath& path) const {
  if (std::any_of(path.begin(), path.end(), LeadsAway)) return std::nullopt;
  std::string host = root_;
  for (const std::string& part : path) {
    if (!host.empty() && host.back() != '/') host += '/';
    host += part;
  }
  return host;
}

const std::vector<VolumeEntry>* DirectoryVolume::List(const VolumePath& directory) {
  auto [at, added] = listings_.try_emplace(directory);
  if (added) {
    const std::optional<std::string> host = HostPath(directory);
    DIR* dir = host ? ::opendir(host->c_str()) : nullptr;
    if (dir == nullptr) return nullptr;
    std::vector<VolumeEntry> entries;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back({std::string(name), KindOf(fd, entry->d_name, entry->d_type)});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const VolumeEntry& a, const VolumeEntry& b) { return a.name < b.name; });
    at->second = std::move(entries);
  }
  return at->second ? &*at->second : nullptr;
}

std::unique_ptr<VolumeFile> DirectoryVolume::Open(const VolumePath& file, int& error) {
  error = volume_error::NotFound;
  const std::optional<std::string> host = file.empty() ? std::nullopt : HostPath(file);
  if (!host) return nullptr;
  // The name was listed a regular file, but it may have been swapped since. Non-blocking, so that
  // opening a FIFO put in its place returns at once; no controlling terminal, should it be a tty.
  // The descriptor stays non-blocking: reading a regular file never waits anyway.
  const int fd = ::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) error = volume_error::NoPermission;
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  error = 0;
  return std::make_unique<HostFile>(fd);
}

}  // namespace magazin

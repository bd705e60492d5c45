// A directory on the host as a volume: the issue directory is its root.
#include "volume/directory_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <utility>

#include "volume/path_parts.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace magazin {

namespace {

// As many links as the kernel follows on one path before it calls it a loop.
constexpr int MaxLinks = 40;

std::string Joined(const VolumePath& path) {
  std::string joined;
  for (const std::string& part : path) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : joined;
}

// openat(2) that lets nothing lead out of `directory_fd`: no absolute link, no ".." above it,
// none of /proc's links to open files. ENOSYS where the kernel (or the build) lacks it.
int OpenAt2Beneath(int directory_fd, const std::string& path, int flags) {
#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
  open_how how{};
  how.flags = static_cast<std::uint64_t>(static_cast<unsigned>(flags));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int tries = 0;; ++tries) {
    const long fd = ::syscall(SYS_openat2, directory_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EINTR) continue;
    // A rename elsewhere on the way kept the kernel from proving that ".." stayed beneath: it
    // asks to be tried again, and a path that keeps it from ever proving so counts as missing.
    if (errno != EAGAIN || tries >= 8) return -1;
  }
#else
  (void)directory_fd;
  (void)path;
  (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

// The target of the link `link_fd` was opened on (O_PATH | O_NOFOLLOW); nothing, errno set,
// when it cannot be read.
std::optional<std::string> LinkTarget(int link_fd) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(link_fd, "", target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    if (target.size() >= 65536) {  // longer than any path the kernel takes
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    target.resize(target.size() * 2);
  }
}

// The descriptors of the directories a walk has entered, closed when it ends.
class Trail {
 public:
  explicit Trail(int root_fd) : root_fd_(root_fd) {}
  ~Trail() {
    for (int fd : entered_) ::close(fd);
  }
  Trail(const Trail&) = delete;
  Trail& operator=(const Trail&) = delete;

  int Current() const { return entered_.empty() ? root_fd_ : entered_.back(); }
  void Enter(int fd) { entered_.push_back(fd); }
  // One directory up, as long as that is still beneath the root.
  bool Leave() {
    if (entered_.empty()) return false;
    ::close(entered_.back());
    entered_.pop_back();
    return true;
  }

 private:
  int root_fd_;
  std::vector<int> entered_;
};

class HostFile final : public VolumeFile {
 public:
  // `size`: the file's size when it was opened; 0 where it does not tell (files of /proc say 0
  // and hold more).
  HostFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~HostFile() override { ::close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    // The file ends where it ended when opened: what is added since is not read, and once all of
    // it is read no read is made to be told so.
    if (size_ > 0) {
      if (read_ >= size_) return 0;
      size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - read_));
    }
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got > 0) read_ += static_cast<std::uint64_t>(got);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      // The descriptor is non-blocking, so a file that would make a read wait (some files of
      // /proc and /sys look regular) fails here instead: EAGAIN is a read error like any other.
      return -1;
    }
  }

  std::optional<std::int64_t> ModifiedSeconds() const override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t read_ = 0;
};

// Eight bytes of a name from `offset` on as one number, so that ordering the numbers orders
// names that agree before `offset` as far as those bytes go: a name has no zero byte, so a shorter
// one comes first as it should.
std::uint64_t NamePrefix(std::string_view name, std::size_t offset = 0) {
  std::uint64_t prefix = 0;
  for (std::size_t i = offset; i < offset + 8; ++i) {
    prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return prefix;
}

// Where an entry stands in the read, with eight bytes of its name: what ordering moves about.
struct OrderKey {
  std::uint64_t prefix;
  std::uint32_t position;
};

// The keys ordered by their prefixes: byte by byte from the last of the eight, each pass keeping
// the order of the one before, a pass skipped where every key has the same byte. Keys whose
// prefixes are equal keep the order they had.
void SortByPrefix(std::span<OrderKey> keys) {
  std::vector<std::array<std::uint32_t, 256>> counts(8);
  for (const OrderKey& key : keys) {
    for (std::size_t byte = 0; byte < 8; ++byte) ++counts[byte][key.prefix >> (8 * byte) & 0xff];
  }
  std::vector<OrderKey> other(keys.size());
  std::span<OrderKey> from = keys, to = other;
  for (std::size_t byte = 0; byte < 8; ++byte) {
    std::array<std::uint32_t, 256>& count = counts[byte];
    if (count[from.front().prefix >> (8 * byte) & 0xff] == from.size()) continue;
    std::uint32_t at = 0;
    for (std::uint32_t& slot : count) at += std::exchange(slot, at);
    for (const OrderKey& key : from) to[count[key.prefix >> (8 * byte) & 0xff]++] = key;
    std::swap(from, to);
  }
  if (from.data() != keys.data()) std::copy(from.begin(), from.end(), keys.begin());
}

// A directory as read, before it is ordered: its names' bytes in one block, and for each entry
// where its name is, its kind and number, and its key.
struct ReadEntries {
  struct Record {
    std::uint64_t inode;
    std::uint32_t name_at;
    std::uint16_t name_size;
    EntryKind kind;
  };
  std::string names;
  std::vector<Record> records;
  std::vector<OrderKey> keys;

  std::string_view Name(std::uint32_t position) const {
    return {names.data() + records[position].name_at, records[position].name_size};
  }
};

// `keys`, whose names agree before `offset` and whose prefixes are their next eight bytes, in
// name order. Many are ordered by counting those bytes, and where they meet, by the next eight;
// a few are compared whole.
void OrderKeys(const ReadEntries& read, std::span<OrderKey> keys, std::size_t offset) {
  // Below this many, comparing costs less than counting bytes.
  constexpr std::size_t Counted = 256;
  if (keys.size() < Counted) {
    std::sort(keys.begin(), keys.end(), [&](const OrderKey& a, const OrderKey& b) {
      return a.prefix != b.prefix ? a.prefix < b.prefix : read.Name(a.position) < read.Name(b.position);
    });
    return;
  }
  SortByPrefix(keys);
  for (auto run = keys.begin(); run != keys.end();) {
    const auto end = std::find_if(run, keys.end(), [&](const OrderKey& key) { return key.prefix != run->prefix; });
    // Names that end within these bytes and agree in them are one name: nothing to order.
    if (end - run > 1 && (run->prefix & 0xff) != 0) {
      for (auto key = run; key != end; ++key) key->prefix = NamePrefix(read.Name(key->position), offset + 8);
      OrderKeys(read, {run, end}, offset + 8);
    }
    run = end;
  }
}

// The entries in name order, bytewise, ordered by their keys alone: each name is copied once,
// into its entry, and a directory of many thousand names is ordered in a few milliseconds.
std::vector<VolumeEntry> InNameOrder(ReadEntries& read) {
  OrderKeys(read, read.keys, 0);
  std::vector<VolumeEntry> ordered;
  ordered.reserve(read.keys.size());
  for (const OrderKey& key : read.keys) {
    const ReadEntries::Record& record = read.records[key.position];
    ordered.push_back({std::string(read.Name(key.position)), record.kind, record.inode});
  }
  return ordered;
}

}  // namespace

DirectoryVolume::~DirectoryVolume() {
  if (root_fd_ >= 0) ::close(root_fd_);
}

int DirectoryVolume::RootFd() {
  if (root_fd_ >= 0) return root_fd_;
  // The one place a link is followed without looking where it leads: the issue directory as
  // given, which the user chose.
  root_fd_ = ::open(root_.empty() ? "." : root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root_fd_ >= 0 && lookup_ == Lookup::Kernel) {
    // The kernel may lack openat2, or a sandbox may refuse it (with ENOSYS or EPERM): the walk
    // then gives the same answers. Either holds for the whole process, so it is asked once, not
    // again for each issue of a shelf.
    static const bool kernel_resolves = [fd = root_fd_] {
      const int probe = OpenAt2Beneath(fd, ".", O_PATH | O_CLOEXEC);
      if (probe >= 0) ::close(probe);
      return probe >= 0;
    }();
    if (!kernel_resolves) lookup_ = Lookup::Walk;
  }
  return root_fd_;
}

int DirectoryVolume::OpenBeneath(const VolumePath& path, int flags) {
  if (std::any_of(path.begin(), path.end(), LeadsAway)) {
    errno = ENOENT;
    return -1;
  }
  const int root_fd = RootFd();
  if (root_fd < 0) return -1;
  if (lookup_ == Lookup::Kernel) return OpenAt2Beneath(root_fd, Joined(path), flags);
  return WalkBeneath(path, flags);
}

int DirectoryVolume::WalkBeneath(const VolumePath& path, int flags) {
  // What openat2 does with RESOLVE_BENEATH, one component at a time: each step is opened without
  // following it, a link's target takes its place and is resolved from the link's directory, an
  // absolute target or a ".." above the root is a way out. ".." goes back along the directories
  // the walk has entered, so a directory moved meanwhile cannot lead it elsewhere.
  Trail trail(root_fd_);
  std::deque<std::string> left(path.begin(), path.end());
  int links = 0;
  while (!left.empty()) {
    const std::string part = std::move(left.front());
    left.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!trail.Leave()) {
        errno = EXDEV;
        return -1;
      }
      continue;
    }
    const int step = ::openat(trail.Current(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (step < 0) return -1;
    struct stat info {};
    if (::fstat(step, &info) != 0) {
      ::close(step);
      return -1;
    }
    if (S_ISLNK(info.st_mode)) {
      const std::optional<std::string> target = LinkTarget(step);
      ::close(step);
      if (!target) return -1;
      if (++links > MaxLinks) {
        errno = ELOOP;
        return -1;
      }
      if (target->empty()) {
        errno = ENOENT;
        return -1;
      }
      if (target->front() == '/') {
        errno = EXDEV;
        return -1;
      }
      // A trailing '/' leaves an empty last part, so that only a directory ends such a path.
      std::vector<std::string> parts;
      for (std::size_t from = 0;;) {
        const std::size_t slash = target->find('/', from);
        parts.push_back(target->substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
      left.insert(left.begin(), parts.begin(), parts.end());
      continue;
    }
    if (left.empty()) {
      if ((flags & O_PATH) != 0) return step;
      ::close(step);
      // Opened again by name, with the flags asked for; should it have become a link meanwhile,
      // the open fails instead of following it.
      return ::openat(trail.Current(), part.c_str(), flags | O_NOFOLLOW);
    }
    if (!S_ISDIR(info.st_mode)) {
      ::close(step);
      errno = ENOTDIR;
      return -1;
    }
    trail.Enter(step);
  }
  // The path ended on a directory already entered: the root itself, or one a link led back to.
  return ::openat(trail.Current(), ".", flags);
}

// The kind of an entry, links followed beneath the root. The listing tells the kind of most
// entries; only a link, or an entry on a file system that does not say, is looked up. `type`
// is the read's, and becomes DT_LNK where the look-up finds a link.
EntryKind DirectoryVolume::KindOf(const VolumePath& directory, int directory_fd, const char* name,
                                  unsigned char& type) {
  if (type == DT_UNKNOWN) {
    struct stat info {};
    if (::fstatat(directory_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    if (!S_ISLNK(info.st_mode)) return EntryKind::Other;
    type = DT_LNK;
  }
  if (type == DT_REG) return EntryKind::File;
  if (type == DT_DIR) return EntryKind::Directory;
  if (type != DT_LNK) return EntryKind::Other;
  VolumePath path = directory;
  path.emplace_back(name);
  // Dangling, looping, or leading out of the root: Other, as a device is.
  const int fd = OpenBeneath(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return EntryKind::Other;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (known && S_ISREG(info.st_mode)) return EntryKind::File;
  if (known && S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

const std::vector<VolumeEntry>* DirectoryVolume::List(const VolumePath& directory) {
  auto [at, added] = listings_.try_emplace(directory);
  if (added) {
    const int fd = OpenBeneath(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    // The directory's size says about how many entries its read will hold (on most file systems
    // a few more than it has): room for them is made at once, not grown entry by entry.
    struct stat own {};
    const bool known = ::fstat(fd, &own) == 0;
    ReadEntries read;
    if (known && own.st_size > 0) {
      const auto size = static_cast<std::size_t>(own.st_size);
      read.names.reserve(std::min<std::size_t>(size, std::size_t{1} << 24));
      read.records.reserve(std::min<std::size_t>(size / 16, std::size_t{1} << 18));
      read.keys.reserve(read.records.capacity());
    }
    std::uint64_t dot_inode = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == ".") dot_inode = entry->d_ino;
      if (name == "." || name == "..") continue;
      // Kept by 32-bit offsets and 16-bit sizes: no directory a file system holds comes near
      // either, and no name is longer than a few hundred bytes.
      if (read.names.size() + name.size() > UINT32_MAX || read.records.size() == UINT32_MAX) break;
      if (name.size() > UINT16_MAX) continue;
      unsigned char type = kinds_ == Kinds::Read ? entry->d_type : static_cast<unsigned char>(DT_UNKNOWN);
      const EntryKind kind = KindOf(directory, fd, entry->d_name, type);
      const bool direct = kind == EntryKind::File && type != DT_LNK;
      read.keys.push_back({NamePrefix(name), static_cast<std::uint32_t>(read.records.size())});
      read.records.push_back({direct ? std::uint64_t{entry->d_ino} : 0, static_cast<std::uint32_t>(read.names.size()),
                              static_cast<std::uint16_t>(name.size()), kind});
      read.names += name;
    }
    // Some file systems (FUSE ones among them) number the entries of a read otherwise than the
    // files: then no number from it is kept.
    if (!known || dot_inode != own.st_ino) {
      for (ReadEntries::Record& record : read.records) record.inode = 0;
    }
    ::closedir(dir);
    at->second = InNameOrder(read);
  }
  return at->second ? &*at->second : nullptr;
}

std::unique_ptr<VolumeFile> DirectoryVolume::Open(const VolumePath& file, int& error) {
  error = volume_error::NotFound;
  if (file.empty()) return nullptr;
  // The name was listed a regular file, but it may have been swapped since. Non-blocking, so that
  // opening a FIFO put in its place returns at once; no controlling terminal, should it be a tty.
  // The descriptor stays non-blocking: reading a regular file never waits anyway.
  const int fd = OpenBeneath(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
  return std::make_unique<HostFile>(fd, info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0);
}

}  // namespace magazin

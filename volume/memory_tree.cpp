// A read-only tree in memory, built from the listing of an archive or a disk image.
#include "volume/memory_tree.h"

#include <algorithm>
#include <cstring>

#include "volume/path_parts.h"

namespace magazin {

namespace {

// The parts of a stored name as the tree keeps them: parted at '/' and '\', empty parts, "."
// and a drive prefix dropped, ".." going up but never above the root.
std::vector<std::string> PartsOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) path.remove_prefix(2);
  return FoldedPath(path);
}

class BytesFile final : public VolumeFile {
 public:
  explicit BytesFile(std::shared_ptr<const std::vector<char>> bytes) : bytes_(std::move(bytes)) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_->size() - at_);
    if (count == 0) return 0;
    std::memcpy(buffer, bytes_->data() + at_, count);
    at_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::shared_ptr<const std::vector<char>> bytes_;
  std::size_t at_ = 0;
};

// An entry's file as opened, telling the time the archive gives for it.
class DatedFile final : public VolumeFile {
 public:
  DatedFile(std::unique_ptr<VolumeFile> file, std::int64_t modified) : file_(std::move(file)), modified_(modified) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override { return file_->Read(buffer, size); }
  std::optional<std::int64_t> ModifiedSeconds() const override { return modified_; }

 private:
  std::unique_ptr<VolumeFile> file_;
  std::int64_t modified_;
};

}  // namespace

bool MemoryTree::AddFile(std::string_view path, Opener opener) { return Add(path, EntryKind::File, std::move(opener)); }

bool MemoryTree::AddFile(std::string_view path, Opener opener, std::int64_t modified_seconds) {
  return Add(path, EntryKind::File, [opener = std::move(opener), modified_seconds](int& error) -> std::unique_ptr<VolumeFile> {
    std::unique_ptr<VolumeFile> file = opener(error);
    if (!file) return nullptr;
    return std::make_unique<DatedFile>(std::move(file), modified_seconds);
  });
}

bool MemoryTree::AddDirectory(std::string_view path) { return Add(path, EntryKind::Directory, nullptr); }

bool MemoryTree::AddOther(std::string_view path) { return Add(path, EntryKind::Other, nullptr); }

bool MemoryTree::Add(std::string_view path, EntryKind kind, Opener opener) {
  if (!limit_hit_.empty()) return false;
  // Every name met counts, a repeat or one that names only the root too, so that an archive of
  // millions of headers costs no more than one of as many new names.
  if (met_ == MaxEntries) {
    limit_hit_ = "mehr als " + std::to_string(MaxEntries) + " Einträge";
    return false;
  }
  ++met_;
  if (path.size() > MaxNameBytes) {
    limit_hit_ = "ein Name mit mehr als " + std::to_string(MaxNameBytes) + " Zeichen";
    return false;
  }
  std::vector<std::string> parts = PartsOf(path);
  if (parts.empty()) return true;  // the root itself
  Node* node = &root_;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (node->kind != EntryKind::Directory) return true;  // a name below a file names nothing
    auto found = node->children.find(parts[i]);
    if (found == node->children.end()) {
      if (entries_ == MaxEntries) {
        limit_hit_ = "mehr als " + std::to_string(MaxEntries) + " Einträge";
        return false;
      }
      if (listing_bytes_ + parts[i].size() > MaxListingBytes) {
        limit_hit_ = "mehr als " + std::to_string(MaxListingBytes >> 20) + " MiB an Namen";
        return false;
      }
      ++entries_;
      listing_bytes_ += parts[i].size();
      auto child = std::make_unique<Node>();
      if (last) {
        child->kind = kind;
        child->opener = std::move(opener);
      }
      found = node->children.emplace(parts[i], std::move(child)).first;
    }
    node = found->second.get();
  }
  return true;
}

MemoryTree::Node* MemoryTree::Find(const VolumePath& path) {
  Node* node = &root_;
  for (const std::string& part : path) {
    if (node->kind != EntryKind::Directory) return nullptr;
    auto found = node->children.find(part);
    if (found == node->children.end()) return nullptr;
    node = found->second.get();
  }
  return node;
}

const std::vector<VolumeEntry>* MemoryTree::List(const VolumePath& directory) {
  Node* node = Find(directory);
  if (node == nullptr || node->kind != EntryKind::Directory) return nullptr;
  if (!node->listed) {
    node->listing.reserve(node->children.size());
    for (const auto& [name, child] : node->children) node->listing.push_back({name, child->kind});
    node->listed = true;
  }
  return &node->listing;
}

std::unique_ptr<VolumeFile> MemoryTree::Open(const VolumePath& file, int& error) {
  Node* node = Find(file);
  if (node == nullptr || node->kind != EntryKind::File || !node->opener) {
    error = volume_error::NotFound;
    return nullptr;
  }
  error = 0;
  std::unique_ptr<VolumeFile> opened = node->opener(error);
  if (!opened && error == 0) error = volume_error::ReadFailed;
  return opened;
}

std::unique_ptr<VolumeFile> MemoryFile(std::shared_ptr<const std::vector<char>> bytes) {
  return std::make_unique<BytesFile>(std::move(bytes));
}

}  // namespace magazin

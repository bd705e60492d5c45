// DOS file names on a host file system: the issue directory is the root of the drive.
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/code_page_437.h"

namespace magazin {

namespace {

bool HasWildcardsIn(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Matches one half (base or extension) of a name against one half of a pattern.
bool MatchHalf(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') {
      if (i < name.size()) continue;
      // ? also matches nothing, but only at the end: the rest must be ? or *.
      return std::all_of(pattern.begin() + static_cast<std::ptrdiff_t>(i), pattern.end(),
                         [](char q) { return q == '?' || q == '*'; });
    }
    if (i >= name.size() || UpperAscii(p) != UpperAscii(name[i])) return false;
  }
  return i == name.size();
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

bool MatchWildcards(std::string_view pattern, std::string_view host_name) {
  std::size_t pattern_dot = pattern.find('.');
  std::string_view pattern_base = pattern.substr(0, pattern_dot);
  std::string_view pattern_ext =
      pattern_dot == std::string_view::npos ? std::string_view{} : pattern.substr(pattern_dot + 1);
  std::size_t name_dot = host_name.rfind('.');
  std::string_view name_base = host_name.substr(0, name_dot);
  std::string_view name_ext =
      name_dot == std::string_view::npos ? std::string_view{} : host_name.substr(name_dot + 1);
  return MatchHalf(pattern_base, name_base) && MatchHalf(pattern_ext, name_ext);
}

enum class Kind { RegularFile, Directory };

// Whether a directory entry is of the kind wanted, links followed. The listing tells the kind
// of most entries; only a link, or an entry on a file system that does not say, is looked up.
bool IsOfKind(const std::string& path, unsigned char type, Kind kind) {
  if (type == DT_REG) return kind == Kind::RegularFile;
  if (type == DT_DIR) return kind == Kind::Directory;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;  // a FIFO, socket or device
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return kind == Kind::RegularFile ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
}

bool Hidden(std::string_view name) { return name.empty() || name.front() == '.'; }  // also "." and ".."

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// One component of a DOS name to match host names against, with what it takes to match worked
// out once: a listing is matched name by name against it.
class Pattern {
 public:
  explicit Pattern(std::string_view bytes) : bytes_(bytes), wildcards_(HasWildcardsIn(bytes)) {
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; })) {
      utf8_ = Cp437ToUtf8(bytes);
    }
  }
  bool Matches(std::string_view host_name) const {
    return MatchBytes(bytes_, host_name) || (utf8_ && MatchBytes(*utf8_, host_name));
  }

 private:
  // Without wildcards a name is compared whole, however many full stops it holds.
  bool MatchBytes(std::string_view pattern, std::string_view host_name) const {
    return wildcards_ ? MatchWildcards(pattern, host_name) : EqualIgnoringCase(pattern, host_name);
  }

  std::string_view bytes_;
  bool wildcards_;
  std::optional<std::string> utf8_;
};

// Most the kept listings may take together: names and what each entry costs besides.
constexpr std::size_t KeptListingBytes = 1 << 20;
constexpr std::size_t EntryCost = sizeof(DirectoryListings::Entry);

// The path of the first visible entry of `directory`, in name order, that matches `pattern` and
// is of the `wanted` kind.
std::optional<std::string> FirstMatch(const std::string& directory, const Pattern& pattern, Kind wanted,
                                      DirectoryListings* listings) {
  if (const auto* entries = listings != nullptr ? listings->Entries(directory) : nullptr) {
    for (const DirectoryListings::Entry& entry : *entries) {
      if (!pattern.Matches(entry.name)) continue;
      std::string path = Join(directory, entry.name);
      if (IsOfKind(path, entry.type, wanted)) return path;
    }
    return std::nullopt;
  }
  // One pass in the directory's own order, keeping the least name that fits so far: the same
  // answer as going through the names sorted, with nothing held but that one name.
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best_name;
  std::optional<std::string> best_path;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (Hidden(name) || (best_name && name >= *best_name) || !pattern.Matches(name)) continue;
    std::string path = Join(directory, name);
    if (!IsOfKind(path, entry->d_type, wanted)) continue;
    best_name = std::string(name);
    best_path = std::move(path);
  }
  ::closedir(dir);
  return best_path;
}

}  // namespace

bool HasWildcards(std::string_view dos_name) { return HasWildcardsIn(dos_name); }

bool MatchesDosPattern(std::string_view pattern, std::string_view host_name) {
  return Pattern(pattern).Matches(host_name);
}

const std::vector<DirectoryListings::Entry>* DirectoryListings::Entries(const std::string& directory) {
  auto [at, added] = listings_.try_emplace(directory);
  if (added) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return nullptr;  // not kept: each search tries it afresh
    std::vector<Entry> entries;
    std::size_t bytes = 0;
    bool kept = true;
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (Hidden(name)) continue;
      bytes += name.size() + EntryCost;
      if (kept_bytes_ + bytes > KeptListingBytes) {
        kept = false;
        break;
      }
      entries.push_back({std::string(name), entry->d_type});
    }
    ::closedir(dir);
    if (kept) {
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
      kept_bytes_ += bytes;
      at->second = std::move(entries);
    }
  }
  return at->second ? &*at->second : nullptr;
}

std::optional<std::string> ResolveDosName(const std::string& root, std::string_view dos_name,
                                          DirectoryListings* listings) {
  if (dos_name.size() > DosNameLimit) return std::nullopt;
  if (dos_name.size() >= 2 && dos_name[1] == ':') dos_name.remove_prefix(2);
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= dos_name.size(); ++i) {
    if (i == dos_name.size() || dos_name[i] == '\\' || dos_name[i] == '/') {
      if (i > start) components.push_back(dos_name.substr(start, i - start));
      start = i + 1;
    }
  }
  if (components.empty()) return std::nullopt;

  // Each level keeps the host path and how deep it is, so that ".." stops at the root.
  std::vector<std::string> levels{root};
  for (std::size_t c = 0; c + 1 < components.size(); ++c) {
    std::string_view part = components[c];
    if (part == ".") continue;
    if (part == "..") {
      if (levels.size() > 1) levels.pop_back();
      continue;
    }
    if (HasWildcards(part)) return std::nullopt;
    std::optional<std::string> found = FirstMatch(levels.back(), Pattern(part), Kind::Directory, listings);
    if (!found) return std::nullopt;
    levels.push_back(std::move(*found));
  }
  std::string_view last = components.back();
  if (last == "." || last == "..") return std::nullopt;
  return FirstMatch(levels.back(), Pattern(last), Kind::RegularFile, listings);
}

}  // namespace magazin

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

bool MatchBytes(std::string_view pattern, std::string_view host_name) {
  // Without wildcards a name is compared whole, however many full stops it holds.
  if (!HasWildcardsIn(pattern)) return EqualIgnoringCase(pattern, host_name);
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

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The visible entries of a host directory, in name order.
std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

bool HasWildcards(std::string_view dos_name) { return HasWildcardsIn(dos_name); }

bool MatchesDosPattern(std::string_view pattern, std::string_view host_name) {
  if (MatchBytes(pattern, host_name)) return true;
  bool high_bytes = std::any_of(pattern.begin(), pattern.end(),
                                [](char c) { return static_cast<unsigned char>(c) > 127; });
  return high_bytes && MatchBytes(Cp437ToUtf8(pattern), host_name);
}

std::optional<std::string> ResolveDosName(const std::string& root, std::string_view dos_name) {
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
    std::optional<std::string> found;
    for (const std::string& name : ListDirectory(levels.back())) {
      std::string path = Join(levels.back(), name);
      if (MatchesDosPattern(part, name) && IsDirectory(path)) {
        found = path;
        break;
      }
    }
    if (!found) return std::nullopt;
    levels.push_back(*found);
  }
  std::string_view last = components.back();
  if (last == "." || last == "..") return std::nullopt;
  for (const std::string& name : ListDirectory(levels.back())) {
    std::string path = Join(levels.back(), name);
    if (MatchesDosPattern(last, name) && IsRegularFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace magazin

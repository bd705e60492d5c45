// Where a headless run's outputs may not go: onto the issue, or onto each other.
#include "cli/output_refusal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <deque>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/dos_names.h"
#include "volume/directory_volume.h"
#include "volume/volume.h"

namespace magazin {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

// The issue directory is walked this far at most; no issue comes near it, and a tree that does
// is not walked on for ever before the run.
constexpr std::size_t MaxWalked = std::size_t{1} << 18;
// Of a contents file, what the program can read of it: its entry table has 100 slots.
constexpr std::size_t MaxContentsBytes = std::size_t{1} << 20;
constexpr int EntrySlots = 100;

// An output's path as a file: an existing one (a link followed, as it is written through), or a
// new one, by the directory it is to be made in and its name there.
struct Target {
  bool standard = false;  // "-"
  bool exists = false;
  bool regular = false;  // a regular file or a new one: what an output's bytes alone end up in
  FileKey file{};        // the file, or the new file's directory
  std::string name;
};

std::optional<Target> TargetOf(const std::string& path) {
  struct stat info {};
  if (path == "-") {
    // Standard output is a file too when the shell made it one (> FILE, >> FILE).
    const bool file = ::fstat(STDOUT_FILENO, &info) == 0;
    return Target{true, file, file && S_ISREG(info.st_mode), {info.st_dev, info.st_ino}, {}};
  }
  if (::stat(path.c_str(), &info) == 0 || ::lstat(path.c_str(), &info) == 0) {
    // A link that leads nowhere is replaced itself, as a regular file is.
    return Target{false, true, S_ISREG(info.st_mode) || S_ISLNK(info.st_mode), {info.st_dev, info.st_ino}, {}};
  }
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Where the directory is missing too, the write fails and says so.
  if (name.empty() || ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return Target{false, false, true, {info.st_dev, info.st_ino}, std::move(name)};
}

// Two outputs that would end in one file. A device takes both (/dev/null twice is fine).
bool SameTarget(const Target& a, const Target& b) {
  if (a.standard && b.standard) return true;
  return a.regular && b.regular && a.exists == b.exists && a.file == b.file && a.name == b.name;
}

// The issue directory as files, as DOS sees it: every regular file and directory in it, a link
// inside followed to what it leads to (one that leads out is no part of the issue, as the volume
// has it), and where each directory is from the root.
// Regular files the directory read gave an inode number for are not looked at: an output's file
// is compared against the listings' numbers first, and looked at by path only where its number
// meets one, so that a listing costs its read and not a look at every name. Where no output
// exists yet, no file is looked at at all: only an existing one is compared with the issue's
// files; a new one is compared by its directory and name.
struct IssueTree {
  std::string root;
  std::set<FileKey> files;  // the directories, and the files looked at
  std::multimap<FileKey, VolumePath> directories;
  // The listing of each directory walked, as the volume (which outlives the tree) holds it.
  std::map<VolumePath, const std::vector<VolumeEntry>*> listed;
};

std::string HostPath(const std::string& root, const VolumePath& path) {
  std::string host = root;
  for (const std::string& part : path) host += "/" + part;
  return host;
}

std::optional<FileKey> KeyOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileKey{info.st_dev, info.st_ino};
}

bool InIssue(const IssueTree& tree, const FileKey& key) {
  if (tree.files.contains(key)) return true;
  for (const auto& [directory, entries] : tree.listed) {
    for (const VolumeEntry& entry : *entries) {
      if (entry.inode != key.second || entry.kind != EntryKind::File) continue;
      if (KeyOf(HostPath(tree.root, directory) + "/" + entry.name) == key) return true;
    }
  }
  return false;
}

// `files`: whether the files the read gives no number for are looked at too (links to files, and
// every file on a file system whose read does not tell), as an existing output needs them.
IssueTree WalkIssue(DirectoryVolume& volume, bool files) {
  IssueTree tree;
  const std::string& root = volume.Root();
  tree.root = root;
  const std::optional<FileKey> root_key = KeyOf(root);
  if (!root_key) return tree;
  tree.files.insert(*root_key);
  tree.directories.emplace(*root_key, VolumePath{});
  std::vector<VolumePath> pending{{}};
  std::size_t walked = 0;
  while (!pending.empty() && walked < MaxWalked) {
    const VolumePath directory = std::move(pending.back());
    pending.pop_back();
    const std::vector<VolumeEntry>* entries = volume.List(directory);
    if (entries == nullptr) continue;
    tree.listed.emplace(directory, entries);
    for (const VolumeEntry& entry : *entries) {
      if (entry.kind == EntryKind::Other || ++walked > MaxWalked) continue;
      if (entry.kind == EntryKind::File && (entry.inode != 0 || !files)) continue;
      VolumePath path = directory;
      path.push_back(entry.name);
      const std::optional<FileKey> key = KeyOf(HostPath(root, path));
      if (!key) continue;
      const bool seen = !tree.files.insert(*key).second;
      if (entry.kind == EntryKind::File) continue;
      tree.directories.emplace(*key, path);
      // A directory met again through a link is not walked again, so a link to a directory
      // above it ends there.
      if (!seen) pending.push_back(std::move(path));
    }
  }
  return tree;
}

// The directories that hold the links an output's path is led through, as the system follows
// them: in the order met, as files.
std::vector<FileKey> LinkHolders(const std::string& path) {
  constexpr int MaxLinks = 40;  // as the kernel follows them
  std::vector<FileKey> holders;
  std::deque<std::string> rest;
  auto push_parts = [&](const std::string& text) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != '/') continue;
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
  };
  push_parts(path);
  // Where the walk stands: a directory reached without a link, so ".." after it is its parent.
  std::string at = path.starts_with('/') ? "/" : ".";
  for (int links = 0; !rest.empty();) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part == ".") continue;
    std::string next = at;
    if (next != "/") next += '/';
    next += part;
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) break;  // missing: no link further on
    if (!S_ISLNK(info.st_mode)) {
      at = next;
      continue;
    }
    if (std::optional<FileKey> holder = KeyOf(at)) holders.push_back(*holder);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    if (length <= 0 || ++links > MaxLinks) break;
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) at.assign(1, '/');
    push_parts(target);
  }
  return holders;
}

// A DOS name as the parts DOS resolves it by: the drive prefix dropped, `.` kept in place, `..`
// never above the root.
VolumePath DosParts(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  VolumePath parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
    const std::string_view part = name.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

// The file names of a contents file's entry lines, as the program parts them: after the title
// line, each line's first word up to a blank. Lines end at CR or LF alike, so that the names of
// a copy read with --lf are among them.
std::vector<VolumePath> EntryNames(Volume& volume, const VolumePath& path) {
  const std::string bytes = ReadFirstBytes(volume, path, MaxContentsBytes);
  std::vector<VolumePath> names;
  bool title = true;
  int slots = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size() && slots < EntrySlots; ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    std::string_view line = std::string_view(bytes).substr(start, i - start);
    start = i + 1;
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line.empty()) continue;
    if (title) {
      title = false;
      continue;
    }
    ++slots;
    const std::string_view name = line.substr(0, line.find(' '));
    if (name.size() <= DosNameLimit && name != "-") names.push_back(DosParts(name));
  }
  return names;
}

// Every name an issue reads, from the walked directory: in the directory itself and in each
// directory below that holds a contents file (each issue of a shelf), the contents file's names,
// FILE_ID.DIZ, and the files each contents file there names, existing or not.
std::vector<VolumePath> NamesRead(Volume& volume, const IssueTree& tree,
                                  const std::vector<std::string>& contents_names) {
  std::vector<VolumePath> names;
  auto under = [](const VolumePath& directory, VolumePath name) {
    name.insert(name.begin(), directory.begin(), directory.end());
    return name;
  };
  std::vector<VolumePath> issues{{}};
  for (const auto& [directory, entries] : tree.listed) {
    if (directory.empty()) continue;
    for (const VolumeEntry& entry : *entries) {
      bool contents = false;
      for (const std::string& name : contents_names) {
        contents = contents || (entry.kind == EntryKind::File && MatchesDosPattern(name, entry.name));
      }
      if (contents) {
        issues.push_back(directory);
        break;
      }
    }
  }
  for (const VolumePath& issue : issues) {
    const auto listed = tree.listed.find(issue);
    for (const std::string& contents : contents_names) {
      names.push_back(under(issue, {contents}));
      if (listed == tree.listed.end()) continue;
      for (const VolumeEntry& entry : *listed->second) {
        if (entry.kind != EntryKind::File || !MatchesDosPattern(contents, entry.name)) continue;
        for (const VolumePath& read : EntryNames(volume, under(issue, {entry.name}))) {
          names.push_back(under(issue, read));
        }
      }
    }
    names.push_back(under(issue, {"FILE_ID.DIZ"}));
  }
  return names;
}

// Whether a new file `name` in the directory at `directory` (from the root) is one the issue reads.
bool IsRead(const VolumePath& directory, const std::string& name, const std::vector<VolumePath>& names) {
  for (const VolumePath& read : names) {
    if (read.size() != directory.size() + 1) continue;
    bool same = MatchesDosPattern(read.back(), name);
    for (std::size_t i = 0; same && i < directory.size(); ++i) same = MatchesDosPattern(read[i], directory[i]);
    if (same) return true;
  }
  return false;
}

// The archive or image file an issue path starts with, when it is not a directory.
std::optional<FileKey> ArchiveOf(const std::string& issue_path) {
  for (std::size_t at = 1; at <= issue_path.size(); ++at) {
    if (at < issue_path.size() && issue_path[at] != '/' && issue_path[at] != '\\') continue;
    struct stat info {};
    if (::stat(issue_path.substr(0, at).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      return FileKey{info.st_dev, info.st_ino};
    }
  }
  return std::nullopt;
}

std::string Named(const OutputRequest& output) { return "Die Ausgabe " + output.option + " " + output.path; }

}  // namespace

std::string RefuseOutputs(const std::vector<OutputRequest>& outputs, const std::string& issue_path,
                          const std::vector<std::string>& contents_names, std::shared_ptr<DirectoryVolume>* walked) {
  std::vector<std::pair<const OutputRequest*, Target>> targets;
  for (const OutputRequest& output : outputs) {
    if (output.path.empty()) continue;
    if (std::optional<Target> target = TargetOf(output.path)) targets.emplace_back(&output, std::move(*target));
  }
  // Standard output on a terminal or a pipe is never the issue's: the issue is walked only for
  // a file.
  const bool files = std::any_of(targets.begin(), targets.end(),
                                 [](const auto& target) { return !target.second.standard || target.second.regular; });
  struct stat info {};
  const bool directory = files && ::stat(issue_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  const std::optional<FileKey> archive = directory || !files ? std::nullopt : ArchiveOf(issue_path);
  std::shared_ptr<DirectoryVolume> volume;  // outlives the tree, which points into its listings
  IssueTree tree;
  std::vector<VolumePath> names;
  if (directory) {
    volume = std::make_shared<DirectoryVolume>(issue_path);
    // Only an output that exists already (standard output onto a file among them) is compared
    // with the issue's files.
    const bool existing = std::any_of(targets.begin(), targets.end(), [](const auto& target) {
      return target.second.exists && (!target.second.standard || target.second.regular);
    });
    tree = WalkIssue(*volume, existing);
    names = NamesRead(*volume, tree, contents_names);
    if (walked != nullptr) *walked = volume;
  }
  constexpr const char* NotIntoTheIssue = "; magazin schreibt nicht ins Heft.";
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto& [output, target] = targets[i];
    if (target.exists && archive && target.file == *archive) {
      return Named(*output) + " ist das Archiv des Hefts" + NotIntoTheIssue;
    }
    if (target.exists && (!target.standard || target.regular) && InIssue(tree, target.file)) {
      return Named(*output) + (target.standard ? " (die Standardausgabe)" : "") + " gehört zum Heft" + NotIntoTheIssue;
    }
    if (!target.standard) {
      for (const FileKey& holder : LinkHolders(output->path)) {
        if (tree.directories.contains(holder)) {
          return Named(*output) + " führt über einen Link im Heft; magazin schreibt nicht durch Links im Heft.";
        }
      }
    }
    if (!target.exists) {
      auto [first, last] = tree.directories.equal_range(target.file);
      for (auto at = first; at != last; ++at) {
        if (IsRead(at->second, target.name, names)) {
          return Named(*output) + " ist eine Datei, die das Heft liest" + NotIntoTheIssue;
        }
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (targets[j].second.standard && target.standard) {
        return "Die Ausgaben " + targets[j].first->option + " und " + output->option +
               " gehen beide auf die Standardausgabe; nur eine kann dorthin.";
      }
      if (SameTarget(targets[j].second, target)) {
        return "Die Ausgaben " + targets[j].first->option + " " + targets[j].first->path + " und " + output->option +
               " " + output->path + " sind dieselbe Datei; jede braucht ihre eigene.";
      }
    }
  }
  return {};
}

}  // namespace magazin

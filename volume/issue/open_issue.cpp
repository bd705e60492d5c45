// What a command-line path names: a directory on disk, or an archive or image with a directory
// inside it, and which directory there is the issue.
#include "volume/issue/open_issue.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "volume/formats/archive_reader.h"
#include "volume/formats/arj_reader.h"
#include "volume/byte_source.h"
#include "volume/directory_volume.h"
#include "volume/formats/fat_image.h"
#include "volume/formats/lha_reader.h"
#include "volume/memory_tree.h"
#include "volume/path_parts.h"
#include "volume/issue/shelf.h"
#include "volume/sub_volume.h"
#include "volume/formats/zip_reader.h"

namespace magazin {

namespace {

// An archive inside an archive is read into memory whole: no more than this.
constexpr std::size_t MaxInnerArchiveBytes = std::size_t{256} << 20;


// The formats bid in turn on the bytes; the first that takes them reads them. LHA is read here
// in every build, which keeps its names' code page 437 bytes. libarchive comes last: its bidding
// takes the widest range of bytes. ZIPs it is needed for (other methods, encryption) are left to
// it by ReadZip.
constexpr FormatReader Readers[] = {&ReadArj, &ReadFatImage, &ReadZip, &ReadLha, &ReadLibarchive};

IssuePathFailure Failure(std::string message) { return IssuePathFailure{std::move(message)}; }

std::string NotThere(const std::string& path) { return "Das Heftverzeichnis " + path + " gibt es nicht."; }

std::string NoFormat(const std::string& name) {
  return name + " ist weder ein Heftverzeichnis noch ein Archiv oder Diskettenabbild, das magazin lesen kann.";
}

// The tree of an archive or image, or the message saying why there is none.
std::variant<std::shared_ptr<Volume>, std::string> ReadAnyFormat(const std::shared_ptr<ByteSource>& source,
                                                                 const std::string& name) {
  for (FormatReader reader : Readers) {
    ReadResult read = reader(source, name);
    if (!read) continue;
    if (auto* message = std::get_if<std::string>(&*read)) return std::move(*message);
    return std::shared_ptr<Volume>(std::move(std::get<std::unique_ptr<MemoryTree>>(*read)));
  }
  return NoFormat(name);
}

// The entry of `directory` named `name`: as written if there is one, else in any case.
const VolumeEntry* FindEntry(Volume& volume, const VolumePath& directory, const std::string& name) {
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return nullptr;
  const VolumeEntry* folded = nullptr;
  for (const VolumeEntry& entry : *entries) {
    if (entry.name == name) return &entry;
    if (folded == nullptr && SameIgnoringCase(entry.name, name)) folded = &entry;
  }
  return folded;
}

bool HoldsContents(Volume& volume, const VolumePath& directory, const std::vector<std::string>& contents_names) {
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return false;
  for (const VolumeEntry& entry : *entries) {
    if (entry.kind != EntryKind::File) continue;
    for (const std::string& contents : contents_names) {
      if (SameIgnoringCase(entry.name, contents)) return true;
    }
  }
  return false;
}

// The folders of `directory` that hold a contents file: one listing each, and no deeper, as a
// directory on disk may lead anywhere.
std::vector<VolumePath> IssuesIn(Volume& volume, const VolumePath& directory,
                                 const std::vector<std::string>& contents_names) {
  std::vector<VolumePath> found;
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return found;
  for (const VolumeEntry& entry : *entries) {
    if (entry.kind != EntryKind::Directory) continue;
    VolumePath below = directory;
    below.push_back(entry.name);
    if (HoldsContents(volume, below, contents_names)) found.push_back(std::move(below));
  }
  return found;
}

// Every directory below `top` that holds a contents file, in name order, depth first. The
// tree is in memory and capped, so the walk is too.
std::vector<VolumePath> IssuesBelow(Volume& volume, const VolumePath& top,
                                    const std::vector<std::string>& contents_names) {
  std::vector<VolumePath> found;
  std::vector<VolumePath> pending{top};
  while (!pending.empty()) {
    VolumePath directory = std::move(pending.back());
    pending.pop_back();
    if (directory.size() > top.size() && HoldsContents(volume, directory, contents_names)) found.push_back(directory);
    const std::vector<VolumeEntry>* entries = volume.List(directory);
    if (entries == nullptr) continue;
    for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
      if (entry->kind != EntryKind::Directory) continue;
      VolumePath below = directory;
      below.push_back(entry->name);
      pending.push_back(std::move(below));
    }
  }
  return found;
}

std::string Joined(const std::string& start, const VolumePath& parts, std::size_t from = 0) {
  std::string text = start;
  for (std::size_t i = from; i < parts.size(); ++i) text += "/" + parts[i];
  return text;
}

// Reads a file of a volume whole, to read it as an archive in its turn.
std::variant<std::vector<char>, std::string> ReadWhole(Volume& volume, const VolumePath& file,
                                                       const std::string& name) {
  int error = 0;
  std::unique_ptr<VolumeFile> opened = volume.Open(file, error);
  if (!opened) return name + " lässt sich nicht lesen.";
  std::vector<char> bytes;
  char block[64 << 10];
  for (;;) {
    const std::ptrdiff_t got = opened->Read(block, sizeof block);
    if (got < 0) return name + " lässt sich nicht lesen: das Archiv ist beschädigt.";
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(got) > MaxInnerArchiveBytes) {
      return name + " ist zu groß für magazin: ein Archiv in einem Archiv darf höchstens " +
             std::to_string(MaxInnerArchiveBytes >> 20) + " MiB haben.";
    }
    bytes.insert(bytes.end(), block, block + got);
  }
}

// Where `path` has an archive or image file at its start: that file's part and the rest.
std::optional<std::pair<std::string, std::string>> SplitAtFile(const std::string& path) {
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/' && path[at] != '\\') continue;
    if (at == 0) continue;
    const std::string prefix = path.substr(0, at);
    struct stat info {};
    if (::stat(prefix.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      return std::pair{prefix, at < path.size() ? path.substr(at + 1) : std::string()};
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<OpenedIssue, IssuePathFailure> OpenIssuePath(const std::string& path,
                                                          const std::vector<std::string>& contents_names,
                                                          std::shared_ptr<DirectoryVolume> listed) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    auto volume = listed != nullptr && listed->Root() == path ? std::move(listed) : std::make_shared<DirectoryVolume>(path);
    if (!HoldsContents(*volume, {}, contents_names)) {
      // A single folder holding an issue leaves the directory as it is: the program misses its
      // contents file there, and the reader says where it looked.
      ShelfListing shelf = ListShelf(IssuesIn(*volume, {}, contents_names));
      if (shelf.issues.size() > 1) return OpenedIssue{volume, {}, volume, path, std::move(shelf.issues)};
    }
    return OpenedIssue{volume, {}, volume, path};
  }

  const auto split = SplitAtFile(path);
  if (!split) return Failure(NotThere(path));
  const auto& [file_path, inner] = *split;
  std::shared_ptr<ByteSource> source = OpenFileSource(file_path);
  if (!source) {
    struct stat file_info {};
    if (::stat(file_path.c_str(), &file_info) == 0 && S_ISREG(file_info.st_mode)) {
      return Failure("Die Datei " + file_path + " lässt sich nicht lesen.");
    }
    return Failure(NoFormat(file_path));
  }
  auto read = ReadAnyFormat(source, file_path);
  if (auto* message = std::get_if<std::string>(&read)) return Failure(std::move(*message));

  // The directory named inside, each part found in any case; one archive inside may be passed.
  std::shared_ptr<Volume> volume = std::get<std::shared_ptr<Volume>>(read);
  std::string volume_name = file_path;  // the volume, as messages name it
  VolumePath directory;
  bool nested = false;
  for (const std::string& part : FoldedPath(inner)) {
    const VolumeEntry* entry = FindEntry(*volume, directory, part);
    if (entry == nullptr) return Failure(NotThere(path));
    VolumePath at = directory;
    at.push_back(entry->name);
    if (entry->kind == EntryKind::Directory) {
      directory = std::move(at);
      continue;
    }
    const std::string inner_name = Joined(volume_name, at);
    if (entry->kind != EntryKind::File) return Failure(NotThere(path));
    if (nested) {
      return Failure(inner_name +
                     " liegt in einem Archiv in einem Archiv: magazin öffnet Archive nur eine Ebene tief.");
    }
    auto bytes = ReadWhole(*volume, at, inner_name);
    if (auto* message = std::get_if<std::string>(&bytes)) return Failure(std::move(*message));
    auto inner_read = ReadAnyFormat(MemorySource(std::move(std::get<std::vector<char>>(bytes))), inner_name);
    if (auto* message = std::get_if<std::string>(&inner_read)) return Failure(std::move(*message));
    volume = std::get<std::shared_ptr<Volume>>(inner_read);
    volume_name = inner_name;
    directory.clear();
    nested = true;
  }

  if (!HoldsContents(*volume, directory, contents_names)) {
    std::vector<VolumePath> issues = IssuesBelow(*volume, directory, contents_names);
    if (issues.size() == 1) {
      directory = std::move(issues.front());
    } else if (issues.size() > 1) {
      ShelfListing shelf = ListShelf(std::move(issues));
      if (!shelf.issues.empty()) {
        std::shared_ptr<Volume> drive =
            shelf.root.empty() ? volume : std::make_shared<SubVolume>(volume, shelf.root);
        std::string shown = Joined(volume_name, shelf.root);
        return OpenedIssue{volume, std::move(shelf.root), drive, std::move(shown), std::move(shelf.issues)};
      }
    }
  }
  std::shared_ptr<Volume> drive = directory.empty() ? volume : std::make_shared<SubVolume>(volume, directory);
  return OpenedIssue{volume, directory, drive, Joined(volume_name, directory)};
}

OpenedIssue IssueOnShelf(const OpenedIssue& shelf, std::size_t index) {
  const VolumePath& folder = shelf.shelf.at(index);
  std::string base = shelf.display_name;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string shown = Joined(base, folder);
  if (dynamic_cast<const DirectoryVolume*>(shelf.volume.get()) != nullptr) {
    // A directory of its own, as `magazin FOLDER` would have it: links out of the folder lead
    // nowhere, even to a sibling on the shelf.
    auto volume = std::make_shared<DirectoryVolume>(shown);
    // The folder was listed when the shelf was found. Where it holds regular files alone, each
    // named directly, its own read would list the same, and is not made again; a link, a
    // directory or anything else is looked at from the folder itself.
    VolumePath inside = shelf.issue_directory;
    inside.insert(inside.end(), folder.begin(), folder.end());
    const std::vector<VolumeEntry>* listed = shelf.volume->List(inside);
    if (listed != nullptr && std::all_of(listed->begin(), listed->end(), [](const VolumeEntry& entry) {
          return entry.kind == EntryKind::File && entry.inode != 0;
        })) {
      volume->Adopt({}, *listed);
    }
    return OpenedIssue{volume, {}, volume, shown};
  }
  VolumePath inside = shelf.issue_directory;
  inside.insert(inside.end(), folder.begin(), folder.end());
  return OpenedIssue{shelf.volume, inside, std::make_shared<SubVolume>(shelf.volume, inside), shown};
}

}  // namespace magazin

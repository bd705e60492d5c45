// What a command-line path names: an issue directory on disk, or an archive or disk image
// (recognised by its content), optionally with a directory inside it, and which directory in
// there is the issue, or which issues stand on it as a shelf.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "volume/volume.h"

namespace magazin {

class DirectoryVolume;

struct OpenedIssue {
  std::shared_ptr<Volume> volume;  // the directory, or the archive or image the issue is in
  VolumePath issue_directory;      // the issue inside `volume` (on a shelf, the shelf)
  std::shared_ptr<Volume> drive;   // what DOS sees: `issue_directory` as its root
  std::string display_name;        // PATH, or PATH/INNER for an issue inside an archive
  // On a shelf, its issues' directories from the shelf's, in shelf order; empty for one issue.
  std::vector<VolumePath> shelf = {};
};

struct IssuePathFailure {
  std::string message;  // German, without the program's name before it
  int status = 2;       // a wrong call
};

// `path` is a directory on disk, an archive or image file, or such a file followed by a
// directory inside it ("HEFT.ZIP/ausgabe1", any case, '/' or '\'); an archive inside an archive
// opens the same way, one level deep. In an archive, the issue is the directory named (its root
// when none is) if it holds one of `contents_names` (matched in any case), else the one
// directory below it that does; with none, the directory named, where the program then misses
// its contents file as on disk. A directory on disk is the issue as it is.
// Where no issue is named but several lie below (in an archive at any depth, on disk in the
// directory's own folders), the path opens as a shelf of them (see ListShelf).
// `listed`, when given, is a volume on the directory `path` that has already been listed (by the
// check of the outputs): the directory opens on it, and what it read is not read again.
std::variant<OpenedIssue, IssuePathFailure> OpenIssuePath(const std::string& path,
                                                          const std::vector<std::string>& contents_names,
                                                          std::shared_ptr<DirectoryVolume> listed = nullptr);

// Issue `index` of a shelf, as its own path would open it: a folder on disk as a directory of
// its own, one in an archive as PATH/INNER.
OpenedIssue IssueOnShelf(const OpenedIssue& shelf, std::size_t index);

}  // namespace magazin

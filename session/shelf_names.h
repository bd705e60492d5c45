// What a shelf of issues is called, and its issues' folders, as the shelf's menu shows them.
#pragma once

#include <string>

namespace magazin {

struct OpenedIssue;
struct Shelf;

// The last name of a path; for "." or "..", that directory's own.
std::string ShelfName(const std::string& path);

// The shelf an opened path holds, as the shelf's menu shows it: named after the path's last
// name, its issues' folders as DOS names them. Empty folders for a single issue.
Shelf ShelfOf(const OpenedIssue& opened);

}  // namespace magazin

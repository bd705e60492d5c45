// A shelf: a directory or archive holding several issues, and the order they stand in on it.
#pragma once

#include <string_view>
#include <vector>

#include "volume/volume.h"

namespace magazin {

// The natural order of names, as a reader sorts issues: a run of digits counts by its value
// (HEFT2 before HEFT10), letters compare without regard to case, other bytes by their value.
// Names equal by that (HEFT02 and heft2) keep an order among themselves: bytewise.
bool NaturalLess(std::string_view a, std::string_view b);
// Directories in that order, component by component.
bool ShelfOrderLess(const VolumePath& a, const VolumePath& b);

// Whether DOS can name `name` as a directory on the way to a file: not hidden (a leading full
// stop), and free of the characters DOS reads as parts of a path or as wildcards.
bool DosCanName(std::string_view name);

struct ShelfListing {
  VolumePath root;                 // the shelf: the deepest directory that holds every issue
  std::vector<VolumePath> issues;  // each issue's directory from `root`, in shelf order
};

// The shelf of the issue directories found in a tree: its root the deepest directory above all
// of them, and those issues whose way down from there DOS can name, in shelf order.
ShelfListing ListShelf(std::vector<VolumePath> issue_directories);

}  // namespace magazin

// Paths and names as every volume and DOS take them.
#include "volume/path_parts.h"

#include <algorithm>
#include <string>

namespace magazin {

// Takes paths apart by their text alone: FoldedPath hands each part from SplitPath to StepWithin,
// which settles the dots, and keeps the names.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators) {
  // The parts are views into `path`, so its bytes must outlive them.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // For "a//b" the ends are 1, 2 and 4, and the empty middle part is skipped.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(separators, start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool StepWithin(VolumePath& path, std::string_view part) {
  if (part == ".") return true;
  if (part != "..") return false;
  if (!path.empty()) path.pop_back();
  return true;
}

VolumePath FoldedPath(std::string_view path, std::string_view separators) {
  VolumePath folded;
  for (std::string_view part : SplitPath(path, separators)) {
    // "a/../../b" gives "b": the second ".." finds `folded` empty and changes nothing.
    if (!StepWithin(folded, part)) folded.emplace_back(part);
  }
  return folded;
}

bool LeadsAway(std::string_view part) {
  return part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos ||
         part.find('\0') != std::string_view::npos;
}

}  // namespace magazin

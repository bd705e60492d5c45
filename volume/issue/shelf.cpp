// A shelf: a directory or archive holding several issues, and the order they stand in on it.
#include "volume/issue/shelf.h"

#include <algorithm>

#include "volume/path_parts.h"

namespace magazin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) { return static_cast<unsigned char>(UpperAscii(c)); }

// The end of the run of digits that starts at `at`.
std::size_t DigitsEnd(std::string_view name, std::size_t at) {
  while (at < name.size() && IsDigit(name[at])) ++at;
  return at;
}

// Below, equal to or above zero as `a` comes before, level with or after `b` in natural order.
// Digits are compared as numbers however long the run, so no value overflows.
int NaturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t a_end = DigitsEnd(a, i), b_end = DigitsEnd(b, j);
      while (i + 1 < a_end && a[i] == '0') ++i;
      while (j + 1 < b_end && b[j] == '0') ++j;
      if (a_end - i != b_end - j) return a_end - i < b_end - j ? -1 : 1;
      const int digits = a.substr(i, a_end - i).compare(b.substr(j, b_end - j));
      if (digits != 0) return digits;
      i = a_end;
      j = b_end;
      continue;
    }
    if (Folded(a[i]) != Folded(b[j])) return Folded(a[i]) < Folded(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  const bool a_left = i < a.size(), b_left = j < b.size();
  return static_cast<int>(a_left) - static_cast<int>(b_left);
}

VolumePath Parent(const VolumePath& path) { return VolumePath(path.begin(), path.end() - (path.empty() ? 0 : 1)); }

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  const int natural = NaturalCompare(a, b);
  return natural != 0 ? natural < 0 : a < b;
}

bool ShelfOrderLess(const VolumePath& a, const VolumePath& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const std::string& x, const std::string& y) { return NaturalLess(x, y); });
}

bool DosCanName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find_first_of(std::string_view("\\/*?:\0", 6)) == std::string_view::npos;
}

ShelfListing ListShelf(std::vector<VolumePath> issue_directories) {
  ShelfListing shelf;
  if (issue_directories.empty()) return shelf;
  shelf.root = Parent(issue_directories.front());
  for (const VolumePath& issue : issue_directories) {
    const VolumePath parent = Parent(issue);
    const auto differ = std::mismatch(shelf.root.begin(), shelf.root.end(), parent.begin(), parent.end());
    shelf.root.erase(differ.first, shelf.root.end());
  }
  const auto from_root = static_cast<std::ptrdiff_t>(shelf.root.size());
  for (const VolumePath& issue : issue_directories) {
    VolumePath below(issue.begin() + from_root, issue.end());
    if (std::all_of(below.begin(), below.end(), [](const std::string& name) { return DosCanName(name); })) {
      shelf.issues.push_back(std::move(below));
    }
  }
  std::sort(shelf.issues.begin(), shelf.issues.end(), ShelfOrderLess);
  return shelf;
}

}  // namespace magazin

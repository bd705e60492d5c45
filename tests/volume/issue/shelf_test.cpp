// The shelf's order and listing: natural order of folder names, the shelf's root, and which
// issue folders it lists.
#include "volume/issue/shelf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace magazin {
namespace {

std::string Shown(const VolumePath& path) {
  std::string text;
  for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
  return text;
}

std::string Shown(const std::vector<VolumePath>& paths) {
  std::string text;
  for (const VolumePath& path : paths) text += Shown(path) + " ";
  return text;
}

TEST(ShelfOrderTest, NaturalOrderTable) {
  const struct {
    const char* a;
    const char* b;
  } before[] = {
      {"HEFT2", "HEFT10"},
      {"HEFT9", "HEFT10"},
      {"heft2", "HEFT10"},      // case does not count
      {"Heft1", "heft2"},
      {"HEFT", "HEFT1"},        // a name before its longer forms
      {"HEFT10A", "HEFT10B"},
      {"HEFT10", "HEFT10A"},
      {"HEFT 2", "HEFT 10"},
      {"1994_2", "1994_10"},    // each run of digits on its own
      {"1994_10", "1995_1"},
      {"HEFT02", "HEFT2"},      // equal but for zeros: bytewise, one way only
      {"HEFT2", "heft2"},
      {"HEFT9", "HEFT123456789012345678901234567890"},  // longer than any integer
      {"A", "B"},
      {"Z", "\x84"},            // bytes above 127 by value
  };
  for (const auto& c : before) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_TRUE(NaturalLess(c.a, c.b));
    EXPECT_FALSE(NaturalLess(c.b, c.a));
  }
  EXPECT_FALSE(NaturalLess("HEFT2", "HEFT2"));

  std::vector<VolumePath> folders = {{"HEFT10"}, {"heft1"}, {"HEFT2"}, {"1994", "HEFT10"}, {"1994", "HEFT9"}, {"1994"}};
  std::sort(folders.begin(), folders.end(), ShelfOrderLess);
  EXPECT_EQ(Shown(folders), "1994 1994/HEFT9 1994/HEFT10 heft1 HEFT2 HEFT10 ");
}

TEST(ShelfOrderTest, ListingTable) {
  const struct {
    const char* what;
    std::vector<VolumePath> found;
    const char* root;
    const char* issues;
  } cases[] = {
      {"folders of the root", {{"HEFT10"}, {"HEFT2"}}, "", "HEFT2 HEFT10 "},
      {"one folder around them all", {{"REGAL", "HEFT10"}, {"REGAL", "HEFT2"}}, "REGAL", "HEFT2 HEFT10 "},
      {"at different depths", {{"A", "B", "HEFT1"}, {"A", "HEFT2"}, {"A", "B", "C", "HEFT3"}}, "A",
       "B/C/HEFT3 B/HEFT1 HEFT2 "},
      {"an issue inside an issue", {{"X", "HEFT1"}, {"X", "HEFT1", "BONUS"}}, "X", "HEFT1 HEFT1/BONUS "},
      {"names DOS cannot give are left out",
       {{"HEFT1"}, {".versteckt"}, {"A\\B"}, {"STERN*"}, {"FRAGE?"}, {"C:X"}, {"HEFT2", ".alt"}, {"HEFT2"}}, "",
       "HEFT1 HEFT2 "},
      {"hidden above the root is no matter", {{".sammlung", "HEFT1"}, {".sammlung", "HEFT2"}}, ".sammlung",
       "HEFT1 HEFT2 "},
      {"none", {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShelfListing shelf = ListShelf(c.found);
    EXPECT_EQ(Shown(shelf.root), c.root);
    EXPECT_EQ(Shown(shelf.issues), c.issues);
  }
}

}  // namespace
}  // namespace magazin

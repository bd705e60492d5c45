// What a shelf of issues is called, and its issues' folders, as the shelf's menu shows them.
#include "session/shelf_names.h"

#include <cstdlib>
#include <utility>

#include "program/app/shelf.h"
#include "volume/issue/open_issue.h"

namespace magazin {

std::string ShelfName(const std::string& path) {
  auto last_name = [](std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos || text.size() == 1 ? text : text.substr(slash + 1);
  };
  std::string name = last_name(path);
  if (name == "." || name == "..") {
    // The whole path is resolved, not just its last name, so "a/b/.." is named "a" if b is no
    // link. If realpath fails, the dots stay as the name.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      name = last_name(real);
      // realpath allocated this buffer, so it is freed once last_name has copied from it.
      std::free(real);
    }
  }
  return name;
}

Shelf ShelfOf(const OpenedIssue& opened) {
  Shelf shelf{ShelfName(opened.display_name), {}, {}};
  for (const VolumePath& folder : opened.shelf) {
    std::string dos_path;
    for (const std::string& name : folder) {
      // The separator goes only between names: HEFTE and HEFT1 give HEFTE\HEFT1.
      if (!dos_path.empty()) dos_path += '\\';
      dos_path += name;
    }
    shelf.folders.push_back(std::move(dos_path));
  }
  return shelf;
}

}  // namespace magazin

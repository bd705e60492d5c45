// The shelf: the issues of a collection in a menu of the contents screen's look, to choose one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "program/core/program_state.h"

namespace magazin {

struct Program;

// Where the selection stands on the shelf. It is kept while an issue chosen there is read, so
// that the shelf comes back as the reader left it.
struct ShelfPlace {
  int selected = 1;       // 1 to the number of issues
  int first_visible = 0;  // issues above the list window
  bool operator==(const ShelfPlace&) const = default;
};

// The order the shelf lists its issues in: by their folders' names in natural order (as
// `folders` has them), or by the dates of their contents files, the oldest first (issues whose
// date is not known after them, by name).
enum class ShelfOrder { Name, Date };

struct Shelf {
  std::string name;  // its directory's or archive's name, as the host has it
  // Each issue's folder from the drive's root, as DOS names it: the names as the drive lists
  // them, parted by backslashes.
  std::vector<std::string> folders;
  ShelfPlace place;  // in the order shown
  ShelfOrder order = ShelfOrder::Name;
};

// The key that turns the order round from one to the other: S, in either case.
bool IsShelfOrderKey(const KeyRead& key);

// Runs the shelf on the program's machine, whose drive is the shelf's directory, until an issue
// is chosen, and gives back its index in `folders`, `place` telling where the selection stood.
// Esc and the close symbol end the run as they leave the menu, printing the title line.
std::size_t RunShelf(Program& program, Shelf& shelf);

// The shelf's title line: its name and how many issues it holds.
std::string ShelfTitle(const Shelf& shelf);

// What a key or a mouse poll does on a shelf of `issue_count` issues.
enum class ShelfAction { Stay, Open, Leave };
struct ShelfStep {
  ShelfPlace place;
  ShelfAction action = ShelfAction::Stay;
};
// The menu's keys: Up/Left and Down/Right move, Home and End go to the ends, Enter and the
// space bar open, Esc leaves.
ShelfStep ShelfKey(const KeyRead& key, ShelfPlace place, int issue_count);
// The menu's mouse: a click on an issue selects it (the left button also opens it), a left
// click above or below the list's middle pages, the close symbol leaves. The list's entries
// start at `list_column` and are `list_width` wide.
ShelfStep ShelfMouse(std::uint16_t buttons, int row, int column, int list_column, ShelfPlace place,
                     int issue_count, int list_width = EntryTitleLength);

// An issue's line in the list, `width` wide: its title, a blank, and its folder's name in a
// column at the right edge as wide as the shelf's longest (at most half the line), so that the
// names stand one under another. The title gives way to the column.
std::string ShelfEntry(std::string_view title, std::string_view folder, std::size_t folder_width,
                       std::size_t width = EntryTitleLength);

// Whether ShelfEntry cuts the title or the folder's name.
bool ShelfEntryCuts(std::string_view title, std::string_view folder, std::size_t folder_width,
                    std::size_t width = EntryTitleLength);

// A title in lines of at most `width` characters, broken after a blank where one is near enough,
// at most `lines` of them (the last cut).
std::vector<std::string> WrapTitle(std::string_view title, std::size_t width, std::size_t lines);

// A name as the host has it, in the screen's characters: UTF-8 as code page 437 (a character
// it lacks as '?'), bytes that are no UTF-8 as they are, as DOS would have shown them.
std::string ScreenName(std::string_view host_name);

}  // namespace magazin

// The shelf: the issues of a collection in a menu of the contents screen's look, to choose one.
#include "program/app/shelf.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "program/app/main_sequence.h"
#include "program/core/look.h"
#include "program/core/pgm_ctr.h"
#include "program/core/program_state.h"
#include "program/display/init_display.h"
#include "program/mouse/mouse.h"
#include "platform/code_page_437.h"
#include "platform/machine.h"
#include "platform/runtime_files.h"
#include "program/screen/cells.h"
#include "program/viewer/help_screen.h"

namespace magazin {

namespace {

// The folder's name keeps at most this much of an entry; the title has the rest but a blank.
constexpr std::size_t FolderRoom = EntryTitleLength / 2;

// What the shelf shows of an issue, read once at its start.
struct ShelfLine {
  std::string entry;    // the list's line
  std::string file_id;  // the DOS name of its FILE_ID.DIZ; empty when it has none
};

// The issue's title as its contents screen shows it: the contents file chosen by the same rule,
// its first line that is not blank. A file of blank lines gives none here, where the issue
// itself ends with the run-time error for reading past its end: the shelf still lists it.
std::string TitleOf(Program& program, const std::string& directory) {
  Machine& machine = program.machine;
  const std::string contents = directory + ContentsFileName(program, directory);
  if (!machine.dos.FindFirst(contents)) return {};
  OpenForInput(machine, contents, pgm_ctr::ShelfOpenContents);
  std::string title;
  while (title.empty() && !EndOfText(machine)) title = ReadTitleLine(machine, pgm_ctr::ShelfReadTitle);
  CloseAllFiles(machine);
  return title;
}

std::vector<ShelfLine> ReadShelf(Program& program, const Shelf& shelf) {
  std::size_t folder_width = 0;
  for (const std::string& folder : shelf.folders) folder_width = std::max(folder_width, ScreenName(folder).size());
  std::vector<ShelfLine> lines;
  for (const std::string& folder : shelf.folders) {
    const std::string directory = folder + "\\";
    ShelfLine line{ShelfEntry(TitleOf(program, directory), ScreenName(folder), folder_width),
                   directory + std::string(FileIdName)};
    if (!program.machine.dos.FindFirst(line.file_id)) line.file_id.clear();
    lines.push_back(std::move(line));
  }
  return lines;
}

void DrawList(Program& program, const std::vector<ShelfLine>& lines, ShelfPlace place) {
  for (int i = 1; i <= ListRows; ++i) {
    const int index = place.first_visible + i;
    if (index > static_cast<int>(lines.size())) break;
    const int background = index == place.selected ? look::SelectedBackground : look::EntryBackground;
    PutColouredText(program.machine, static_cast<std::int16_t>(look::ListRowSpan.first + i - 1), program.MenuColumn,
                    lines[static_cast<std::size_t>(index - 1)].entry, look::Attribute(look::EntryForeground, background));
  }
}

bool Moves(const KeyRead& key, std::uint8_t scan_code, std::uint8_t other_scan_code) {
  return key == ExtendedKey(scan_code) || key == ExtendedKey(other_scan_code);
}

// How many bytes the UTF-8 sequence starting with `lead` has; 0 for a byte none starts with.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character of the UTF-8 sequence at the start of `bytes`, and its length; nothing when no
// whole, shortest-form sequence stands there.
std::optional<std::pair<char32_t, std::size_t>> Utf8Character(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  const std::size_t length = SequenceLength(lead);
  if (length == 0 || bytes.size() < length) return std::nullopt;
  char32_t character = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    character = character << 6 | (next & 0x3F);
  }
  constexpr char32_t Shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < Shortest[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return std::pair{character, length};
}

}  // namespace

std::string ShelfTitle(const Shelf& shelf) {
  return ScreenName(shelf.name) + " - " + std::to_string(shelf.folders.size()) + " Hefte";
}

std::string ShelfEntry(std::string_view title, std::string_view folder, std::size_t folder_width) {
  folder_width = std::min(folder_width, FolderRoom);
  std::string entry(title.substr(0, EntryTitleLength - 1 - folder_width));
  entry.resize(EntryTitleLength - folder_width, ' ');
  entry.append(folder.substr(0, folder_width));
  entry.resize(EntryTitleLength, ' ');
  return entry;
}

std::string ScreenName(std::string_view host_name) {
  std::string shown;
  while (!host_name.empty()) {
    const auto character = static_cast<unsigned char>(host_name.front()) < 0x80 ? std::nullopt : Utf8Character(host_name);
    if (!character) {
      shown += host_name.front();
      host_name.remove_prefix(1);
      continue;
    }
    const std::optional<std::uint8_t> code = Cp437Code(character->first);
    shown += code ? static_cast<char>(*code) : '?';
    host_name.remove_prefix(character->second);
  }
  return shown;
}

ShelfStep ShelfKey(const KeyRead& key, ShelfPlace place, int issue_count) {
  ShelfStep step{place};
  int& selected = step.place.selected;
  int& first = step.place.first_visible;
  if (Moves(key, scan::Up, scan::Left)) {
    if (selected > 1) {
      --selected;
      first = std::min(first, selected - 1);
    }
  } else if (Moves(key, scan::Down, scan::Right)) {
    if (selected < issue_count) {
      ++selected;
      first = std::max(first, selected - ListRows);
    }
  } else if (key == ExtendedKey(scan::Home)) {
    step.place = ShelfPlace{};
  } else if (key == ExtendedKey(scan::End)) {
    if (issue_count >= 1) {
      selected = issue_count;
      first = std::max(first, selected - ListRows);
    }
  } else if (key == OrdinaryKey(key::Enter) || key == OrdinaryKey(key::Space)) {
    if (issue_count >= 1) step.action = ShelfAction::Open;
  } else if (key == OrdinaryKey(key::Escape)) {
    step.action = ShelfAction::Leave;
  }
  return step;
}

ShelfStep ShelfMouse(std::uint16_t buttons, int row, int column, int list_column, ShelfPlace place,
                     int issue_count) {
  ShelfStep step{place};
  int& selected = step.place.selected;
  int& first = step.place.first_visible;
  if (buttons == 0) return step;
  if (look::OnCloseSymbol(row, column)) {
    step.action = ShelfAction::Leave;
    return step;
  }
  if (look::ListRowSpan.Holds(row) && column >= list_column && column < list_column + EntryTitleLength) {
    const int index = row - look::ListRowSpan.first + 1 + first;
    if (index <= issue_count) {
      selected = index;
      if (buttons == LeftButton) step.action = ShelfAction::Open;
    }
    return step;
  }
  if (buttons != LeftButton) return step;
  if (look::PageUpRows.Holds(row)) {
    first = std::max(first - ListRows, 0);
    selected = std::min(first + ListRows, selected);
  } else if (look::PageDownRows.Holds(row) && issue_count > ListRows) {
    first = std::min(first + ListRows, issue_count - ListRows);
    selected = std::max(first + 1, selected);
  }
  return step;
}

std::size_t RunShelf(Program& program, Shelf& shelf) {
  const int count = static_cast<int>(shelf.folders.size());
  if (shelf.place.selected < 1 || shelf.place.selected > count) shelf.place = ShelfPlace{};
  SetUpDisplay(program);
  const std::vector<ShelfLine> lines = ReadShelf(program, shelf);
  // The list stands beside the side panel when any issue has a FILE_ID.DIZ to show there.
  const bool side_panel =
      std::any_of(lines.begin(), lines.end(), [](const ShelfLine& line) { return !line.file_id.empty(); });
  program.MenuColumn = side_panel ? ListColumnBesidePanel : ListColumnAlone;
  DrawMenuFrame(program);
  ShowTitle(program.machine, ShelfTitle(shelf));
  MouseInit(program);
  int panel_shows = 0;  // the issue whose FILE_ID.DIZ the side panel shows
  for (;;) {
    DrawList(program, lines, shelf.place);
    if (side_panel && panel_shows != shelf.place.selected) {
      panel_shows = shelf.place.selected;
      DrawSidePanel(program.machine, lines[static_cast<std::size_t>(panel_shows - 1)].file_id);
    }
    const WaitedInput input = WaitForInput(program);
    if (IsHelpKey(input.key)) {
      ShowHelp(program);
      continue;
    }
    for (int poll = 0; poll < 2; ++poll) {
      const ShelfStep step = poll == 0 ? ShelfKey(input.key, shelf.place, count)
                                       : ShelfMouse(input.buttons, program.MouseRow, program.MouseColumn,
                                                    program.MenuColumn, shelf.place, count);
      shelf.place = step.place;
      if (step.action == ShelfAction::Open) return static_cast<std::size_t>(shelf.place.selected - 1);
      if (step.action == ShelfAction::Leave) ExitWithMessage(program, ShelfTitle(shelf));
    }
  }
}

}  // namespace magazin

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
#include "program/screen/frame.h"
#include "program/viewer/help_screen.h"

namespace magazin {

namespace {

// The list alone across the screen: its frame at the screen's edges, its lines from column 3
// to 78.
constexpr int WideColumn = ListColumnBesidePanel;
constexpr int WideWidth = ScreenColumns - 2 * (WideColumn - 1);
// The panel names the selected issue in at most this many lines of its title, then its folder.
constexpr std::size_t HeadingTitleLines = 3;
// What the bottom edge of the list's frame says of the order, from the column after its corner.
constexpr std::string_view ByNameNote = " nach Name (S) ";
constexpr std::string_view ByDateNote = " nach Datum (S) ";

// What the shelf shows of an issue, read once at its start.
struct ShelfLine {
  std::string title;    // as its contents screen shows it, in the screen's characters
  std::string folder;   // its folder's name, as ScreenName has it
  std::string file_id;  // the DOS name of its FILE_ID.DIZ; empty when it has none
  std::string contents;  // the DOS name of its contents file; empty when it has none
  std::optional<std::int64_t> date;  // of the contents file, read when the shelf is first sorted by it
  bool dated = false;
};

// Where the list stands and how wide it is: alone across the screen when no issue has a
// FILE_ID.DIZ and every line fits whole there; else beside the side panel as in the contents
// menu, where the panel names the selected issue in full when the list cuts any.
struct ShelfLayout {
  bool side_panel = false;
  int list_column = WideColumn;
  int list_width = WideWidth;
  std::size_t folder_width = 0;
  // Alone across the screen, the folders' names stand right after the longest title.
  std::size_t entry_width = WideWidth;
  bool heading = false;
};

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// The issue's title as its contents screen shows it: the contents file chosen by the same rule,
// its first line that is not blank. A file of blank lines gives none here, where the issue
// itself ends with the run-time error for reading past its end: the shelf still lists it.
std::string TitleOf(Program& program, const std::string& contents) {
  Machine& machine = program.machine;
  if (contents.empty()) return {};
  OpenForInput(machine, contents, pgm_ctr::ShelfOpenContents);
  std::string title;
  while (title.empty() && !EndOfText(machine)) title = ReadTitleLine(machine, pgm_ctr::ShelfReadTitle);
  CloseAllFiles(machine);
  return title;
}

std::vector<ShelfLine> ReadShelf(Program& program, const Shelf& shelf) {
  std::vector<ShelfLine> lines;
  for (const std::string& folder : shelf.folders) {
    const std::string directory = folder + "\\";
    ShelfLine line;
    line.contents = directory + ContentsFileName(program, directory);
    if (!program.machine.dos.FindFirst(line.contents)) line.contents.clear();
    line.title = TitleOf(program, line.contents);
    line.folder = ScreenName(folder);
    line.file_id = directory + std::string(FileIdName);
    if (!program.machine.dos.FindFirst(line.file_id)) line.file_id.clear();
    lines.push_back(std::move(line));
  }
  return lines;
}

ShelfLayout ChooseLayout(const std::vector<ShelfLine>& lines) {
  ShelfLayout layout;
  for (const ShelfLine& line : lines) layout.folder_width = std::max(layout.folder_width, line.folder.size());
  const auto cuts = [&](std::size_t width) {
    return std::any_of(lines.begin(), lines.end(), [&](const ShelfLine& line) {
      return ShelfEntryCuts(line.title, line.folder, layout.folder_width, width);
    });
  };
  const bool file_ids =
      std::any_of(lines.begin(), lines.end(), [](const ShelfLine& line) { return !line.file_id.empty(); });
  if (!file_ids && !cuts(WideWidth)) {
    std::size_t longest = 0;
    for (const ShelfLine& line : lines) longest = std::max(longest, line.title.size());
    layout.entry_width = std::min<std::size_t>(WideWidth, std::max(longest + 2 + layout.folder_width, 2 * layout.folder_width));
    return layout;
  }
  layout.side_panel = true;
  layout.entry_width = EntryTitleLength;
  layout.list_column = ListColumnBesidePanel;
  layout.list_width = EntryTitleLength;
  layout.heading = cuts(EntryTitleLength);
  return layout;
}

// The issues' indices in `lines` in the order shown.
std::vector<std::size_t> ShownOrder(Program& program, std::vector<ShelfLine>& lines, ShelfOrder order) {
  std::vector<std::size_t> shown(lines.size());
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i;
  if (order == ShelfOrder::Name) return shown;
  for (ShelfLine& line : lines) {
    if (line.dated) continue;
    if (!line.contents.empty()) line.date = program.machine.dos.FileTime(line.contents);
    line.dated = true;
  }
  std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
    const std::optional<std::int64_t>& x = lines[a].date;
    const std::optional<std::int64_t>& y = lines[b].date;
    if (x && y) return *x < *y;
    return x.has_value() && !y.has_value();
  });
  return shown;
}

void DrawList(Program& program, const std::vector<ShelfLine>& lines, const std::vector<std::size_t>& shown,
              const ShelfLayout& layout, ShelfPlace place) {
  for (int i = 1; i <= ListRows; ++i) {
    const int index = place.first_visible + i;
    if (index > static_cast<int>(shown.size())) break;
    const int background = index == place.selected ? look::SelectedBackground : look::EntryBackground;
    const ShelfLine& line = lines[shown[static_cast<std::size_t>(index - 1)]];
    PutColouredText(program.machine, static_cast<std::int16_t>(look::ListRowSpan.first + i - 1),
                    static_cast<std::int16_t>(layout.list_column),
                    Padded(ShelfEntry(line.title, line.folder, layout.folder_width, layout.entry_width), layout.list_width),
                    look::Attribute(look::EntryForeground, background));
  }
}

// The list's frame, and the order in its bottom edge.
void DrawListFrame(Program& program, const ShelfLayout& layout, ShelfOrder order) {
  Machine& machine = program.machine;
  const auto left = static_cast<std::int16_t>(layout.list_column - 2);
  const auto right = static_cast<std::int16_t>(layout.list_column + layout.list_width + 1);
  PaintAttribute(machine, look::TitleRow, 1, look::TitleRow, ScreenColumns, look::TitleBarAttribute);
  DrawFrame(machine, 2, left, 28, right, Arrows::Shown);
  PutText(machine, 28, static_cast<std::int16_t>(left + 2), order == ShelfOrder::Name ? ByNameNote : ByDateNote);
}

// The panel's naming of an issue: its title in lines of the panel's width, then its folder.
std::vector<std::string> Heading(const ShelfLine& line) {
  std::vector<std::string> heading = WrapTitle(line.title, SidePanelWidth, HeadingTitleLines);
  heading.push_back(line.folder.substr(0, SidePanelWidth));
  return heading;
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

std::string ShelfEntry(std::string_view title, std::string_view folder, std::size_t folder_width, std::size_t width) {
  folder_width = std::min(folder_width, width / 2);
  std::string entry(title.substr(0, width - 1 - folder_width));
  entry.resize(width - folder_width, ' ');
  entry.append(folder.substr(0, folder_width));
  entry.resize(width, ' ');
  return entry;
}

bool ShelfEntryCuts(std::string_view title, std::string_view folder, std::size_t folder_width, std::size_t width) {
  folder_width = std::min(folder_width, width / 2);
  return title.size() > width - 1 - folder_width || folder.size() > folder_width;
}

std::vector<std::string> WrapTitle(std::string_view title, std::size_t width, std::size_t lines) {
  std::vector<std::string> wrapped;
  while (!title.empty() && wrapped.size() < lines) {
    std::size_t cut = std::min(title.size(), width);
    if (title.size() > width && wrapped.size() + 1 < lines) {
      // After the last blank within the width, unless that leaves the line less than half full.
      const std::size_t blank = title.rfind(' ', width);
      if (blank != std::string_view::npos && blank >= width / 2) cut = blank;
    }
    wrapped.emplace_back(title.substr(0, cut));
    title.remove_prefix(cut);
    while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  }
  return wrapped;
}

bool IsShelfOrderKey(const KeyRead& key) { return key == OrdinaryKey('s') || key == OrdinaryKey('S'); }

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
                     int issue_count, int list_width) {
  ShelfStep step{place};
  int& selected = step.place.selected;
  int& first = step.place.first_visible;
  if (buttons == 0) return step;
  if (look::OnCloseSymbol(row, column)) {
    step.action = ShelfAction::Leave;
    return step;
  }
  if (look::ListRowSpan.Holds(row) && column >= list_column && column < list_column + list_width) {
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
  std::vector<ShelfLine> lines = ReadShelf(program, shelf);
  std::vector<std::size_t> shown = ShownOrder(program, lines, shelf.order);
  const ShelfLayout layout = ChooseLayout(lines);
  program.MenuColumn = static_cast<std::int16_t>(layout.list_column);
  DrawListFrame(program, layout, shelf.order);
  ShowTitle(program.machine, ShelfTitle(shelf));
  MouseInit(program);
  std::optional<std::size_t> panel_shows;  // the issue the side panel shows
  for (;;) {
    const std::size_t selected = shown[static_cast<std::size_t>(shelf.place.selected - 1)];
    DrawList(program, lines, shown, layout, shelf.place);
    if (layout.side_panel && panel_shows != selected) {
      panel_shows = selected;
      const ShelfLine& line = lines[selected];
      DrawSidePanel(program.machine, line.file_id, layout.heading ? Heading(line) : std::vector<std::string>{});
    }
    const WaitedInput input = WaitForInput(program);
    // The help and the order each take their whole poll.
    if (IsHelpKey(input.key)) {
      ShowHelp(program);
      continue;
    }
    if (IsShelfOrderKey(input.key)) {
      // The same issue stays selected, on the same row of the list where the list allows.
      const int row = shelf.place.selected - shelf.place.first_visible;
      shelf.order = shelf.order == ShelfOrder::Name ? ShelfOrder::Date : ShelfOrder::Name;
      shown = ShownOrder(program, lines, shelf.order);
      const auto at = std::find(shown.begin(), shown.end(), selected);
      shelf.place.selected = static_cast<int>(at - shown.begin()) + 1;
      shelf.place.first_visible = std::clamp(shelf.place.selected - row, 0, std::max(0, count - ListRows));
      DrawListFrame(program, layout, shelf.order);
      continue;
    }
    for (int poll = 0; poll < 2; ++poll) {
      const ShelfStep step = poll == 0 ? ShelfKey(input.key, shelf.place, count)
                                       : ShelfMouse(input.buttons, program.MouseRow, program.MouseColumn,
                                                    layout.list_column, shelf.place, count, layout.list_width);
      shelf.place = step.place;
      if (step.action == ShelfAction::Open) return shown[static_cast<std::size_t>(shelf.place.selected - 1)];
      if (step.action == ShelfAction::Leave) ExitWithMessage(program, ShelfTitle(shelf));
    }
  }
}

}  // namespace magazin

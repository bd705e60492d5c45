// The menu loop: draws the list, waits for a key or a click, and acts on it.
#include <algorithm>
#include <string>

#include "program/app/main_sequence.h"
#include "program/app/menu_actions.h"
#include "program/core/look.h"
#include "program/core/program_state.h"
#include "program/mouse/mouse.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "program/screen/cells.h"
#include "program/viewer/help_screen.h"
#include "program/viewer/show_article.h"

namespace magazin {

namespace {

static_assert(look::ListRowSpan.last - look::ListRowSpan.first + 1 == ListRows, "one list row per visible slot");

bool IsSeparator(const Program& program, int slot) { return program.EntryTitle(slot) == "-"; }

void DrawList(Program& program) {
  for (int i = 1; i <= ListRows; ++i) {
    int slot = program.FirstVisible + i;
    auto row = static_cast<std::int16_t>(look::ListRowSpan.first + i - 1);
    const std::string& title = program.EntryTitle(slot);
    if (title == "-") {
      const std::string line(EntryTitleLength, static_cast<char>(glyph::Horizontal));
      PutColouredText(program.machine, row, program.MenuColumn, line, look::SeparatorAttribute);
      continue;
    }
    if (title.empty()) break;  // the rows below keep what they show
    int foreground = program.EntryFile(slot).empty() ? look::MissingForeground : look::EntryForeground;
    const bool selected = program.SelectedEntry - program.FirstVisible == i;
    int background = selected ? look::SelectedBackground : look::EntryBackground;
    PutColouredText(program.machine, row, program.MenuColumn, title, look::Attribute(foreground, background));
  }
}

// Back where a run before was left: the selection and window as they were, if they still fit
// the entry table, and the article open there at its top line.
void ResumeReading(Program& program) {
  if (!program.Resume) return;
  const ReadingPlace place = *program.Resume;
  program.Resume.reset();
  const int slot = place.selected_entry;
  if (slot < 1 || slot > program.EntryCount || program.EntryTitle(slot).size() <= 1) return;
  const int last_first = std::max(0, program.EntryCount - ListRows);
  if (place.first_visible < std::max(0, slot - ListRows) || place.first_visible > std::min(slot - 1, last_first)) return;
  program.SelectedEntry = static_cast<std::int16_t>(slot);
  program.FirstVisible = static_cast<std::int16_t>(place.first_visible);
  if (!place.top_line || program.EntryFile(slot).empty()) return;
  DrawList(program);
  ShowArticle(program, program.EntryFile(slot), std::clamp(*place.top_line, 0, ArticleLineLimit));
}

}  // namespace

void MenuKey(Program& program, const KeyRead& key) {
  std::int16_t& selected = program.SelectedEntry;
  std::int16_t& first = program.FirstVisible;
  if (key == ExtendedKey(scan::Up) || key == ExtendedKey(scan::Left)) {
    if (selected > 1) {
      int slot = selected - 1;
      if (IsSeparator(program, slot)) --slot;
      // With a separator in slot 1 there is nothing above to select: the selection stays.
      if (slot >= 1) {
        selected = static_cast<std::int16_t>(slot);
        if (first >= selected) first = static_cast<std::int16_t>(selected - 1);
      }
    }
  } else if (key == ExtendedKey(scan::Down) || key == ExtendedKey(scan::Right)) {
    if (selected < program.EntryCount) {
      ++selected;
      if (IsSeparator(program, selected)) ++selected;
      if (selected > first + ListRows) first = static_cast<std::int16_t>(selected - ListRows);
    }
  } else if (key == ExtendedKey(scan::Home)) {
    first = 0;
    selected = 1;
  } else if (key == ExtendedKey(scan::End)) {
    // With no article entry at all there is no last entry to go to: the selection stays.
    if (program.EntryCount >= 1) {
      selected = program.EntryCount;
      if (selected > first + ListRows) first = static_cast<std::int16_t>(selected - ListRows);
    }
  } else if (key == OrdinaryKey(key::Enter) || key == OrdinaryKey(key::Space)) {
    if (!program.EntryFile(selected).empty()) ShowArticle(program, program.EntryFile(selected));
  } else if (key == OrdinaryKey(key::Escape)) {
    ExitWithMessage(program, program.IssueTitle);
  }
}

void MenuMouse(Program& program, std::uint16_t buttons) {
  std::int16_t& selected = program.SelectedEntry;
  std::int16_t& first = program.FirstVisible;
  int row = program.MouseRow;
  int column = program.MouseColumn;
  if (buttons == 0) return;
  if (look::OnCloseSymbol(row, column)) {
    ExitWithMessage(program, program.IssueTitle);
  }
  if (look::ListRowSpan.Holds(row) && column >= program.MenuColumn &&
      column < program.MenuColumn + EntryTitleLength) {
    int slot = row - look::ListRowSpan.first + 1 + first;
    if (program.EntryTitle(slot).size() > 1) {
      selected = static_cast<std::int16_t>(slot);
      if (buttons == LeftButton && !program.EntryFile(slot).empty()) {
        ShowArticle(program, program.EntryFile(slot));
      }
    }
    return;
  }
  if (buttons != LeftButton) return;
  if (look::PageUpRows.Holds(row)) {
    first = static_cast<std::int16_t>(std::max(first - ListRows, 0));
    selected = static_cast<std::int16_t>(std::min<int>(first + ListRows, selected));
  } else if (look::PageDownRows.Holds(row) && program.EntryCount > ListRows) {
    first = static_cast<std::int16_t>(std::min<int>(first + ListRows, program.EntryCount - ListRows));
    selected = static_cast<std::int16_t>(std::max<int>(first + 1, selected));
  }
}

void RunMenu(Program& program) {
  ResumeReading(program);
  for (;;) {
    DrawList(program);
    const WaitedInput input = WaitForInput(program);
    // The help takes the whole poll: a click that came with its key does not act.
    if (IsHelpKey(input.key)) {
      ShowHelp(program);
      continue;
    }
    MenuKey(program, input.key);
    MenuMouse(program, input.buttons);
  }
}

}  // namespace magazin

// The menu loop: draws the list, waits for a key or a click, and acts on it.
#include <algorithm>
#include <string>

#include "app/main_sequence.h"
#include "app/menu_actions.h"
#include "app/program.h"
#include "mouse/mouse.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "screen/cells.h"
#include "viewer/show_article.h"

namespace magazin {

namespace {

// Each pass of RunMenu redraws the visible entries, polls until a key or a button arrives, and
// hands both to MenuKey and MenuMouse. The handlers do not redraw the list: they change
// SelectedEntry and FirstVisible in Program, and the next DrawList shows the result. FirstVisible
// is the slot just before the top row, so list row i shows slot FirstVisible + i. Leaving goes
// through ExitWithMessage, which does not return.
constexpr char Separator = static_cast<char>(196);

bool IsSeparator(const Program& program, int slot) { return program.EntryTitle(slot) == "-"; }

void DrawList(Program& program) {
  for (int i = 1; i <= ListRows; ++i) {
    int slot = program.FirstVisible + i;
    auto row = static_cast<std::int16_t>(i + 2);
    const std::string& title = program.EntryTitle(slot);
    if (title == "-") {
      PutColouredText(program.machine, row, program.MenuColumn, std::string(EntryTitleLength, Separator), 30);
      continue;
    }
    if (title.empty()) break;  // the rows below keep what they show
    // Foreground 12 marks an entry without a file to open. A selected article gets 16 * 3 + 14 =
    // 62, an unselected one without its file 16 * 1 + 12 = 28.
    int foreground = program.EntryFile(slot).empty() ? 12 : 14;
    int background = program.SelectedEntry - program.FirstVisible == i ? 3 : 1;
    PutColouredText(program.machine, row, program.MenuColumn, title, 16 * background + foreground);
  }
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
        // Scrolls just far enough to put the selection on the top row: with first 5, Up from slot
        // 6 to slot 5 makes first 4.
        if (first >= selected) first = static_cast<std::int16_t>(selected - 1);
      }
    }
  } else if (key == ExtendedKey(scan::Down) || key == ExtendedKey(scan::Right)) {
    // EntryCount is the slot of the last article, so Down does not run on into separators after
    // it.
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
  } else if (key == OrdinaryKey(13) || key == OrdinaryKey(32)) {
    if (!program.EntryFile(selected).empty()) ShowArticle(program, program.EntryFile(selected));
  } else if (key == OrdinaryKey(27)) {
    ExitWithMessage(program, program.IssueTitle);
  }
}

void MenuMouse(Program& program, std::uint16_t buttons) {
  std::int16_t& selected = program.SelectedEntry;
  std::int16_t& first = program.FirstVisible;
  int row = program.MouseRow;
  int column = program.MouseColumn;
  if (buttons == 0) return;
  if (row == 1 && (column == 1 || column == 2)) {
    ExitWithMessage(program, program.IssueTitle);
  }
  if (row >= 3 && row <= 27 && column >= program.MenuColumn && column <= program.MenuColumn + 31) {
    // Reverses DrawList's row = i + 2: row 3 with first 0 is slot 1.
    int slot = row + first - 2;
    // Separators are one character long and unused slots empty, so a click on either selects
    // nothing.
    if (program.EntryTitle(slot).size() > 1) {
      selected = static_cast<std::int16_t>(slot);
      if (buttons == LeftButton && !program.EntryFile(slot).empty()) {
        ShowArticle(program, program.EntryFile(slot));
      }
    }
    return;
  }
  if (buttons != LeftButton) return;
  if (row >= 2 && row <= 11) {
    first = static_cast<std::int16_t>(std::max(first - ListRows, 0));
    // A selection now below the window moves up to its bottom row.
    selected = static_cast<std::int16_t>(std::min<int>(first + ListRows, selected));
  } else if (row >= 19 && row <= 28 && program.EntryCount > ListRows) {
    // Stops where the last article sits on the bottom row; a selection left above the window moves
    // to its top row.
    first = static_cast<std::int16_t>(std::min<int>(first + ListRows, program.EntryCount - ListRows));
    selected = static_cast<std::int16_t>(std::max<int>(first + 1, selected));
  }
}

void RunMenu(Program& program) {
  for (;;) {
    DrawList(program);
    MouseShow(program);
    // Without this wait, a button still held from the last click would be taken as a new one.
    MouseWaitRelease(program);
    KeyRead key;
    std::uint16_t buttons = 0;
    while (key.empty() && buttons == 0) {
      key = program.machine.ReadKey();
      buttons = MouseState(program);
    }
    MouseHide(program);
    MenuKey(program, key);
    MenuMouse(program, buttons);
  }
}

}  // namespace magazin

// Start-up and the contents list: the fixed parts of the contents screen and the entry table.
#include <algorithm>
#include <string>

#include "app/main_sequence.h"
#include "app/program.h"
#include "display/init_display.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/runtime_error.h"
#include "platform/runtime_files.h"
#include "screen/cells.h"
#include "screen/frame.h"

namespace magazin {

namespace {

// Builds the contents screen and fills the entry table in Program that the menu loop works from.
// ShowSidePanel has to run before the menu frame is drawn, because it chooses MenuColumn, from
// which the frame is placed. ReadContents takes the issue title, then hands trimmed lines one by
// one to ReadEntry. A malformed entry line leaves through ExitWithMessage, as the menu's own exits
// do.
constexpr std::string_view FileIdName = "FILE_ID.DIZ";
constexpr int FileIdLines = 25;
constexpr std::size_t FileIdWidth = 40;
constexpr std::uint8_t TitleBarAttribute = 63;
constexpr char CloseLeft = static_cast<char>(211);
constexpr char CloseRight = static_cast<char>(173);
// Row 1 holds the close symbol, a blank and at most this much of the title.
constexpr std::size_t TitleRoom = 77;

void ShowSidePanel(Program& program) {
  Machine& machine = program.machine;
  if (!machine.dos.FindFirst(FileIdName)) {
    // Without the side panel the menu is centred: its frame runs from column 25 - 2 = 23 to 25 +
    // 33 = 58, leaving 22 columns on either side.
    program.MenuColumn = 25;
    return;
  }
  DrawFrame(machine, 2, 37, 28, 80, 0);
  OpenForInput(machine, FileIdName, pgm_ctr::OpenFileId);
  for (int i = 1; i <= FileIdLines; ++i) {
    if (EndOfText(machine)) break;
    // 40 characters from column 39 end at column 78, and 25 lines take rows 3 to 27, all inside
    // the frame.
    std::string line = ReadTextLine(machine, pgm_ctr::ReadFileId, FileIdWidth);
    PutText(machine, static_cast<std::int16_t>(i + 2), 39, line);
  }
  CloseAllFiles(machine);
  program.MenuColumn = 3;
}

// Reads lines until one is not empty after trimming. There is no end-of-text test here: a
// contents file that ends first gives the run-time error for reading past its end.
std::string ReadNonEmptyLine(Program& program, int code_position) {
  for (;;) {
    std::string line = ReadTextLine(program.machine, code_position);
    std::string_view trimmed = Trim(line);
    if (!trimmed.empty()) return std::string(trimmed);
  }
}

// Expects a trimmed line: a leading blank would give an empty file name. Separators leave
// EntryCount alone, so it holds the slot of the last article, not the number of articles: article,
// separator, article gives 3.
void ReadEntry(Program& program, int slot, std::string_view line) {
  if (line.empty() || line == "-") {
    program.EntryTitles[slot] = "-";
    return;
  }
  std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    ExitWithMessage(program, "Fehler in " + program.ContentsFile + "...", ExitReason::FormatError);
  }
  std::string file(line.substr(0, blank));
  std::string_view title = line.substr(blank + 1);
  title.remove_prefix(std::min(title.find_first_not_of(' '), title.size()));
  // Padding to the full width lets the selection colour cover the row and a short title overwrite
  // a longer one after scrolling.
  std::string padded = std::string(title) + std::string(EntryTitleLength - 1, ' ');
  // An empty name marks an article whose file was not found; the menu will not open it.
  program.EntryFiles[slot] = program.machine.dos.FindFirst(file) ? file : std::string();
  program.EntryTitles[slot] = padded.substr(0, EntryTitleLength);
  program.EntryCount = static_cast<std::int16_t>(slot);
}

void ReadContents(Program& program) {
  Machine& machine = program.machine;
  OpenForInput(machine, program.ContentsFile, pgm_ctr::OpenContentsFile);
  program.IssueTitle = ReadNonEmptyLine(program, pgm_ctr::ReadIssueTitle);
  std::string shown = program.IssueTitle.substr(0, std::min(program.IssueTitle.size(), TitleRoom));
  PutText(machine, 1, 1, std::string{CloseLeft, CloseRight, ' '} + shown);

  // Blank lines before the first entry are skipped; later ones become separators.
  std::string line = ReadNonEmptyLine(program, pgm_ctr::ReadFirstEntry);
  // The table has 100 slots; lines after the 100th entry line are not read.
  for (int slot = 1;; ++slot) {
    ReadEntry(program, slot, line);
    if (slot == EntrySlots || EndOfText(machine)) break;
    line = std::string(Trim(ReadTextLine(machine, pgm_ctr::ReadEntry)));
  }
  CloseAllFiles(machine);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  // For "  ab " first is 2 and last is 3, so the length is 2. The result points into the caller's
  // characters and must not outlive them.
  return text.substr(first, last - first + 1);
}

void StartUp(Program& program) {
  Machine& machine = program.machine;
  InitDisplay(program);
  ShowSidePanel(program);
  PaintAttribute(machine, 1, 1, 1, 80, TitleBarAttribute);
  DrawFrame(machine, 2, static_cast<std::int16_t>(program.MenuColumn - 2), 28,
            static_cast<std::int16_t>(program.MenuColumn + 33), 1);
  ReadContents(program);
  MouseInit(program);
  program.SelectedEntry = 1;
}

void RunMainSequence(Program& program) {
  StartUp(program);
  RunMenu(program);
}

void ExitWithMessage(Program& program, std::string_view message, ExitReason reason) {
  Machine& machine = program.machine;
  machine.bios.SetMode3();
  machine.ConsoleSetColour(0x07);
  machine.ConsoleClear();
  machine.ConsoleWrite(message);
  machine.ConsoleNewLine();
  machine.Terminate(reason == ExitReason::Left ? ExitLeft : ExitIssueError);
}

}  // namespace magazin

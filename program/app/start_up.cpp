// Start-up and the contents list: the fixed parts of the contents screen and the entry table.
#include <algorithm>
#include <string>

#include "program/app/main_sequence.h"
#include "program/core/look.h"
#include "program/core/pgm_ctr.h"
#include "program/core/program_state.h"
#include "program/display/init_display.h"
#include "program/mouse/mouse.h"
#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/runtime_files.h"
#include "program/screen/cells.h"
#include "program/screen/frame.h"

namespace magazin {

namespace {

constexpr int FileIdLines = 25;
constexpr std::size_t FileIdWidth = SidePanelWidth;
// Row 1 holds the close symbol, a blank and at most this much of the title.
constexpr std::size_t TitleRoom = ScreenColumns - look::TitleColumn + 1;
// The side panel's frame.
constexpr std::int16_t SidePanelTop = 2, SidePanelLeft = 37, SidePanelBottom = 28, SidePanelRight = 80;

void ShowSidePanel(Program& program) {
  Machine& machine = program.machine;
  if (!machine.dos.FindFirst(FileIdName)) {
    program.MenuColumn = ListColumnAlone;
    return;
  }
  DrawSidePanel(machine, FileIdName);
  program.MenuColumn = ListColumnBesidePanel;
}

// The issue title keeps at most this much after its leading blanks. Row 1 shows 77 characters
// of it and leaving prints it whole, but no title needs more, and a longer line is not held.
constexpr std::size_t IssueTitleRoom = 1024;
// An entry's file name keeps one byte more than any name that can be found, so a longer one,
// though cut, still names no file.
constexpr std::size_t EntryNameRoom = DosNameLimit + 1;

// The issue title line as it is read: blanks at its start skipped, the next bytes kept.
class IssueTitleLine final : public LineSink {
 public:
  void Take(std::string_view piece) override {
    if (kept_.empty()) piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
    kept_.append(piece.substr(0, IssueTitleRoom - kept_.size()));
  }
  bool Blank() const { return kept_.empty(); }
  std::string Title() const { return std::string(Trim(kept_)); }

 private:
  std::string kept_;
};

// An entry line as it is read, parted as the table takes it: after the blanks at its start, the
// file name runs to the next blank, and the title starts after the blanks that follow. Only the
// name and the title's first 32 bytes are kept, so however long the line, what the table gets
// is what trimming and parting the whole line would give.
class EntryLine final : public LineSink {
 public:
  void Take(std::string_view piece) override;
  bool Blank() const { return part_ == Part::Lead; }
  // Blank, or a minus sign alone.
  bool Separator() const { return Blank() || (part_ != Part::Title && name_ == "-"); }
  // Whether the trimmed line holds a blank, so that it has a name and a title.
  bool HasTitle() const { return part_ == Part::Title; }
  const std::string& File() const { return name_; }
  const std::string& Title() const { return title_; }

 private:
  enum class Part { Lead, Name, Gap, Title };
  Part part_ = Part::Lead;
  std::string name_;
  std::string title_;
};

void EntryLine::Take(std::string_view piece) {
  while (!piece.empty()) {
    switch (part_) {
      case Part::Lead:
      case Part::Gap: {
        std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos) return;
        piece.remove_prefix(first);
        part_ = part_ == Part::Lead ? Part::Name : Part::Title;
        break;
      }
      case Part::Name: {
        std::size_t blank = piece.find(' ');
        std::string_view name = piece.substr(0, blank);
        name_.append(name.substr(0, EntryNameRoom - std::min(EntryNameRoom, name_.size())));
        if (blank == std::string_view::npos) return;
        piece.remove_prefix(blank);
        part_ = Part::Gap;
        break;
      }
      case Part::Title:
        title_.append(piece.substr(0, EntryTitleLength - title_.size()));
        return;
    }
  }
}

// Reads lines until one is not blank. There is no end-of-text test here: a contents file that
// ends first gives the run-time error for reading past its end. Runs of blank lines are passed
// over a buffer at a time, not line by line.
template <typename Line>
Line ReadNonBlankLine(Machine& machine, int code_position) {
  for (;;) {
    SkipBlankLines(machine);
    Line line;
    ReadTextLine(machine, code_position, line);
    if (!line.Blank()) return line;
  }
}

void ReadEntry(Program& program, int slot, const EntryLine& line) {
  if (line.Separator()) {
    program.EntryTitles[slot].assign(1, '-');
    return;
  }
  if (!line.HasTitle()) {
    ExitWithMessage(program, "Fehler in " + program.ContentsFile + "...", ExitReason::FormatError);
  }
  // The title filled out with blanks to the table's width (the line kept no more of it).
  std::string padded = line.Title();
  padded.resize(EntryTitleLength, ' ');
  program.EntryFiles[slot] = program.machine.dos.FindFirst(line.File()) ? line.File() : std::string();
  program.EntryTitles[slot] = std::move(padded);
  program.EntryCount = static_cast<std::int16_t>(slot);
}

void ReadContents(Program& program) {
  Machine& machine = program.machine;
  OpenForInput(machine, program.ContentsFile, pgm_ctr::OpenContentsFile);
  program.IssueTitle = ReadNonBlankLine<IssueTitleLine>(machine, pgm_ctr::ReadIssueTitle).Title();
  ShowTitle(machine, program.IssueTitle);

  EntryLine line = ReadNonBlankLine<EntryLine>(machine, pgm_ctr::ReadFirstEntry);
  // The table has 100 slots; lines after the 100th entry line are not read.
  for (int slot = 1;; ++slot) {
    ReadEntry(program, slot, line);
    if (slot == EntrySlots || EndOfText(machine)) break;
    line = EntryLine();
    ReadTextLine(machine, pgm_ctr::ReadEntry, line);
  }
  CloseAllFiles(machine);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

void DrawSidePanel(Machine& machine, std::string_view file_id, const std::vector<std::string>& heading) {
  // Inside the frame, as the start-up leaves every cell: a screen that shows one panel after
  // another keeps nothing of the one before.
  const std::string blanks(static_cast<std::size_t>(SidePanelRight - SidePanelLeft - 1), ' ');
  for (std::int16_t row = SidePanelTop + 1; row < SidePanelBottom; ++row) {
    PutColouredText(machine, row, SidePanelLeft + 1, blanks, look::TextAttribute);
  }
  DrawFrame(machine, SidePanelTop, SidePanelLeft, SidePanelBottom, SidePanelRight, Arrows::None);
  int first = 3;  // the row of the file's first line
  if (!heading.empty()) {
    for (const std::string& line : heading) {
      PutColouredText(machine, static_cast<std::int16_t>(first++), 39, line.substr(0, FileIdWidth), look::FrameAttribute);
    }
    PutColouredText(machine, static_cast<std::int16_t>(first++), 39,
                    std::string(FileIdWidth, static_cast<char>(glyph::Horizontal)), look::FrameAttribute);
  }
  if (file_id.empty()) return;
  OpenForInput(machine, file_id, pgm_ctr::OpenFileId);
  for (int i = 1; i <= FileIdLines && first + i - 1 < SidePanelBottom; ++i) {
    if (EndOfText(machine)) break;
    std::string line = ReadTextLine(machine, pgm_ctr::ReadFileId, FileIdWidth);
    PutText(machine, static_cast<std::int16_t>(first + i - 1), 39, line);
  }
  CloseAllFiles(machine);
}

void DrawMenuFrame(Program& program) {
  PaintAttribute(program.machine, look::TitleRow, 1, look::TitleRow, ScreenColumns, look::TitleBarAttribute);
  DrawFrame(program.machine, 2, static_cast<std::int16_t>(program.MenuColumn - 2), 28,
            static_cast<std::int16_t>(program.MenuColumn + 33), Arrows::Shown);
}

void ShowTitle(Machine& machine, std::string_view title) {
  std::string_view shown = title.substr(0, std::min(title.size(), TitleRoom));
  const std::string close_symbol{static_cast<char>(glyph::CloseLeft), static_cast<char>(glyph::CloseRight), ' '};
  PutText(machine, look::TitleRow, look::CloseSymbolFirstColumn, close_symbol + std::string(shown));
}

std::string ReadTitleLine(Machine& machine, int code_position) {
  IssueTitleLine line;
  ReadTextLine(machine, code_position, line);
  return line.Title();
}

void StartUp(Program& program) {
  InitDisplay(program);
  ShowSidePanel(program);
  DrawMenuFrame(program);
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
  machine.Terminate({reason == ExitReason::Left ? ExitLeft : ExitIssueError});
}

}  // namespace magazin

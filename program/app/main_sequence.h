// The program's main sequence: start-up, then the menu loop, which never returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace magazin {

class Machine;
struct Program;

// Runs the program on its machine; it ends only by unwinding a ProgramEnd.
[[noreturn]] void RunMainSequence(Program& program);

// Start-up: display, side panel, title bar, menu frame, the entry table, the mouse.
void StartUp(Program& program);
// The menu loop.
[[noreturn]] void RunMenu(Program& program);

// Parts of the contents screen, which the shelf draws the same way.
inline constexpr std::string_view FileIdName = "FILE_ID.DIZ";
// Where the list stands: beside the side panel, or alone when there is none.
inline constexpr std::int16_t ListColumnBesidePanel = 3;
inline constexpr std::int16_t ListColumnAlone = 25;
// The side panel: its frame over rows 2 to 28, columns 37 to 80, blanks inside, and the first
// 25 lines of the text file `file_id` (none when empty), each cut to 40 characters. With a
// `heading` (the shelf naming its selected issue), its lines stand first in white, a rule under
// them, and the file's lines below as far as the panel holds them.
inline constexpr std::size_t SidePanelWidth = 40;
void DrawSidePanel(Machine& machine, std::string_view file_id, const std::vector<std::string>& heading = {});
// The title bar's colours over row 1, and the list's frame at MenuColumn.
void DrawMenuFrame(Program& program);
// Row 1: the close symbol, a blank and as much of `title` as fits.
void ShowTitle(Machine& machine, std::string_view title);
// One line of the open text file, read as the issue title is: blanks at both ends removed, at
// most 1024 bytes after the leading ones kept. Empty for a blank line.
std::string ReadTitleLine(Machine& machine, int code_position);

// How an ExitWithMessage ends the run: the reader leaving, or the contents file's format error.
enum class ExitReason { Left, FormatError };

// Back to the standard 80 x 25 text mode, colour 7 on 0, a cleared screen, the message on its
// first line, and the program ends.
[[noreturn]] void ExitWithMessage(Program& program, std::string_view message,
                                  ExitReason reason = ExitReason::Left);

// Blanks at both ends removed; tabs and all else stay.
std::string_view Trim(std::string_view text);

}  // namespace magazin

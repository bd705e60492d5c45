// The program's main sequence: start-up, then the menu loop, which never returns.
#pragma once

#include <string_view>

namespace magazin {

struct Program;

// Runs the program on its machine; it ends only by unwinding a ProgramEnd.
[[noreturn]] void RunMainSequence(Program& program);

// Start-up: display, side panel, title bar, menu frame, the entry table, the mouse.
void StartUp(Program& program);
// The menu loop.
[[noreturn]] void RunMenu(Program& program);

// How an ExitWithMessage ends the run: the reader leaving, or the contents file's format error.
enum class ExitReason { Left, FormatError };

// Back to the standard 80 x 25 text mode, colour 7 on 0, a cleared screen, the message on its
// first line, and the program ends.
[[noreturn]] void ExitWithMessage(Program& program, std::string_view message,
                                  ExitReason reason = ExitReason::Left);

// Blanks at both ends removed; tabs and all else stay.
std::string_view Trim(std::string_view text);

}  // namespace magazin

// The terminal's modes while the reader has it: raw input, and the sequences that set the
// screen up and put it back.
#pragma once

#include <termios.h>

#include <string>

#include "host/terminal/screen_encoder.h"

namespace magazin {

// The terminal's settings for the reader: every byte as it is typed, nothing echoed, no
// signal keys, no output processing.
termios RawMode(const termios& original);

// Alternate screen, no cursor, no auto-wrap, mouse and focus reports if `mouse`, and, if asked, the
// question whether the terminal has synchronized output.
std::string SetUpSequence(const TerminalCaps& caps, bool mouse, bool ask_synchronized_output);

// The modes back as a terminal has them by default, the normal screen with the cursor where it
// was. Written at every way out, by a signal handler too.
std::string RestoreSequence(const TerminalCaps& caps);

}  // namespace magazin

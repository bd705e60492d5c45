// The reader's screen as terminal output: the previous frame and the new one in, the bytes that
// turn the one into the other out. No file descriptor: what it writes is only returned.
#pragma once

#include <string>

#include "host/terminal/colour_map.h"
#include "host/terminal/screen_frame.h"

namespace magazin {

enum class ColourDepth {
  Direct,      // 24-bit colour, each DAC colour exact
  Indexed256,  // the nearest of the 6 x 6 x 6 cube and the grey ramp (indices 16-255)
  Basic16,     // the 16 standard colours, each DAC colour as the one that looks most like it
  Basic8,      // the 8 standard colours, the selection and the title bar kept apart from the background
  Mono,        // no colour: the selection bar in reverse video, missing articles underlined
};

struct TerminalCaps {
  ColourDepth colours = ColourDepth::Indexed256;
  bool utf8 = true;                  // the locale is UTF-8: glyph stand-ins in Unicode, else ASCII
  std::string charset;               // without UTF-8, the locale's 8-bit charset, whose stand-ins are used where it has them
  bool synchronized_output = false;  // the terminal confirmed mode 2026
  bool linux_console = false;        // TERM=linux: with 16 colours its palette is loaded
  bool scroll_region = false;        // DECSTBM, and scrolling inside it (SU/SD, or index and reverse index)
  bool erase_background = false;     // erased and scrolled-in cells take the current background (BCE)
  bool operator==(const TerminalCaps&) const = default;
};

// What the bytes of the frames so far left the terminal with, for the next frame to start from:
// its attributes and where its cursor stands. Unknown (`known` false) until a frame is written.
struct EncoderState {
  bool known = false;
  int foreground = -1, background = -1;  // as the colour depth says them; -1 the terminal's own
  bool reverse = false, underline = false;
  int cursor_row = -1, cursor_column = -1;  // from 0; -1 unknown
  bool cursor_exact = false;
};

// The bytes that make the terminal show `next`. With no previous frame, or one of another
// terminal size, the whole terminal is drawn; otherwise only cells that look different. Rows that
// moved are scrolled where the terminal can, short runs of unchanged cells are written over
// rather than stepped across, blanks are erased where the terminal erases in the current
// background, colour codes go out only where the colour changes, and every cursor move is the
// shortest one.
std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps);
// The same for a terminal that only these frames are written to: each frame starts from the
// attributes and the cursor the one before left, and `state` is what this one leaves. With no
// previous frame, nothing is taken from it.
std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps,
                        EncoderState& state);

// The notice shown instead of the screen while the terminal is smaller than 80 x 28.
std::string EncodeTooSmall(int columns, int rows, const TerminalCaps& caps);

}  // namespace magazin

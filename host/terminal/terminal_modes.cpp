// The terminal's modes while the reader has it: raw input, and the sequences that set the
// screen up and put it back.
#include "host/terminal/terminal_modes.h"

namespace magazin {

termios RawMode(const termios& original) {
  termios raw = original;
  // Input: no break signal, CR and NL as they are, no parity check, all eight bits, no XON/XOFF
  // (Ctrl-S and Ctrl-Q would stop the screen).
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  // Output: no processing; every position is given explicitly.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Eight-bit characters.
  raw.c_cflag |= CS8;
  // No echo, no line editing, no Ctrl-V, and Ctrl-C, Ctrl-Z, Ctrl-\ as bytes, not signals.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read returns what has come, at least one byte; poll(2) says when there is one.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::string SetUpSequence(const TerminalCaps& caps, bool mouse, bool ask_synchronized_output) {
  std::string bytes;
  bytes += "\x1b[?1049h";  // alternate screen, the cursor saved
  bytes += "\x1b[?25l";    // cursor hidden
  bytes += "\x1b[?7l";     // auto-wrap off: a cell in the last column does not scroll
  if (mouse) {
    bytes += "\x1b[?1000h";  // mouse: presses and releases
    bytes += "\x1b[?1002h";  // mouse: motion with a button held
    bytes += "\x1b[?1003h";  // mouse: all motion
    bytes += "\x1b[?1006h";  // mouse: SGR reports, any column
    bytes += "\x1b[?1004h";  // focus reports: the pointer may have left
  }
  // DECRQM for mode 2026; the Linux console would print the question instead of answering.
  if (ask_synchronized_output && !caps.linux_console) bytes += "\x1b[?2026$p";
  return bytes;
}

std::string RestoreSequence(const TerminalCaps& caps) {
  std::string bytes;
  bytes += "\x18";         // CAN: ends a sequence a signal may have cut short
  bytes += "\x1b[?2026l";  // synchronized output ended
  bytes += "\x1b[?1004l";  // focus reports off
  bytes += "\x1b[?1006l";  // mouse: SGR reports off
  bytes += "\x1b[?1003l";  // mouse: all motion off
  bytes += "\x1b[?1002l";  // mouse: motion with a button held off
  bytes += "\x1b[?1000l";  // mouse: presses and releases off
  bytes += "\x1b[0m";      // attributes reset
  if (caps.linux_console) bytes += "\x1b]R";  // the Linux console's own palette back
  // The reader's picture cleared, for a terminal without an alternate screen (the console, GNU
  // screen's default "altscreen off", a description without smcup): what it showed before is
  // gone anyway, and the title and the prompt come out at the top of a clean screen.
  bytes += "\x1b[H\x1b[2J";
  bytes += "\x1b[?7h";     // auto-wrap on
  bytes += "\x1b[?25h";    // cursor shown
  bytes += "\x1b[?1049l";  // normal screen, the cursor where it was
  return bytes;
}

}  // namespace magazin

// Signals while the reader has the terminal: a fatal one puts the terminal back the way it was
// found and the process dies of it; the others only note that they came and wake the loop.
#pragma once

#include <termios.h>

#include <string_view>

namespace magazin::terminal_signals {

struct Pending {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT
  bool stop = false;       // SIGTSTP
};

// Installs the handlers and the pipe that wakes the loop; false (errno set) without the pipe.
// SIGINT, SIGQUIT and SIGTERM stay ignored if they were ignored on entry. SIGHUP keeps its
// disposition: the terminal is gone, and dying without another word is right.
bool Install();
// Back to the dispositions found; the pipe is closed.
void Uninstall();

// From now on a fatal signal writes `restore` to `tty_fd` and sets the terminal to `original`
// before the process dies of it. Only write(2) and tcsetattr(3) run in the handler.
void Arm(int tty_fd, const termios& original, std::string_view restore);
void Disarm();

// Readable when a signal has come since the last Take.
int WakeFd();
Pending Take();

}  // namespace magazin::terminal_signals

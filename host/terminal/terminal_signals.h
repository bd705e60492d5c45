// Signals while the reader has the terminal: one that would end the process puts the terminal
// back the way it was found and the process dies of it; the others only note that they came and
// wake the loop.
#pragma once

#include <termios.h>

#include <string_view>

namespace magazin::terminal_signals {

struct Pending {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT
  bool stop = false;       // SIGTSTP, SIGTTIN, SIGTTOU
};

// Installs the handlers and the pipe that wakes the loop; false (errno set) without the pipe.
// Every signal whose default action ends the process is caught: the faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS) always, as they end it whatever was set; the others,
// SIGHUP and the real-time signals among them, where they had their default action on entry, so
// that one ignored (under nohup, say) stays ignored.
bool Install();
// Back to the dispositions found; the pipe is closed.
void Uninstall();

// From now on a signal that ends the process writes `restore` to `tty_fd` and sets the terminal
// to `original` before the process dies of it, with the status 128 + its number. The handler
// does that with fcntl(2), write(2) and tcsetattr(3) alone, none of them waiting: a terminal that
// has gone (SIGHUP) fails them at once, and one that no longer reads does not hold the process.
// `tty_fd` must be the host's own descriptor: the handler makes it non-blocking.
void Arm(int tty_fd, const termios& original, std::string_view restore);
void Disarm();

// Whether the background stops the reader: SIGTTOU had its default action on entry (it is then
// caught as a stop, and a reader continued in the background stops itself until it has the
// terminal). Where it was ignored, the terminal is used from the background as it always was.
bool BackgroundStops();

// Readable when a signal has come since the last Take.
int WakeFd();
Pending Take();

}  // namespace magazin::terminal_signals

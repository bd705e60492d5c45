// Signals while the reader has the terminal: one that would end the process puts the terminal
// back the way it was found and the process dies of it; the others only note that they came and
// wake the loop.
#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace magazin::terminal_signals {

namespace {

// Signals raised by the process's own faults. The kernel ends the process on them even where
// they are ignored, so they are caught whatever they were set to.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
// The others whose default action ends the process; the real-time signals are added to them.
constexpr int EndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT  // not on every processor Linux runs on
    SIGSTKFLT,
#endif
};
constexpr int NotedSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};
// SIGTTIN and SIGTTOU stop the process as SIGTSTP does: sent by another, they are a stop like it,
// and the terminal is put back first. The reader never reads or writes the terminal from the
// background, which is when the system itself would send them. Caught only where they had their
// default action: ignored on entry, they stay ignored.
constexpr int BackgroundSignals[] = {SIGTTIN, SIGTTOU};
constexpr std::size_t RestoreRoom = 512;

// Everything a handler touches, set up before it can run.
volatile std::sig_atomic_t armed = 0;
int armed_fd = -1;
termios armed_termios{};
char restore_bytes[RestoreRoom];
std::size_t restore_length = 0;

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t stop = 0;
// Set before a byte goes into the pipe: while it is clear, the pipe is empty and Take reads nothing.
volatile std::sig_atomic_t woken = 0;
int wake_read = -1;
int wake_write = -1;

struct sigaction found[NSIG];  // each signal's disposition on entry, by its number
std::vector<int> changed;      // the signals whose disposition Install set
bool installed = false;

void OnEnding(int signal_number) {
  if (armed) {
    armed = 0;
    // Nothing here may wait: a terminal that has hung up fails the write at once (EIO), and one
    // whose reader has stopped reading would otherwise hold a dying process for good.
    const int flags = ::fcntl(armed_fd, F_GETFL);
    if (flags >= 0) ::fcntl(armed_fd, F_SETFL, flags | O_NONBLOCK);
    const char* next = restore_bytes;
    std::size_t left = restore_length;
    while (left > 0) {
      const ssize_t written = ::write(armed_fd, next, left);
      if (written > 0) {
        next += written;
        left -= static_cast<std::size_t>(written);
      } else if (written == 0 || errno != EINTR) {
        break;
      }
    }
    // What the terminal sent the reader and it did not read (the answer to its question, keys)
    // is dropped first: under the modes put back it would be echoed after the restore and read
    // by the shell as typed.
    ::tcflush(armed_fd, TCIFLUSH);
    // TCSANOW: the bytes above were taken as they were written; waiting for the terminal to have
    // sent them is waiting on the terminal.
    ::tcsetattr(armed_fd, TCSANOW, &armed_termios);
  }
  // The default action back, and the signal raised again and let through at once: the process
  // dies of this very signal, and its parent sees which one.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnNoted(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) resized = 1;
  if (signal_number == SIGCONT) continued = 1;
  if (signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU) stop = 1;
  woken = 1;
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = ::write(wake_write, &byte, 1);
  errno = saved_errno;
}

// Sets `action` for the signal, and keeps what it had on entry for Uninstall.
void Catch(int signal_number, const struct sigaction& action, bool only_by_default) {
  ::sigaction(signal_number, nullptr, &found[signal_number]);
  if (only_by_default && found[signal_number].sa_handler != SIG_DFL) return;
  ::sigaction(signal_number, &action, nullptr);
  changed.push_back(signal_number);
}

}  // namespace

bool Install() {
  if (installed) return true;
  int pipe_ends[2];
  // Both ends are ours, so they may be non-blocking: a full pipe must never stop a handler.
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_read = pipe_ends[0];
  wake_write = pipe_ends[1];
  struct sigaction ending {};
  ending.sa_handler = OnEnding;
  ending.sa_flags = SA_RESETHAND;
  // While the terminal is being put back, no other signal cuts in: a second one would find the
  // handler disarmed and end the process with the terminal half restored. Blocked, SIGTTOU does
  // not stop a reader in the background from restoring the modes either.
  sigfillset(&ending.sa_mask);
  struct sigaction noted {};
  noted.sa_handler = OnNoted;
  noted.sa_flags = SA_RESTART;
  sigemptyset(&noted.sa_mask);
  changed.clear();
  for (int signal_number : FaultSignals) Catch(signal_number, ending, false);
  for (int signal_number : EndingSignals) Catch(signal_number, ending, true);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) Catch(signal_number, ending, true);
  for (int signal_number : NotedSignals) Catch(signal_number, noted, false);
  for (int signal_number : BackgroundSignals) Catch(signal_number, noted, true);
  installed = true;
  return true;
}

void Uninstall() {
  if (!installed) return;
  Disarm();
  for (int signal_number : changed) ::sigaction(signal_number, &found[signal_number], nullptr);
  changed.clear();
  ::close(wake_read);
  ::close(wake_write);
  wake_read = wake_write = -1;
  resized = 0;
  continued = 0;
  stop = 0;
  woken = 0;
  installed = false;
}

void Arm(int tty_fd, const termios& original, std::string_view restore) {
  armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed_fd = tty_fd;
  armed_termios = original;
  restore_length = std::min(restore.size(), RestoreRoom);
  std::memcpy(restore_bytes, restore.data(), restore_length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void Disarm() {
  armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool BackgroundStops() {
  return installed && std::find(changed.begin(), changed.end(), SIGTTOU) != changed.end();
}

int WakeFd() { return wake_read; }

Pending Take() {
  Pending pending;
  if (woken == 0) return pending;
  // Cleared before the pipe is emptied: a signal in between leaves it set for the next Take.
  woken = 0;
  char bytes[64];
  while (::read(wake_read, bytes, sizeof bytes) > 0) {
  }
  pending.resized = resized != 0;
  pending.continued = continued != 0;
  pending.stop = stop != 0;
  if (pending.resized) resized = 0;
  if (pending.continued) continued = 0;
  if (pending.stop) stop = 0;
  return pending;
}

}  // namespace magazin::terminal_signals

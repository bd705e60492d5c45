// Signals while the reader has the terminal: a fatal one puts the terminal back the way it was
// found and the process dies of it; the others only note that they came and wake the loop.
#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace magazin::terminal_signals {

namespace {

constexpr int FatalSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int NotedSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};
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
int wake_read = -1;
int wake_write = -1;

struct sigaction found[sizeof FatalSignals / sizeof FatalSignals[0] + sizeof NotedSignals / sizeof NotedSignals[0]];
bool installed = false;

void OnFatal(int signal_number) {
  if (armed) {
    armed = 0;
    const char* next = restore_bytes;
    std::size_t left = restore_length;
    while (left > 0) {
      ssize_t written = ::write(armed_fd, next, left);
      if (written > 0) {
        next += written;
        left -= static_cast<std::size_t>(written);
      } else if (written < 0 && errno != EINTR) {
        break;
      }
    }
    ::tcsetattr(armed_fd, TCSADRAIN, &armed_termios);
  }
  // SA_RESETHAND has put the default action back: the process dies of the signal once this
  // handler returns, and its parent sees which one.
  ::raise(signal_number);
}

void OnNoted(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) resized = 1;
  if (signal_number == SIGCONT) continued = 1;
  if (signal_number == SIGTSTP) stop = 1;
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = ::write(wake_write, &byte, 1);
  errno = saved_errno;
}

}  // namespace

bool Install() {
  if (installed) return true;
  int pipe_ends[2];
  // Both ends are ours, so they may be non-blocking: a full pipe must never stop a handler.
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_read = pipe_ends[0];
  wake_write = pipe_ends[1];
  std::size_t slot = 0;
  for (int signal_number : FatalSignals) {
    struct sigaction action {};
    action.sa_handler = OnFatal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, nullptr, &found[slot]);
    const bool asynchronous = signal_number == SIGINT || signal_number == SIGQUIT || signal_number == SIGTERM;
    if (!(asynchronous && found[slot].sa_handler == SIG_IGN)) ::sigaction(signal_number, &action, nullptr);
    ++slot;
  }
  for (int signal_number : NotedSignals) {
    struct sigaction action {};
    action.sa_handler = OnNoted;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, &found[slot++]);
  }
  installed = true;
  return true;
}

void Uninstall() {
  if (!installed) return;
  Disarm();
  std::size_t slot = 0;
  for (int signal_number : FatalSignals) ::sigaction(signal_number, &found[slot++], nullptr);
  for (int signal_number : NotedSignals) ::sigaction(signal_number, &found[slot++], nullptr);
  ::close(wake_read);
  ::close(wake_write);
  wake_read = wake_write = -1;
  resized = 0;
  continued = 0;
  stop = 0;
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

int WakeFd() { return wake_read; }

Pending Take() {
  char bytes[64];
  while (::read(wake_read, bytes, sizeof bytes) > 0) {
  }
  Pending pending;
  pending.resized = resized != 0;
  pending.continued = continued != 0;
  pending.stop = stop != 0;
  if (pending.resized) resized = 0;
  if (pending.continued) continued = 0;
  if (pending.stop) stop = 0;
  return pending;
}

}  // namespace magazin::terminal_signals

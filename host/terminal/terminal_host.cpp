// The terminal host: the reader in the terminal it was started from, through /dev/tty.
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "program/core/look.h"
#include "host/terminal/ascii_spelling.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/viewport.h"
#include "session/wheel.h"
#include "platform/program_end.h"

namespace magazin {

namespace {

constexpr int InterruptStatus = 130;  // as a shell reports a program ended by Ctrl-C

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::variant<std::unique_ptr<TerminalHost>, std::string> TerminalHost::Open(const Settings& settings) {
  // A descriptor of our own: the modes of standard input and output are not touched, and
  // they may be redirected.
  int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  termios original{};
  if (fd < 0 || ::tcgetattr(fd, &original) != 0) {
    if (fd >= 0) ::close(fd);
    return std::string("Kein Terminal: /dev/tty lässt sich nicht öffnen. Ohne Terminal läuft magazin mit --headless.");
  }
  if (!terminal_signals::Install()) {
    ::close(fd);
    return std::string("Die Signalbehandlung lässt sich nicht einrichten.");
  }
  return std::unique_ptr<TerminalHost>(new TerminalHost(fd, original, settings));
}

TerminalHost::TerminalHost(int fd, const termios& original, const Settings& settings)
    : fd_(fd),
      original_(original),
      caps_(settings.caps),
      mouse_(settings.mouse),
      decoder_(settings.caps.utf8) {}

TerminalHost::~TerminalHost() { Restore(); }

void TerminalHost::Restore() {
  if (restored_) return;
  restored_ = true;
  LeaveTerminal();
  terminal_signals::Uninstall();
  ::close(fd_);
}

void TerminalHost::SetUp() {
  // Continued in the background (bg): the terminal is the shell's, and the reader waits stopped
  // until it is brought to the foreground, as a change of the terminal's modes would make it.
  for (pid_t foreground = ::tcgetpgrp(fd_);
       terminal_signals::BackgroundStops() && foreground >= 0 && foreground != ::getpgrp();
       foreground = ::tcgetpgrp(fd_)) {
    ::raise(SIGSTOP);
  }
  ReadSize();
  // Armed before the first change, so that a fatal signal from here on puts everything back.
  terminal_signals::Arm(fd_, original_, RestoreSequence(caps_));
  // Raw mode before the set-up: the terminal's answer to the question in it must not be echoed.
  termios raw = RawMode(original_);
  if (::tcsetattr(fd_, TCSADRAIN, &raw) != 0 && errno == EIO) {
    HangUp();
    return;
  }
  set_up_ = true;
  Write(SetUpSequence(caps_, mouse_, !asked_synchronized_output_));
  asked_synchronized_output_ = true;
  shown_.reset();
  // Whoever had the terminal meanwhile may have moved the mouse anywhere.
  pointer_known_ = false;
  last_input_ms_ = NowMs();
}

void TerminalHost::LeaveTerminal() {
  if (!set_up_) return;
  set_up_ = false;
  Write(RestoreSequence(caps_));
  // After a hang-up there is no output left to wait for.
  ::tcsetattr(fd_, hung_up_ ? TCSANOW : TCSADRAIN, &original_);
  // Disarmed only now: a signal in between would do the same again, which does no harm.
  terminal_signals::Disarm();
}

void TerminalHost::Suspend() {
  LeaveTerminal();
  ::raise(SIGSTOP);
  // Continued, by fg or SIGCONT: the shell has had the terminal, so all of it is set up again
  // and drawn afresh. What the signals said meanwhile is in that already.
  terminal_signals::Take();
  SetUp();
}

void TerminalHost::HangUp() {
  // The terminal is gone (SIGHUP, when it comes, ends the run on its own). Nothing more is
  // written to it or read from it, and the program is led out as the reader leaves it, so that
  // the run ends as on leaving. The modes are still put back, as far as they can be.
  if (hung_up_) return;
  hung_up_ = true;
  terminal_signals::Disarm();
  input_.Close();
}

void TerminalHost::Poll(Machine& machine, PollKind kind) {
  if (!set_up_ && !hung_up_) SetUp();
  InputPacer& pacer = input_.Pacer();
  // A key read that finds the buffer empty: the program has acted on every key before it, and
  // the screen shows what they did.
  if (kind == PollKind::Keyboard && machine.keyboard.Empty() && !window_keys_.empty()) {
    const std::vector<ArticleMove> moves =
        WindowMovesOf(window_keys_, before_keys_ ? &*before_keys_ : nullptr, machine.video);
    window_moves_.insert(window_moves_.end(), moves.begin(), moves.end());
    window_keys_.clear();
    before_keys_.reset();
  }
  for (;;) {
    if (!hung_up_) {
      HandleSignals();
      Pump(machine);
    }
    pacer.Hand(machine, kind);
    Present(machine);
    // Once closing, the pacer never lets a poll wait: a hung-up terminal is not waited on.
    if (!pacer.MayWait(machine, kind)) break;
    Wait();
  }
  pacer.Leave(machine, kind);
}

void TerminalHost::HandleSignals() {
  terminal_signals::Pending pending = terminal_signals::Take();
  if (pending.stop) {
    Suspend();
    return;
  }
  if (pending.continued) {
    // Stopped by someone else's SIGSTOP: whoever had the terminal meanwhile may have changed it.
    SetUp();
    return;
  }
  if (pending.resized) {
    const int columns = columns_, rows = rows_;
    ReadSize();
    if (columns != columns_ || rows != rows_) shown_.reset();
  }
}

void TerminalHost::Pump(const Machine& machine) {
  std::string bytes;
  for (;;) {
    // Where the wait has just found input, the read does not block.
    pollfd ready{fd_, POLLIN, static_cast<short>(input_ready_ ? POLLIN : 0)};
    int got = input_ready_ ? 1 : ::poll(&ready, 1, 0);
    input_ready_ = false;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if ((ready.revents & POLLIN) == 0) {  // POLLHUP or POLLERR with nothing left to read
      HangUp();
      return;
    }
    char buffer[4096];
    ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      HangUp();
      return;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (static_cast<std::size_t>(count) < sizeof buffer) break;
  }
  // Time counts only while nothing comes: bytes that waited in the terminal while the program
  // was busy arrived together, and are read together.
  const std::int64_t now = NowMs();
  std::vector<TerminalInput> inputs =
      bytes.empty() ? decoder_.Elapse(static_cast<int>(std::min<std::int64_t>(now - last_input_ms_, 1 << 20)))
                    : decoder_.Feed(bytes);
  last_input_ms_ = now;
  for (const TerminalInput& input : inputs) Deliver(machine, input);
}

void TerminalHost::Deliver(const Machine& machine, const TerminalInput& input) {
  // While the notice of the size is up, the reader cannot see what keys and clicks would do:
  // they are read and thrown away, so that nothing typed blind is acted on once it is gone.
  const TerminalFit fit = FitOf(columns_, rows_);
  switch (input.kind) {
    case TerminalInput::Kind::Key:
      if (fit == TerminalFit::TooSmall) {
        // Esc leaves the notice as it leaves the program: the program is led out.
        if (input.key == OrdinaryKey(key::Escape)) input_.Close();
        break;
      }
      // Keys typed into the search prompt move no text.
      if (fit == TerminalFit::Window && look::ShowsViewer(machine.video) && !look::ShowsSearchPrompt(machine.video)) {
        // The screen before the keys, where it is the one the first of them acts on.
        if (window_keys_.empty() && machine.keyboard.Empty()) before_keys_ = machine.video;
        window_keys_.push_back(input.key);
      }
      input_.AddKey(input.key);
      break;
    case TerminalInput::Kind::Mouse: {
      if (!mouse_) break;
      // The border around the screen, and the whole terminal while the notice of the size is up,
      // are beside the screen: a press there is no click on whatever cell is nearest, and behind
      // the notice only a button let go still reaches the program, which saw it pressed.
      const PointerPlace place = PlaceOnScreen(input.column, input.row);
      std::optional<DriverPoint> cell;
      if (place.inside) cell = DriverPoint{place.x_driver, place.y_driver};
      if (input_.Pointer(cell, input.buttons) || cell) pointer_known_ = true;
      break;
    }
    case TerminalInput::Kind::Wheel:
      if (fit == TerminalFit::TooSmall || !mouse_) break;
      Deliver(machine, MouseInput(input.column, input.row, input.buttons));
      for (KeyRead& key : WheelKeys(machine, input.toward_end)) Deliver(machine, KeyInput(std::move(key)));
      break;
    case TerminalInput::Kind::FocusIn:
      break;  // the pointer comes back with the next report of where the mouse is
    case TerminalInput::Kind::FocusOut:
      pointer_known_ = false;
      break;
    case TerminalInput::Kind::Interrupt:
      throw ProgramEnd{InterruptStatus};
    case TerminalInput::Kind::Suspend:
      Suspend();
      break;
    case TerminalInput::Kind::SynchronizedOutput:
      caps_.synchronized_output = true;
      break;
  }
}

PointerPlace TerminalHost::PlaceOnScreen(int column, int row) const {
  switch (FitOf(columns_, rows_)) {
    case TerminalFit::Whole:
      return PlaceOf(column, row, columns_, rows_);
    case TerminalFit::Window:
      return PlaceOf(column, ScreenRowOf(row, window_first_), columns_, ScreenRows);
    case TerminalFit::TooSmall:
      break;
  }
  PointerPlace place = PlaceOf(column, row, columns_, rows_);
  place.inside = false;
  return place;
}

void TerminalHost::Present(const Machine& machine) {
  if (hung_up_) return;
  const TerminalFit fit = FitOf(columns_, rows_);
  const bool viewer = look::ShowsViewer(machine.video);
  // The help covers the screen until a key or a click: the window shows it from its top and,
  // once it is gone, goes back to where it stood, over the screen just as it was.
  const bool help = look::ShowsHelp(machine.video);
  if (help != help_shown_) {
    if (help) window_before_help_ = window_first_;
    if (!help) window_first_ = window_before_help_;
    help_shown_ = help;
  }
  if (help) {
    if (fit == TerminalFit::Window) window_first_ = ChooseWindow(window_first_, rows_, ScreenKind::Help, 0, ArticleMove::None);
  } else {
    if (fit == TerminalFit::Window) {
      const bool prompt = look::ShowsSearchPrompt(machine.video);
      const ScreenKind kind = prompt ? ScreenKind::SearchPrompt : viewer ? ScreenKind::Viewer : ScreenKind::Menu;
      // Once the prompt is gone, the found line stands at the top of the article's rows.
      const ArticleMove move = viewer && !viewer_shown_            ? ArticleMove::Opened
                               : viewer && prompt_shown_ && !prompt ? ArticleMove::Start
                                                                    : ArticleMove::None;
      prompt_shown_ = prompt;
      // The moves of the keys the program has acted on: it has drawn what they did.
      for (const ArticleMove key_move : window_moves_) {
        if (viewer && TextBeyondWindow(machine.video, window_first_, rows_, key_move)) {
          window_first_ = ChooseWindow(window_first_, rows_, ScreenKind::Viewer, 0, key_move);
        }
      }
      window_first_ = ChooseWindow(window_first_, rows_, kind, look::SelectedRow(machine.video), move);
    }
    window_moves_.clear();
    viewer_shown_ = viewer;
  }
  const DisplayStamp now = machine.Stamp();
  const bool pointer = mouse_ && pointer_known_;
  if (shown_ && now == shown_stamp_ && window_first_ == shown_first_ && pointer == shown_pointer_) return;
  ScreenFrame frame = CaptureFrame(machine, columns_, rows_, pointer);
  if (fit == TerminalFit::Window) frame = WindowFrame(frame, window_first_, rows_);
  if (!caps_.utf8 && caps_.charset.empty()) SpellOutForAscii(frame);  // "fuer", as the exit line has it
  Write(EncodeFrame(shown_ ? &*shown_ : nullptr, frame, caps_, encoder_state_));
  shown_ = frame;
  shown_stamp_ = now;
  shown_first_ = window_first_;
  shown_pointer_ = pointer;
}

void TerminalHost::Wait() {
  if (before_wait_) before_wait_();
  pollfd ready[2] = {{fd_, POLLIN, 0}, {terminal_signals::WakeFd(), POLLIN, 0}};
  // A signal interrupts the wait (EINTR) or shows on the pipe; the loop looks at both.
  int got = ::poll(ready, 2, decoder_.EscapeWaitMs());
  input_ready_ = got > 0 && (ready[0].revents & POLLIN) != 0;
  if (got > 0 && (ready[0].revents & POLLIN) == 0 && (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    HangUp();
  }
}

void TerminalHost::Write(std::string_view bytes) {
  while (!bytes.empty() && !hung_up_) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      HangUp();
    }
  }
}

void TerminalHost::ReadSize() {
  winsize size{};
  // A terminal that does not know its size (0 x 0) is taken to be as large as the screen.
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  } else {
    columns_ = ScreenColumns;
    rows_ = ScreenRows;
  }
}

}  // namespace magazin

// The program in a terminal, as a user runs it: on a pseudo-terminal, read back through libvterm.
// Keys and clicks act as in headless runs, resizing redraws, and every way out leaves the
// terminal as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "fake_machine.h"
#include "session/arrival_table.h"
#include "host/headless/events.h"
#include "session/rom_font.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/vterm_screen.h"
#include "test_tools.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

using testing::Lines;

using testing::RunProgram;
using testing::TempDirectory;
using testing::VtermScreen;

using namespace std::chrono_literals;

const std::string Heft = MAGAZIN_EXAMPLES "/heft";
const std::string Klein = MAGAZIN_FIXTURES "/klein";
const std::string HeftTitle = "Sektorbote 4/94 - Das Diskmagazin für Tüftler";

const std::vector<std::string> PlainEnvironment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                                   "HOME=/tmp"};

// The terminal's modes as text, so that a difference shows which flag it is.
std::string Modes(const termios& modes) {
  std::ostringstream text;
  text << std::hex << "iflag " << modes.c_iflag << " oflag " << modes.c_oflag << " cflag " << modes.c_cflag << " lflag "
       << modes.c_lflag << " cc";
  for (cc_t c : modes.c_cc) text << ' ' << static_cast<int>(c);
  return text.str();
}

std::string SetUpStart() { return "\x1b[?1049h"; }

// A program on a pseudo-terminal of its own, its controlling terminal. The test keeps the
// terminal's other end, feeds what the program writes to libvterm, and writes libvterm's
// answers back, as a terminal emulator does.
class PtyRun {
 public:
  // With `hang_up_ignored`, as under nohup: a hang-up sends the program no SIGHUP it dies of.
  explicit PtyRun(std::vector<std::string> arguments, int columns = 100, int rows = 32,
                  std::vector<std::string> environment = PlainEnvironment, bool hang_up_ignored = false)
      : screen(columns, rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    ::tcgetattr(slave_, &modes_before_);
    std::vector<std::string> all{MAGAZIN_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::login_tty(slave_);
      // The signals that dump core are sent on purpose: no core files from them.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (hang_up_ignored) ::signal(SIGHUP, SIG_IGN);
      std::vector<char*> argv, envp;
      for (std::string& argument : all) argv.push_back(argument.data());
      argv.push_back(nullptr);
      for (std::string& variable : environment) envp.push_back(variable.data());
      envp.push_back(nullptr);
      ::execve(MAGAZIN_PROGRAM, argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (running_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void Send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the program wrote for up to `wait`.
  void Pump(std::chrono::milliseconds wait) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
    char buffer[65536];
    ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0) return;
    output.append(buffer, static_cast<std::size_t>(count));
    screen.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
    std::string answers = screen.TakeAnswers();
    if (!answers.empty()) Send(answers);
  }
  void Drain() {
    for (std::size_t before = output.size() + 1; before != output.size();) {
      before = output.size();
      Pump(20ms);
    }
  }

  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(20ms);
    }
    return true;
  }

  // The status as a shell reports it: 128 + the signal for a death by signal; -1 on timeout.
  int Exit(std::chrono::milliseconds timeout = 30s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      Pump(10ms);
    }
    running_ = false;
    Drain();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  bool Stopped(std::chrono::milliseconds timeout = 30s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == 0 || !WIFSTOPPED(status)) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(10ms);
    }
    Drain();
    return true;
  }

  void Signal(int signal_number) { ::kill(pid_, signal_number); }

  // The terminal goes away, as when its window is closed: this end is closed.
  void HangUp() {
    ::close(master_);
    master_ = -1;
  }

  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    screen.Resize(columns, rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The bytes the terminal sent that wait in its input queue, read by nobody yet.
  int Unread() const {
    int count = 0;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
  }
  // Whether the program has read all the terminal sent, what is still on its way to the queue
  // too: a poll counts that as waiting.
  bool AllRead() const {
    pollfd waiting{slave_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 0 && Unread() == 0;
  }

  std::string ModesBefore() const { return Modes(modes_before_); }
  std::string ModesNow() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return Modes(now);
  }

  VtermScreen screen;
  std::string output;

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool running_ = true;
  termios modes_before_{};
};

// The 28 rows a headless run ends with, after the same input.
std::vector<std::string> HeadlessScreen(const std::string& issue, const std::string& events, bool mouse = true) {
  std::vector<std::string> arguments{"--headless", "--text", "-", "--input", events, issue};
  if (!mouse) arguments.insert(arguments.begin(), "--no-mouse");
  testing::ProgramRun run = RunProgram(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return Lines(run.out);
}

struct Cell {
  int row = 0, column = 0;  // on the screen, from 1
};

// The terminal shows the screen at its place; the pointer's cell (if given) is not compared.
bool ShowsScreen(const PtyRun& run, const std::vector<std::string>& expected, int columns, int rows,
                 std::optional<Cell> pointer = std::nullopt) {
  if (expected.size() != ScreenRows) return false;
  const int top = ScreenTop(rows), left = ScreenLeft(columns);
  for (int row = 0; row < ScreenRows; ++row) {
    std::string shown;
    std::string wanted;
    std::size_t at = 0;
    for (int column = 0; column < ScreenColumns; ++column) {
      std::size_t length = 1;
      while (at + length < expected[row].size() &&
             (static_cast<unsigned char>(expected[row][at + length]) & 0xC0) == 0x80) {
        ++length;
      }
      const bool skipped = pointer && pointer->row == row + 1 && pointer->column == column + 1;
      if (!skipped) {
        wanted += expected[row].substr(at, length);
        shown += run.screen.Character(top + row, left + column);
      }
      at += length;
    }
    if (shown != wanted) return false;
  }
  return true;
}

std::string Expectation(const std::vector<std::string>& expected, const PtyRun& run) {
  return "expected:\n" + testing::ScreenLines(expected) + "terminal shows:\n" + run.screen.Picture();
}

std::string SgrClick(int button, int column, int row) {
  std::string at = std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<" + at + "M\x1b[<" + at + "m";
}

std::string X10Click(int column, int row) {
  auto report = [&](int code) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
  };
  return report(0) + report(3);
}

// Whether any SGR sequence in the bytes sets a colour; with `bright_only`, one of the bright ones
// (90-97, 100-107) that eight colours do not have.
bool HasColour(const std::string& bytes, bool bright_only = false) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::stringstream parameters(bytes.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(parameters, number, ';');) {
      int value = number.empty() ? 0 : std::stoi(number);
      if (!bright_only && value >= 30 && value <= 48 && value != 39) return true;
      if (value >= 90 && value <= 107) return true;
    }
  }
  return false;
}

// On a 100 x 32 terminal the screen's cell (row, column) is terminal cell (column + 10, row + 2).
constexpr int Left100 = 10, Top32 = 2;

TEST(TerminalRunTest, KeysActAsInAHeadlessRun) {
  struct Case {
    const char* events;  // for the headless run
    std::string bytes;   // what a terminal sends for them
  };
  const std::vector<Case> cases = {
      {"Down Down Enter", "\x1b[B\x1bOB\r"},
      {"End Up Enter PgDn PgDn", "\x1b[F\x1b[1;5A\n\x1b[6~\x1b[6~"},
      {"Enter End Home Down Space", "\r\x1b[4~\x1b[1~\x1b[B "},
      {"Right Enter PgDn PgUp Down", "\x1b[C\r\x1b[6~\x1b[5~\x1bOB"},
      {"Enter Backspace Down", "\r\x7f\x1b[B"},
      // Esc and a key right after it: the second ESC ends the first.
      {"Down Enter Esc Down", "\x1b[B\r\x1b\x1b[B"},
      // The help, over the menu and the article, and the key that leaves it.
      {"Down Down F1", "\x1b[B\x1bOB\x1bOP"},
      {"Enter ?", "\r?"},
      {"Enter PgDn F1 x", "\r\x1b[6~\x1b[11~x"},
  };
  const std::vector<std::string> menu = HeadlessScreen(Heft, "", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::vector<std::string> expected = HeadlessScreen(Heft, c.events, false);
    PtyRun run({"--no-mouse", Heft});
    ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 100, 32); })) << Expectation(menu, run);
    run.Send(c.bytes);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, expected, 100, 32); })) << Expectation(expected, run);
  }
}

TEST(TerminalRunTest, ClicksActAsInAHeadlessRun) {
  struct Case {
    const char* events;
    std::string bytes;
    Cell pointer;  // where the pointer is at the end
  };
  const std::vector<Case> cases = {
      // Press and release arrive in one read: the press is still seen.
      {"click:5,5", SgrClick(0, 5 + Left100, 5 + Top32), {5, 5}},
      {"click:7,5", X10Click(5 + Left100, 7 + Top32), {7, 5}},
      // A second click queued while the first opens the article.
      {"click:5,5 rclick:10,10", SgrClick(0, 5 + Left100, 5 + Top32) + SgrClick(2, 10 + Left100, 10 + Top32), {10, 10}},
      // The middle button does nothing in the viewer; were it taken for the right one, the
      // viewer would close and Down would move the menu's selection.
      {"Enter mclick:10,10 Down", "\r" + SgrClick(1, 10 + Left100, 10 + Top32) + "\x1b[B", {10, 10}},
      {"Enter click:20,20", "\r" + SgrClick(0, 20 + Left100, 20 + Top32), {20, 20}},
      // Pointer moves only: the pointer follows, nothing is clicked.
      {"move:12,30", "\x1b[<35;" + std::to_string(30 + Left100) + ";" + std::to_string(12 + Top32) + "M", {12, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::vector<std::string> expected = HeadlessScreen(Heft, c.events);
    PtyRun run({Heft});
    const std::vector<std::string> menu = HeadlessScreen(Heft, "");
    ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 100, 32, Cell{3, 1}); })) << Expectation(menu, run);
    run.Send(c.bytes);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, expected, 100, 32, c.pointer); }))
        << Expectation(expected, run);
    // The software pointer is drawn where the mouse is.
    EXPECT_TRUE(run.WaitUntil([&] {
      return run.screen.Character(Top32 + c.pointer.row - 1, Left100 + c.pointer.column - 1) == "◣";
    })) << run.screen.Picture();
  }
}

TEST(TerminalRunTest, ClickBesideTheScreenIsNoClick) {
  // Terminal cell (1,1) is nearest to the close symbol, but not on it.
  const std::vector<std::string> expected = HeadlessScreen(Heft, "Down");
  PtyRun run({Heft});
  ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
  run.Send(SgrClick(0, 1, 1) + SgrClick(0, 95, 31) + "\x1b[B");
  EXPECT_TRUE(run.WaitUntil([&] {
    return ShowsScreen(run, expected, 100, 32, Cell{28, 80});
  })) << Expectation(expected, run);
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
}

TEST(TerminalRunTest, ResizingShowsTheNoticeOrTheScreenCentred) {
  const std::vector<std::string> menu = HeadlessScreen(Heft, "", false);
  const std::vector<std::string> after_down = HeadlessScreen(Heft, "Down", false);
  PtyRun run({"--no-mouse", Heft});
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 100, 32); })) << Expectation(menu, run);

  run.Resize(70, 24);
  EXPECT_TRUE(run.WaitUntil([&] {
    return run.screen.Contains("Das Fenster ist zu klein: 80 × 20 nötig, 70 × 24 vorhanden.");
  })) << run.screen.Picture();
  run.Resize(80, 19);
  EXPECT_TRUE(run.WaitUntil([&] { return run.screen.Contains("80 × 20 nötig, 80 × 19 vorhanden."); }))
      << run.screen.Picture();
  run.Resize(120, 40);
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 120, 40); })) << Expectation(menu, run);
  EXPECT_FALSE(run.screen.Contains("Fenster ist zu klein"));
  run.Send("\x1b[B");
  run.Resize(80, 28);
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, after_down, 80, 28); })) << Expectation(after_down, run);
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
  EXPECT_TRUE(run.output.ends_with(RestoreSequence(TerminalCaps{}) + HeftTitle + "\r\n"));
}

// What is typed or clicked blind, behind the notice, is thrown away: nothing of it is acted on
// once the screen is back.
TEST(TerminalRunTest, TheSizeNoticeDropsKeysAndClicks) {
  const std::vector<std::string> menu = HeadlessScreen(Heft, "");
  const std::vector<std::string> after_down = HeadlessScreen(Heft, "Down");
  PtyRun run({Heft}, 80, 28);
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 80, 28, Cell{3, 1}); })) << Expectation(menu, run);
  run.Resize(60, 28);
  ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("60 × 28 vorhanden."); })) << run.screen.Picture();
  // Down, Enter, a click on an entry and one on the close symbol.
  run.Send("\x1b[B\r" + SgrClick(0, 5, 7) + SgrClick(0, 1, 1));
  // Read while the notice is up, not after the screen is back.
  ASSERT_TRUE(run.WaitUntil([&] { return run.AllRead(); })) << run.Unread();
  run.Resize(80, 28);
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, menu, 80, 28, Cell{1, 1}); })) << Expectation(menu, run);
  run.Drain();
  EXPECT_TRUE(ShowsScreen(run, menu, 80, 28, Cell{1, 1})) << Expectation(menu, run);
  // What comes once the screen is back is acted on.
  run.Send("\x1b[B");
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, after_down, 80, 28, Cell{1, 1}); }))
      << Expectation(after_down, run);
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
}

// Esc is the one key the notice takes: it leaves the program, with or without a mouse.
TEST(TerminalRunTest, EscLeavesTheSizeNotice) {
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "mouse" : "no mouse");
    PtyRun run(mouse ? std::vector<std::string>{Heft} : std::vector<std::string>{"--no-mouse", Heft}, 60, 28);
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("60 × 28 vorhanden."); })) << run.screen.Picture();
    run.Send("\x1b");
    EXPECT_EQ(run.Exit(), 0);
    EXPECT_TRUE(run.output.ends_with(HeftTitle + "\r\n")) << ::testing::PrintToString(run.output);
  }
}

// In a Latin-1 locale the screen and the exit line come in Latin-1: "ü" as its byte, what Latin-1
// lacks (the frames' box pieces) as in ASCII, and no UTF-8.
TEST(TerminalRunTest, InLatin1TheScreenAndTheExitLineAreLatin1) {
  const auto locales = testing::Latin1Locale();
  if (!locales) return;
  PtyRun run({Heft}, 100, 32,
             {"TERM=xterm-256color", "LANG=de_DE.ISO-8859-1", "LOCPATH=" + *locales, "PATH=/usr/bin:/bin", "HOME=/tmp"});
  ASSERT_TRUE(run.WaitUntil([&] { return run.output.find("Vorwort") != std::string::npos; }));
  run.Drain();
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
  const std::string title = "Sektorbote 4/94 - Das Diskmagazin f\xFCr T\xFC" "ftler";
  const std::string drawn = run.output.substr(0, run.output.rfind("\x1b[?1049l"));
  EXPECT_NE(drawn.find(title), std::string::npos);
  EXPECT_NE(drawn.find("+---"), std::string::npos);  // the frame's corner and edge
  EXPECT_EQ(run.output.find("\xC3"), std::string::npos);
  EXPECT_EQ(run.output.find("\xE2"), std::string::npos);
  EXPECT_TRUE(run.output.ends_with(title + "\r\n")) << ::testing::PrintToString(run.output.substr(run.output.size() - 80));
}

// In GNU screen (STY set) the reader asks for no mouse reports, so that screen hands a lone Esc on
// at once; a tmux inside it (TMUX set too) is asked as any terminal, and a screen inside a tmux
// (its TERM screen.*) is screen.
TEST(TerminalRunTest, InGnuScreenTheMouseIsNotReported) {
  struct Case {
    const char* term;
    bool tmux, mouse;
  };
  for (const Case& c : {Case{"screen", false, false}, Case{"tmux-256color", true, true},
                        Case{"screen.xterm-256color", true, false}}) {
    SCOPED_TRACE(std::string("TERM=") + c.term + (c.tmux ? " TMUX" : ""));
    std::vector<std::string> environment = {std::string("TERM=") + c.term, "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                            "HOME=/tmp", "STY=4242.pts-0.host"};
    if (c.tmux) environment.push_back("TMUX=/tmp/tmux-0/default,42,0");
    PtyRun run({Heft}, 80, 28, environment);
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
    run.Send("\x1b");
    EXPECT_EQ(run.Exit(), 0);
    EXPECT_EQ(run.output.find("\x1b[?1000h") != std::string::npos, c.mouse);
  }
}

// An issue with more entries than the list shows, and an article longer than the viewer's window:
// each line says which it is.
void WriteLongIssue(const TempDirectory& issue) {
  std::vector<std::string> contents{"Langes Heft", ""};
  for (int n = 1; n <= 30; ++n) contents.push_back("LANG.TXT     Eintrag " + std::to_string(n));
  issue.Write("MAGAZIN.INI", testing::CrLf(contents));
  std::vector<std::string> lines;
  for (int n = 1; n <= 60; ++n) lines.push_back("Zeile " + std::to_string(n));
  issue.Write("LANG.TXT", testing::CrLf(lines));
}

// The terminal shows screen rows `first` on of the headless screen, with the marks where rows
// are cut off; the pointer's cell (if given) is not compared.
bool ShowsWindow(const PtyRun& run, const std::vector<std::string>& expected, int first, int rows,
                 std::optional<Cell> pointer = std::nullopt) {
  if (expected.size() != ScreenRows) return false;
  for (int row = 0; row < rows; ++row) {
    const int screen_row = first + row;  // from 1
    std::size_t at = 0;
    for (int column = 0; column < ScreenColumns; ++column) {
      std::size_t length = 1;
      const std::string& line = expected[static_cast<std::size_t>(screen_row - 1)];
      while (at + length < line.size() && (static_cast<unsigned char>(line[at + length]) & 0xC0) == 0x80) ++length;
      std::string wanted = line.substr(at, length);
      at += length;
      if (pointer && pointer->row == screen_row && pointer->column == column + 1) continue;
      if (column == ScreenColumns - 1 && row == 0 && first > 1) wanted = "↑";
      if (column == ScreenColumns - 1 && row == rows - 1 && first + rows - 1 < ScreenRows) wanted = "↓";
      if (run.screen.Character(row, column) != wanted) return false;
    }
  }
  return true;
}

std::string WindowExpectation(const std::vector<std::string>& expected, int first, int rows, const PtyRun& run) {
  return "expected:\n" + testing::ScreenLines(expected, first, first + rows - 1) + "terminal shows:\n" +
         run.screen.Picture();
}

TEST(TerminalRunTest, SmallTerminalShowsAWindowThatFollowsTheSelectionAndTheText) {
  TempDirectory issue;
  WriteLongIssue(issue);
  const std::string path = issue.Path().string();
  struct Step {
    std::string bytes;    // what the terminal sends
    const char* events;   // the same input from the start, for the headless run
    int first;            // the screen row at the top of the terminal
  };
  // 20 rows: the menu's window moves with the selection, the viewer's within the text rows
  // (3 to 27): a line key moves the text while it can go, and to their ends with Home and End.
  const std::vector<Step> steps = {
      {"", "", 1},
      {"\x1b[F", "End", 8},                      // the 25th entry, on row 27
      {"\x1bOP", "End F1", 2},                   // the help from its title on
      {"x", "End F1 x", 8},                       // and back where the window was
      {"\x1b[A\x1b[A", "End Up Up", 8},
      {"\x1b[H", "End Up Up Home", 3},             // the first entry, on row 3
      {"\r", "End Up Up Home Enter", 3},           // the article's first rows
      {"\x1b[B\x1b[B", "End Up Up Home Enter Down Down", 3},
      {"\x1b[F", "End Up Up Home Enter Down Down End", 8},
      {"\x1b[A", "End Up Up Home Enter Down Down End Up", 8},
      {"?", "End Up Up Home Enter Down Down End Up ?", 2},
      {"\x1b[B", "End Up Up Home Enter Down Down End Up ? Down", 8},  // the key leaves the help alone
      {"\x1b", "End Up Up Home Enter Down Down End Up Esc", 3},
  };
  PtyRun run({"--no-mouse", path}, 80, 20);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.events);
    const std::vector<std::string> expected = HeadlessScreen(path, step.events, false);
    run.Send(step.bytes);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, expected, step.first, 20); }))
        << WindowExpectation(expected, step.first, 20, run);
  }
}

// A step of input in a small terminal, and the window it leaves.
struct WindowStep {
  std::string bytes;   // what the terminal sends
  std::string events;  // the same input from the start, for the headless run
  int first;           // the screen row at the top of the terminal
};

// At 24 rows a line key moves the text, or the window where the text can go no further: each
// brings one line into view, the first Down after opening too, in one scroll by one line; and
// paging to the end shows the last line.
TEST(TerminalRunTest, InTwentyFourRowsEachLineKeyBringsOneLine) {
  TempDirectory issue;
  issue.Write("MAGAZIN.INI", testing::CrLf({"Langes Heft", "", "LANG.TXT     Ein langer Artikel"}));
  // Lines unlike each other, so that the rows are scrolled rather than written anew.
  std::vector<std::string> lines;
  for (int n = 1; n <= 60; ++n) {
    lines.push_back("Zeile " + std::to_string(n) + " " +
                    std::string(static_cast<std::size_t>(n * 7 % 60), static_cast<char>('a' + n % 26)));
  }
  issue.Write("LANG.TXT", testing::CrLf(lines));
  const std::string path = issue.Path().string();
  PtyRun run({"--no-mouse", path}, 80, 24);
  // Opened, the window holds the article's first line and the 23 after it.
  const std::vector<std::string> opened = HeadlessScreen(path, "Enter", false);
  run.Send("\r");
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, opened, 3, 24); })) << WindowExpectation(opened, 3, 24, run);
  run.Drain();
  const std::size_t before_down = run.output.size();
  run.Send("\x1b[B");
  const std::vector<std::string> down = HeadlessScreen(path, "Enter Down", false);
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, down, 3, 24); })) << WindowExpectation(down, 3, 24, run);
  run.Drain();
  const std::string down_bytes = run.output.substr(before_down);
  // The whole terminal scrolls: no region of its own, one line.
  EXPECT_NE(down_bytes.find("\x1b[S"), std::string::npos) << ::testing::PrintToString(down_bytes);
  EXPECT_FALSE(std::regex_search(down_bytes, std::regex("\x1b\\[[0-9;]*r"))) << ::testing::PrintToString(down_bytes);
  auto times = [](int count, const std::string& what) {
    std::string all;
    for (int n = 0; n < count; ++n) all += what;
    return all;
  };
  // The article's 60 lines stand at their end once line 36 is at the top; a page back and 11
  // lines more bring line 1 there again. (Fewer than 25 line keys a step: however the program
  // takes them, together or one by one, the window comes out the same.)
  const std::string paged = "Enter Down Home PgDn" + times(11, " Down");
  const std::string back = paged + " Down PgUp" + times(11, " Up");
  const std::vector<WindowStep> steps = {
      // Home, then pages: the window stays while a whole page goes on, and shows the end once there.
      {"\x1b[H", "Enter Down Home", 3},
      {"\x1b[6~", "Enter Down Home PgDn", 3},
      {"\x1b[6~", "Enter Down Home PgDn PgDn", 4},
      {"\x1b[5~", "Enter Down Home PgDn PgDn PgUp", 4},
      {"\x1b[5~", "Enter Down Home PgDn PgDn PgUp PgUp", 3},
      // Line by line to the end, where the next Down shows the last line; back to the start, where
      // the next Up shows the first.
      {"\x1b[6~" + times(11, "\x1b[B"), paged, 3},
      {"\x1b[B", paged + " Down", 4},
      {"\x1b[5~" + times(11, "\x1b[A"), back, 4},
      {"\x1b[A", back + " Up", 3},
  };
  for (const WindowStep& step : steps) {
    SCOPED_TRACE(step.events);
    const std::vector<std::string> expected = HeadlessScreen(path, step.events, false);
    run.Send(step.bytes);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, expected, step.first, 24); }))
        << WindowExpectation(expected, step.first, 24, run);
    run.Drain();
  }
}

TEST(TerminalRunTest, ClicksInASmallTerminalReachTheRowsShown) {
  TempDirectory issue;
  WriteLongIssue(issue);
  const std::string path = issue.Path().string();
  // 24 rows, the window from row 4 after End: terminal row 4 is screen row 7, the 5th entry.
  PtyRun run({path}, 80, 24);
  run.Send("\x1b[F");
  const std::vector<std::string> after_end = HeadlessScreen(path, "End");
  ASSERT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, after_end, 4, 24); }))
      << WindowExpectation(after_end, 4, 24, run);
  run.Send(SgrClick(2, 10, 4));  // the right button selects without opening
  const std::vector<std::string> selected = HeadlessScreen(path, "End rclick:7,10");
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsWindow(run, selected, 4, 24, Cell{7, 10}); }))
      << WindowExpectation(selected, 4, 24, run);
  EXPECT_TRUE(run.WaitUntil([&] { return run.screen.Character(3, 9) == "◣"; })) << run.screen.Picture();
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
}

TEST(TerminalRunTest, TheWheelMovesAsUpAndDownDo) {
  struct Case {
    const char* events;
    bool in_article;  // Enter first
    std::string bytes;
  };
  auto wheel = [](int button, int row) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(40 + Left100) + ";" + std::to_string(row + Top32) +
           "M";
  };
  const std::vector<Case> cases = {
      // One entry a notch in the menu, three lines in an article.
      {"move:10,40 Down Down", false, wheel(65, 10) + wheel(65, 10)},
      {"move:10,40 Down Down Up", false, wheel(65, 10) + wheel(65, 10) + wheel(64, 10)},
      {"Enter move:10,40 Down Down Down Down Down Down Up Up Up", true, wheel(65, 10) + wheel(65, 10) + wheel(64, 10)},
  };
  const std::vector<std::string> article = HeadlessScreen(Heft, "Enter");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::vector<std::string> expected = HeadlessScreen(Heft, c.events);
    PtyRun run({Heft});
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
    if (c.in_article) {
      run.Send("\r");
      ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, article, 100, 32); })) << Expectation(article, run);
    }
    run.Send(c.bytes);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, expected, 100, 32, Cell{10, 40}); }))
        << Expectation(expected, run);
  }
}

TEST(TerminalRunTest, ThePointerShowsOnlyWhereTheTerminalSaidTheMouseIs) {
  PtyRun run({Heft});
  auto pointers = [&] {
    int count = 0;
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 100; ++column) count += run.screen.Character(row, column) == "◣";
    }
    return count;
  };
  auto pointer_at = [&](int row, int column) {
    return pointers() == 1 && run.screen.Character(Top32 + row - 1, Left100 + column - 1) == "◣";
  };
  ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
  run.Drain();
  // Not where the driver starts it, row 3 column 1, while the mouse has not been seen.
  EXPECT_EQ(pointers(), 0) << run.screen.Picture();
  EXPECT_EQ(run.screen.Character(Top32 + 2, Left100), "│") << run.screen.Picture();
  run.Send("\x1b[<35;" + std::to_string(12 + Left100) + ";" + std::to_string(6 + Top32) + "M");
  EXPECT_TRUE(run.WaitUntil([&] { return pointer_at(6, 12); })) << run.screen.Picture();
  // The terminal lost the focus: the mouse may be anywhere.
  run.Send("\x1b[O");
  EXPECT_TRUE(run.WaitUntil([&] { return pointers() == 0; })) << run.screen.Picture();
  run.Send("\x1b[I");
  run.Drain();
  EXPECT_EQ(pointers(), 0) << run.screen.Picture();
  run.Send("\x1b[<35;" + std::to_string(30 + Left100) + ";" + std::to_string(8 + Top32) + "M");
  EXPECT_TRUE(run.WaitUntil([&] { return pointer_at(8, 30); })) << run.screen.Picture();
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
  EXPECT_NE(run.output.find("\x1b[?1004h"), std::string::npos);
  EXPECT_TRUE(run.output.ends_with(RestoreSequence(TerminalCaps{}) + HeftTitle + "\r\n"));
}

// Every signal whose default action ends a process.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                              SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR,  SIGSYS};
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) signals.push_back(signal_number);
  return signals;
}

TEST(TerminalRunTest, EveryWayOutLeavesTheTerminalAsItWas) {
  struct Case {
    std::string what;
    std::function<void(PtyRun&, const std::filesystem::path&)> act;
    int status;
    std::string printed;  // what follows the restore; empty: nothing at all
  };
  std::vector<Case> cases = {
      {"Esc in the menu", [](PtyRun& run, auto&) { run.Send("\x1b"); }, 0, "Testheft 1 - Prüfung\r\n"},
      {"click on the close symbol", [](PtyRun& run, auto&) { run.Send(SgrClick(0, 2 + Left100, 1 + Top32)); }, 0,
       "Testheft 1 - Prüfung\r\n"},
      {"Ctrl-C", [](PtyRun& run, auto&) { run.Send("\x03"); }, 130, ""},
      {"Ctrl-C in the viewer", [](PtyRun& run, auto&) { run.Send("\r\x1b[6~\x03"); }, 130, ""},
      {"run-time error in the viewer",
       [](PtyRun& run, const std::filesystem::path& issue) {
         std::filesystem::remove(issue / "EINS.TXT");
         run.Send("\r");
       },
       ExitRunTimeError, "Error 53 at pgm-ctr: "},
  };
  // Keys the reader never took, stopped while they came: the shell does not get them as typed.
  cases.push_back({"SIGTERM with keys unread",
                   [](PtyRun& run, auto&) {
                     ASSERT_TRUE(run.WaitUntil([&] { return run.AllRead(); })) << run.Unread();
                     run.Signal(SIGSTOP);
                     ASSERT_TRUE(run.Stopped());
                     run.Send("abc");
                     ASSERT_TRUE(run.WaitUntil([&] { return run.Unread() == 3; })) << run.Unread();
                     run.Signal(SIGTERM);
                     run.Signal(SIGCONT);
                   },
                   128 + SIGTERM, ""});
  // Each signal sent while the terminal is still there, SIGHUP too: it dies of it, the terminal
  // put back first.
  for (int signal_number : EndingSignals()) {
    cases.push_back({std::string("signal ") + ::strsignal(signal_number),
                     [signal_number](PtyRun& run, auto&) { run.Signal(signal_number); }, 128 + signal_number, ""});
  }
  const std::string restore = RestoreSequence(TerminalCaps{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory issue;
    std::filesystem::copy(Klein, issue.Path());
    PtyRun run({issue.Path().string()});
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Erster Artikel"); })) << run.screen.Picture();
    c.act(run, issue.Path());
    EXPECT_EQ(run.Exit(), c.status);
    EXPECT_EQ(run.ModesNow(), run.ModesBefore());
    EXPECT_EQ(run.Unread(), 0);
    std::size_t restored = run.output.rfind(restore);
    ASSERT_NE(restored, std::string::npos);
    EXPECT_GT(restored, run.output.rfind(SetUpStart()));
    const std::string after = run.output.substr(restored + restore.size());
    if (c.printed.empty()) {
      EXPECT_EQ(after, "");
    } else {
      EXPECT_TRUE(after.starts_with(c.printed)) << ::testing::PrintToString(after);
      EXPECT_EQ(after.find('\x1b'), std::string::npos);
    }
  }
}

TEST(TerminalRunTest, EndsBeforeTheFirstWaitLeaveTheTerminalUntouched) {
  TempDirectory faulty;
  faulty.Write("MAGAZIN.INI", "Titel\r\nOHNELEERZEICHEN\r\n");
  TempDirectory empty;
  struct Case {
    std::string issue;
    int status;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {faulty.Path().string(), ExitIssueError,
       "Fehler in MAGAZIN.INI...\r\nmagazin: MAGAZIN.INI, Zeile 2: nach dem Dateinamen OHNELEERZEICHEN fehlt der Titel\r\n"},
      {empty.Path().string(), ExitIssueError,
       "Die Datei MAGAZIN.INI konnte nicht gefunden werden...\r\nmagazin: Gesucht in " + empty.Path().string() +
           " nach MAGAZIN.INI\r\n"},
      {"/gibt/es/nicht", ExitUsage, "magazin: Das Heftverzeichnis /gibt/es/nicht gibt es nicht.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.issue);
    PtyRun run({c.issue});
    EXPECT_EQ(run.Exit(), c.status);
    EXPECT_EQ(run.output, c.printed);
    EXPECT_EQ(run.ModesNow(), run.ModesBefore());
  }
}

TEST(TerminalRunTest, ATerminalThatGoesAwayEndsTheRunAtOnce) {
  // Its SIGHUP finds nothing to write to: restoring fails at once instead of waiting.
  PtyRun run({Heft});
  ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
  run.Drain();
  run.HangUp();
  EXPECT_EQ(run.Exit(2s), 128 + SIGHUP);
}

TEST(TerminalRunTest, HangUpWithSighupIgnoredLeadsTheProgramOut) {
  // Nothing is read from or written to the terminal any more, and the program is led out as
  // the reader leaves it, from the viewer too; the run ends as on leaving.
  struct Case {
    const char* what;
    bool mouse;
    std::string bytes;  // before the hang-up
    const char* shown = ".TXT";  // on the screen once they have acted
    bool small = false;  // then the terminal made too small for the screen
  };
  const std::vector<Case> cases = {
      {"in the menu", true, ""},
      {"in the viewer", true, "\r"},
      {"in the viewer, a button held", true, "\r\x1b[<0;20;10M"},
      {"in the viewer, no mouse", false, "\r"},
      {"in the help over the menu", true, "\x1bOP", "Hilfe"},
      {"in the help over the viewer, no mouse", false, "\r?", "Hilfe"},
      {"in the search prompt", true, "\r/", "Suchen:"},
      {"in the search prompt, a word begun, no mouse", false, "\r/Ze", "Suchen: Ze"},
      {"behind the size notice", true, "", ".TXT", true},
      {"behind the size notice over the search prompt", true, "\r/", "Suchen:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{Klein};
    if (!c.mouse) arguments.insert(arguments.begin(), "--no-mouse");
    PtyRun run(arguments, 100, 32, PlainEnvironment, true);
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Erster Artikel"); })) << run.screen.Picture();
    run.Send(c.bytes);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains(c.shown); })) << run.screen.Picture();
    }
    if (c.small) {
      run.Resize(70, 24);
      ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Fenster ist zu klein"); })) << run.screen.Picture();
    }
    run.Drain();
    run.HangUp();
    EXPECT_EQ(run.Exit(), 0);
  }
}

TEST(TerminalRunTest, WeiterBringsTheNextRunBackWhereTheTerminalWentAway) {
  // The reader pages in an article, and the terminal goes (SIGHUP ignored, as under nohup): the
  // program is led out, and the place it was led out from is kept, not the menu it went through.
  TempDirectory state;
  std::vector<std::string> environment = PlainEnvironment;
  environment.push_back("XDG_STATE_HOME=" + state.Path().string());
  const std::vector<std::string> article = HeadlessScreen(Heft, "Down Down Down Enter PgDn Down");
  {
    PtyRun run({"--weiter", Heft}, 100, 32, environment, true);
    ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
    run.Send("\x1b[B\x1b[B\x1b[B\r\x1b[6~\x1b[B");
    ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, article, 100, 32); })) << Expectation(article, run);
    run.Drain();
    run.HangUp();
    EXPECT_EQ(run.Exit(), 0);
  }
  PtyRun again({"--weiter", Heft}, 100, 32, environment);
  EXPECT_TRUE(again.WaitUntil([&] { return ShowsScreen(again, article, 100, 32); })) << Expectation(article, again);
}

// The terminal's bytes for a headless event: keys as the terminal sends them, mouse actions as
// SGR reports at the cell, on a terminal as large as the screen.
std::string TerminalBytes(const InputEvent& event, Cell& pointer) {
  std::string bytes;
  if (event.key == ExtendedKey(scan::Down)) {
    bytes = "\x1b[B";
  } else if (event.key == OrdinaryKey(key::Enter)) {
    bytes = "\r";
  } else if (event.key) {
    bytes = *event.key;
  }
  if (event.mouse != MouseAction::None && event.mouse != MouseAction::Release) pointer = {event.row, event.column};
  const std::string at = ";" + std::to_string(pointer.column) + ";" + std::to_string(pointer.row);
  const int code = event.buttons == RightButton ? 2 : event.buttons == MiddleButton ? 1 : 0;
  switch (event.mouse) {
    case MouseAction::None: break;
    case MouseAction::Move: bytes += "\x1b[<35" + at + "M"; break;
    case MouseAction::Click:
      bytes += "\x1b[<" + std::to_string(code) + at + "M\x1b[<" + std::to_string(code) + at + "m";
      break;
    case MouseAction::Press: bytes += "\x1b[<" + std::to_string(code) + at + "M"; break;
    case MouseAction::Release: bytes += "\x1b[<0" + at + "m"; break;
  }
  return bytes;
}

// One event at each wait, or all of them at the first: the program sees them in the same polls.
TEST(TerminalRunTest, HandsTheSharedTableOverAsEveryHost) {
  testing::ReplayArrivalTable([](testing::ArrivalFeed& feed) -> std::string {
    int master = -1, slave = -1, log_pipe[2];
    winsize size{};
    size.ws_col = ScreenColumns;
    size.ws_row = ScreenRows;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0 || ::pipe(log_pipe) != 0) return "no terminal";
    // In a child whose controlling terminal is the pseudo-terminal: at each wait the next
    // event's bytes are written to the terminal's other end, as the reader's terminal sends them.
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(log_pipe[0]);
      ::login_tty(slave);
      std::string log = "no terminal";
      Cell pointer;
      auto opened = TerminalHost::Open({TerminalCaps{}, true});
      if (auto* host = std::get_if<std::unique_ptr<TerminalHost>>(&opened)) {
        (*host)->SetBeforeWait([&] {
          std::string bytes;
          feed.AtWait([&](const InputEvent& event) { bytes += TerminalBytes(event, pointer); });
          if (::write(master, bytes.data(), bytes.size()) < 0) ::_exit(3);
        });
        MachineConfig config;
        config.rom_font = MakeRomFont();
        Machine machine(config);
        machine.SetHost(host->get());
        log = testing::RunWaitLoops(machine);
        (*host)->Restore();
      }
      ::_exit(::write(log_pipe[1], log.data(), log.size()) < 0 ? 2 : 0);
    }
    ::close(log_pipe[1]);
    ::close(slave);
    int status = 0;
    auto end = std::chrono::steady_clock::now() + 30s;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the run did not end";
        break;
      }
      // What the host draws is read and thrown away, so that its writes never block.
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 10) > 0) {
        char buffer[65536];
        if (::read(master, buffer, sizeof buffer) <= 0) ::usleep(1000);
      }
    }
    std::string log;
    char buffer[4096];
    for (ssize_t got; (got = ::read(log_pipe[0], buffer, sizeof buffer)) > 0;) {
      log.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(log_pipe[0]);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return log;
  });
}

TEST(TerminalRunTest, SuspendRestoresTheTerminalAndContinueRedrawsIt) {
  struct Case {
    const char* what;
    std::function<void(PtyRun&)> suspend;
  };
  const std::vector<Case> cases = {
      {"Ctrl-Z", [](PtyRun& run) { run.Send("\x1a"); }},
      {"SIGTSTP", [](PtyRun& run) { run.Signal(SIGTSTP); }},
      {"SIGTTIN", [](PtyRun& run) { run.Signal(SIGTTIN); }},
      {"SIGTTOU", [](PtyRun& run) { run.Signal(SIGTTOU); }},
  };
  const std::vector<std::string> after_down = HeadlessScreen(Heft, "Down", false);
  const std::string restore = RestoreSequence(TerminalCaps{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyRun run({"--no-mouse", Heft});
    run.Send("\x1b[B");
    ASSERT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, after_down, 100, 32); })) << Expectation(after_down, run);
    c.suspend(run);
    ASSERT_TRUE(run.Stopped());
    EXPECT_TRUE(run.output.ends_with(restore));
    EXPECT_EQ(run.ModesNow(), run.ModesBefore());
    EXPECT_FALSE(run.screen.Contains("Vorwort der Redaktion")) << "the normal screen is back";

    const std::size_t stopped_at = run.output.size();
    run.Signal(SIGCONT);
    EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, after_down, 100, 32); })) << Expectation(after_down, run);
    EXPECT_NE(run.output.find(SetUpStart(), stopped_at), std::string::npos);
    EXPECT_NE(run.ModesNow(), run.ModesBefore());
    run.Send("\x1b");
    EXPECT_EQ(run.Exit(), 0);
    EXPECT_EQ(run.ModesNow(), run.ModesBefore());
  }
}

TEST(TerminalRunTest, WithoutMouseReportsTheTerminalKeepsItsSelection) {
  const std::vector<std::string> after_down = HeadlessScreen(Heft, "Down", false);
  PtyRun run({"--no-mouse", Heft});
  ASSERT_TRUE(run.WaitUntil([&] { return run.screen.Contains("Vorwort der Redaktion"); })) << run.screen.Picture();
  for (const char* mode : {"\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h", "\x1b[?1004h"}) {
    EXPECT_EQ(run.output.find(mode), std::string::npos) << ::testing::PrintToString(std::string(mode));
  }
  // A report the terminal sends anyway does nothing.
  run.Send(SgrClick(0, 5 + Left100, 5 + Top32) + "\x1b[B");
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsScreen(run, after_down, 100, 32); })) << Expectation(after_down, run);
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0);
}

TEST(TerminalRunTest, ColoursAndCharactersFollowTheEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::vector<std::string> present, absent;
    bool ascii_only = false;
    bool eight_colours = false;
  };
  const std::vector<Case> cases = {
      {PlainEnvironment, {}, {"38;5;", "48;5;"}, {"38;2;", "\x1b]P"}},
      {{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"}, {}, {"38;2;", "48;2;"}, {"38;5;"}},
      // Mono: the selection in reverse video, the missing article underlined.
      {{"TERM=xterm-256color", "COLORTERM=truecolor", "NO_COLOR=1", "LANG=C.UTF-8"},
       {},
       {"\x1b[7m", "\x1b[4m"},
       {"38;", "48;"}},
      {{"TERM=xterm-256color", "NO_COLOR=1", "LANG=C.UTF-8"}, {"--colors=16"}, {"\x1b[0;40m"}, {"38;", "48;"}},
      // TERM=linux in a pseudo-terminal, not on the console: the console's 16 colours, not its
      // palette, which another terminal would not take.
      {{"TERM=linux", "LANG=de_DE.UTF-8"}, {}, {"\x1b[44m"}, {"38;5;", "\x1b]P", "\x1b]R"}},
      // Eight colours as terminfo says (TERM=xterm, TERM=screen): no bright codes, and the title
      // bar in bold white on cyan beside the list's blue.
      {{"TERM=xterm", "LANG=C.UTF-8"}, {}, {"\x1b[44m", "1;37;46m"}, {"38;5;"}, false, true},
      {{"TERM=screen", "LANG=C.UTF-8"}, {}, {"\x1b[44m", "1;37;46m"}, {"38;5;"}, false, true},
      // No colours in terminfo (TERM=vt100): the selection in reverse video.
      {{"TERM=vt100", "LANG=C.UTF-8"}, {}, {"\x1b[7m"}, {"38;", "48;"}},
      // No such locale here: ASCII, the screen spelling umlauts as the exit line does.
      {{"TERM=xterm-256color", "LANG=de_DE.ISO-8859-1"}, {}, {"Vorwort", "Diskmagazin fuer Tueftler"}, {"Diskmagazin fur"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(Heft);
    PtyRun run(arguments, 100, 32, c.environment);
    ASSERT_TRUE(run.WaitUntil([&] { return run.output.find("Vorwort") != std::string::npos; }));
    run.Drain();
    run.Send("\x1b");
    EXPECT_EQ(run.Exit(), 0);
    const std::string drawn = run.output.substr(0, run.output.rfind("\x1b[?1049l"));
    for (const std::string& text : c.present)
      EXPECT_NE(run.output.find(text), std::string::npos) << ::testing::PrintToString(text);
    for (const std::string& text : c.absent)
      EXPECT_EQ(drawn.find(text), std::string::npos) << ::testing::PrintToString(text);
    const bool mono = std::find(c.environment.begin(), c.environment.end(), "NO_COLOR=1") != c.environment.end() &&
                      c.arguments.empty();
    if (mono || c.environment.front() == "TERM=vt100") {
      EXPECT_FALSE(HasColour(drawn));
    }
    if (c.eight_colours) {
      EXPECT_FALSE(HasColour(drawn, true));
    }
    if (c.ascii_only) {
      // The exit line too, after the terminal is put back.
      EXPECT_TRUE(std::all_of(run.output.begin(), run.output.end(), [](char ch) { return (ch & 0x80) == 0; }));
      EXPECT_TRUE(run.output.ends_with(RestoreSequence(TerminalCaps{}) +
                                       "Sektorbote 4/94 - Das Diskmagazin fuer Tueftler\r\n"));
    }
  }
}

TEST(TerminalRunTest, WithoutATerminalItSaysSoAndChangesNothing) {
  // A new session has no controlling terminal, so /dev/tty cannot be opened.
  TempDirectory out;
  const std::string err_path = (out.Path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::string program = MAGAZIN_PROGRAM, issue = Heft;
  char* argv[] = {program.data(), issue.data(), nullptr};
  std::vector<std::string> environment = testing::Utf8Environment();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, MAGAZIN_PROGRAM, &actions, &attributes, argv, envp.data()), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), ExitUsage);
  std::ifstream err(err_path);
  std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(message,
            "magazin: Kein Terminal: /dev/tty lässt sich nicht öffnen. Ohne Terminal läuft magazin mit --headless.\n");
}

TEST(TerminalRunTest, ATerminalThatCannotPlaceTheCursorIsNotTakenOver) {
  // An editor's shell buffer, say: the screen's sequences would stand there as text.
  PtyRun run({Klein}, 100, 32, {"TERM=dumb", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=/tmp"});
  EXPECT_EQ(run.Exit(), ExitUsage);
  EXPECT_EQ(run.output,
            "magazin: Das Terminal (TERM=dumb) kann den Cursor nicht setzen, der Bildschirm lässt sich darin nicht "
            "zeigen. Als Text zeigt ihn: magazin --headless --text - HEFT\r\n");
  EXPECT_EQ(run.ModesNow(), run.ModesBefore());
}

TEST(TerminalRunTest, ExceptionUnwindingPastTheHostRestoresTheTerminal) {
  // In a child with the pseudo-terminal as its controlling terminal: the host takes the
  // terminal over at a poll, then an exception unwinds past it.
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 28;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios before{};
  ::tcgetattr(slave, &before);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::login_tty(slave);
    int code = 1;
    try {
      auto opened = TerminalHost::Open({TerminalCaps{}, true});
      if (!std::holds_alternative<std::unique_ptr<TerminalHost>>(opened)) ::_exit(2);
      std::unique_ptr<TerminalHost> host = std::move(std::get<std::unique_ptr<TerminalHost>>(opened));
      MachineConfig config;
      config.rom_font = MakeRomFont();
      Machine machine(config);
      machine.keyboard.Push(OrdinaryKey('a'));
      host->Poll(machine, PollKind::Keyboard);
      throw std::runtime_error("unerwartet");
    } catch (const std::runtime_error&) {
      code = ::write(1, "abgewickelt", 11) == 11 ? 0 : 3;
    }
    ::_exit(code);
  }
  std::string output;
  int status = 0;
  auto end = std::chrono::steady_clock::now() + 30s;
  bool ended = false;
  while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < end) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) {
      char buffer[65536];
      ssize_t count = ::read(master, buffer, sizeof buffer);
      if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
    }
  }
  for (pollfd ready{master, POLLIN, 0}; ::poll(&ready, 1, 50) > 0;) {
    char buffer[65536];
    ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) break;
    output.append(buffer, static_cast<std::size_t>(count));
  }
  termios after{};
  ::tcgetattr(slave, &after);
  ::close(master);
  ::close(slave);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "the run did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(output.starts_with(SetUpStart())) << ::testing::PrintToString(output.substr(0, 40));
  EXPECT_TRUE(output.ends_with(RestoreSequence(TerminalCaps{}) + "abgewickelt"));
  EXPECT_EQ(Modes(after), Modes(before));
}

}  // namespace
}  // namespace magazin

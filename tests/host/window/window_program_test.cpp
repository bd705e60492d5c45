// magazin-window as a user starts it: its command line, no display, and a real X server.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/headless/events.h"
#include "host/window/window_manager.h"
#include "host/headless/headless_host.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "platform/vga_picture.h"
#include "test_tools.h"

// Last: Xlib's macros (None, Bool, Status) would otherwise rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace magazin {
namespace {

const std::string Klein = MAGAZIN_FIXTURES "/klein";
const std::string Heft = MAGAZIN_EXAMPLES "/heft";

using namespace std::chrono_literals;
using testing::FindTool;
using testing::LacksTools;

// The environment with some variables set ("NAME=value") and some taken out ("NAME").
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable = *entry;
    variables[variable.substr(0, variable.find('='))] = variable;
  }
  for (const std::string& change : changes) {
    std::size_t equals = change.find('=');
    if (equals == std::string::npos) {
      variables.erase(change);
    } else {
      variables[change.substr(0, equals)] = change;
    }
  }
  std::vector<std::string> all;
  for (const auto& [name, variable] : variables) all.push_back(variable);
  return all;
}

// A program started with its output into pipes, standard input empty.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        int keep_fd = -1) {
    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (started_ && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  bool Started() const { return started_; }
  pid_t Pid() const { return pid_; }

  // Waits at most `limit` for the end; the exit status, or -signal, or nothing on time-out.
  std::optional<int> Wait(std::chrono::milliseconds limit = 90s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }
  std::string Out() { return ReadAll(out_); }
  std::string Err() { return ReadAll(err_); }

 private:
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t pid_ = -1;
  bool started_ = false;
  int out_ = -1, err_ = -1;
  std::optional<int> status_;
};

struct Finished {
  std::optional<int> status;
  std::string out, err;
};

Finished RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& changes = {}) {
  Child child(arguments, Environment(changes));
  EXPECT_TRUE(child.Started());
  Finished finished;
  finished.status = child.Wait();
  finished.out = child.Out();
  finished.err = child.Err();
  return finished;
}

TEST(WindowProgramTest, WrongCallsEndWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message_part;
  };
  const std::vector<Case> cases = {
      {{"--bunt", Klein}, "Unbekannte Option --bunt."},
      {{"--aspect=ja", Klein}, "Die Option --aspect nimmt keinen Wert."},
      {{Klein, Klein}, "Nur ein Heftverzeichnis, bitte: "},
      {{"/gibt/es/nicht"}, "Das Heftverzeichnis /gibt/es/nicht gibt es nicht."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments{MAGAZIN_WINDOW_PROGRAM};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Finished run = RunToEnd(arguments, {"SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("magazin: " + c.message_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// magazin --window hands its arguments on as they were given, read again by the same table: an
// issue after "--" stays the issue.
TEST(WindowProgramTest, MagazinHandsItsArgumentsOn) {
  const std::string magazin = std::filesystem::path(MAGAZIN_WINDOW_PROGRAM).parent_path() / "magazin";
  Finished run = RunToEnd({magazin, "--window", "--no-mouse", "--", "-fehlt"}, {"SDL_VIDEODRIVER=dummy"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "magazin: Das Heftverzeichnis -fehlt gibt es nicht.\n");
}

// A display number no X server has taken: neither its lock file nor its socket is there.
std::string UnusedDisplay() {
  for (int number = 170;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
      return ":" + n;
    }
  }
}

// Under the sanitizers: the leaks the suppression file names (D-Bus's, from SDL's video start-up)
// are not listed on standard error, which the tests compare.
std::string QuietSuppressions() {
  const char* lsan = std::getenv("LSAN_OPTIONS");
  return "LSAN_OPTIONS=" + (lsan != nullptr && *lsan != '\0' ? std::string(lsan) + ":" : "") + "print_suppressions=0";
}

// Exactly one German line: nothing the libraries print of the display they could not reach.
TEST(WindowProgramTest, WithoutADisplayItSaysWhichItTried) {
  const std::string nowhere = UnusedDisplay();
  const std::string no_window = "magazin: Kein Fenster möglich: ";
  struct Case {
    std::vector<std::string> environment;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       no_window + "Keine Anzeige angegeben (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt).\n"},
      {{"DISPLAY=" + nowhere, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       no_window + "Keine Verbindung zur Anzeige " + nowhere + ".\n"},
      {{"WAYLAND_DISPLAY=magazin-nirgends", "DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
       no_window + "Keine Verbindung zur Wayland-Anzeige magazin-nirgends.\n"},
      {{"WAYLAND_DISPLAY=magazin-nirgends", "DISPLAY=" + nowhere, "SDL_VIDEODRIVER"},
       no_window + "Keine Verbindung zur Wayland-Anzeige magazin-nirgends. Keine Verbindung zur Anzeige " + nowhere +
           ".\n"},
      {{"SDL_VIDEODRIVER=x11", "DISPLAY", "WAYLAND_DISPLAY"}, no_window + "DISPLAY ist nicht gesetzt.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment));
    std::vector<std::string> environment = c.environment;
    environment.push_back(QuietSuppressions());
    Finished run = RunToEnd({MAGAZIN_WINDOW_PROGRAM, Klein}, environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// An X server of its own, without a window manager, for as long as the object lives.
class XServer {
 public:
  XServer() {
    std::optional<std::string> xvfb = FindTool("Xvfb");
    if (!xvfb) return;
    int ready[2];
    if (::pipe(ready) != 0) return;
    // Xvfb writes the display number it took to descriptor 3 once it accepts clients.
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    server_.emplace(std::vector<std::string>{*xvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                                             "1920x1080x24"},
                    Environment({}), ready[1]);
    ::close(ready[1]);
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() { End(); }
  // Ends the server, as when the display a user sits at goes away; by SIGKILL, as when it dies.
  void End(int signal_number = SIGTERM) {
    if (server_ && server_->Started() && !server_->Wait(0ms)) {
      ::kill(server_->Pid(), signal_number);
      server_->Wait(30s);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

// Under the sanitizers the leak check is left to the tests that run in this process: at the
// end of a real X11 run it reports what D-Bus and the X libraries SDL loads keep for good.
std::string WithoutLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
}

// A message box only where a desktop session could answer it: with a display but no desktop,
// standard error a pipe, a wrong issue ends at once instead of waiting on a box nobody sees.
TEST(WindowProgramTest, NoMessageBoxWithoutADesktop) {
  if (LacksTools({"Xvfb"})) return;
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  Child window({MAGAZIN_WINDOW_PROGRAM, "/fehlt"},
               Environment({"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "XDG_CURRENT_DESKTOP",
                            "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", WithoutLeakCheck()}));
  ASSERT_TRUE(window.Started());
  const std::optional<int> status = window.Wait(30s);
  if (!status) ::kill(window.Pid(), SIGKILL);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(window.Err(), "magazin: Das Heftverzeichnis /fehlt gibt es nicht.\n");
}

// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
void AskToClose(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
}

TEST(WindowProgramTest, OpensAWindowOnARealXServerAndEndsWithTheTitle) {
  if (LacksTools({"Xvfb", "xdotool"})) return;
  const std::optional<std::string> xdotool = FindTool("xdotool");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  // The title the sample issue prints when the reader leaves it.
  Machine reference(MakeMachineConfig(Heft, "magazin", true));
  InputEvent esc;
  esc.key = OrdinaryKey(27);
  HeadlessHost leave({esc});
  reference.SetHost(&leave);
  ASSERT_EQ(RunProgramOn(reference), 0);
  const std::string title = ConsoleText(reference.ConsoleTranscript());
  ASSERT_GT(title.size(), 1u);

  const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", WithoutLeakCheck()};
  // Only a close by the user is status 0 and the title; a signal ends the window as it ends any
  // program, in the search prompt too.
  enum class End { CloseSymbol, Close, CloseInTheHelp, CloseInThePrompt, Terminate, InterruptInThePrompt };
  const std::map<End, const char*> ends = {
      {End::CloseSymbol, "the close symbol clicked"},
      {End::Close, "the window's close button"},
      {End::CloseInTheHelp, "the window's close button over the help"},
      {End::CloseInThePrompt, "the window's close button in the search prompt"},
      {End::Terminate, "SIGTERM"},
      {End::InterruptInThePrompt, "SIGINT in the search prompt"},
  };
  for (const auto& [end, what] : ends) {
    SCOPED_TRACE(what);
    Child window({MAGAZIN_WINDOW_PROGRAM, Heft}, Environment(x11));
    ASSERT_TRUE(window.Started());
    // Waits until the window is mapped, which is after the program's first picture.
    Finished found = RunToEnd({"/usr/bin/timeout", "60", *xdotool, "search", "--sync", "--onlyvisible", "--pid",
                          std::to_string(window.Pid())},
                         x11);
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string id = found.out.substr(0, found.out.find('\n'));
    Finished name = RunToEnd({*xdotool, "getwindowname", id}, x11);
    EXPECT_EQ(name.out, title);
    Finished geometry = RunToEnd({*xdotool, "getwindowgeometry", id}, x11);
    EXPECT_NE(geometry.out.find("Geometry: 1440x800"), std::string::npos) << geometry.out;

    if (end == End::CloseSymbol) {
      // Row 1, column 1, twice the size: the close symbol's left half.
      Finished click = RunToEnd({*xdotool, "mousemove", "--window", id, "8", "14", "click", "1"}, x11);
      EXPECT_EQ(click.status, 0) << click.err;
    } else {
      auto keys = [&](std::vector<std::string> names) {
        RunToEnd({*xdotool, "windowfocus", "--sync", id}, x11);
        for (const std::string& key_name : names) EXPECT_EQ(RunToEnd({*xdotool, "key", key_name}, x11).status, 0);
        std::this_thread::sleep_for(200ms);
      };
      if (end == End::CloseInTheHelp) keys({"F1"});
      if (end == End::CloseInThePrompt || end == End::InterruptInThePrompt) keys({"Return", "slash"});
      if (end == End::Terminate) ::kill(window.Pid(), SIGTERM);
      if (end == End::InterruptInThePrompt) ::kill(window.Pid(), SIGINT);
      if (end != End::Terminate && end != End::InterruptInThePrompt) AskToClose(server.Display(), std::stoul(id));
    }
    const int signal_number = end == End::Terminate ? SIGTERM : end == End::InterruptInThePrompt ? SIGINT : 0;
    EXPECT_EQ(window.Wait(60s), signal_number != 0 ? -signal_number : 0);
    EXPECT_EQ(window.Out(), signal_number != 0 ? "" : title);
    EXPECT_EQ(window.Err(), "");
  }
}

// The picture of the sample issue after a headless run of `events`.
Picture HeadlessPicture(const std::string& events) {
  auto parsed = ParseEvents(events);
  EXPECT_TRUE(std::holds_alternative<std::vector<InputEvent>>(parsed)) << events;
  Machine machine(MakeMachineConfig(Heft, "magazin", true));
  HeadlessHost host(std::get<std::vector<InputEvent>>(parsed));
  machine.SetHost(&host);
  RunProgramOn(machine);
  Picture picture;
  RenderPicture(machine, picture);
  return picture;
}

// xdotool on one display: what it printed, a failed call failing the test.
struct XDoTool {
  std::string path;
  std::vector<std::string> environment;
  std::string operator()(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), path);
    Finished run = RunToEnd(arguments, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  // The window of the process once it is mapped, which is after the program's first picture;
  // empty after 60 s without.
  std::string MappedWindowOf(pid_t pid) const {
    Finished found = RunToEnd(
        {"/usr/bin/timeout", "60", path, "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)},
        environment);
    EXPECT_EQ(found.status, 0) << found.err;
    return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : "";
  }
  // Waits at most 30 s for the window's geometry to hold `expected`; the geometry seen last.
  std::string GeometryBecomes(const std::string& id, const std::string& expected) const {
    std::string geometry;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      geometry = (*this)({"getwindowgeometry", id});
      if (geometry.find(expected) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    return geometry;
  }
};

// A client of the X server that reads a window's pixels back.
class XClient {
 public:
  explicit XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    // A window not yet (or no longer) viewable is a failed read, not the end of the test binary.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Connected() const { return display_ != nullptr; }
  void Destroy(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }
  // Waits at most 30 s for the window to show the picture; empty on time, else what differed last.
  std::string Shows(unsigned long window, const Picture& picture, int width, int height, int left, int top) {
    std::string difference;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      difference = Difference(window, picture, width, height, left, top);
      if (difference.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    return difference;
  }
  // The type and the bytes of a property of the window; an empty type where it has none.
  std::pair<std::string, std::string> Property(unsigned long window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<std::string, std::string> property;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        type != None) {
      char* type_name = XGetAtomName(display_, type);
      property = {type_name, std::string(reinterpret_cast<char*>(data), count)};
      XFree(type_name);
    }
    if (data != nullptr) XFree(data);
    return property;
  }
  // The smallest size the window asks the window manager for; 0 x 0 where it asks none.
  std::pair<int, int> MinimumSize(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0) return {0, 0};
    return {hints.min_width, hints.min_height};
  }

  // Empty when the window shows `picture` twice its size from (left, top) and black around it;
  // else what differs.
  std::string Difference(unsigned long window, const Picture& picture, int width, int height, int left, int top) {
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return "the window cannot be read";
    int wrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= left && x < left + 2 * PictureWidth && y >= top && y < top + 2 * PictureHeight;
        const Rgb want = inside ? picture.At((x - left) / 2, (y - top) / 2) : Rgb{};
        const unsigned long expected = static_cast<unsigned long>(want.red) << 16 | want.green << 8 | want.blue;
        const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
        if (got == expected) continue;
        if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    XDestroyImage(image);
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ, the first at " + first;
  }

 private:
  Display* display_;
};

// The wheel and full screen in a real X server without a window manager, the window's pixels
// read back; Wayland named but not there, so the window opens on X11 after trying it.
TEST(WindowProgramTest, TheWheelScrollsAndFullScreenCoversTheDisplayWithoutAWindowManager) {
  if (LacksTools({"Xvfb", "xdotool"})) return;
  const std::optional<std::string> xdotool = FindTool("xdotool");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "WAYLAND_DISPLAY=magazin-nirgends",
                                        "SDL_VIDEODRIVER", WithoutLeakCheck()};
  const XDoTool xdo{*xdotool, x11};
  auto shows = [&](unsigned long window, const Picture& picture, int width, int height, int left, int top) {
    return client.Shows(window, picture, width, height, left, top);
  };
  auto geometry_becomes = [&](const std::string& id, const std::string& expected) {
    return xdo.GeometryBecomes(id, expected);
  };

  Child window({MAGAZIN_WINDOW_PROGRAM, Heft}, Environment(x11));
  ASSERT_TRUE(window.Started());
  const std::string id = xdo.MappedWindowOf(window.Pid());
  ASSERT_FALSE(id.empty());
  const unsigned long x_window = std::stoul(id);

  // The pointer to row 10, column 40; the first article opened.
  xdo({"mousemove", "--window", id, std::to_string(18 * 39 + 9), std::to_string(28 * 9 + 14)});
  xdo({"windowfocus", "--sync", id});
  xdo({"key", "Return"});
  EXPECT_EQ(shows(x_window, HeadlessPicture("move:10,40 Enter"), 1440, 800, 0, 0), "");
  // Two notches toward the end, one back: three lines a notch.
  xdo({"click", "--repeat", "2", "--delay", "50", "5"});
  xdo({"click", "4"});
  const Picture scrolled = HeadlessPicture("move:10,40 Enter Down Down Down Down Down Down Up Up Up");
  EXPECT_EQ(shows(x_window, scrolled, 1440, 800, 0, 0), "");
  // The help over the article, F1 or `?`; the wheel does nothing there, a key gives the article back.
  const Picture help = HeadlessPicture("move:10,40 Enter Down Down Down Down Down Down Up Up Up F1");
  for (const char* key : {"F1", "question"}) {
    SCOPED_TRACE(key);
    xdo({"key", key});
    EXPECT_EQ(shows(x_window, help, 1440, 800, 0, 0), "");
    xdo({"click", "5"});
    xdo({"key", "x"});
    EXPECT_EQ(shows(x_window, scrolled, 1440, 800, 0, 0), "");
  }

  // Full screen: the whole display, the picture twice its size in the middle; and back.
  xdo({"key", "F11"});
  const std::string full = geometry_becomes(id, "Geometry: 1920x1080");
  EXPECT_NE(full.find("Position: 0,0"), std::string::npos) << full;
  EXPECT_NE(full.find("Geometry: 1920x1080"), std::string::npos) << full;
  EXPECT_EQ(shows(x_window, scrolled, 1920, 1080, 240, 140), "");
  xdo({"key", "alt+Return"});
  const std::string back = geometry_becomes(id, "Geometry: 1440x800");
  EXPECT_NE(back.find("Geometry: 1440x800"), std::string::npos) << back;
  EXPECT_EQ(shows(x_window, scrolled, 1440, 800, 0, 0), "");

  AskToClose(server.Display(), std::stoul(id));
  EXPECT_EQ(window.Wait(60s), 0);
  EXPECT_EQ(window.Err(), "");
}

// The window asks for no less than the picture once and grows back to it where no window manager
// keeps to that; Ctrl+Plus, Ctrl+Minus and Ctrl+0 zoom by whole factors within the display, and
// the text those keys bring is not typed (here into the article's search prompt); WM_NAME is the
// title in Latin-1, _NET_WM_NAME in UTF-8.
TEST(WindowProgramTest, ZoomsByWholeFactorsKeepsToItsSmallestSizeAndNamesItselfInLatin1) {
  if (LacksTools({"Xvfb", "xdotool"})) return;
  const std::optional<std::string> xdotool = FindTool("xdotool");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", WithoutLeakCheck()};
  const XDoTool xdo{*xdotool, x11};

  Child window({MAGAZIN_WINDOW_PROGRAM, Heft}, Environment(x11));
  ASSERT_TRUE(window.Started());
  const std::string id = xdo.MappedWindowOf(window.Pid());
  ASSERT_FALSE(id.empty());
  const unsigned long x_window = std::stoul(id);

  EXPECT_EQ(client.MinimumSize(x_window), (std::pair{720, 400}));
  const std::pair<std::string, std::string> net_name = client.Property(x_window, "_NET_WM_NAME");
  EXPECT_EQ(net_name.first, "UTF8_STRING");
  ASSERT_NE(net_name.second.find("für Tüftler"), std::string::npos) << net_name.second;
  EXPECT_EQ(client.Property(x_window, "WM_NAME"), (std::pair<std::string, std::string>{"STRING", Latin1Title(net_name.second)}));

  // 80 % of 1920 x 1080 holds the picture twice; three times would not fit the display.
  EXPECT_NE(xdo.GeometryBecomes(id, "Geometry: 1440x800").find("Geometry: 1440x800"), std::string::npos);
  xdo({"mousemove", "--window", id, std::to_string(18 * 39 + 9), std::to_string(28 * 9 + 14)});
  xdo({"windowfocus", "--sync", id});
  xdo({"key", "Return", "slash"});
  const struct {
    const char* keys;
    const char* geometry;
  } steps[] = {
      {"ctrl+minus", "Geometry: 720x400"}, {"ctrl+minus", "Geometry: 720x400"}, {"ctrl+plus", "Geometry: 1440x800"},
      {"ctrl+plus", "Geometry: 1440x800"}, {"ctrl+KP_Subtract", "Geometry: 720x400"}, {"ctrl+0", "Geometry: 1440x800"},
  };
  for (const auto& step : steps) {
    xdo({"key", step.keys});
    const std::string geometry = xdo.GeometryBecomes(id, step.geometry);
    EXPECT_NE(geometry.find(step.geometry), std::string::npos) << step.keys << ": " << geometry;
  }
  EXPECT_EQ(client.Shows(x_window, HeadlessPicture("move:10,40 Enter /"), 1440, 800, 0, 0), "")
      << "the search prompt took a zoom key's text";
  xdo({"key", "Escape"});

  // Made smaller than the picture from outside, with no window manager to keep to the hints.
  xdo({"windowsize", id, "500", "300"});
  const std::string grown = xdo.GeometryBecomes(id, "Geometry: 720x400");
  EXPECT_NE(grown.find("Geometry: 720x400"), std::string::npos) << grown;

  AskToClose(server.Display(), std::stoul(id));
  EXPECT_EQ(window.Wait(60s), 0);
  EXPECT_EQ(window.Err(), "");
}

// --weiter in the window: closed by its close button while an article is paged, the next window
// opens on that page.
TEST(WindowProgramTest, WeiterOpensTheNextWindowWhereTheLastWasClosed) {
  if (LacksTools({"Xvfb", "xdotool"})) return;
  const std::optional<std::string> xdotool = FindTool("xdotool");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  std::string state = (std::filesystem::temp_directory_path() / "magazin-weiter-XXXXXX").string();
  ASSERT_NE(::mkdtemp(state.data()), nullptr);
  const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "XDG_STATE_HOME=" + state,
                                        WithoutLeakCheck()};
  const Picture paged = HeadlessPicture("move:10,40 Down Down Down Enter PgDn");
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "the window left" : "the next window");
    Child window({MAGAZIN_WINDOW_PROGRAM, "--weiter", Heft}, Environment(x11));
    ASSERT_TRUE(window.Started());
    Finished found = RunToEnd(
        {"/usr/bin/timeout", "60", *xdotool, "search", "--sync", "--onlyvisible", "--pid", std::to_string(window.Pid())},
        x11);
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string id = found.out.substr(0, found.out.find('\n'));
    RunToEnd({*xdotool, "mousemove", "--window", id, std::to_string(18 * 39 + 9), std::to_string(28 * 9 + 14)}, x11);
    if (first) {
      RunToEnd({*xdotool, "windowfocus", "--sync", id}, x11);
      RunToEnd({*xdotool, "key", "Down", "Down", "Down", "Return", "Next"}, x11);
    }
    std::string difference;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      difference = client.Difference(std::stoul(id), paged, 1440, 800, 0, 0);
      if (difference.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(difference, "");
    AskToClose(server.Display(), std::stoul(id));
    EXPECT_EQ(window.Wait(60s), 0);
    EXPECT_EQ(window.Err(), "");
  }
  std::filesystem::remove_all(state);
}

// However the display or the window goes, the reader ends in its own words: a display that went
// away with status 2 and one German line, a window destroyed from outside as a close, and a window
// forced past what it may draw shrinks to it and lives on.
TEST(WindowProgramTest, EndsInItsOwnWordsWhenTheDisplayOrTheWindowGoes) {
  if (LacksTools({"Xvfb", "xdotool"})) return;
  const std::optional<std::string> xdotool = FindTool("xdotool");
  Machine reference(MakeMachineConfig(Heft, "magazin", true));
  InputEvent esc;
  esc.key = OrdinaryKey(27);
  HeadlessHost leave({esc});
  reference.SetHost(&leave);
  ASSERT_EQ(RunProgramOn(reference), 0);
  const std::string title = ConsoleText(reference.ConsoleTranscript());

  enum class Way { DisplayEnds, DisplayKilled, WindowKilled, WindowDestroyed, ForcedHuge };
  struct Case {
    Way way;
    const char* name;
  };
  const Case cases[] = {
      {Way::DisplayEnds, "the X server ends"},
      {Way::DisplayKilled, "the X server killed"},
      {Way::WindowKilled, "xdotool windowkill"},
      {Way::WindowDestroyed, "XDestroyWindow from another client"},
      {Way::ForcedHuge, "resized to 32767 x 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", WithoutLeakCheck()};
    Child window({MAGAZIN_WINDOW_PROGRAM, Heft}, Environment(x11));
    ASSERT_TRUE(window.Started());
    Finished found = RunToEnd({"/usr/bin/timeout", "60", *xdotool, "search", "--sync", "--onlyvisible", "--pid",
                               std::to_string(window.Pid())},
                              x11);
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string id = found.out.substr(0, found.out.find('\n'));
    switch (c.way) {
      case Way::DisplayEnds:
        server.End();
        break;
      case Way::DisplayKilled:
        server.End(SIGKILL);
        break;
      case Way::WindowKilled:
        EXPECT_EQ(RunToEnd({*xdotool, "windowkill", id}, x11).status, 0);
        break;
      case Way::WindowDestroyed: {
        XClient client(server.Display());
        ASSERT_TRUE(client.Connected());
        client.Destroy(std::stoul(id));
        break;
      }
      case Way::ForcedHuge: {
        EXPECT_EQ(RunToEnd({*xdotool, "windowsize", id, "32767", "32767"}, x11).status, 0);
        std::string geometry;
        for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
          geometry = RunToEnd({*xdotool, "getwindowgeometry", id}, x11).out;
          if (geometry.find("Geometry: 8192x8192") != std::string::npos) break;
          std::this_thread::sleep_for(50ms);
        }
        EXPECT_NE(geometry.find("Geometry: 8192x8192"), std::string::npos) << geometry;
        // Still drawing: a key moves the selection, and the window lives to be closed.
        EXPECT_EQ(RunToEnd({*xdotool, "key", "--window", id, "Down"}, x11).status, 0);
        AskToClose(server.Display(), std::stoul(id));
        break;
      }
    }
    const bool display_gone = c.way == Way::DisplayEnds || c.way == Way::DisplayKilled;
    EXPECT_EQ(window.Wait(60s), display_gone ? 2 : 0);
    EXPECT_EQ(window.Out(), display_gone ? "" : title);
    const std::string lost = "magazin: Die Verbindung zur Anzeige " + server.Display() + " ist abgebrochen.\n";
    EXPECT_EQ(window.Err(), display_gone ? lost : "");
  }
}

}  // namespace
}  // namespace magazin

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

#include "host/headless/headless_host.h"
#include "host/screen_text.h"
#include "host/session.h"

extern char** environ;

namespace magazin {
namespace {

const std::string Klein = MAGAZIN_FIXTURES "/klein";
const std::string Heft = MAGAZIN_EXAMPLES "/heft";

using namespace std::chrono_literals;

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

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= directories.size();) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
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
  std::optional<int> Wait(std::chrono::milliseconds limit = 30s) {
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

TEST(WindowProgramTest, WithoutADisplayItSaysSo) {
  Finished run = RunToEnd({MAGAZIN_WINDOW_PROGRAM, Klein}, {"SDL_VIDEODRIVER=x11", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("magazin: Kein Fenster möglich", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "");
}

// An X server of its own, without a window manager, for as long as the object lives.
class XServer {
 public:
  XServer() {
    std::optional<std::string> xvfb = FindProgram("Xvfb");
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
  ~XServer() {
    if (server_ && server_->Started()) {
      ::kill(server_->Pid(), SIGTERM);
      server_->Wait(10s);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

TEST(WindowProgramTest, OpensAWindowOnARealXServerAndEndsWithTheTitle) {
  std::optional<std::string> xdotool = FindProgram("xdotool");
  if (!xdotool || !FindProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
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

  // Under the sanitizers the leak check is left to the tests that run in this process: at the
  // end of a real X11 run it reports what D-Bus and the X libraries SDL loads keep for good.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
  const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11",
                                        "ASAN_OPTIONS=" + asan_options};
  enum class End { CloseSymbol, Quit };
  for (End end : {End::CloseSymbol, End::Quit}) {
    SCOPED_TRACE(end == End::CloseSymbol ? "the close symbol clicked" : "a quit from outside");
    Child window({MAGAZIN_WINDOW_PROGRAM, Heft}, Environment(x11));
    ASSERT_TRUE(window.Started());
    // Waits until the window is mapped, which is after the program's first picture.
    Finished found = RunToEnd({"/usr/bin/timeout", "20", *xdotool, "search", "--sync", "--onlyvisible", "--pid",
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
      // SDL reports SIGTERM as a quit, just as it does a window closed by the window manager.
      ::kill(window.Pid(), SIGTERM);
    }
    EXPECT_EQ(window.Wait(20s), 0);
    EXPECT_EQ(window.Out(), title);
    EXPECT_EQ(window.Err(), "");
  }
}

}  // namespace
}  // namespace magazin

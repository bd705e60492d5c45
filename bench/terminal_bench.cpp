// The terminal host's costs: bytes the encoder writes for the reader's common steps, the time
// from a key to the new frame, and the CPU time of an idle reader.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session/session.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/screen_frame.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

constexpr int TerminalColumns = 100, TerminalRows = 32;

// Runs the program on the sample issue and keeps the frame the terminal would show at each
// wait, one scripted key a wait.
class FrameRecorder : public InputHost {
 public:
  explicit FrameRecorder(std::vector<KeyRead> keys, int columns = TerminalColumns, int rows = TerminalRows)
      : keys_(std::move(keys)), columns_(columns), rows_(rows) {}
  void Poll(Machine& machine, PollKind kind) override {
    if (kind != PollKind::Keyboard || !machine.keyboard.Empty()) return;
    frames.push_back(CaptureFrame(machine, columns_, rows_));
    if (next_ == keys_.size()) throw ProgramEnd{ExitLeft};
    machine.keyboard.Push(keys_[next_++]);
  }
  std::vector<ScreenFrame> frames;

 private:
  std::vector<KeyRead> keys_;
  int columns_, rows_;
  std::size_t next_ = 0;
};

// The frames of the menu, the menu after Down, the viewer, the viewer after PgDn, and after a Down
// there.
const std::vector<ScreenFrame>& Frames() {
  static const std::vector<ScreenFrame> frames = [] {
    Machine machine(MakeMachineConfig(MAGAZIN_EXAMPLES "/heft", "magazin", true));
    FrameRecorder recorder(
        {ExtendedKey(scan::Down), OrdinaryKey(key::Enter), ExtendedKey(scan::PageDown), ExtendedKey(scan::Down)});
    machine.SetHost(&recorder);
    RunProgramOn(machine);
    return recorder.frames;
  }();
  return frames;
}

TerminalCaps Caps(ColourDepth depth, bool scrolling = false) {
  TerminalCaps caps;
  caps.colours = depth;
  caps.synchronized_output = true;
  caps.scroll_region = caps.erase_background = scrolling;
  return caps;
}

void Encode(benchmark::State& state, int from, int to, bool scrolling = false) {
  const std::vector<ScreenFrame>& frames = Frames();
  const TerminalCaps caps = Caps(static_cast<ColourDepth>(state.range(0)), scrolling);
  const ScreenFrame* previous = from < 0 ? nullptr : &frames[static_cast<std::size_t>(from)];
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = EncodeFrame(previous, frames[static_cast<std::size_t>(to)], caps);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_MenuSelectionMove(benchmark::State& state) { Encode(state, 0, 1); }
void BM_ViewerPage(benchmark::State& state) { Encode(state, 2, 3); }
void BM_FullRedraw(benchmark::State& state) { Encode(state, -1, 0); }
// A Down in an article on a terminal that scrolls and erases in the background colour.
void BM_ViewerLine(benchmark::State& state) { Encode(state, 3, 4, true); }

// The reader's steady work on a key: 100 Downs in the sample issue's longest article (the course)
// at 80 x 28, each frame encoded after the one before it, as the terminal host does.
void BM_ArticleDowns(benchmark::State& state) {
  static const std::vector<ScreenFrame> frames = [] {
    Machine machine(MakeMachineConfig(MAGAZIN_EXAMPLES "/heft", "magazin", true));
    std::vector<KeyRead> keys(3, ExtendedKey(scan::Down));
    keys.push_back(OrdinaryKey(key::Enter));
    keys.insert(keys.end(), 100, ExtendedKey(scan::Down));
    FrameRecorder recorder(keys, ScreenColumns, ScreenRows);
    machine.SetHost(&recorder);
    RunProgramOn(machine);
    return std::vector<ScreenFrame>(recorder.frames.end() - 101, recorder.frames.end());
  }();
  const TerminalCaps caps = Caps(static_cast<ColourDepth>(state.range(0)), true);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::size_t n = 1; n < frames.size(); ++n) bytes += EncodeFrame(&frames[n - 1], frames[n], caps).size();
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(frames.size() - 1);
  state.counters["keys"] = benchmark::Counter(static_cast<double>(state.iterations() * (frames.size() - 1)),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArticleDowns)->DenseRange(0, 1)->ArgName("depth");

// Colour depths: 0 24-bit, 1 256 colours, 2 16 colours, 3 mono.
BENCHMARK(BM_MenuSelectionMove)->DenseRange(0, 3)->ArgName("depth");
BENCHMARK(BM_ViewerPage)->DenseRange(0, 3)->ArgName("depth");
BENCHMARK(BM_FullRedraw)->DenseRange(0, 3)->ArgName("depth");
BENCHMARK(BM_ViewerLine)->DenseRange(0, 1)->ArgName("depth");

// The real program on a pseudo-terminal, its output read as a terminal would.
class PtyProgram {
 public:
  PtyProgram() {
    winsize size{};
    size.ws_col = TerminalColumns;
    size.ws_row = TerminalRows;
    ::openpty(&master_, &slave_, nullptr, nullptr, &size);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::login_tty(slave_);
      char* argv[] = {const_cast<char*>(MAGAZIN_PROGRAM), const_cast<char*>(MAGAZIN_EXAMPLES "/heft"), nullptr};
      char* envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"), nullptr};
      ::execve(MAGAZIN_PROGRAM, argv, envp);
      ::_exit(127);
    }
    ReadUntil("Vorwort", std::chrono::seconds(5));
  }
  ~PtyProgram() {
    Send("\x1b");
    ReadFor(std::chrono::milliseconds(100));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(master_);
    ::close(slave_);
  }

  void Send(std::string_view bytes) { [[maybe_unused]] auto written = ::write(master_, bytes.data(), bytes.size()); }
  // Reads for as long as bytes keep coming within `quiet`; the number read.
  std::size_t ReadFor(std::chrono::milliseconds quiet) {
    std::size_t total = 0;
    char buffer[65536];
    for (pollfd ready{master_, POLLIN, 0}; ::poll(&ready, 1, static_cast<int>(quiet.count())) > 0;) {
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      total += static_cast<std::size_t>(count);
      output_.append(buffer, static_cast<std::size_t>(count));
    }
    return total;
  }
  void ReadUntil(std::string_view text, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      ReadFor(std::chrono::milliseconds(10));
    }
  }
  // Blocks until the first byte of an answer.
  bool WaitForOutput() {
    pollfd ready{master_, POLLIN, 0};
    return ::poll(&ready, 1, 5000) > 0;
  }
  // User and system CPU time of the program so far, in milliseconds.
  double CpuMs() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; fields >> field; ++number) {
      if (number == 14 || number == 15) ticks += std::stol(field);  // utime, stime
      if (number == 15) break;
    }
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  long ContextSwitches() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    long switches = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
        switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
    return switches;
  }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

// The time from a key written to the terminal to the first byte of the new frame.
void BM_KeyToFrame(benchmark::State& state) {
  PtyProgram program;
  program.ReadFor(std::chrono::milliseconds(50));
  bool down = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    program.Send(down ? "\x1b[B" : "\x1b[A");
    program.WaitForOutput();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    program.ReadFor(std::chrono::milliseconds(2));
    down = !down;
  }
}
BENCHMARK(BM_KeyToFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// An idle reader for five seconds: the CPU time it used and how often it was scheduled.
void BM_IdleFiveSeconds(benchmark::State& state) {
  PtyProgram program;
  program.ReadFor(std::chrono::milliseconds(200));
  double cpu_ms = 0;
  long switches = 0;
  for (auto _ : state) {
    const double cpu_before = program.CpuMs();
    const long switches_before = program.ContextSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    cpu_ms = program.CpuMs() - cpu_before;
    switches = program.ContextSwitches() - switches_before;
  }
  state.counters["cpu_ms"] = cpu_ms;
  state.counters["context_switches"] = static_cast<double>(switches);
}
BENCHMARK(BM_IdleFiveSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace magazin

BENCHMARK_MAIN();

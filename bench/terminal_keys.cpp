// A key in the terminal against less: 1000 Downs typed one at a time into an article of some
// 1300 lines, the reader and `less -R` each in a pseudo-terminal of 80 x 28. Measured: the
// processor time the Downs cost (a run with them less a run without, best of three) and the time
// from a key written to the last byte of its answer (median). Goals: processor time within 2x of
// less's, key to last byte within 1.5x.
//
// Usage: terminal_keys [PROGRAM]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "article_text.h"
#include "platform/video_memory.h"
#include "pty_run.h"

namespace {

constexpr int Keys = 1000;
constexpr int Runs = 3;
// Quiet this long after a key: its answer is complete.
constexpr std::chrono::milliseconds Quiet{4};

struct Figures {
  double cpu_ms = 0;      // the Downs' processor time
  double latency_us = 0;  // key to last byte, median
};

// One run: started, the article open, `keys` Downs one at a time, ended. The processor time of
// the whole run, and each key's time to its last byte.
double Run(const std::vector<std::string>& argv, bool open_entry, int keys, std::vector<double>& latencies_us) {
  bench::PtyRun run(argv, bench::PtyEnvironment(), magazin::ScreenColumns, magazin::ScreenRows);
  run.Settle();
  if (open_entry) run.Send("\r");
  for (int n = 0; n < keys; ++n) {
    const std::string down(run.Down());
    const auto sent = std::chrono::steady_clock::now();
    auto last = sent;
    run.Write(down);
    run.Settle(Quiet, &last);
    latencies_us.push_back(std::chrono::duration<double, std::micro>(last - sent).count());
  }
  return run.End();
}

Figures Measure(const std::vector<std::string>& argv, bool open_entry) {
  Figures figures;
  double best = 1e300;
  std::vector<double> latencies;
  for (int n = 0; n < Runs; ++n) {
    std::vector<double> none;
    const double without = Run(argv, open_entry, 0, none);
    const double with = Run(argv, open_entry, Keys, latencies);
    best = std::min(best, with - without);
  }
  std::sort(latencies.begin(), latencies.end());
  figures.cpu_ms = best;
  figures.latency_us = latencies[latencies.size() / 2];
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : MAGAZIN_PROGRAM;
  if (!std::filesystem::exists("/usr/bin/less")) {
    std::fprintf(stderr, "terminal_keys: /usr/bin/less fehlt (Debian-Paket less)\n");
    return 2;
  }
  const bench::LongIssue issue("terminal_keys");
  const Figures ours = Measure({program, issue.Directory()}, true);
  const Figures less = Measure({"/usr/bin/less", "-R", issue.LessText()}, false);

  std::printf("%d Downs einzeln in %d x %d, TERM=xterm-256color\n\n", Keys, magazin::ScreenColumns,
              magazin::ScreenRows);
  std::printf("%-32s %10s %10s %7s %6s\n", "", "magazin", "less -R", "Faktor", "Ziel");
  auto row = [](const char* what, double ours_figure, double theirs, double goal) {
    const double factor = ours_figure / theirs;
    std::printf("%-32s %10.1f %10.1f %7.2f %6.1f  %s\n", what, ours_figure, theirs, factor, goal,
                factor <= goal ? "erreicht" : "verfehlt");
  };
  row("Prozessorzeit, ms", ours.cpu_ms, less.cpu_ms, 2.0);
  row("Taste bis letztes Byte, µs", ours.latency_us, less.latency_us, 1.5);
  return 0;
}

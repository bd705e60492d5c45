// The volume behind DOS on very large issue directories: 60,000 and 200,000 files, 100 of them
// in the contents file. The start-up against listing the directory with `ls -f` (goal: at most
// 1.5 times; each name's kind comes from the directory read itself), and opening an article.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/start_up.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int Files = 200000;  // of the issue the articles are opened from
constexpr int Entries = 100;

std::string ArticleName(int number) { return "A" + std::to_string(number) + ".TXT"; }

// Made once and kept in /tmp for later runs: making 200,000 files takes longer than all the
// benchmarks together. A marker written last says the directory is whole.
fs::path LargeIssue(int files = Files) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(files); found != made.end()) return found->second;
  const fs::path issue = [files] {
    const fs::path path =
        fs::temp_directory_path() / (files == Files ? "magazin-volume-bench" : "magazin-volume-bench-" + std::to_string(files));
    const fs::path whole = path / ".whole";
    if (fs::exists(whole)) return path;
    fs::remove_all(path);
    fs::create_directories(path);
    std::string contents = "Heft mit " + std::to_string(files) + " Dateien\r\n";
    for (int i = 1; i <= Entries; ++i) {
      contents += ArticleName(i * (files / Entries)) + " Artikel Nummer " + std::to_string(i) + "\r\n";
    }
    std::ofstream(path / "MAGAZIN.INI", std::ios::binary) << contents;
    std::ofstream(path / "FILE_ID.DIZ", std::ios::binary) << "Sehr viele Dateien\r\n";
    const std::string article = "Eine Zeile.\r\nNoch eine.\r\n";
    for (int i = 1; i <= files; ++i) {
      const std::string name = (path / ArticleName(i)).string();
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, article.data(), article.size()) != static_cast<ssize_t>(article.size())) std::abort();
      ::close(fd);
    }
    std::ofstream(whole) << "";
    return path;
  }();
  made[files] = issue;
  return issue;
}

void Run(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  }
}

// What the start-up is measured against: the directory listed once, unsorted, by a process.
void BM_LsF(benchmark::State& state) {
  Run(state, "ls -f " + LargeIssue(static_cast<int>(state.range(0))).string() + " > /dev/null");
}
BENCHMARK(BM_LsF)->Arg(60000)->Arg(Files)->Unit(benchmark::kMillisecond);

// The real program, headless, from its start to the menu's first wait, where it ends.
void BM_ProgramStartUp(benchmark::State& state) {
  Run(state, std::string(MAGAZIN_PROGRAM) + " --headless " + LargeIssue(static_cast<int>(state.range(0))).string() +
                 " > /dev/null");
}
BENCHMARK(BM_ProgramStartUp)->Arg(60000)->Arg(Files)->Unit(benchmark::kMillisecond);

// The same in this process: a new machine on the directory up to the menu's first wait.
void BM_StartUpToFirstWait(benchmark::State& state) { StartUpToFirstWait(state, LargeIssue()); }
BENCHMARK(BM_StartUpToFirstWait)->Unit(benchmark::kMillisecond);

// One article opened after the start-up, up to its first wait: the listing is kept, so this is
// a lookup and the article's own lines.
void BM_OpenArticle(benchmark::State& state) {
  StoppingPc pc(ConfigFor(LargeIssue()));
  if (!pc.StartUp()) state.SkipWithError("the start-up did not reach the menu");
  int number = 0;
  for (auto _ : state) {
    // A different article each time, all of them among the 200,000.
    pc.Show(ArticleName((number++ % Entries + 1) * (Files / Entries) - 7));
  }
}
BENCHMARK(BM_OpenArticle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace magazin

BENCHMARK_MAIN();

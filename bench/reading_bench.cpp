// Reading benchmarks: the line reader against a plain buffered read, loading an article, and the
// start-up to the first wait for input, of the sample issue and of a generated 100-entry issue.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/start_up.h"
#include "program/core/program_state.h"
#include "platform/text_file.h"
#include "volume/directory_volume.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using namespace bench;

// A directory under the system's temporary folder for the files the benchmarks read.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "magazin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  fs::path path_;
};

const Scratch& Files() {
  static const Scratch scratch;
  return scratch;
}

constexpr std::size_t ReadBytes = 64 << 20;

// 64 MiB of article text: lines of 0 to 75 characters, CR LF.
const fs::path& ArticleText() {
  static const fs::path path = [] {
    std::mt19937 random(12);
    std::string text;
    text.reserve(ReadBytes + 100);
    while (text.size() < ReadBytes) {
      std::size_t length = random() % 76;
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
      text += "\r\n";
    }
    return Files().Write("article.txt", text);
  }();
  return path;
}

// 64 MiB of the sample issue's articles, over and over.
const fs::path& SampleText() {
  static const fs::path path = [] {
    std::string articles;
    for (const auto& entry : fs::directory_iterator(fs::path(MAGAZIN_EXAMPLES) / "heft")) {
      if (entry.path().extension() != ".TXT") continue;
      std::ifstream file(entry.path(), std::ios::binary);
      articles.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string text;
    text.reserve(ReadBytes + articles.size());
    while (text.size() < ReadBytes) text += articles;
    return Files().Write("sample.txt", text);
  }();
  return path;
}

// 64 MiB in one line.
const fs::path& OneLongLine() {
  static const fs::path path = Files().Write("long.txt", std::string(ReadBytes, 'x'));
  return path;
}

// The inputs by number: 0 generated article text, 1 the sample issue's text, 2 one long line.
const fs::path& Input(std::int64_t which) {
  return which == 0 ? ArticleText() : which == 1 ? SampleText() : OneLongLine();
}

int OpenOrDie(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  return fd;
}

// The yardstick: read(2) into a 64 KiB buffer and count the carriage returns.
void BM_PlainBufferedRead(benchmark::State& state) {
  const fs::path& path = Input(state.range(0));
  std::vector<char> buffer(64 * 1024);
  std::size_t bytes = 0;
  for (auto _ : state) {
    int fd = OpenOrDie(path);
    std::size_t line_ends = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
      bytes += static_cast<std::size_t>(got);
      const char* at = buffer.data();
      const char* end = at + got;
      while ((at = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr) {
        ++line_ends;
        ++at;
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(line_ends);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainBufferedRead)->DenseRange(0, 2)->ArgNames({"input"});

// The text file reader, each line kept to the viewer's 76 characters: as it hands lines out,
// and copied out into a string as the run-time's line read does.
template <typename Line>
void ReadLinesInto(benchmark::State& state) {
  const fs::path& path = Input(state.range(0));
  const auto size = static_cast<std::int64_t>(fs::file_size(path));
  Line line;
  for (auto _ : state) {
    DirectoryVolume volume(path.parent_path().string());
    int error = 0;
    TextFile file(volume.Open({path.filename().string()}, error));
    if (error != 0) std::abort();
    std::size_t lines = 0;
    while (!file.AtEnd()) {
      file.ReadLine(line, ArticleWidth);
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(size * static_cast<std::int64_t>(state.iterations()));
}
void BM_ReadLines(benchmark::State& state) { ReadLinesInto<std::string_view>(state); }
BENCHMARK(BM_ReadLines)->DenseRange(0, 2)->ArgNames({"input"});

void BM_ReadLinesCopied(benchmark::State& state) { ReadLinesInto<std::string>(state); }
BENCHMARK(BM_ReadLinesCopied)->DenseRange(0, 2)->ArgNames({"input"});

// An article of 2500 lines, of which the viewer loads 2000, shown up to its first wait.
void BM_LoadArticle(benchmark::State& state) {
  static const fs::path issue = [] {
    std::string text;
    for (int i = 1; i <= 2500; ++i) {
      text += "Zeile " + std::to_string(i) + " eines langen Artikels, mit allem, was eine Zeile so hat.\r\n";
    }
    Files().Write("artikel/LANG.TXT", text);
    return Files().Path() / "artikel";
  }();
  StoppingPc pc(ConfigFor(issue));
  for (auto _ : state) pc.Show("LANG.TXT");
}
BENCHMARK(BM_LoadArticle)->Unit(benchmark::kMicrosecond);

void BM_StartUpSampleIssue(benchmark::State& state) { StartUpToFirstWait(state, fs::path(MAGAZIN_EXAMPLES) / "heft"); }
BENCHMARK(BM_StartUpSampleIssue)->Unit(benchmark::kMicrosecond);

void BM_StartUpHundredEntries(benchmark::State& state) {
  static const fs::path issue = [] {
    std::string contents = "Heft mit hundert Artikeln\r\n";
    for (int i = 1; i <= 100; ++i) {
      std::string name = "ART" + std::to_string(i) + ".TXT";
      contents += name + " Artikel Nummer " + std::to_string(i) + "\r\n";
      Files().Write("hundert/" + name, "Eine Zeile.\r\n");
    }
    Files().Write("hundert/MAGAZIN.INI", contents);
    std::string file_id;
    for (int i = 1; i <= 25; ++i) file_id += "Beschreibung, Zeile " + std::to_string(i) + "\r\n";
    Files().Write("hundert/FILE_ID.DIZ", file_id);
    return Files().Path() / "hundert";
  }();
  StartUpToFirstWait(state, issue);
}
BENCHMARK(BM_StartUpHundredEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace magazin

BENCHMARK_MAIN();

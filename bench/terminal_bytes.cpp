// Bytes on the terminal: the reader and `less -R` on the same article, each in a pseudo-terminal
// of 80 x 28, for the first screen, a one-line scroll and a page; printed as a table beside the
// goals (a scroll at most 2x less's bytes, a page at most less's bytes per line shown, the first
// screen at most 2.5x less's).
//
// Usage: terminal_bytes [PROGRAM [ISSUE_DIRECTORY]]
// The article is the longest of the issue (KURS.TXT in the sample issue); less gets its lines as
// the reader shows them: cut to the viewer's width, each code as the reader's UTF-8 stand-in.
// Keys go in as a terminal sends them: Down as SS3 B where the program turned on application
// cursor keys (less does), and less echoes a key's bytes in its prompt as it reads them.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "program/display/stand_ins.h"
#include "platform/video_memory.h"
#include "program/viewer/show_article.h"

namespace {

constexpr int Columns = magazin::ScreenColumns, Rows = magazin::ScreenRows;
constexpr int Scrolls = 10;  // one-line scrolls measured, over the same article lines for both
constexpr int Pages = 3;     // pages measured after them

// less shows the article on every row but its prompt's, the reader on its viewer's rows: the
// reader scrolls by the difference first, so that the scrolls measured bring the same lines.
constexpr int LessLines = Rows - 1;
static_assert(LessLines >= magazin::ViewerRows);

// One program on a pseudo-terminal of its own, its output counted.
class PtyRun {
 public:
  PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    winsize size{};
    size.ws_col = Columns;
    size.ws_row = Rows;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(2);
    }
    if (pid_ == 0) {
      std::vector<char*> args, envp;
      for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
      for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
      args.push_back(nullptr);
      envp.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // The bytes written from now until the program has been quiet for a while.
  std::size_t Settle() {
    std::size_t total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[65536];
    for (pollfd ready{master_, POLLIN, 0};
         ::poll(&ready, 1, 300) > 0 && std::chrono::steady_clock::now() < deadline;) {
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      total += static_cast<std::size_t>(count);
      output_.append(buffer, static_cast<std::size_t>(count));
    }
    return total;
  }
  std::size_t Send(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
    return Settle();
  }
  // Down as the terminal sends it: SS3 B in application cursor mode (DECCKM), else CSI B.
  std::size_t SendDown() {
    const std::size_t on = output_.rfind("\x1b[?1h"), off = output_.rfind("\x1b[?1l");
    const bool application = on != std::string::npos && (off == std::string::npos || off < on);
    return Send(application ? "\x1bOB" : "\x1b[B");
  }
  std::size_t SendPageDown() { return Send("\x1b[6~"); }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

struct Figures {
  std::size_t first_screen = 0, scrolls = 0, pages = 0;
  int page_lines = 0;  // the article's lines on the screen after each page, all pages together
  double Scroll() const { return static_cast<double>(scrolls) / Scrolls; }
  double PerLine() const { return static_cast<double>(pages) / page_lines; }
};

std::vector<std::string> ContentsEntries(const std::filesystem::path& issue) {
  std::ifstream contents(issue / "MAGAZIN.INI", std::ios::binary);
  std::vector<std::string> names;
  std::string line;
  std::getline(contents, line);  // the title
  while (std::getline(contents, line)) {
    const std::string name = line.substr(0, line.find_first_of(" \t\r"));
    if (!name.empty() && name != "-") names.push_back(name);
  }
  return names;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The article as UTF-8 text, as the reader shows its lines.
std::string ArticleText(const std::string& bytes) {
  std::string text, line;
  auto finish = [&] {
    if (line.size() > magazin::ArticleWidth) line.resize(magazin::ArticleWidth);
    for (char c : line) text += magazin::StandIn(static_cast<std::uint8_t>(c));
    text += '\n';
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\n') {
      finish();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) finish();
  return text;
}

std::vector<std::string> Environment(const std::vector<std::string>& more) {
  // The same terminal for both, and nothing of the caller's settings for less.
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
                                          "LESSHISTFILE=-", "HOME=/nonexistent"};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

Figures MeasureReader(const std::string& program, const std::string& issue, std::size_t entry,
                      const std::vector<std::string>& environment) {
  PtyRun run({program, issue}, Environment(environment));
  Figures figures;
  figures.first_screen = run.Settle();
  for (std::size_t n = 0; n < entry; ++n) run.SendDown();
  run.Send("\r");
  for (int n = magazin::ViewerRows; n < LessLines; ++n) run.SendDown();
  for (int n = 0; n < Scrolls; ++n) figures.scrolls += run.SendDown();
  for (int n = 0; n < Pages; ++n) figures.pages += run.SendPageDown();
  figures.page_lines = Pages * magazin::ViewerRows;
  return figures;
}

Figures MeasureLess(const std::string& article) {
  PtyRun run({"/usr/bin/less", "-R", article}, Environment({}));
  Figures figures;
  figures.first_screen = run.Settle();
  for (int n = 0; n < Scrolls; ++n) figures.scrolls += run.SendDown();
  for (int n = 0; n < Pages; ++n) figures.pages += run.SendPageDown();
  figures.page_lines = Pages * LessLines;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : MAGAZIN_PROGRAM;
  const std::filesystem::path issue = argc > 2 ? argv[2] : MAGAZIN_EXAMPLES "/heft";
  if (!std::filesystem::exists("/usr/bin/less")) {
    std::fprintf(stderr, "terminal_bytes: /usr/bin/less fehlt (Debian-Paket less)\n");
    return 2;
  }
  const std::vector<std::string> entries = ContentsEntries(issue);
  std::size_t entry = entries.size();
  std::size_t most_lines = 0;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    if (!std::filesystem::exists(issue / entries[n])) continue;
    const std::size_t lines = LineCount(Slurp(issue / entries[n]));
    if (lines > most_lines) {
      most_lines = lines;
      entry = n;
    }
  }
  const std::size_t needed = LessLines + Scrolls + Pages * LessLines;
  if (entry == entries.size() || most_lines < needed) {
    std::fprintf(stderr, "terminal_bytes: kein Artikel mit %zu Zeilen in %s\n", needed, issue.c_str());
    return 2;
  }
  const std::filesystem::path article =
      std::filesystem::temp_directory_path() / ("terminal_bytes_" + std::to_string(::getpid()) + ".txt");
  std::ofstream(article, std::ios::binary) << ArticleText(Slurp(issue / entries[entry]));
  const Figures indexed = MeasureReader(program, issue.string(), entry, {});
  const Figures direct = MeasureReader(program, issue.string(), entry, {"COLORTERM=truecolor"});
  const Figures less = MeasureLess(article.string());
  std::filesystem::remove(article);

  std::printf("%s in %d x %d, TERM=xterm-256color; magazin mit 256 Farben und mit COLORTERM=truecolor\n\n",
              entries[entry].c_str(), Columns, Rows);
  std::printf("%-30s %8s %8s %8s %13s %6s\n", "Bytes", "256", "24 Bit", "less -R", "Faktor", "Ziel");
  auto row = [](const char* what, double ours, double ours_direct, double theirs, double goal) {
    const double factor = ours / theirs, factor_direct = ours_direct / theirs;
    std::printf("%-30s %8.0f %8.0f %8.0f %6.2f %6.2f %6.1f  %s\n", what, ours, ours_direct, theirs, factor,
                factor_direct, goal, factor <= goal && factor_direct <= goal ? "erreicht" : "verfehlt");
  };
  row("erster Bildschirm", static_cast<double>(indexed.first_screen), static_cast<double>(direct.first_screen),
      static_cast<double>(less.first_screen), 2.5);
  row("eine Zeile (Down), Mittel", indexed.Scroll(), direct.Scroll(), less.Scroll(), 2.0);
  row("Seite (PgDn), je gezeigte Zeile", indexed.PerLine(), direct.PerLine(), less.PerLine(), 1.0);
  std::printf("\nEine Zeile: Mittel aus %d Schritten über dieselben Zeilen des Artikels.\n", Scrolls);
  std::printf("Seite: %d Seiten hintereinander; magazin zeigt je Seite %d Zeilen, davon %d neu, less %d.\n",
              Pages, magazin::ViewerRows, magazin::PageStep, LessLines);
  std::printf("Je neue Zeile: magazin %.1f (256) und %.1f (24 Bit), less %.1f.\n",
              static_cast<double>(indexed.pages) / (Pages * magazin::PageStep),
              static_cast<double>(direct.pages) / (Pages * magazin::PageStep), less.PerLine());
  return 0;
}

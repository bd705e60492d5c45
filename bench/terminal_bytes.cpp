// Bytes on the terminal: the reader and `less -R` on the same article, each in a pseudo-terminal
// of 80 x 24, 80 x 28, 120 x 40 and 200 x 60, the reader in 256 colours and in 24-bit colour;
// printed as a table beside the goals: the first Down after opening, a Down, a held key (50
// Downs at once) each at most 2x less's bytes, a page at most 1.2x less's per new line, the first
// screen at most 2.5x.
//
// Usage: terminal_bytes [PROGRAM]
// The article is the sample issue's course eight times over, in an issue of its own; less gets
// its lines as the reader shows them: cut to the viewer's width, each code as the reader's UTF-8
// stand-in, starting so that its first Down brings the line the reader's first Down brings.
// Keys go in as a terminal sends them: Down as SS3 B where the program turned on application
// cursor keys (less does), and less echoes a key's bytes in its prompt as it reads them.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "article_text.h"
#include "program/viewer/show_article.h"
#include "pty_run.h"

namespace {

constexpr int Scrolls = 10;  // one-line scrolls measured, over the same article lines for both
constexpr int Held = 50;     // Downs written at once, as a held key's repeats pile up
constexpr int Pages = 3;     // pages measured after them

struct Size {
  int columns, rows;
};
constexpr Size Sizes[] = {{80, 24}, {80, 28}, {120, 40}, {200, 60}};

struct Figures {
  std::size_t first_screen = 0, first_down = 0, scrolls = 0, held = 0, pages = 0;
  int new_lines = 0;  // the article's lines that the pages brought, all pages together
  double Scroll() const { return static_cast<double>(scrolls) / Scrolls; }
  double HeldKey() const { return static_cast<double>(held) / Held; }
  double PerNewLine() const { return static_cast<double>(pages) / new_lines; }
};

// The article's lines a terminal of this size shows: less on every row but its prompt's, the
// reader on its viewer's rows, or those of them its window holds.
int LessLines(Size size) { return size.rows - 1; }
int ReaderLines(Size size) { return std::min(magazin::ViewerRows, size.rows); }

void Measure(bench::PtyRun& run, Figures& figures) {
  figures.first_down = run.SendDown();
  for (int n = 0; n < Scrolls; ++n) figures.scrolls += run.SendDown();
  std::string held;
  for (int n = 0; n < Held; ++n) held += run.Down();
  figures.held = run.Send(held);
  for (int n = 0; n < Pages; ++n) figures.pages += run.SendPageDown();
}

Figures MeasureReader(const std::string& program, const std::string& issue, Size size,
                      const std::vector<std::string>& environment) {
  bench::PtyRun run({program, issue}, bench::PtyEnvironment(environment), size.columns, size.rows);
  Figures figures;
  figures.first_screen = run.Settle();
  run.Send("\r");
  Measure(run, figures);
  figures.new_lines = Pages * magazin::PageStep;
  return figures;
}

Figures MeasureLess(const std::string& article, Size size) {
  bench::PtyRun run({"/usr/bin/less", "-R", article}, bench::PtyEnvironment(), size.columns, size.rows);
  Figures figures;
  figures.first_screen = run.Settle();
  Measure(run, figures);
  figures.new_lines = Pages * LessLines(size);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : MAGAZIN_PROGRAM;
  if (!std::filesystem::exists("/usr/bin/less")) {
    std::fprintf(stderr, "terminal_bytes: /usr/bin/less fehlt (Debian-Paket less)\n");
    return 2;
  }
  std::printf("Der Kurs des Beispielhefts achtmal, TERM=xterm-256color; magazin mit 256 Farben und mit "
              "COLORTERM=truecolor\n");
  bool all_met = true;
  for (const Size size : Sizes) {
    // less's first Down brings the line the reader's does: its text starts as many lines later as
    // it shows more.
    const bench::LongIssue issue("terminal_bytes", ReaderLines(size) - LessLines(size));
    const Figures indexed = MeasureReader(program, issue.Directory(), size, {});
    const Figures direct = MeasureReader(program, issue.Directory(), size, {"COLORTERM=truecolor"});
    const Figures less = MeasureLess(issue.LessText(), size);
    std::printf("\n%d x %d\n", size.columns, size.rows);
    std::printf("%-34s %8s %8s %8s %13s %6s\n", "Bytes", "256", "24 Bit", "less -R", "Faktor", "Ziel");
    // A row of figures beside its goal.
    auto row = [&all_met](const char* what, double ours, double ours_direct, double theirs, double goal) {
      const double factor = ours / theirs, factor_direct = ours_direct / theirs;
      const bool met = factor <= goal && factor_direct <= goal;
      all_met = all_met && met;
      std::printf("%-34s %8.0f %8.0f %8.0f %6.2f %6.2f %6.1f  %s\n", what, ours, ours_direct, theirs, factor,
                  factor_direct, goal, met ? "erreicht" : "verfehlt");
    };
    row("erster Bildschirm", static_cast<double>(indexed.first_screen), static_cast<double>(direct.first_screen),
        static_cast<double>(less.first_screen), 2.5);
    row("erstes Down nach dem Öffnen", static_cast<double>(indexed.first_down),
        static_cast<double>(direct.first_down), static_cast<double>(less.first_down), 2.0);
    row("eine Zeile (Down), Mittel", indexed.Scroll(), direct.Scroll(), less.Scroll(), 2.0);
    row("gehaltene Taste, je Down", indexed.HeldKey(), direct.HeldKey(), less.HeldKey(), 2.0);
    row("Seite (PgDn), je neue Zeile", indexed.PerNewLine(), direct.PerNewLine(), less.PerNewLine(), 1.2);
  }
  std::printf("\nEine Zeile: Mittel aus %d Schritten über dieselben Zeilen des Artikels; gehaltene Taste: %d Downs "
              "auf einmal.\nSeite: %d Seiten hintereinander; magazin bringt je Seite %d neue Zeilen, less eine "
              "Bildschirmhöhe weniger eine.\n",
              Scrolls, Held, Pages, magazin::PageStep);
  return all_met ? 0 : 1;
}

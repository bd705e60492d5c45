// The one run every host goes through: its statuses, the host put back, what is printed.
#include "session/session.h"

#include <filesystem>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

// Checks a run from two sides. The first tests call RunSession in this process, mostly with a host
// whose first poll throws, and count through pointers into an Outcome how often it was restored
// and asked to write its end. The later ones start the built program with arguments, an input
// script and an environment, and compare its status and what it printed, where the locale or the
// name it is started by can decide the result.
const std::string Klein = MAGAZIN_FIXTURES "/klein";

// A host that ends the run at its first poll, in the way it is given, and notes what the session
// asked of it.
struct EndingHost : SessionHost {
  explicit EndingHost(std::function<void()> end) : end_(std::move(end)) {}
  // The given function throws, so the poll does not return and the exception carries the end out
  // to RunSession.
  void Poll(Machine&, PollKind) override { end_(); }
  void Restore() override { ++*restored; }
  bool WriteEnd(const Machine&) override {
    ++*written;
    return write_succeeds;
  }
  std::function<void()> end_;
  // The counters lie with the caller, since the host is handed over to the session and may be gone
  // when they are read. Both must be set before the run: Restore and WriteEnd follow them without
  // a check.
  int* restored = nullptr;
  int* written = nullptr;
  bool write_succeeds = true;
};

struct Outcome {
  int status = -1;
  int restored = 0, written = 0;
  std::string out, err;
};

// Standard output and error are captured from before the host is opened until RunSession has
// returned, so messages about the opening and about the end both land in the outcome.
Outcome RunEnding(const std::string& issue, std::function<void()> end, bool write_succeeds = true) {
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The callback gives a host or, as a string, the reason why there is none; here it is a host,
  // wired to this outcome before it is handed over.
  outcome.status = RunSession({issue, "magazin", true}, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    auto host = std::make_unique<EndingHost>(end);
    host->restored = &outcome.restored;
    host->written = &outcome.written;
    host->write_succeeds = write_succeeds;
    return std::unique_ptr<SessionHost>(std::move(host));
  });
  outcome.out = ::testing::internal::GetCapturedStdout();
  outcome.err = ::testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(SessionTest, EveryEndRestoresTheHostOnceAndGivesItsStatus) {
  struct Case {
    const char* what;
    std::function<void()> end;
    bool write_succeeds;
    int status, written;
    const char* err;
  };
  // A ProgramEnd has the host write its end; after the other exceptions that step is left out and
  // a message goes to standard error. A failed write turns the status 0 into ExitUsage.
  const Case cases[] = {
      {"the program's own end", [] { throw ProgramEnd{ExitLeft}; }, true, 0, 1, ""},
      {"an end the host could not write", [] { throw ProgramEnd{ExitLeft}; }, false, ExitUsage, 1, ""},
      {"Ctrl-C", [] { throw ProgramEnd{130}; }, true, 130, 1, ""},
      {"out of memory", [] { throw std::bad_alloc(); }, true, ExitInternalError, 0, "magazin: Interner Fehler: std::bad_alloc\n"},
      {"a fault of the host's", [] { throw std::runtime_error("kaputt"); }, true, ExitInternalError, 0,
       "magazin: Interner Fehler: kaputt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = RunEnding(Klein, c.end, c.write_succeeds);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.restored, 1);
    EXPECT_EQ(outcome.written, c.written);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");  // the program printed nothing before its first wait
  }
}

TEST(SessionTest, AMissingIssueDirectoryOpensNoHost) {
  // Set by the callback, so it shows that the directory is checked before a host is asked for.
  bool opened = false;
  ::testing::internal::CaptureStderr();
  const int status = RunSession({Klein + "/fehlt", "magazin", true}, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    opened = true;
    return std::string("nie");
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "magazin: Das Heftverzeichnis " + Klein + "/fehlt gibt es nicht.\n");
  EXPECT_EQ(status, ExitUsage);
  EXPECT_FALSE(opened);
}

TEST(SessionTest, AHostThatCannotOpenIsAWrongCall) {
  ::testing::internal::CaptureStderr();
  const int status = RunSession({Klein, "magazin", true}, []() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    return std::string("Kein Terminal.");
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "magazin: Kein Terminal.\n");
  EXPECT_EQ(status, ExitUsage);
}

// The exit line, the program's messages and the reader's own in the locale's character set.
TEST(SessionTest, WhatIsPrintedIsInTheLocalesCharacterSet) {
  // A contents file without text ends the program with its own error 62, and the hint after it has
  // an umlaut, so one run shows both kinds of message.
  testing::TempDirectory blank;
  blank.Write("MAGAZIN.INI", "\r\n\r\n");
  struct Case {
    const char* locale;  // LC_ALL, LC_CTYPE, LANG
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"LC_ALL=C.UTF-8", true},
      {"LC_ALL=C", false},
      {"LC_ALL=POSIX", false},
      {"LC_CTYPE=C.UTF-8", true},
      {"LANG=C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    std::vector<std::string> environment;
    // The inherited locale variables are taken out first, or an LC_ALL from outside would win over
    // the LANG or LC_CTYPE under test.
    for (const std::string& variable : testing::Utf8Environment()) {
      if (!variable.starts_with("LC_") && !variable.starts_with("LANG=")) environment.push_back(variable);
    }
    environment.emplace_back(c.locale);
    const testing::ProgramRun left = testing::RunProgram({"--headless", "--input", "Esc", MAGAZIN_EXAMPLES "/heft"},
                                                         MAGAZIN_PROGRAM, environment);
    EXPECT_EQ(left.out, c.utf8 ? "Sektorbote 4/94 - Das Diskmagazin für Tüftler\n"
                               : "Sektorbote 4/94 - Das Diskmagazin fuer Tueftler\n");
    const testing::ProgramRun faulty =
        testing::RunProgram({"--headless", blank.Path().string()}, MAGAZIN_PROGRAM, environment);
    EXPECT_EQ(faulty.err, std::string("Error 62 at pgm-ctr: 1210\nmagazin: MAGAZIN.INI ") +
                              (c.utf8 ? "enthält" : "enthaelt") + " nur leere Zeilen: es fehlt der Titel des Hefts\n");
    const testing::ProgramRun help = testing::RunProgram({"--help"}, MAGAZIN_PROGRAM, environment);
    EXPECT_NE(help.out.find(c.utf8 ? "Seitenverhältnis" : "Seitenverhaeltnis"), std::string::npos);
    if (!c.utf8) {
      EXPECT_TRUE(std::all_of(help.out.begin(), help.out.end(), [](char ch) { return (ch & 0x80) == 0; }));
    }
  }
}

// A shelf of two copies of the small issue, the second's contents file ending in a line that
// names a file without a title.
void MakeShelfWithAFaultyIssue(const testing::TempDirectory& shelf) {
  for (const char* folder : {"HEFT1", "HEFT2"}) {
    for (const auto& entry : std::filesystem::directory_iterator(Klein)) {
      std::filesystem::create_directories(shelf.Path() / folder);
      std::filesystem::copy_file(entry.path(), shelf.Path() / folder / entry.path().filename());
    }
  }
  shelf.Write("HEFT2/MAGAZIN.INI", testing::CrLf({"Testheft 2", "EINS.TXT"}));
}

// An issue chosen on a shelf ends the run as it would have ended on its own, hints and all;
// only leaving it goes back to the shelf.
TEST(SessionTest, AnIssueOnAShelfEndsTheRunAsOnItsOwn) {
  testing::TempDirectory shelf;
  MakeShelfWithAFaultyIssue(shelf);
  const testing::ProgramRun on_shelf = testing::RunProgram({"--headless", "--input", "Down Enter", shelf.Path().string()});
  const testing::ProgramRun alone = testing::RunProgram({"--headless", (shelf.Path() / "HEFT2").string()});
  EXPECT_EQ(on_shelf.status, ExitIssueError);
  EXPECT_EQ(on_shelf.status, alone.status);
  EXPECT_EQ(on_shelf.out, alone.out);
  EXPECT_EQ(on_shelf.err, alone.err);
  // Keeps the comparisons above from passing on two equally silent runs.
  EXPECT_NE(on_shelf.err.find("Zeile 2"), std::string::npos) << on_shelf.err;
}

// The program's name chooses the contents file on the shelf as in each issue: which folders are
// issues, the titles listed, and the issue read.
TEST(SessionTest, TheProgramsNameChoosesTheContentsFilesOfAShelf) {
  testing::TempDirectory shelf;
  shelf.Write("A/HEFT12.INI", testing::CrLf({"Heft zw\x94lf", "X.TXT X"}));
  shelf.Write("A/MAGAZIN.INI", testing::CrLf({"Falsches Heft", "X.TXT X"}));
  shelf.Write("B/MAGAZIN.INI", testing::CrLf({"Heft B", "X.TXT X"}));
  shelf.Write("C/HEFT12.INI", testing::CrLf({"Heft C", "X.TXT X"}));
  testing::TempDirectory bin;
  const std::filesystem::path link = bin.Path() / "heft12";
  // The same program under another name: started as heft12 it looks for HEFT12.INI before
  // MAGAZIN.INI.
  std::filesystem::create_symlink(MAGAZIN_PROGRAM, link);
  // A has both contents files, B only MAGAZIN.INI and C only HEFT12.INI. Started as heft12 the
  // program counts all three and reads A as Heft zwölf; under its own name it counts A and B and
  // reads A as Falsches Heft.
  const struct {
    std::string argv0;
    std::string input;
    std::string row_one;
  } cases[] = {
      {link.string(), "", "⊠▕ " + shelf.Path().filename().string() + " - 3 Hefte"},
      {link.string(), "Enter", "⊠▕ Heft zwölf"},
      {link.string(), "End Enter", "⊠▕ Heft C"},
      {MAGAZIN_PROGRAM, "", "⊠▕ " + shelf.Path().filename().string() + " - 2 Hefte"},
      {MAGAZIN_PROGRAM, "Enter", "⊠▕ Falsches Heft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0 + " " + c.input);
    const testing::ProgramRun run =
        testing::RunProgram({"--headless", "--input", c.input, "--text", "-", shelf.Path().string()}, c.argv0);
    EXPECT_EQ(run.status, 0) << run.err;
    // Cuts the first row at its first two blanks in a row, leaving the title without what follows.
    EXPECT_EQ(run.out.substr(0, run.out.find("  ")), c.row_one);
  }
}

}  // namespace
}  // namespace magazin

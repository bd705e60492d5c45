// Helpers for the tests: a machine on a temporary issue directory, scripted input, screen pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "program/core/program_state.h"
#include "host/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace magazin::testing {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes a file (bytes as given) and returns its path; directories on the way are made.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// A file's bytes, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// A text's lines, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);

// A machine on an issue directory, with the program's state beside it.
struct TestPc {
  explicit TestPc(const std::filesystem::path& issue, bool mouse = true, std::string program_path = "C:\\MAGAZIN.EXE");

  // The input the program gets, through the headless host as --input gives it: one event a
  // wait, and a ProgramEnd at the wait that finds none left. Without a script the first wait
  // ends the run.
  void Script(std::string_view events);

  Machine machine;
  Program program;
  std::unique_ptr<HeadlessHost> input;
};

// Runs `body` and returns the status it ended with (-1 if it returned normally).
int RunUntilEnd(const std::function<void()>& body);

// One screen row as text: each cell's character byte as a character (codes below 32 and above
// 126 as '.', except the frame pieces, which are drawn with + - |); columns `from` to `to`.
std::string RowText(const Machine& machine, int row, int from = 1, int to = 80);
std::uint8_t CharAt(const Machine& machine, int row, int column);
std::uint8_t AttributeAt(const Machine& machine, int row, int column);

// A screen for a failure message: rows `first` to `last` (from 1) of `rows`, one a line, each
// after its number, so that the row that differs is found at a glance.
std::string ScreenLines(const std::vector<std::string>& rows, int first = 1, int last = 28);

// The real program run headless, as a user's script runs it.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
// The test's own environment in a UTF-8 locale, the character set the expected texts are in.
std::vector<std::string> Utf8Environment();
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& argv0 = MAGAZIN_PROGRAM,
                      std::vector<std::string> environment = Utf8Environment());

}  // namespace magazin::testing

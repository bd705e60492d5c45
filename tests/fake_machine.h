// Helpers for the tests: a machine on a temporary issue directory, scripted input, screen pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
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

// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);

// Input the program gets at its polls: each step is either a key, or a mouse report (position in
// cells and button word) that one poll of function 3 reports; the buttons are let go after it. When the steps run out, the run
// stops with a ProgramEnd.
struct InputStep {
  KeyRead key;
  bool mouse = false;
  int row = 0, column = 0;
  std::uint16_t buttons = 0;
};

class ScriptedHost : public InputHost {
 public:
  void Poll(Machine& machine, PollKind kind) override;
  void Add(InputStep step) { steps_.push_back(std::move(step)); }
  int mouse_polls = 0;

 private:
  std::vector<InputStep> steps_;
  std::size_t next_ = 0;
  bool release_next_ = false;
};

// A machine on an issue directory, with the program's state beside it.
struct TestPc {
  explicit TestPc(const std::filesystem::path& issue, bool mouse = true, std::string program_path = "C:\\MAGAZIN.EXE");

  Machine machine;
  Program program;
  ScriptedHost input;
};

// Runs `body` and returns the status it ended with (-1 if it returned normally).
int RunUntilEnd(const std::function<void()>& body);

// One screen row as text: each cell's character byte as a character (codes below 32 and above
// 126 as '.', except the frame pieces, which are drawn with + - |); columns `from` to `to`.
std::string RowText(const Machine& machine, int row, int from = 1, int to = 80);
std::uint8_t CharAt(const Machine& machine, int row, int column);
std::uint8_t AttributeAt(const Machine& machine, int row, int column);

// The real program run headless, as a user's script runs it.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& argv0 = MAGAZIN_PROGRAM);

}  // namespace magazin::testing

// Helpers for the tests: a machine on a temporary issue directory, scripted input, screen pictures.
#include "fake_machine.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <variant>

#include <gtest/gtest.h>

#include "session/rom_font.h"
#include "platform/program_end.h"
#include "volume/directory_volume.h"

// Sets up what the tests run against and turns the results into text they can compare. A TestPc
// builds a configuration, then the machine, then the program state on it, and Script puts a host
// with parsed events on that machine. A test drives it inside RunUntilEnd, which turns a thrown
// ProgramEnd into a status, and reads the screen back through RowText or AttributeAt. RunProgram
// takes the other path: it spawns the built program as a child process and collects its output
// through temporary files.
extern char** environ;

namespace magazin::testing {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Empty lines inside the text are kept, but a final line feed adds none: "a\n\nb\n" gives "a", ""
// and "b". A carriage return stays at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TempDirectory::TempDirectory() {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string and holds the
  // real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "magazin-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // The overload with an error code reports a failed removal without throwing, which would end the
  // process from inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before the caller gets the path.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

namespace {
MachineConfig Config(const std::filesystem::path& issue, bool mouse, const std::string& program_path) {
  MachineConfig config;
  config.volume = std::make_shared<DirectoryVolume>(issue.string());
  config.environment = BuildEnvironmentBlock({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}, program_path);
  config.mouse_installed = mouse;
  config.rom_font = MakeRomFont();
  return config;
}
}  // namespace

TestPc::TestPc(const std::filesystem::path& issue, bool mouse, std::string program_path)
    : machine(Config(issue, mouse, program_path)), program(machine) {
  Script("");
}

void TestPc::Script(std::string_view events) {
  auto parsed = ParseEvents(events);
  // A refused script fails the running test and leaves the host set before in place.
  if (const std::string* refused = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << *refused;
    return;
  }
  input = std::make_unique<HeadlessHost>(std::get<std::vector<InputEvent>>(std::move(parsed)));
  machine.SetHost(input.get());
}

int RunUntilEnd(const std::function<void()>& body) {
  try {
    // Other exceptions pass through to the caller; ProgramEnd alone becomes a status.
    body();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

std::uint8_t CharAt(const Machine& machine, int row, int column) {
  return machine.video.ReadByte(CellOffset(row, column));
}

std::uint8_t AttributeAt(const Machine& machine, int row, int column) {
  // A cell is two bytes, the character first and its attribute right after it.
  return machine.video.ReadByte(CellOffset(row, column) + 1);
}

std::string ScreenLines(const std::vector<std::string>& rows, int first, int last) {
  std::string text;
  // Rows count from 1 while the vector counts from 0, so `first` must be at least 1; a `last`
  // beyond the end stops at the last row there is.
  for (int row = first; row <= last && row <= static_cast<int>(rows.size()); ++row) {
    const std::string number = std::to_string(row);
    // Pads the number to three places, so row 7 gets two blanks and row 28 one. The min keeps the
    // unsigned subtraction from wrapping for longer numbers.
    text += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + " |" +
            rows[static_cast<std::size_t>(row - 1)] + "|\n";
  }
  return text;
}

std::string RowText(const Machine& machine, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    std::uint8_t c = CharAt(machine, row, column);
    switch (c) {
      case 196: text += '-'; break;
      case 179: text += '|'; break;
      case 218: case 191: case 192: case 217: text += '+'; break;
      default: text += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
    }
  }
  return text;
}

namespace {
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}
}  // namespace

std::vector<std::string> Utf8Environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited LC_ALL is dropped so that the one added below is the sole entry; LC_ALL
    // outranks LANG and the other LC_ variables.
    if (!std::string_view(*entry).starts_with("LC_ALL=")) variables.emplace_back(*entry);
  }
  variables.emplace_back("LC_ALL=C.UTF-8");
  return variables;
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& argv0,
                      std::vector<std::string> environment) {
  std::string out_path = (std::filesystem::temp_directory_path() / "magazin-run-XXXXXX").string();
  // Copied before mkstemp fills in the X, so both files start from the same pattern and get names
  // of their own.
  std::string err_path = out_path;
  int out_fd = ::mkstemp(out_path.data());
  int err_fd = ::mkstemp(err_path.data());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> all{argv0};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of `all`, which must not change until the spawn is done.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, MAGAZIN_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, as a shell does: signal 11 becomes 139.
    // If the spawn fails, the status stays -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  // The child wrote through duplicates of these descriptors, which share one file offset with
  // them, hence the rewind to 0 before reading.
  run.out = ReadAll(out_fd);
  run.err = ReadAll(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return run;
}

}  // namespace magazin::testing

// Issues as old disks and uploads deliver them: odd kinds of file, odd names, huge and broken
// files. Each is either shown, or ends with the program's own message; none blocks or crashes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "program/app/main_sequence.h"
#include "program/app/menu_actions.h"
#include "fake_machine.h"
#include "platform/dos.h"
#include "platform/program_end.h"
#include "volume/tree_reading.h"

extern char** environ;

namespace magazin {
namespace {

using testing::Lines;

namespace fs = std::filesystem;
using testing::CrLf;
using testing::RowText;
using testing::RunUntilEnd;
using testing::TempDirectory;
using testing::TestPc;

constexpr const char* NotFound = "Die Datei MAGAZIN.INI konnte nicht gefunden werden...\n";

// --- Making the odd kinds of file -------------------------------------------------------------

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

void MakeSocket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);  // the socket's node stays in the directory
}

// A character device like /dev/null; a link to it where nodes cannot be made.
void MakeDevice(const fs::path& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", path);
}

void MakeLink(const fs::path& path, const std::string& target) { fs::create_symlink(target, path); }

// A file of `size` bytes that takes no room on the disk: zero bytes, then `tail`.
void MakeSparse(const fs::path& path, off_t size, const std::string& tail = "") {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  if (!tail.empty()) {
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size), static_cast<ssize_t>(tail.size()));
  }
  ::close(fd);
}

std::string Padded(const std::string& title) { return (title + std::string(32, ' ')).substr(0, 32); }

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) text.append(piece);
  return text;
}

// --- Running the real program -----------------------------------------------------------------

struct Outcome {
  int status = -1;  // -2: it had to be killed
  std::string out, err;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The program where any user may run it: the build tree may lie where only root can reach.
const std::string& ProgramForEveryone() {
  static const TempDirectory directory;
  static const std::string program = [] {
    fs::path copy = directory.Path() / "magazin";
    fs::copy_file(MAGAZIN_PROGRAM, copy);
    fs::permissions(directory.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
  }();
  return program;
}

// Runs the program and kills it should it not end within 20 seconds: nothing here may make it
// wait. With `as_nobody`, a root test run starts it as user and group 65534 through setpriv,
// so that permission bits count.
Outcome RunProgramWithin(const std::vector<std::string>& arguments, bool as_nobody = false) {
  TempDirectory outputs;
  const std::string out_path = (outputs.Path() / "out").string();
  const std::string err_path = (outputs.Path() / "err").string();
  std::vector<std::string> all;
  if (as_nobody && ::geteuid() == 0) {
    all = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", ProgramForEveryone()};
  } else {
    all = {MAGAZIN_PROGRAM};
  }
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Outcome run;
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.status = -2;
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadWhole(out_path);
  run.err = ReadWhole(err_path);
  return run;
}

// Whether permission bits can stop the program reading here: as a user other than root, or
// as root through setpriv, where it is installed.
bool PermissionBitsCount() {
  if (::geteuid() != 0) return true;
  static const bool can = RunProgramWithin({"--version"}, true).status == 0;
  return can;
}

// Each test, and each case of a table, reads an issue directory of its own.
class HostileIssueTest : public ::testing::Test {
 protected:
  // A new issue directory in place of the last one, with a contents file of `contents_lines`
  // unless there are none.
  const TempDirectory& NewIssue(const std::vector<std::string>& contents_lines = {}) {
    pc_.reset();
    issue_ = std::make_unique<TempDirectory>();
    if (!contents_lines.empty()) issue_->Write("MAGAZIN.INI", CrLf(contents_lines));
    return *issue_;
  }
  const TempDirectory& Issue() const { return *issue_; }
  // A machine on the issue, and the start-up run on it: how it ended, -1 if it went on to the menu.
  int StartUpOnIssue() {
    pc_ = std::make_unique<TestPc>(issue_->Path());
    return RunUntilEnd([&] { StartUp(pc_->program); });
  }
  TestPc& Pc() { return *pc_; }
  // The real program on the issue, given `arguments` before the issue directory.
  Outcome RunOnIssue(std::vector<std::string> arguments, bool as_nobody = false) const {
    arguments.push_back(issue_->Path().string());
    return RunProgramWithin(arguments, as_nobody);
  }

 private:
  std::unique_ptr<TempDirectory> issue_;
  std::unique_ptr<TestPc> pc_;
};

// --- Entries ----------------------------------------------------------------------------------

struct EntryKind {
  const char* what;
  std::string name;                              // as the contents file gives it
  std::function<void(const fs::path&)> make;     // puts it into the issue directory
  bool found;
};

std::vector<EntryKind> EntryKinds() {
  const std::string long_name = std::string(196, 'L') + ".TXT";
  auto file = [](const std::string& host_name) {
    return [host_name](const fs::path& root) { std::ofstream(root / host_name, std::ios::binary) << "Text\r\n"; };
  };
  auto nothing = [](const fs::path&) {};
  return {
      {"a regular file", "OK.TXT", file("OK.TXT"), true},
      {"a directory", "DIR.TXT", [](const fs::path& r) { fs::create_directory(r / "DIR.TXT"); }, false},
      {"a FIFO", "FIFO.TXT", [](const fs::path& r) { MakeFifo(r / "FIFO.TXT"); }, false},
      {"a socket", "SOCK.TXT", [](const fs::path& r) { MakeSocket(r / "SOCK.TXT"); }, false},
      {"a device node", "DEVICE.TXT", [](const fs::path& r) { MakeDevice(r / "DEVICE.TXT"); }, false},
      {"a link to /dev/null", "NULL.TXT", [](const fs::path& r) { MakeLink(r / "NULL.TXT", "/dev/null"); }, false},
      {"a link to /dev/zero", "ZERO.TXT", [](const fs::path& r) { MakeLink(r / "ZERO.TXT", "/dev/zero"); }, false},
      {"a link to a directory", "TODIR.TXT", [](const fs::path& r) { MakeLink(r / "TODIR.TXT", "DIR.TXT"); }, false},
      {"a link to a FIFO", "TOFIFO.TXT", [](const fs::path& r) { MakeLink(r / "TOFIFO.TXT", "FIFO.TXT"); }, false},
      {"a link to a socket", "TOSOCK.TXT", [](const fs::path& r) { MakeLink(r / "TOSOCK.TXT", "SOCK.TXT"); }, false},
      {"a link to itself", "LOOP.TXT", [](const fs::path& r) { MakeLink(r / "LOOP.TXT", "LOOP.TXT"); }, false},
      {"links in a ring", "RING1.TXT",
       [](const fs::path& r) {
         MakeLink(r / "RING1.TXT", "RING2.TXT");
         MakeLink(r / "RING2.TXT", "RING1.TXT");
       },
       false},
      {"a dangling link", "DANGLING.TXT", [](const fs::path& r) { MakeLink(r / "DANGLING.TXT", "nowhere"); }, false},
      {"a link to a file", "TOFILE.TXT", [](const fs::path& r) { MakeLink(r / "TOFILE.TXT", "OK.TXT"); }, true},
      {"a hidden file", ".HIDDEN.TXT", file(".HIDDEN.TXT"), false},
      {"a directory before a file of the same name in another case", "CASE.TXT",
       [](const fs::path& r) {
         fs::create_directory(r / "CASE.TXT");
         std::ofstream(r / "case.txt") << "klein\r\n";
       },
       true},
      {"wildcards matching a file", "*.TXT", nothing, true},
      {"wildcards matching only a FIFO", "F?FO.TXT", nothing, false},
      {"a name of 200 characters", long_name, file(long_name), true},
      {"a name of 200 characters naming nothing", std::string(196, 'M') + ".TXT", nothing, false},
      {"a code page 437 byte, its file named in UTF-8", "\x84RGER.TXT", file("ärger.txt"), true},
      {"a byte above 127, its file named by that byte", "\xE9TA.TXT", file("\xE9TA.TXT"), true},
      {"a control character", "A\x01" "B.TXT", file("A\x01" "B.TXT"), true},
      {"a line feed", "A\nB.TXT", file("A\nB.TXT"), true},
      {"a zero byte", std::string("A\0B.TXT", 7), nothing, false},
      {"a path up past the root, 3999 bytes", Repeat("..\\", 1331) + "OK.TXT", nothing, true},
      {"a path up past the root, 5004 bytes", Repeat("..\\", 1666) + "OK.TXT", nothing, false},
  };
}

TEST_F(HostileIssueTest, OnlyRegularFilesAreFound) {
  const TempDirectory& issue = NewIssue();
  std::vector<std::string> lines{"Feindliches Heft"};
  const std::vector<EntryKind> kinds = EntryKinds();
  for (const EntryKind& kind : kinds) {
    kind.make(issue.Path());
    lines.push_back(kind.name + " " + kind.what);
  }
  issue.Write("MAGAZIN.INI", CrLf(lines));
  ASSERT_EQ(StartUpOnIssue(), -1);
  const TestPc& pc = Pc();
  ASSERT_EQ(pc.program.EntryCount, static_cast<int>(kinds.size()));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].what);
    const int slot = static_cast<int>(i) + 1;
    // The start-up looks names up against one listing; later look-ups list afresh.
    EXPECT_EQ(!pc.program.EntryFiles[slot].empty(), kinds[i].found);
    EXPECT_EQ(pc.machine.dos.FindFirst(kinds[i].name), kinds[i].found);
    EXPECT_EQ(pc.program.EntryTitles[slot], Padded(kinds[i].what));
  }

  // The real program goes through the same issue, and pages its whole list, without waiting.
  Outcome run = RunOnIssue({"--headless", "--input", "End Home Esc"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Feindliches Heft\n");
}

// Each found entry as the reader opens it: shown, or the run-time error report.
TEST_F(HostileIssueTest, OpeningAnEntry) {
  struct Case {
    const char* what;
    std::string name;
    std::function<void(const fs::path&)> make;
    int status;
    std::string err;
    std::string row3;  // the viewer's first line, when it opens
  };
  // The file name stands in the frame's top edge, ending in column 78; a longer one runs on
  // from where it starts, centred, into the rows below, as the original's does.
  const std::vector<Case> cases = {
      {"wildcards, which find-first takes and opening does not", "*.TXT",
       [](const fs::path& r) { std::ofstream(r / "A.TXT") << "Text\r\n"; }, 3, "Error 53 at pgm-ctr: 2110\n", ""},
      {"a name of 200 characters", std::string(196, 'L') + ".TXT",
       [](const fs::path& r) { std::ofstream(r / (std::string(196, 'L') + ".TXT")) << "Lang\r\n"; }, 0, "", "Lang"},
      {"a link to a file", "TOFILE.TXT",
       [](const fs::path& r) {
         std::ofstream(r / "A.TXT") << "Gelinkt\r\n";
         MakeLink(r / "TOFILE.TXT", "A.TXT");
       },
       0, "", "Gelinkt"},
      {"the regular one of two names in different cases", "CASE.TXT",
       [](const fs::path& r) {
         fs::create_directory(r / "CASE.TXT");
         std::ofstream(r / "case.txt") << "klein\r\n";
       },
       0, "", "klein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(NewIssue({"Heft", c.name + " Artikel"}).Path());
    Outcome run = RunOnIssue({"--headless", "--input", "Enter", "--text", "-"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    if (!c.row3.empty()) {
      const std::string row3 = Lines(run.out).at(2);
      EXPECT_EQ(row3.substr(row3.find(c.row3)), c.row3 + std::string(77 - c.row3.size(), ' ') + "↑") << run.out;
    }
  }
}

// The article was there at the start-up and has changed when the reader opens it.
TEST_F(HostileIssueTest, EntryChangedSinceTheStartUp) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& article)> change;
    int status;
    std::string transcript;
    std::string row3;
  };
  std::vector<Case> cases = {
      {"removed", [](const fs::path& a) { fs::remove(a); }, ExitRunTimeError, "Error 53 at pgm-ctr: 2110\r\n", ""},
      {"a directory now",
       [](const fs::path& a) {
         fs::remove(a);
         fs::create_directory(a);
       },
       ExitRunTimeError, "Error 53 at pgm-ctr: 2110\r\n", ""},
      {"a FIFO now",
       [](const fs::path& a) {
         fs::remove(a);
         MakeFifo(a);
       },
       ExitRunTimeError, "Error 53 at pgm-ctr: 2110\r\n", ""},
      {"a link to /dev/zero now",
       [](const fs::path& a) {
         fs::remove(a);
         MakeLink(a, "/dev/zero");
       },
       ExitRunTimeError, "Error 53 at pgm-ctr: 2110\r\n", ""},
      {"another file now",
       [](const fs::path& a) {
         fs::remove(a);
         std::ofstream(a) << "Neu\r\n";
       },
       ExitLeft, "", "Neu"},
      {"empty now", [](const fs::path& a) { std::ofstream(a, std::ios::trunc); }, ExitLeft, "", "."},
      {"a link out of the issue now, into /proc",
       [](const fs::path& a) {
         fs::remove(a);
         MakeLink(a, "/proc/self/mem");
       },
       ExitRunTimeError, "Error 53 at pgm-ctr: 2110\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path article = NewIssue({"Heft", "A.TXT Artikel"}).Write("A.TXT", "Alt\r\n");
    ASSERT_EQ(StartUpOnIssue(), -1);
    TestPc& pc = Pc();
    ASSERT_EQ(pc.program.EntryFiles[1], "A.TXT");
    c.change(article);
    EXPECT_EQ(RunUntilEnd([&] { MenuKey(pc.program, OrdinaryKey(key::Enter)); }), c.status);
    EXPECT_EQ(pc.machine.ConsoleTranscript(), c.transcript);
    if (!c.row3.empty()) {
      EXPECT_EQ(RowText(pc.machine, 3, 3, 2 + static_cast<int>(c.row3.size())), c.row3);
    }
    EXPECT_FALSE(pc.machine.dos.TextOpen());
  }
}

// --- The contents file and FILE_ID.DIZ --------------------------------------------------------

TEST_F(HostileIssueTest, ContentsFileOfAnOddKind) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& contents)> make;
    int status;
    std::string err;
  };
  std::vector<Case> cases = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, 1, NotFound},
      {"a FIFO", [](const fs::path& p) { MakeFifo(p); }, 1, NotFound},
      {"a socket", [](const fs::path& p) { MakeSocket(p); }, 1, NotFound},
      {"a device node", [](const fs::path& p) { MakeDevice(p); }, 1, NotFound},
      {"a link to /dev/zero", [](const fs::path& p) { MakeLink(p, "/dev/zero"); }, 1, NotFound},
      {"a link to itself", [](const fs::path& p) { MakeLink(p, p.filename().string()); }, 1, NotFound},
      {"a link to a FIFO",
       [](const fs::path& p) {
         MakeFifo(p.parent_path() / "fifo");
         MakeLink(p, "fifo");
       },
       1, NotFound},
      // Holes read as zero bytes: a title of zero bytes, then nothing.
      {"64 MiB without a line end", [](const fs::path& p) { MakeSparse(p, 64 << 20); }, 3, "Error 62 at pgm-ctr: 1240\n"},
      {"a title of 64 MiB, then an entry",
       [](const fs::path& p) { MakeSparse(p, 64 << 20, "\r\nA.TXT Eins\r\n"); }, 0, ""},
      {"a link out of the issue, into /proc", [](const fs::path& p) { MakeLink(p, "/proc/self/mem"); }, 1, NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(NewIssue().Path() / "MAGAZIN.INI");
    Outcome run = RunOnIssue({"--headless"});
    EXPECT_EQ(run.status, c.status);
    // The original's message first; what the reader adds after it is tested with the hints.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(HostileIssueTest, FileIdOfAnOddKind) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file_id)> make;
    int status;
    std::string err;
    int menu_column;  // 3 with the side panel, 25 without; 0: not drawn yet
  };
  std::vector<Case> cases = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, 0, "", 25},
      {"a FIFO", [](const fs::path& p) { MakeFifo(p); }, 0, "", 25},
      {"a link to /dev/zero", [](const fs::path& p) { MakeLink(p, "/dev/zero"); }, 0, "", 25},
      {"a link to itself", [](const fs::path& p) { MakeLink(p, p.filename().string()); }, 0, "", 25},
      {"64 MiB without a line end", [](const fs::path& p) { MakeSparse(p, 64 << 20); }, 0, "", 3},
      {"a link out of the issue, into /proc", [](const fs::path& p) { MakeLink(p, "/proc/self/mem"); }, 0, "", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(NewIssue({"Heft", "A.TXT Eins"}).Path() / "FILE_ID.DIZ");
    Outcome run = RunOnIssue({"--headless", "--text", "-"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    if (c.menu_column == 0) continue;
    // The menu frame's top left corner stands two columns before the menu, after blanks.
    const std::string row2 = run.out.substr(run.out.find('\n') + 1);
    EXPECT_EQ(row2.find("┌"), static_cast<std::size_t>(c.menu_column - 3)) << run.out;
  }
}

// A read that fails as a bad sector makes it fail, in each of the files the program reads: an
// entry of a stored ZIP with one byte changed, whose check fails at its last read.
TEST_F(HostileIssueTest, AFailedReadIsTheBadDiskError) {
  if (testing::LacksTools({"7z"})) return;
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> input;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"MAGAZIN.INI", CrLf({"Heft", "A.TXT Artikel"}), {}, "Error 57 at pgm-ctr: 1210\n"},
      {"FILE_ID.DIZ", "Beschreibung\r\n", {}, "Error 57 at pgm-ctr: 1130\n"},
      {"A.TXT", "Ein Artikel\r\n", {"--input", "Enter"}, "Error 57 at pgm-ctr: 2130\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TempDirectory& issue = NewIssue({"Heft", "A.TXT Artikel"});
    issue.Write("A.TXT", "Ein Artikel\r\n");
    issue.Write("FILE_ID.DIZ", "Beschreibung\r\n");
    ASSERT_TRUE(testing::ShellIn(issue.Path(), "7z a -tzip -mx=0 HEFT.ZIP MAGAZIN.INI A.TXT FILE_ID.DIZ"));
    std::string zip = testing::FileBytes(issue.Path() / "HEFT.ZIP");
    const std::size_t at = zip.find(c.bytes);
    ASSERT_NE(at, std::string::npos);
    zip[at] = static_cast<char>(zip[at] ^ 0x20);
    std::ofstream(issue.Path() / "HEFT.ZIP", std::ios::binary | std::ios::trunc) << zip;
    std::vector<std::string> arguments{"--headless"};
    arguments.insert(arguments.end(), c.input.begin(), c.input.end());
    arguments.push_back((issue.Path() / "HEFT.ZIP").string());
    Outcome run = RunProgramWithin(arguments, false);
    EXPECT_EQ(run.status, ExitRunTimeError);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
}

TEST_F(HostileIssueTest, UnreadableFilesArePermissionDenied) {
  if (!PermissionBitsCount()) GTEST_SKIP() << "the program cannot be run as a user whom permission bits stop";
  struct Case {
    const char* what;
    const char* unreadable;
    const char* input;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the contents file", "MAGAZIN.INI", "", "Error 70 at pgm-ctr: 1200\n"},
      {"FILE_ID.DIZ", "FILE_ID.DIZ", "", "Error 70 at pgm-ctr: 1110\n"},
      {"an article, found at the start-up and opened", "A.TXT", "Enter", "Error 70 at pgm-ctr: 2110\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDirectory& issue = NewIssue({"Heft", "A.TXT Eins"});
    fs::permissions(issue.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    issue.Write("FILE_ID.DIZ", "Beschreibung\r\n");
    issue.Write("A.TXT", "Text\r\n");
    ASSERT_EQ(::chmod((issue.Path() / c.unreadable).c_str(), 0), 0);
    Outcome run = RunOnIssue({"--headless", "--input", c.input}, true);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, c.err);
  }
}

// --- Lines far longer than anything shows -----------------------------------------------------

TEST_F(HostileIssueTest, LongContentsLinesGiveWhatTheirWholeLinesWould) {
  const std::string blanks(100000, ' ');
  const std::string huge(100000, 'x');
  struct Case {
    const char* what;
    std::string contents;
    int status;
    std::string transcript;
    std::string issue_title, file, title;  // after a normal end: the issue title and slot 1
  };
  const std::vector<Case> cases = {
      {"a title after many blanks", CrLf({blanks + "Heft" + blanks, "A.TXT Eins"}), -1, "", "Heft", "A.TXT",
       Padded("Eins")},
      {"a title longer than any row", CrLf({blanks + "T" + huge, "A.TXT Eins"}), -1, "",
       "T" + std::string(1023, 'x'), "A.TXT", Padded("Eins")},
      {"a title of 1024 bytes, blanks, more", CrLf({std::string(1024, 't') + "   weiter", "A.TXT Eins"}), -1, "",
       std::string(1024, 't'), "A.TXT", Padded("Eins")},
      {"name and title far apart", CrLf({"Heft", blanks + "A.TXT" + blanks + "Eins" + blanks}), -1, "", "Heft",
       "A.TXT", Padded("Eins")},
      {"a title of 100000 bytes", CrLf({"Heft", "A.TXT " + huge}), -1, "", "Heft", "A.TXT", std::string(32, 'x')},
      {"a name of 100000 bytes names nothing", CrLf({"Heft", huge + " Eins"}), -1, "", "Heft", "", Padded("Eins")},
      {"a minus sign with blanks is a separator", CrLf({"Heft", "-" + blanks, "A.TXT Zwei"}), -1, "", "Heft", "",
       "-"},
      {"a minus sign with a title is an entry", CrLf({"Heft", "-" + blanks + "Minus"}), -1, "", "Heft", "",
       Padded("Minus")},
      {"a name followed by blanks only has no title", CrLf({"Heft", "A.TXT" + blanks}), ExitIssueError,
       "Fehler in MAGAZIN.INI...\r\n", "", "", ""},
      {"a line of 100000 bytes without a blank", CrLf({"Heft", huge}), ExitIssueError, "Fehler in MAGAZIN.INI...\r\n",
       "", "", ""},
      // bench/large_inputs.sh has a million of them.
      {"200000 empty lines", Repeat("\r\n", 200000), ExitRunTimeError, "Error 62 at pgm-ctr: 1210\r\n", "", "",
       ""},
      {"a title, then 200000 lines of blanks", "Heft\r\n" + Repeat("   \r\n", 200000), ExitRunTimeError,
       "Error 62 at pgm-ctr: 1240\r\n", "", "", ""},
      {"a title, then blanks without a line end", "Heft\r\n" + blanks + blanks, ExitRunTimeError,
       "Error 62 at pgm-ctr: 1240\r\n", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDirectory& issue = NewIssue();
    issue.Write("MAGAZIN.INI", c.contents);
    issue.Write("A.TXT", "");
    EXPECT_EQ(StartUpOnIssue(), c.status);
    const TestPc& pc = Pc();
    EXPECT_EQ(pc.machine.ConsoleTranscript(), c.transcript);
    EXPECT_FALSE(pc.machine.dos.TextOpen());
    if (c.status != -1) continue;
    EXPECT_EQ(pc.program.IssueTitle, c.issue_title);
    EXPECT_EQ(pc.program.EntryFiles[1], c.file);
    EXPECT_EQ(pc.program.EntryTitles[1], c.title);
  }
}

TEST_F(HostileIssueTest, HugeArticlesShowTheirStart) {
  struct Case {
    const char* what;
    off_t size;
    std::string tail;
    std::vector<std::string> rows;  // rows 3 on, columns 3 to 78, as RowText gives them
  };
  const std::string zeros(76, '.');
  const std::vector<Case> cases = {
      {"64 MiB without a line end", 64 << 20, "", {zeros, std::string(76, '.')}},
      {"a first line of 64 MiB", 64 << 20, "\r\nZweite Zeile\r\n", {zeros, "Zweite Zeile" + std::string(64, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSparse(NewIssue({"Heft", "A.TXT Eins"}).Path() / "A.TXT", c.size, c.tail);
    ASSERT_EQ(StartUpOnIssue(), -1);
    TestPc& pc = Pc();
    EXPECT_EQ(RunUntilEnd([&] { MenuKey(pc.program, OrdinaryKey(key::Enter)); }), ExitLeft);  // stopped in the viewer
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowText(pc.machine, 3 + static_cast<int>(i), 3, 78), c.rows[i]);
  }
}

}  // namespace
}  // namespace magazin

// Issues as they circulate, run headless as a user's script runs them: every archive and image
// format opens the same issue with the same screens, statuses and end line as its directory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "test_tools.h"

namespace magazin {
namespace {

using testing::LacksTools;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Klein = MAGAZIN_FIXTURES "/klein";


// Runs a shell command of the test's own, with fixed paths; true when it succeeded.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The fixture issue copied into `folder` under `dir` (none: straight in).
void CopyIssue(const std::filesystem::path& folder, const std::string& dir = "") {
  std::filesystem::path target = folder / dir;
  std::filesystem::create_directories(target);
  for (const auto& entry : std::filesystem::directory_iterator(Klein)) {
    std::filesystem::copy_file(entry.path(), target / entry.path().filename());
  }
}

struct Format {
  const char* name;
  const char* tool;
  const char* file;
  // Packs the current directory's files into the archive `$A`.
  const char* pack;
};

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"ZIP", "7z", "HEFT.ZIP", "7z a -tzip \"$A\" ."},
      {"7z", "7z", "HEFT.7Z", "7z a -t7z \"$A\" ."},
      {"tar", "tar", "heft.tar", "tar cf \"$A\" ."},
      {"tar.gz", "tar", "heft.tar.gz", "tar czf \"$A\" ."},
      {"tar.bz2", "bzip2", "heft.tar.bz2", "tar cjf \"$A\" ."},
      {"tar.xz", "xz", "heft.tar.xz", "tar cJf \"$A\" ."},
      {"LHA", "lha", "HEFT.LZH", "lha a \"$A\" *"},
      {"ARJ", "arj", "HEFT.ARJ", "arj a -y \"$A\" *"},
      {"FAT image", "mcopy", "HEFT.IMA",
       "mkfs.fat -C \"$A\" 1440 && MTOOLS_SKIP_CHECK=1 mcopy -i \"$A\" * ::/"},
  };
  return formats;
}

// Packs the fixture issue in the format; empty when the tool is missing.
std::filesystem::path Pack(const TempDirectory& out, const Format& format, const std::string& dir = "") {
  const std::filesystem::path source = out.Path() / (std::string("quelle-") + format.file);
  std::filesystem::remove_all(source);
  CopyIssue(source, dir);
  const std::filesystem::path archive = out.Path() / format.file;
  std::filesystem::remove(archive);
  const std::string command = "cd " + Quoted(source) + " && A=" + Quoted(archive) + " && " + format.pack;
  EXPECT_TRUE(Shell(command)) << command;
  return archive;
}

TEST(ArchiveRunTest, EveryFormatShowsWhatTheDirectoryShows) {
  const std::vector<std::string> inputs = {"", "Down Enter PgDn", "click:3,10 End", "Esc"};
  TempDirectory out;
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    if (LacksTools({format.tool})) continue;
    const std::filesystem::path archive = Pack(out, format);
    for (const std::string& input : inputs) {
      SCOPED_TRACE(input);
      ProgramRun directory = RunProgram({"--headless", "--input", input, "--text", "-", Klein});
      ProgramRun packed = RunProgram({"--headless", "--input", input, "--text", "-", archive.string()});
      EXPECT_EQ(packed.status, directory.status) << packed.err;
      EXPECT_EQ(packed.out, directory.out);
      EXPECT_EQ(packed.err, directory.err);
    }
  }
}

TEST(ArchiveRunTest, ContentNotNameTellsTheFormatAndInnerPathsOpenInAnyCase) {
  TempDirectory out;
  const Format& zip = Formats()[0];
  if (LacksTools({zip.tool})) return;
  const std::filesystem::path archive = Pack(out, zip, "HEFTE/HEFT1");
  const std::filesystem::path renamed = out.Path() / "ausgabe.dat";
  std::filesystem::copy_file(archive, renamed);
  ProgramRun directory = RunProgram({"--headless", "--input", "Enter", "--text", "-", Klein});
  for (const std::string& path : {renamed.string(), renamed.string() + "/hefte/heft1", renamed.string() + "\\HEFTE\\heft1",
                                  renamed.string() + "/HEFTE"}) {
    SCOPED_TRACE(path);
    ProgramRun run = RunProgram({"--headless", "--input", "Enter", "--text", "-", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, directory.out);
  }
  ProgramRun missing = RunProgram({"--headless", renamed.string() + "/HEFTE/HEFT2"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("HEFT2"), std::string::npos) << missing.err;
}

TEST(ArchiveRunTest, AnArchiveInAnArchiveOpensLikeTheOuterOne) {
  if (LacksTools({"7z"})) return;
  TempDirectory out;
  const std::filesystem::path inner = Pack(out, Formats()[0]);
  const std::filesystem::path source = out.Path() / "aussen";
  std::filesystem::create_directories(source);
  std::filesystem::copy_file(inner, source / "HEFT.ZIP");
  const std::filesystem::path outer = out.Path() / "SAMMLUNG.ZIP";
  ASSERT_TRUE(Shell("cd " + Quoted(source) + " && 7z a -tzip " + Quoted(outer) + " ."));
  ProgramRun directory = RunProgram({"--headless", "--input", "Enter", "--text", "-", Klein});
  ProgramRun run = RunProgram({"--headless", "--input", "Enter", "--text", "-", outer.string() + "/heft.zip"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, directory.out);
}

// Where libarchive is not installed, a file of a format only it reads is named for what it is;
// what magazin reads itself still opens. A library of libarchive's name without its functions,
// found first through LD_LIBRARY_PATH, stands for its absence.
TEST(ArchiveRunTest, WithoutLibarchiveTheFormatsThatNeedItAreNamed) {
  if (LacksTools({"cc", "7z"})) return;
  TempDirectory work;
  const std::filesystem::path dir = work.Path();
  std::ofstream(dir / "leer.c") << "int magazin_no_libarchive;\n";
  ASSERT_TRUE(Shell("cc -shared -fPIC -o " + Quoted(dir / "libarchive.so.13") + " " + Quoted(dir / "leer.c")));
  CopyIssue(dir / "HEFT");
  ASSERT_TRUE(Shell("cd " + Quoted(dir) + " && 7z a -t7z A.7z HEFT && 7z a -tzip A.zip HEFT && tar czf A.tgz HEFT"));
  std::vector<std::string> environment = testing::Utf8Environment();
  environment.push_back("LD_LIBRARY_PATH=" + dir.string());
  const struct {
    const char* file;
    const char* named;
  } cases[] = {{"A.7z", "ein 7z-Archiv"}, {"A.tgz", "mit gzip gepackt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    const ProgramRun run = RunProgram({"--headless", path}, MAGAZIN_PROGRAM, environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "magazin: Das Archiv " + path + " ist " + c.named +
                           "; magazin liest es mit der Bibliothek libarchive, die hier nicht installiert ist.\n");
  }
  EXPECT_EQ(RunProgram({"--headless", (dir / "A.zip").string()}, MAGAZIN_PROGRAM, environment).status, 0);
}

TEST(ArchiveRunTest, NothingIsWrittenWhileAnArchiveIsRead) {
  // strace needs ptrace, which some containers do not allow.
  if (LacksTools({"strace", Formats()[0].tool})) return;
  if (!Shell("strace -qq -o /dev/null true")) GTEST_SKIP() << "übersprungen: strace darf hier kein ptrace";
  TempDirectory out;
  const std::filesystem::path archive = Pack(out, Formats()[0]);
  const std::filesystem::path trace = out.Path() / "trace.txt";
  // The leak checker of a sanitizer build refuses to run under ptrace; leaks are not the point here.
  ASSERT_TRUE(Shell("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,symlink "
                    "-o " + Quoted(trace) + " " + MAGAZIN_PROGRAM + " --headless --input 'Enter Esc' " + Quoted(archive)));
  std::ifstream lines(trace);
  int opens = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("open") != std::string::npos) ++opens;
    const bool writes = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
                        line.find("O_CREAT") != std::string::npos || line.find("mkdir") != std::string::npos ||
                        line.find("rename") != std::string::npos || line.find("link(") != std::string::npos ||
                        line.find("creat(") != std::string::npos;
    EXPECT_FALSE(writes) << line;
  }
  EXPECT_GT(opens, 0);  // the trace saw the run
}

}  // namespace
}  // namespace magazin

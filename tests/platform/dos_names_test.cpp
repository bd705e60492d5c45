// DOS names on the host: wildcard matching, paths under the issue directory, what counts as a file.
#include "platform/dos_names.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/dos.h"

namespace magazin {
namespace {

using testing::TempDirectory;

TEST(DosNamesTest, MatchesPatternsAsFindFirstDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"INHALT.TXT", "inhalt.txt", true},
      {"inhalt.txt", "INHALT.TXT", true},
      {"InHaLt.TxT", "iNhAlT.tXt", true},
      {"INHALT.TXT", "INHALT.TX", false},
      {"INHALT", "INHALT.TXT", false},
      {"ABC", "ABCD", false},
      // Without wildcards the name compares whole, full stops and all.
      {"A.B.TXT", "a.b.txt", true},
      {"A.B.TXT", "A.B", false},
      {"A.B", "A.B.TXT", false},
      // * is the rest of its half; alone it finds only names without an extension.
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"*.*", "A.TXT", true},
      {"*.*", "README", true},
      {"*.TXT", "story.txt", true},
      {"*.TXT", "story.doc", false},
      {"*.TXT", "A.B.TXT", true},
      {"A.*", "A", true},
      {"A.*", "A.DIZ", true},
      {"A.*", "B.DIZ", false},
      {"S*", "STORY", true},
      {"S*", "SPIELE.TXT", false},
      {"S*.*", "SPIELE.TXT", true},
      {"A*B.TXT", "AXYZ.TXT", true},  // the B after * is never looked at
      {"A*B.TXT", "A.TXT", true},
      {"A*B.TXT", "B.TXT", false},
      {"*.T*", "X.TXT", true},
      {"*.T*", "X.DOC", false},
      // ? is one character, or nothing at the end of its half.
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"?B.TXT", "B.TXT", false},
      {"?B.TXT", "XB.TXT", true},
      {"???", "AB", true},
      {"???", "ABC", true},
      {"???", "ABCD", false},
      {"???", "AB.C", false},
      {"*.T??", "X.T", true},
      {"*.T??", "X.TXTX", false},
      {"*.?X?", "X.TXT", true},
      {"A?C.*", "AbC.dat", true},
      {"????????.???", "FILE_ID.DIZ", true},
      // A byte above 127 is a code page 437 character and matches its UTF-8 form.
      {"\x84.TXT", "ä.txt", true},
      {"\x84.TXT", "a.txt", false},
      {"\x84*.*", "äpfel.txt", true},
      {"GR\x94\xE1" "E.TXT", "GRößE.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches);
  }
}

// An issue directory inside a parent that holds a file the program must never reach.
class DosTreeTest : public ::testing::Test {
 protected:
  DosTreeTest() : root_(outer_.Path() / "issue") {
    outer_.Write("OUT.TXT", "outside\r\n");
    outer_.Write("issue/INHALT.TXT", "inhalt\r\n");
    outer_.Write("issue/B.DOC", "b\r\n");
    outer_.Write("issue/Sub/Artikel.txt", "artikel\r\n");
    outer_.Write("issue/Sub/deeper/X.TXT", "x\r\n");
    outer_.Write("issue/.hidden.txt", "hidden\r\n");
    outer_.Write("issue/ä.txt", "umlaut\r\n");
    std::filesystem::create_directory(root_ / "dir.txt");
    EXPECT_EQ(::mkfifo((root_ / "fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_symlink("nowhere.txt", root_ / "dangling.txt");
    std::filesystem::create_symlink("loop.txt", root_ / "loop.txt");
    std::filesystem::create_symlink("INHALT.TXT", root_ / "link.txt");
  }

  bool Finds(const std::string& name) const {
    Dos dos(root_.string(), {});
    return dos.FindFirst(name);
  }

  TempDirectory outer_;
  std::filesystem::path root_;
};

TEST_F(DosTreeTest, FindsOnlyRegularFilesUnderTheRoot) {
  struct Case {
    const char* name;
    bool found;
  };
  const std::vector<Case> cases = {
      {"INHALT.TXT", true},
      {"inhalt.txt", true},
      {"\\INHALT.TXT", true},
      {"/INHALT.TXT", true},
      {"C:INHALT.TXT", true},
      {"C:\\INHALT.TXT", true},
      {"a:\\inhalt.txt", true},
      {".\\INHALT.TXT", true},
      {"SUB\\ARTIKEL.TXT", true},
      {"sub/artikel.txt", true},
      {"C:\\SUB\\DEEPER\\X.TXT", true},
      {"SUB\\.\\DEEPER\\..\\ARTIKEL.TXT", true},
      {"SUB\\..\\INHALT.TXT", true},
      {"..\\INHALT.TXT", true},
      {"..\\..\\INHALT.TXT", true},
      {"SUB\\..\\..\\..\\INHALT.TXT", true},
      {"..\\OUT.TXT", false},
      {"SUB\\..\\..\\OUT.TXT", false},
      {"NICHTDA.TXT", false},
      {"SUB\\INHALT.TXT", false},
      {"", false},
      {"C:", false},
      {"C:\\", false},
      {"..", false},
      {"SUB", false},
      {"SUB\\", false},
      {"SUB\\DEEPER", false},
      {"DIR.TXT", false},
      {"FIFO.TXT", false},
      {"DANGLING.TXT", false},
      {"LOOP.TXT", false},
      {"LINK.TXT", true},
      {".HIDDEN.TXT", false},
      {"*.TXT", true},
      {"*.DOC", true},
      {"*", false},           // no file without an extension; Sub is a directory
      {"D*.TXT", false},      // dir.txt and dangling.txt are both there, neither a file
      {"F*.*", false},
      {"L*.TXT", true},
      {".H*.*", false},
      {"S?B\\ARTIKEL.TXT", false},  // wildcards only in the last component
      {"SUB\\A*.*", true},
      {"\x84.TXT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Finds(c.name), c.found);
  }
}

TEST_F(DosTreeTest, ResolvesToTheFirstMatchInNameOrder) {
  EXPECT_EQ(ResolveDosName(root_.string(), "*.TXT"), (root_ / "INHALT.TXT").string());
  EXPECT_EQ(ResolveDosName(root_.string(), "sub\\artikel.txt"), (root_ / "Sub" / "Artikel.txt").string());
  EXPECT_EQ(ResolveDosName(root_.string(), "..\\..\\b.doc"), (root_ / "B.DOC").string());
}

TEST_F(DosTreeTest, OpenTextErrors) {
  Dos dos(root_.string(), {});
  struct Case {
    const char* name;
    int result;
  };
  const std::vector<Case> cases = {
      {"INHALT.TXT", 0},
      {"LINK.TXT", 0},
      {"NICHTDA.TXT", Dos::FileNotFound},
      {"INHALT.*", Dos::FileNotFound},  // opening takes the name as it stands
      {"*.TXT", Dos::FileNotFound},
      {"INHALT.TX?", Dos::FileNotFound},
      {"SUB", Dos::FileNotFound},
      {"FIFO.TXT", Dos::FileNotFound},  // and returns at once, with no writer on the FIFO
      {"DANGLING.TXT", Dos::FileNotFound},
      {"..\\OUT.TXT", Dos::FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dos.OpenText(c.name), c.result);
    EXPECT_EQ(dos.TextOpen(), c.result == 0);
  }
}

// Runs `body` in a forked child and gives back what it wrote. Root reads a file whatever its
// permission bits, so as root the child first becomes user and group 65534 (nobody); nothing
// comes back if it cannot.
std::optional<std::string> AsUnprivilegedChild(const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipe_ends[0]);
    constexpr id_t Nobody = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
      ::_exit(1);
    }
    const std::string report = body();
    const bool written = ::write(pipe_ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);  // no destructors: the directories belong to the parent
  }
  ::close(pipe_ends[1]);
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return report;
}

TEST_F(DosTreeTest, OpenTextOfAnUnreadableFileIsPermissionDenied) {
  std::filesystem::path file = outer_.Write("issue/GESPERRT.TXT", "geheim\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  // The unprivileged user must reach the issue directory to find the file there.
  for (const std::filesystem::path& directory : {outer_.Path(), root_}) {
    std::filesystem::permissions(directory, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
  const std::optional<std::string> report = AsUnprivilegedChild([&] {
    Dos dos(root_.string(), {});
    const bool found = dos.FindFirst("GESPERRT.TXT");
    const int opened = dos.OpenText("GESPERRT.TXT");
    return "found " + std::to_string(found) + ", opened " + std::to_string(opened) + ", open " +
           std::to_string(dos.TextOpen());
  });
  ASSERT_TRUE(report.has_value()) << "the child did not run as a user whom permission bits stop";
  EXPECT_EQ(*report, "found 1, opened " + std::to_string(Dos::PermissionDenied) + ", open 0");
}

}  // namespace
}  // namespace magazin

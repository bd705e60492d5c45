// DOS names on a volume: wildcard matching, paths under the drive's root, what counts as a file, one listing.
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
#include "platform/runtime_files.h"
#include "volume/directory_volume.h"
#include "volume/memory_tree.h"
#include "volume/sub_volume.h"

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

// The same issue twice: a directory on the host inside a parent holding a file the program must
// never reach, and the tree an archive of that parent gives, its issue directory as the drive.
// In the archive, links are not files.
enum class Drive { Directory, Archive };

std::string DriveName(const ::testing::TestParamInfo<Drive>& info) {
  return info.param == Drive::Directory ? "Directory" : "Archive";
}

MemoryTree::Opener Bytes(const std::string& text) {
  return [text](int&) { return MemoryFile(std::make_shared<const std::vector<char>>(text.begin(), text.end())); };
}

class DosTreeTest : public ::testing::TestWithParam<Drive> {
 protected:
  DosTreeTest() : root_(outer_.Path() / "issue") {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"OUT.TXT", "outside\r\n"},         {"issue/INHALT.TXT", "inhalt\r\n"},
        {"issue/B.DOC", "b\r\n"},            {"issue/Sub/Artikel.txt", "artikel\r\n"},
        {"issue/Sub/deeper/X.TXT", "x\r\n"}, {"issue/.hidden.txt", "hidden\r\n"},
        {"issue/ä.txt", "umlaut\r\n"},       {"issue/dup.txt", "klein\r\n"},
        {"issue/DUP.TXT", "GROSS\r\n"},
    };
    if (GetParam() == Drive::Directory) {
      for (const auto& [name, bytes] : files) outer_.Write(name, bytes);
      std::filesystem::create_directory(root_ / "dir.txt");
      EXPECT_EQ(::mkfifo((root_ / "fifo.txt").c_str(), 0644), 0);
      std::filesystem::create_symlink("nowhere.txt", root_ / "dangling.txt");
      std::filesystem::create_symlink("loop.txt", root_ / "loop.txt");
      std::filesystem::create_symlink("INHALT.TXT", root_ / "link.txt");
      volume_ = std::make_shared<DirectoryVolume>(root_.string());
    } else {
      auto tree = std::make_shared<MemoryTree>();
      for (const auto& [name, bytes] : files) tree->AddFile(name, Bytes(bytes));
      tree->AddDirectory("issue/dir.txt");
      for (const char* other : {"issue/fifo.txt", "issue/dangling.txt", "issue/loop.txt", "issue/link.txt"}) {
        tree->AddOther(other);
      }
      volume_ = std::make_shared<SubVolume>(tree, VolumePath{"issue"});
    }
  }

  bool Finds(const std::string& name) const {
    Dos dos(volume_, {});
    return dos.FindFirst(name);
  }
  bool OnDisk() const { return GetParam() == Drive::Directory; }

  TempDirectory outer_;
  std::filesystem::path root_;
  std::shared_ptr<Volume> volume_;
};

INSTANTIATE_TEST_SUITE_P(Drives, DosTreeTest, ::testing::Values(Drive::Directory, Drive::Archive), DriveName);

TEST_P(DosTreeTest, FindsOnlyRegularFilesUnderTheRoot) {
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
      {"C:C:INHALT.TXT", false},
      {"C:.", false},
      {"..", false},
      {"SUB", false},
      {"SUB\\", false},
      {"SUB\\DEEPER", false},
      {"DIR.TXT", false},
      {"FIFO.TXT", false},
      {"DANGLING.TXT", false},
      {"LOOP.TXT", false},
      {".HIDDEN.TXT", false},
      {"*.TXT", true},
      {"*.DOC", true},
      {"*", false},           // no file without an extension; Sub is a directory
      {"D*.TXT", true},       // DUP.TXT; dir.txt and dangling.txt are there too, neither a file
      {"DI*.TXT", false},
      {"F*.*", false},
      {".H*.*", false},
      {"S?B\\ARTIKEL.TXT", false},  // wildcards only in the last component
      {"SUB\\A*.*", true},
      {"\x84.TXT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Finds(c.name), c.found);
    EXPECT_EQ(DosNames(*volume_).Resolve(c.name).has_value(), c.found) << "the name resolved as the look finds it";
  }
  // A link to a regular file is followed on the host; in an archive it is no file.
  EXPECT_EQ(Finds("LINK.TXT"), OnDisk());
  EXPECT_EQ(Finds("L*.TXT"), OnDisk());
}

TEST_P(DosTreeTest, ResolvesToTheFirstMatchInNameOrder) {
  DosNames names(*volume_);
  EXPECT_EQ(names.Resolve("*.TXT"), (VolumePath{"DUP.TXT"}));
  EXPECT_EQ(names.Resolve("I*.TXT"), (VolumePath{"INHALT.TXT"}));
  EXPECT_EQ(names.Resolve("sub\\artikel.txt"), (VolumePath{"Sub", "Artikel.txt"}));
  EXPECT_EQ(names.Resolve("..\\..\\b.doc"), (VolumePath{"B.DOC"}));
  // Two names equal but for case: the first in name order, whichever case is asked for.
  EXPECT_EQ(names.Resolve("dup.txt"), (VolumePath{"DUP.TXT"}));
  EXPECT_EQ(names.Resolve("Dup.Txt"), (VolumePath{"DUP.TXT"}));
  EXPECT_EQ(names.Resolve("\x84.txt"), (VolumePath{"ä.txt"}));
}

TEST_P(DosTreeTest, OpenTextErrors) {
  Dos dos(volume_, {});
  struct Case {
    const char* name;
    int result;
  };
  const std::vector<Case> cases = {
      {"INHALT.TXT", 0},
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
  EXPECT_EQ(dos.OpenText("LINK.TXT"), OnDisk() ? 0 : Dos::FileNotFound);
  ASSERT_EQ(dos.OpenText("dup.txt"), 0);
  std::string line;
  ASSERT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::Ok);
  EXPECT_EQ(line, "GROSS");
}

// Counts how often the directories of a volume are listed.
class CountingVolume final : public Volume {
 public:
  explicit CountingVolume(std::shared_ptr<Volume> volume) : volume_(std::move(volume)) {}
  const std::vector<VolumeEntry>* List(const VolumePath& directory) override {
    ++lists;
    return volume_->List(directory);
  }
  std::unique_ptr<VolumeFile> Open(const VolumePath& file, int& error) override { return volume_->Open(file, error); }
  int lists = 0;

 private:
  std::shared_ptr<Volume> volume_;
};

TEST(DosNamesTest, ALargeDirectoryIsListedOnceForEveryName) {
  // Far past what a listing was once kept up to: every name, found or not, costs no new listing.
  TempDirectory dir;
  constexpr int Files = 30000;
  for (int i = 0; i < Files; ++i) {
    const std::string name = "F" + std::to_string(i) + ".TXT";
    const int fd = ::open((dir.Path() / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  dir.Write("SUB/ARTIKEL.TXT", "a\r\n");
  auto counting = std::make_shared<CountingVolume>(std::make_shared<DirectoryVolume>(dir.Path().string()));
  Dos dos(counting, {});
  for (int i = 0; i < Files; i += 97) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(dos.FindFirst("f" + std::to_string(i) + ".txt"));
  }
  EXPECT_FALSE(dos.FindFirst("F30000.TXT"));
  EXPECT_FALSE(dos.FindFirst("F1.TX"));
  EXPECT_TRUE(dos.FindFirst("F2999?.*"));
  EXPECT_TRUE(dos.FindFirst("sub\\artikel.txt"));
  EXPECT_EQ(dos.OpenText("SUB\\ARTIKEL.TXT"), 0);
  EXPECT_EQ(counting->lists, 2) << "the root and SUB, each once";
}

// A name without wildcards is looked up by its letters folded to upper case, eight bytes at a
// time: every letter is found in the other case, wherever in those eight it stands, and nothing
// else folds (@ [ ` { and bytes above 127 differ from their neighbours 32 apart).
TEST(DosNamesTest, ANameIsFoundInEitherCaseOfItsLettersOnly) {
  TempDirectory dir;
  for (const char* name : {"abcdefghijklm.txt", "NOPQRSTUVWXYZ.TXT", "x@[.txt", "\xe1.txt"}) dir.Write(name, "");
  Dos dos(std::make_shared<DirectoryVolume>(dir.Path().string()), {});
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ABCDEFGHIJKLM.TXT", true}, {"aBcDeFgHiJkLm.TxT", true}, {"nopqrstuvwxyz.txt", true},
      {"X@[.TXT", true},           {"x`{.txt", false},          {"\xc1.TXT", false},
  };
  for (const auto& [name, found] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos.FindFirst(name), found);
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

// Permission bits are the host's: this one is for a directory on disk only.
TEST(DosDirectoryTest, OpenTextOfAnUnreadableFileIsPermissionDenied) {
  TempDirectory outer;
  const std::filesystem::path root = outer.Path() / "issue";
  std::filesystem::path file = outer.Write("issue/GESPERRT.TXT", "geheim\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  // The unprivileged user must reach the issue directory to find the file there.
  for (const std::filesystem::path& directory : {outer.Path(), root}) {
    std::filesystem::permissions(directory, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
  const std::optional<std::string> report = AsUnprivilegedChild([&] {
    Dos dos(std::make_shared<DirectoryVolume>(root.string()), {});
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

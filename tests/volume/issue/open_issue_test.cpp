// What a command-line path names: a directory, an archive (by content, not name), a directory
// inside an archive in any case, an archive inside an archive, and which directory is the issue.
#include "volume/issue/open_issue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fake_machine.h"
#include "platform/dos_names.h"
#include "volume/directory_volume.h"
#include "volume/formats/checksums.h"
#include "tests/volume/tree_reading.h"
#include "volume/memory_tree.h"
#include "volume/sub_volume.h"

namespace magazin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::vector<std::string> ContentsNames = {"MAGAZIN.INI"};

// How an opened issue shows: "DISPLAY: NAMES" of the drive's root, and on a shelf "| ISSUES".
std::string Shown(OpenedIssue& issue) {
  std::string text = issue.display_name + ": " + Names(*issue.drive);
  if (issue.shelf.empty()) return text;
  text += "|";
  for (const VolumePath& folder : issue.shelf) {
    text += " ";
    for (std::size_t i = 0; i < folder.size(); ++i) text += (i > 0 ? "/" : "") + folder[i];
  }
  return text;
}

// What the path opens as, or the message with its status.
std::string Opened(const std::string& path, const std::vector<std::string>& contents_names = ContentsNames) {
  auto opened = OpenIssuePath(path, contents_names);
  if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
    return "(status " + std::to_string(failure->status) + ") " + failure->message;
  }
  return Shown(std::get<OpenedIssue>(opened));
}

// The shelf the path opens as; fails the test when it opens as none.
OpenedIssue OpenedShelf(const std::string& path) {
  auto opened = OpenIssuePath(path, ContentsNames);
  EXPECT_TRUE(std::holds_alternative<OpenedIssue>(opened)) << path;
  if (!std::holds_alternative<OpenedIssue>(opened)) return {};
  EXPECT_FALSE(std::get<OpenedIssue>(opened).shelf.empty()) << path;
  return std::get<OpenedIssue>(std::move(opened));
}

class OpenIssueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LacksTools({"7z"});
  }
  // Packs what `make` put into a fresh folder as a ZIP named `name` in the work directory.
  std::string Zip(const std::string& name, const std::function<void(const fs::path&)>& make) {
    const fs::path folder = work.Path() / ("inhalt-" + name);
    fs::create_directories(folder);
    make(folder);
    EXPECT_TRUE(ShellIn(folder, "7z a -tzip ../packed.zip . && mv ../packed.zip '../" + name + "'"));
    return (work.Path() / name).string();
  }
  TempDirectory work;
};

const char* const KleinNames = "EINS.TXT FILE_ID.DIZ MAGAZIN.INI ZWEI.TXT ";

TEST_F(OpenIssueTest, ADirectoryIsTheIssueAsItIs) {
  EXPECT_EQ(Opened(Klein), Klein + ": " + KleinNames);
  EXPECT_EQ(Opened(Klein + "/FEHLT"), "(status 2) Das Heftverzeichnis " + Klein + "/FEHLT gibt es nicht.");
  EXPECT_EQ(Opened(Klein + "/EINS.TXT"),
            "(status 2) " + Klein +
                "/EINS.TXT ist weder ein Heftverzeichnis noch ein Archiv oder Diskettenabbild, das "
                "magazin lesen kann.");
}

// A directory listed before (by the check of the outputs) opens on that listing, not on a second
// read; one listed for another path is no listing of this one.
TEST_F(OpenIssueTest, ADirectoryListedBeforeOpensOnThatListingAndOnlyForItsOwnPath) {
  const std::string heft = work.Write("heft/MAGAZIN.INI", "Heft\r\n").parent_path().string();
  const std::string other = work.Write("anderes/MAGAZIN.INI", "Anderes\r\n").parent_path().string();
  work.Write("anderes/B.TXT", "");
  auto listed = std::make_shared<DirectoryVolume>(heft);
  ASSERT_NE(listed->List({}), nullptr);
  work.Write("heft/SPAETER.TXT", "");

  auto opened = OpenIssuePath(heft, ContentsNames, listed);
  ASSERT_TRUE(std::holds_alternative<OpenedIssue>(opened));
  EXPECT_EQ(Shown(std::get<OpenedIssue>(opened)), heft + ": MAGAZIN.INI ");
  auto elsewhere = OpenIssuePath(other, ContentsNames, listed);
  ASSERT_TRUE(std::holds_alternative<OpenedIssue>(elsewhere));
  EXPECT_EQ(Shown(std::get<OpenedIssue>(elsewhere)), other + ": B.TXT MAGAZIN.INI ");
}

TEST_F(OpenIssueTest, AnArchiveIsKnownByItsContentAndItsIssueFoundAtAnyDepth) {
  const std::string at_root = Zip("ausgabe.dat", [](const fs::path& folder) { CopyIssue(folder); });
  EXPECT_EQ(Opened(at_root), at_root + ": " + KleinNames);
  const std::string deep = Zip("TIEF.ZIP", [](const fs::path& folder) {
    CopyIssue(folder / "DISK1" / "HEFT");
    std::ofstream(folder / "LIESMICH.TXT") << "x";
  });
  EXPECT_EQ(Opened(deep), deep + "/DISK1/HEFT: " + KleinNames);
  // The contents file is found by the names the caller gives, in any case.
  const std::string other = Zip("ANDERS.ZIP", [](const fs::path& folder) {
    CopyIssue(folder / "X");
    fs::rename(folder / "X" / "MAGAZIN.INI", folder / "X" / "heft.ini");
  });
  EXPECT_EQ(Opened(other, {"HEFT.INI", "MAGAZIN.INI"}), other + "/X: EINS.TXT FILE_ID.DIZ ZWEI.TXT heft.ini ");
  // With none, the archive's root: the program misses its contents file there as on disk.
  EXPECT_EQ(Opened(other), other + ": X/ ");

  auto opened = OpenIssuePath(deep, ContentsNames);
  ASSERT_TRUE(std::holds_alternative<OpenedIssue>(opened));
  OpenedIssue& issue = std::get<OpenedIssue>(opened);
  EXPECT_EQ(issue.issue_directory, (VolumePath{"DISK1", "HEFT"}));
  EXPECT_EQ(ReadAll(*issue.drive, {"EINS.TXT"}), FileBytes(fs::path(Klein) / "EINS.TXT"));
  EXPECT_EQ(ReadAll(*issue.drive, {"..", "LIESMICH.TXT"}), "(error 53)");
  EXPECT_EQ(ReadAll(*issue.volume, {"LIESMICH.TXT"}), "x");
}

TEST_F(OpenIssueTest, APathGoesOnInsideTheArchiveInAnyCaseWithEitherSlash) {
  const std::string two = Zip("ZWEI.ZIP", [](const fs::path& folder) {
    CopyIssue(folder / "Ausgabe1");
    CopyIssue(folder / "AUSGABE2" / "HEFT");
  });
  const struct {
    std::string path;
    std::string opened;
  } cases[] = {
      {two + "/Ausgabe1", two + "/Ausgabe1: " + KleinNames},
      {two + "/ausgabe1/", two + "/Ausgabe1: " + KleinNames},
      {two + "\\AUSGABE1", two + "/Ausgabe1: " + KleinNames},
      {two + "/ausgabe2", two + "/AUSGABE2/HEFT: " + KleinNames},
      {two + "/Ausgabe2\\heft", two + "/AUSGABE2/HEFT: " + KleinNames},
      {two + "/AUSGABE3", "(status 2) Das Heftverzeichnis " + two + "/AUSGABE3 gibt es nicht."},
      {two + "/AUSGABE1/EINS.TXT",
       "(status 2) " + two +
           "/Ausgabe1/EINS.TXT ist weder ein Heftverzeichnis noch ein Archiv oder Diskettenabbild, "
           "das magazin lesen kann."},
  };
  for (const auto& c : cases) EXPECT_EQ(Opened(c.path), c.opened) << c.path;
}

TEST_F(OpenIssueTest, SeveralIssuesInAnArchiveOpenAsAShelfInNaturalOrder) {
  const std::string many = Zip("SAMMLUNG.ZIP", [](const fs::path& folder) {
    for (int i = 1; i <= 12; ++i) CopyIssue(folder / ("HEFT" + std::to_string(i)));
  });
  std::string root, issues;
  for (const char* name : {"HEFT1", "HEFT10", "HEFT11", "HEFT12", "HEFT2", "HEFT3", "HEFT4", "HEFT5", "HEFT6",
                           "HEFT7", "HEFT8", "HEFT9"}) {
    root += std::string(name) + "/ ";
  }
  for (int i = 1; i <= 12; ++i) issues += " HEFT" + std::to_string(i);
  EXPECT_EQ(Opened(many), many + ": " + root + "|" + issues);
  EXPECT_EQ(Opened(many + "/heft7"), many + "/HEFT7: " + KleinNames);  // one issue named still opens alone

  // The shelf is the deepest folder holding them all; folders without an issue are not listed.
  const std::string two = Zip("ZWEI.ZIP", [](const fs::path& folder) {
    CopyIssue(folder / "A" / "Y");
    CopyIssue(folder / "A" / "X");
    fs::create_directories(folder / "A" / "BILDER");
    std::ofstream(folder / "A" / "BILDER" / "TITEL.PCX") << "x";
    std::ofstream(folder / "LIESMICH.TXT") << "x";
  });
  EXPECT_EQ(Opened(two), two + "/A: BILDER/ X/ Y/ | X Y");
  EXPECT_EQ(Opened(two + "/a"), two + "/A: BILDER/ X/ Y/ | X Y");

  // Each issue opens as its PATH/INNER would.
  OpenedIssue shelf = OpenedShelf(two);
  ASSERT_EQ(shelf.shelf.size(), 2u);
  OpenedIssue second = IssueOnShelf(shelf, 1);
  EXPECT_EQ(Shown(second), Opened(two + "/A/Y"));
  EXPECT_EQ(second.issue_directory, (VolumePath{"A", "Y"}));
}

TEST_F(OpenIssueTest, ADirectoryOfIssueFoldersIsAShelfAndEachIssueItsOwnDirectory) {
  const fs::path regal = work.Path() / "regal";
  CopyIssue(regal / "HEFT10");
  CopyIssue(regal / "HEFT2");
  fs::create_directories(regal / "BILDER");
  CopyIssue(regal / "BILDER" / "TIEFER");  // only the shelf's own folders are looked into
  // A link from one issue to a file of another: on its own, the issue cannot read it.
  fs::create_symlink("../HEFT10/EINS.TXT", regal / "HEFT2" / "NACHBAR.TXT");
  EXPECT_EQ(Opened(regal.string()), regal.string() + ": BILDER/ HEFT10/ HEFT2/ | HEFT2 HEFT10");

  OpenedIssue shelf = OpenedShelf(regal.string() + "/");
  ASSERT_EQ(shelf.shelf.size(), 2u);
  OpenedIssue first = IssueOnShelf(shelf, 0);
  EXPECT_EQ(first.display_name, regal.string() + "/HEFT2");
  EXPECT_EQ(Shown(first), Opened((regal / "HEFT2").string()));
  EXPECT_EQ(ReadAll(*first.drive, {"NACHBAR.TXT"}), "(error 53)");
  EXPECT_EQ(ReadAll(*shelf.drive, {"HEFT2", "NACHBAR.TXT"}), FileBytes(fs::path(Klein) / "EINS.TXT"));
  // An issue of regular files alone takes the listing the shelf read of it: the same as its own.
  OpenedIssue second = IssueOnShelf(shelf, 1);
  EXPECT_EQ(Shown(second), Opened((regal / "HEFT10").string()));
  EXPECT_EQ(ReadAll(*second.drive, {"EINS.TXT"}), FileBytes(fs::path(Klein) / "EINS.TXT"));

  // One issue folder is no shelf: the directory stays the issue, and misses its contents file.
  const fs::path single = work.Path() / "einzeln";
  CopyIssue(single / "HEFT1");
  EXPECT_EQ(Opened(single.string()), single.string() + ": HEFT1/ ");
}

TEST_F(OpenIssueTest, AnArchiveInsideAnArchiveOpensOneLevelDeep) {
  const std::string inner = Zip("INNEN.ZIP", [](const fs::path& folder) { CopyIssue(folder / "HEFT"); });
  const std::string outer = Zip("AUSSEN.ZIP", [&](const fs::path& folder) {
    fs::create_directories(folder / "DISK");
    fs::copy_file(inner, folder / "DISK" / "INNEN.ZIP");
  });
  EXPECT_EQ(Opened(outer + "/disk/innen.zip"), outer + "/DISK/INNEN.ZIP/HEFT: " + KleinNames);
  EXPECT_EQ(Opened(outer + "/DISK/INNEN.ZIP/heft"), outer + "/DISK/INNEN.ZIP/HEFT: " + KleinNames);
  const std::string third =
      Zip("DRITTE.ZIP", [&](const fs::path& folder) { fs::copy_file(outer, folder / "AUSSEN.ZIP"); });
  EXPECT_EQ(Opened(third + "/AUSSEN.ZIP/DISK/INNEN.ZIP"),
            "(status 2) " + third +
                "/AUSSEN.ZIP/DISK/INNEN.ZIP liegt in einem Archiv in einem Archiv: magazin öffnet "
                "Archive nur eine Ebene tief.");
}

// An LHA archive of level 0 headers, stored (-lh0-), as DOS LHA wrote them: names as their bytes.
std::string StoredLha(const std::vector<std::pair<std::string, std::string>>& files) {
  auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  std::string archive;
  for (const auto& [name, bytes] : files) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::string header = "-lh0-" + le(size, 4) + le(size, 4) + le(0, 4) + "\x20" + std::string(1, '\0') +
                         static_cast<char>(name.size()) + name + le(Crc16(0, bytes.data(), bytes.size()), 2);
    unsigned sum = 0;
    for (char c : header) sum += static_cast<unsigned char>(c);
    archive += static_cast<char>(header.size()) + std::string(1, static_cast<char>(sum & 0xFF)) + header + bytes;
  }
  return archive + std::string(1, '\0');
}

// An issue whose article has a name beyond ASCII, packed by every tool at hand: the article is
// listed under a name (never dropped) and found and read by its DOS name in code page 437.
TEST(OpenIssueNamesTest, BoersePacksAndOpensInEveryFormat) {
  const std::string utf8 = "B\xC3\x96RSE.TXT";  // as a Linux file system has it today
  const std::string cp437 = "B\x99RSE.TXT";      // as DOS wrote it, and as the contents file names it
  const struct {
    const char* format;
    const char* tool;
    const std::string& name_on_disk;
    const char* pack;  // packs HEFT into A
  } cases[] = {
      {"ZIP", "zip", utf8, "zip -q -r A HEFT && mv A.zip A"},
      {"ZIP deflated by 7-Zip", "7z", utf8, "7z a -tzip A.zip HEFT && mv A.zip A"},
      {"ZIP bzip2 by 7-Zip", "7z", utf8, "7z a -tzip -mm=BZip2 A.zip HEFT && mv A.zip A"},
      {"ZIP LZMA by 7-Zip", "7z", utf8, "7z a -tzip -mm=LZMA A.zip HEFT && mv A.zip A"},
      {"7z", "7z", utf8, "7z a -t7z A.7z HEFT && mv A.7z A"},
      {"ARJ", "arj", cp437, "arj a -r A.arj HEFT && mv A.arj A"},
      {"LHA as DOS wrote it", "true", cp437, ""},
      {"tar", "tar", utf8, "tar cf A HEFT"},
      {"tar.xz", "xz", utf8, "tar cJf A HEFT"},
      {"ISO 9660 with Joliet and Rock Ridge", "xorriso", utf8, "xorriso -as mkisofs -quiet -J -R -o A HEFT"},
      {"CAB", "gcab", utf8, "gcab -c A HEFT/*"},
      {"FAT", "mformat", utf8, "mformat -i A -C -f 1440 :: && mcopy -i A -s HEFT ::"},
  };
  const std::string text = "Die Kurse steigen.\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    if (LacksTools({c.tool})) continue;
    TempDirectory work;
    CopyIssue(work.Path() / "HEFT");
    work.Write("HEFT/" + c.name_on_disk, text);
    if (*c.pack != '\0') {
      ASSERT_TRUE(ShellIn(work.Path(), std::string("LC_ALL=C.UTF-8 ") + c.pack));
    } else {
      work.Write("A", StoredLha({{"HEFT\\MAGAZIN.INI", FileBytes(fs::path(Klein) / "MAGAZIN.INI")},
                                 {"HEFT\\" + cp437, text}}));
    }
    auto opened = OpenIssuePath((work.Path() / "A").string(), ContentsNames);
    ASSERT_TRUE(std::holds_alternative<OpenedIssue>(opened)) << std::get<IssuePathFailure>(opened).message;
    OpenedIssue& issue = std::get<OpenedIssue>(opened);
    const std::string names = Names(*issue.drive);
    EXPECT_NE(names.find("RSE.TXT"), std::string::npos) << names;
    DosNames dos(*issue.drive);
    const std::optional<VolumePath> found = dos.Resolve(cp437);
    ASSERT_TRUE(found.has_value()) << names;
    EXPECT_EQ(ReadAll(*issue.drive, *found), text);
  }
}

TEST(SubVolumeTest, ADirectoryBecomesTheRootAndNothingLeadsAboveIt) {
  auto tree = std::make_shared<MemoryTree>();
  auto bytes = [](const std::string& text) {
    return [text](int&) { return MemoryFile(std::make_shared<const std::vector<char>>(text.begin(), text.end())); };
  };
  tree->AddFile("HEFT/A.TXT", bytes("a"));
  tree->AddFile("HEFT/SUB/B.TXT", bytes("b"));
  tree->AddFile("GEHEIM.TXT", bytes("g"));
  SubVolume sub(tree, {"HEFT"});
  EXPECT_EQ(Names(sub), "A.TXT SUB/ ");
  EXPECT_EQ(ReadAll(sub, {"SUB", "B.TXT"}), "b");
  for (const VolumePath& away : {VolumePath{"..", "GEHEIM.TXT"}, VolumePath{"SUB", "..", "..", "GEHEIM.TXT"},
                                 VolumePath{"../GEHEIM.TXT"}, VolumePath{}, VolumePath{"", "GEHEIM.TXT"}}) {
    EXPECT_EQ(ReadAll(sub, away), "(error 53)");
  }
  EXPECT_EQ(sub.List({".."}), nullptr);
}

}  // namespace
}  // namespace magazin

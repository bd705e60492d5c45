// The issue directory on the host as a volume: links that stay inside it are followed, and one
// that leads out of it, or passes outside on its way, counts as missing, whichever way names
// are resolved.
#include "volume/directory_volume.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fake_machine.h"
#include "platform/dos.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using testing::TempDirectory;

// How names are resolved, and where their kinds come from: every case runs through each pair.
using Ways = std::tuple<DirectoryVolume::Lookup, DirectoryVolume::Kinds>;

std::string WaysName(const ::testing::TestParamInfo<Ways>& info) {
  return std::string(std::get<0>(info.param) == DirectoryVolume::Lookup::Kernel ? "Kernel" : "Walk") +
         (std::get<1>(info.param) == DirectoryVolume::Kinds::Read ? "KindsRead" : "KindsLookedAt");
}

std::string Shown(const VolumePath& path) {
  std::string shown;
  for (const std::string& part : path) shown += "/" + part;
  return shown;
}

// A listing as "NAME kind" lines, so that a difference shows the entry.
std::vector<std::string> Kinds(const std::vector<VolumeEntry>* entries) {
  std::vector<std::string> kinds;
  if (entries == nullptr) return {"(no directory)"};
  for (const VolumeEntry& entry : *entries) {
    const char* kind = entry.kind == EntryKind::File ? "file" : entry.kind == EntryKind::Directory ? "dir" : "other";
    kinds.push_back(entry.name + " " + kind);
  }
  return kinds;
}

// outer/
//   OUT.TXT, outdir/SECRET.TXT   what the issue must never reach
//   issue/                       the issue, given to the volume through the link outer/heft
class DirectoryVolumeLinksTest : public ::testing::TestWithParam<Ways> {
 protected:
  DirectoryVolumeLinksTest() {
    const fs::path outer = outer_.Path();
    const fs::path issue = outer / "issue";
    outer_.Write("OUT.TXT", "draussen");
    outer_.Write("outdir/SECRET.TXT", "geheim");
    outer_.Write("issue/INHALT.TXT", "inhalt");
    outer_.Write("issue/SUB/ARTIKEL.TXT", "artikel");
    const std::vector<std::pair<std::string, std::string>> links = {
        {"LINK.TXT", "INHALT.TXT"},                            // a file inside
        {"CHAIN.TXT", "SUB/UP.TXT"},                           // a link to a link, both inside
        {"SUB/UP.TXT", "../INHALT.TXT"},                       // up, and still inside
        {"SUB/BACK", ".."},                                    // the root, from below
        {"GEHEIM.TXT", "../OUT.TXT"},                          // a file outside
        {"PASSWD.TXT", (outer / "OUT.TXT").string()},          // the same, absolute
        {"SUB/DEEP.TXT", "../../OUT.TXT"},                     // outside, from below
        {"ROUND.TXT", "../issue/INHALT.TXT"},                  // out of the root and back in
        {"DRINABS.TXT", (issue / "INHALT.TXT").string()},      // absolute, though into the issue: out
        {"ENV.TXT", "/proc/self/environ"},                     // the process's environment
        {"DLINK", (outer / "outdir").string()},                // a directory outside
        {"DREL", "../outdir"},                                 // the same, relative
        {"UP", ".."},                                          // the root's parent
    };
    for (const auto& [name, target] : links) fs::create_symlink(target, issue / name);
    fs::create_directory_symlink("issue", outer / "heft");
    volume_ = std::make_shared<DirectoryVolume>((outer / "heft").string(), std::get<0>(GetParam()),
                                                std::get<1>(GetParam()));
  }

  std::optional<std::string> Read(const VolumePath& path, int& error) {
    std::unique_ptr<VolumeFile> file = volume_->Open(path, error);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[256];
    for (std::ptrdiff_t got; (got = file->Read(buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  TempDirectory outer_;
  std::shared_ptr<DirectoryVolume> volume_;
};

INSTANTIATE_TEST_SUITE_P(Ways, DirectoryVolumeLinksTest,
                         ::testing::Combine(::testing::Values(DirectoryVolume::Lookup::Kernel,
                                                              DirectoryVolume::Lookup::Walk),
                                            ::testing::Values(DirectoryVolume::Kinds::Read,
                                                              DirectoryVolume::Kinds::LookedAt)),
                         WaysName);

TEST_P(DirectoryVolumeLinksTest, OpensWhatStaysInsideAndNothingElse) {
  struct Case {
    VolumePath path;
    std::optional<std::string> bytes;  // nothing: missing
  };
  const std::vector<Case> cases = {
      {{"INHALT.TXT"}, "inhalt"},
      {{"LINK.TXT"}, "inhalt"},
      {{"CHAIN.TXT"}, "inhalt"},
      {{"SUB", "UP.TXT"}, "inhalt"},
      {{"SUB", "BACK", "SUB", "ARTIKEL.TXT"}, "artikel"},
      {{"GEHEIM.TXT"}, std::nullopt},
      {{"PASSWD.TXT"}, std::nullopt},
      {{"SUB", "DEEP.TXT"}, std::nullopt},
      {{"ROUND.TXT"}, std::nullopt},
      {{"DRINABS.TXT"}, std::nullopt},
      {{"ENV.TXT"}, std::nullopt},
      {{"DLINK", "SECRET.TXT"}, std::nullopt},
      {{"DREL", "SECRET.TXT"}, std::nullopt},
      {{"UP", "OUT.TXT"}, std::nullopt},
      {{"UP", "issue", "INHALT.TXT"}, std::nullopt},
      {{"..", "OUT.TXT"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.path));
    int error = -1;
    EXPECT_EQ(Read(c.path, error), c.bytes);
    EXPECT_EQ(error, c.bytes ? 0 : volume_error::NotFound);
  }
}

TEST_P(DirectoryVolumeLinksTest, ListsLinksOutAsNeitherFileNorDirectory) {
  EXPECT_EQ(Kinds(volume_->List({})),
            (std::vector<std::string>{"CHAIN.TXT file", "DLINK other", "DREL other", "DRINABS.TXT other",
                                      "ENV.TXT other", "GEHEIM.TXT other", "INHALT.TXT file", "LINK.TXT file",
                                      "PASSWD.TXT other", "ROUND.TXT other", "SUB dir", "UP other"}));
  EXPECT_EQ(Kinds(volume_->List({"SUB"})),
            (std::vector<std::string>{"ARTIKEL.TXT file", "BACK dir", "DEEP.TXT other", "UP.TXT file"}));
  EXPECT_EQ(Kinds(volume_->List({"SUB", "BACK"})), Kinds(volume_->List({})));
  for (const VolumePath& away : {VolumePath{"DLINK"}, VolumePath{"DREL"}, VolumePath{"UP"}, VolumePath{".."}}) {
    SCOPED_TRACE(Shown(away));
    EXPECT_EQ(volume_->List(away), nullptr);
  }
}

// The read's inode number stands only for a regular file the directory names itself: a file
// reached through a link, even one inside, has its own number, which only a look at it gives.
TEST_P(DirectoryVolumeLinksTest, GivesTheReadsInodeNumberOnlyToFilesNamedDirectly) {
  const fs::path issue = outer_.Path() / "issue";
  for (const VolumePath& directory : {VolumePath{}, VolumePath{"SUB"}}) {
    const std::vector<VolumeEntry>* entries = volume_->List(directory);
    ASSERT_NE(entries, nullptr);
    for (const VolumeEntry& entry : *entries) {
      fs::path host = issue;
      for (const std::string& part : directory) host /= part;
      host /= entry.name;
      SCOPED_TRACE(host.string());
      const bool direct = entry.kind == EntryKind::File && !fs::is_symlink(host);
      struct stat info {};
      ASSERT_EQ(::lstat(host.c_str(), &info), 0);
      EXPECT_EQ(entry.inode, direct ? std::uint64_t{info.st_ino} : 0);
    }
  }
}

TEST_P(DirectoryVolumeLinksTest, DosFindsNothingOutsideThroughAnyName) {
  const Dos dos(volume_, {});
  struct Case {
    const char* name;
    bool found;
  };
  const std::vector<Case> cases = {
      {"C*.TXT", true},            {"SUB\\BACK\\I*.TXT", true}, {"SUB\\U*.*", true},
      {"G*.TXT", false},           {"P*.*", false},             {"E??.TXT", false},
      {"R*.TXT", false},           {"DR*.TXT", false},          {"SUB\\DE*.TXT", false},
      {"DLINK\\*.TXT", false},     {"DREL\\SECRET.TXT", false}, {"UP\\*.TXT", false},
      {"UP\\ISSUE\\*.TXT", false}, {"..\\OUT.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dos.FindFirst(c.name), c.found);
  }
}

// Bytewise name order, where names share their first eight bytes or one is the start of another,
// and bytes above 127 come after every ASCII one: in a small directory, and in one large enough to
// be ordered by counting bytes, with names that differ at every one of their first eight and
// hundreds that share their first eight or sixteen, some ending within the next eight.
TEST(DirectoryVolumeTest, ListsInBytewiseNameOrder) {
  TempDirectory dir;
  std::vector<std::string> names = {"ABCDEFGHI", "ABCDEFGH", "ABCDEFGG", "ABCDEFGHJ", "ABC", "AB",
                                    "\xc3\xa4RGER", "\xff", "ZZZ", "a", "ABCDEFGH.TXT"};
  for (const std::string& name : names) dir.Write(name, "");
  TempDirectory large;
  std::set<std::string> many;
  const std::string letters = "ABHI.a~0\x7f\x80\xc3\xff";
  // Each start with up to eleven bytes after it: after the first, only A and B, so that names
  // meet in every byte; after the last always three, so that some of the eight bytes after it
  // are the same in every name.
  const std::string starts[] = {"", "ABCDEFG", "ABCDEFGHIJKLMNOP", "ZYXWVUTS"};
  std::uint32_t seed = 1;
  while (many.size() < 1200) {
    const std::size_t start = many.size() % 4;
    std::string name = starts[start];
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = start == 3 ? 3 : 1 + (seed >> 16) % 11;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      name += letters[(seed >> 16) % (start == 0 ? 2 : letters.size())];
    }
    if (name != "." && name != ".." && many.insert(name).second) large.Write(name, "");
  }
  DirectoryVolume large_volume(large.Path().string());
  std::vector<std::string> large_listed;
  for (const VolumeEntry& entry : *large_volume.List({})) large_listed.push_back(entry.name);
  EXPECT_EQ(large_listed, std::vector<std::string>(many.begin(), many.end()));
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> listed;
  DirectoryVolume volume(dir.Path().string());
  for (const VolumeEntry& entry : *volume.List({})) listed.push_back(entry.name);
  EXPECT_EQ(listed, sorted);
}

TEST(DirectoryVolumeTest, AFileIsReadAsFarAsItReachedWhenOpened) {
  // The read stops at the size the file had when it was opened: bytes added since are not read,
  // and the end needs no read of its own. A file cut short since ends where it ends now.
  TempDirectory dir;
  dir.Write("WACHSEN.TXT", "eins\r\n");
  dir.Write("KUERZER.TXT", "zwei und drei\r\n");
  DirectoryVolume volume(dir.Path().string());
  int error = 0;
  std::unique_ptr<VolumeFile> growing = volume.Open({"WACHSEN.TXT"}, error);
  std::unique_ptr<VolumeFile> shrinking = volume.Open({"KUERZER.TXT"}, error);
  ASSERT_TRUE(growing && shrinking);
  dir.Write("WACHSEN.TXT", "eins\r\nzwei\r\n");
  fs::resize_file(dir.Path() / "KUERZER.TXT", 4);
  char buffer[64];
  EXPECT_EQ(growing->Read(buffer, 3), 3);
  EXPECT_EQ(growing->Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "s\r\n");
  EXPECT_EQ(growing->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(shrinking->Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(shrinking->Read(buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace magazin

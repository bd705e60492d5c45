// The tree archives and images are listed into: names kept inside it, caps, lazy opening.
#include "volume/memory_tree.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

MemoryTree::Opener Bytes(const std::string& text, int* opened = nullptr) {
  return [text, opened](int&) -> std::unique_ptr<VolumeFile> {
    if (opened != nullptr) ++*opened;
    return MemoryFile(std::make_shared<const std::vector<char>>(text.begin(), text.end()));
  };
}

std::string Listing(MemoryTree& tree, const VolumePath& directory) {
  const std::vector<VolumeEntry>* entries = tree.List(directory);
  if (entries == nullptr) return "(none)";
  std::string text;
  for (const VolumeEntry& entry : *entries) {
    text += entry.name + (entry.kind == EntryKind::Directory ? "/" : entry.kind == EntryKind::Other ? "@" : "") + " ";
  }
  return text;
}

std::string ReadAll(MemoryTree& tree, const VolumePath& path, int& error) {
  std::unique_ptr<VolumeFile> file = tree.Open(path, error);
  if (!file) return "(error " + std::to_string(error) + ")";
  std::string text;
  char buffer[3];
  for (std::ptrdiff_t got; (got = file->Read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(MemoryTreeTest, StoredNamesStayInsideTheTree) {
  struct Case {
    const char* stored;
    VolumePath where;
  };
  const Case cases[] = {
      {"HEFT/VORWORT.TXT", {"HEFT", "VORWORT.TXT"}},
      {"HEFT\\KURS.TXT", {"HEFT", "KURS.TXT"}},
      {"../../ETC/PASSWD", {"ETC", "PASSWD"}},
      {"/ABS/X.TXT", {"ABS", "X.TXT"}},
      {"C:\\DOS\\Y.TXT", {"DOS", "Y.TXT"}},
      {"./A//B/../C.TXT", {"A", "C.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MemoryTree tree;
    ASSERT_TRUE(tree.AddFile(c.stored, Bytes("inhalt")));
    int error = -1;
    EXPECT_EQ(ReadAll(tree, c.where, error), "inhalt");
    EXPECT_EQ(error, 0);
  }
}

TEST(MemoryTreeTest, ListsInNameOrderAndOpensOnlyFiles) {
  MemoryTree tree;
  int opened = 0;
  tree.AddFile("B.TXT", Bytes("zwei", &opened));
  tree.AddFile("A.TXT", Bytes("eins", &opened));
  tree.AddFile("A.TXT", Bytes("anders", &opened));  // the first stays
  tree.AddDirectory("LEER");
  tree.AddOther("LINK");
  tree.AddFile("B.TXT/DARUNTER", Bytes("nichts"));  // below a file: names nothing
  EXPECT_EQ(Listing(tree, {}), "A.TXT B.TXT LEER/ LINK@ ");
  EXPECT_EQ(Listing(tree, {"LEER"}), "");
  EXPECT_EQ(Listing(tree, {"A.TXT"}), "(none)");
  EXPECT_EQ(Listing(tree, {"FEHLT"}), "(none)");
  EXPECT_EQ(opened, 0);  // listing unpacks nothing
  int error = 0;
  EXPECT_EQ(ReadAll(tree, {"A.TXT"}, error), "eins");
  EXPECT_EQ(opened, 1);
  for (const VolumePath& path : {VolumePath{"LEER"}, VolumePath{"LINK"}, VolumePath{"FEHLT"}, VolumePath{"B.TXT", "DARUNTER"}}) {
    EXPECT_EQ(ReadAll(tree, path, error), "(error 53)") << path.back();
  }
}

TEST(MemoryTreeTest, AnOpenerThatFailsGivesItsError) {
  MemoryTree tree;
  tree.AddFile("KAPUTT.TXT", [](int& error) -> std::unique_ptr<VolumeFile> {
    error = volume_error::ReadFailed;
    return nullptr;
  });
  tree.AddFile("STUMM.TXT", [](int&) -> std::unique_ptr<VolumeFile> { return nullptr; });
  int error = 0;
  EXPECT_EQ(ReadAll(tree, {"KAPUTT.TXT"}, error), "(error 57)");
  EXPECT_EQ(ReadAll(tree, {"STUMM.TXT"}, error), "(error 57)");
}

TEST(MemoryTreeTest, ListingStopsAtItsCapsAndSaysWhich) {
  MemoryTree many;
  bool added = true;
  std::size_t count = 0;
  while (added && count <= MemoryTree::MaxEntries) added = many.AddFile("F" + std::to_string(count++), Bytes(""));
  EXPECT_FALSE(added);
  EXPECT_EQ(count, MemoryTree::MaxEntries + 1);
  EXPECT_EQ(many.LimitHit(), "mehr als 65536 Einträge");
  EXPECT_FALSE(many.AddDirectory("NOCH"));

  MemoryTree long_name;
  EXPECT_FALSE(long_name.AddFile(std::string(MemoryTree::MaxNameBytes + 1, 'A'), Bytes("")));
  EXPECT_EQ(long_name.LimitHit(), "ein Name mit mehr als 1024 Zeichen");
}

}  // namespace
}  // namespace magazin

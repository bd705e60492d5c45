// The tree archives and images are listed into: names kept inside it, caps, lazy opening.
#include "volume/memory_tree.h"

#include <gtest/gtest.h>

#include "tests/volume/tree_reading.h"

namespace magazin {
namespace {

using namespace testing;

// Builds small trees from openers that hand out fixed text, then checks how stored paths are
// placed, what is listed and opened, which error a failed open gives, and when adding stops. Bytes
// copies its text into the opener, so each call makes a new file with the same content. It counts
// calls through a pointer, so that int must outlive the opener; the count shows that listing calls
// no opener.
MemoryTree::Opener Bytes(const std::string& text, int* opened = nullptr) {
  return [text, opened](int&) -> std::unique_ptr<VolumeFile> {
    if (opened != nullptr) ++*opened;
    return MemoryFile(std::make_shared<const std::vector<char>>(text.begin(), text.end()));
  };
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
    // Starts at -1, so that the 0 expected below shows that Open set it.
    int error = -1;
    EXPECT_NE(tree.Open(c.where, error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadAll(tree, c.where, 3), "inhalt");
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
  EXPECT_EQ(Names(tree, {}), "A.TXT B.TXT LEER/ LINK@ ");
  EXPECT_EQ(Names(tree, {"LEER"}), "");
  EXPECT_EQ(Names(tree, {"A.TXT"}), "(none)");
  EXPECT_EQ(Names(tree, {"FEHLT"}), "(none)");
  EXPECT_EQ(opened, 0);  // listing unpacks nothing
  EXPECT_EQ(ReadAll(tree, {"A.TXT"}, 3), "eins");
  EXPECT_EQ(opened, 1);
  // A directory, a link, a missing name and a path below a file must all give the same error as a
  // file that is not there.
  for (const VolumePath& path : {VolumePath{"LEER"}, VolumePath{"LINK"}, VolumePath{"FEHLT"}, VolumePath{"B.TXT", "DARUNTER"}}) {
    EXPECT_EQ(ReadAll(tree, path, 3), "(error 53)") << path.back();
  }
}

TEST(MemoryTreeTest, AnOpenerThatFailsGivesItsError) {
  MemoryTree tree;
  tree.AddFile("KAPUTT.TXT", [](int& error) -> std::unique_ptr<VolumeFile> {
    error = volume_error::ReadFailed;
    return nullptr;
  });
  // This opener returns null without setting an error, so the tree itself has to supply 57;
  // otherwise the caller would get no file and no reason.
  tree.AddFile("STUMM.TXT", [](int&) -> std::unique_ptr<VolumeFile> { return nullptr; });
  EXPECT_EQ(ReadAll(tree, {"KAPUTT.TXT"}, 3), "(error 57)");
  EXPECT_EQ(ReadAll(tree, {"STUMM.TXT"}, 3), "(error 57)");
}

TEST(MemoryTreeTest, ListingStopsAtItsCapsAndSaysWhich) {
  MemoryTree many;
  bool added = true;
  std::size_t count = 0;
  while (added && count <= MemoryTree::MaxEntries) added = many.AddFile("F" + std::to_string(count++), Bytes(""));
  EXPECT_FALSE(added);
  // The refused call raises the count too: 65536 entries go in, the next is turned away, and the
  // count stands at 65537.
  EXPECT_EQ(count, MemoryTree::MaxEntries + 1);
  EXPECT_EQ(many.LimitHit(), "mehr als 65536 Einträge");
  EXPECT_FALSE(many.AddDirectory("NOCH"));

  MemoryTree long_name;
  // One byte over the cap, 1025, is enough to be refused, even in an empty tree.
  EXPECT_FALSE(long_name.AddFile(std::string(MemoryTree::MaxNameBytes + 1, 'A'), Bytes("")));
  EXPECT_EQ(long_name.LimitHit(), "ein Name mit mehr als 1024 Zeichen");
}

}  // namespace
}  // namespace magazin

// The book of places --weiter keeps: its records through their text and back, hostile names
// included, the oldest dropped, another contents file not taken for the same issue.
#include "session/reading_places.h"

#include <gtest/gtest.h>

#include <string>

namespace magazin {
namespace {

TEST(PlaceBookTest, RecordsReadBackAsTheyWereKept) {
  PlaceBook book;
  const IssueIdentity plain{"/home/leser/heft", 0x0123456789ABCDEFull};
  // Blanks, line ends, percent signs and bytes that are no UTF-8 in a name.
  const IssueIdentity hostile{"/tmp/a b\n\rS x\t%41\x7F\xFF", 42};
  book.KeepIssuePlace(plain, {5, 0, 24});
  book.KeepIssuePlace(hostile, {2, 1, std::nullopt});
  book.KeepShelfIssue("/tmp/regal\nI", "1994\\HEFT 4");

  PlaceBook read;
  read.Read(book.Text());
  EXPECT_EQ(read.Text(), book.Text());
  EXPECT_EQ(read.Size(), 3u);
  EXPECT_EQ(read.IssuePlace(plain), (ReadingPlace{5, 0, 24}));
  EXPECT_EQ(read.IssuePlace(hostile), (ReadingPlace{2, 1, std::nullopt}));
  EXPECT_EQ(read.ShelfIssue("/tmp/regal\nI"), "1994\\HEFT 4");
  // Another contents file is another issue; another key none at all.
  EXPECT_EQ(read.IssuePlace({plain.key, plain.contents_hash + 1}), std::nullopt);
  EXPECT_EQ(read.IssuePlace({"/home/leser", plain.contents_hash}), std::nullopt);
  EXPECT_EQ(read.ShelfIssue("/home/leser/heft"), std::nullopt);
}

TEST(PlaceBookTest, DamagedLinesArePassedOverAndABookOfAnotherFormatIsNone) {
  PlaceBook book;
  book.Read(std::string(PlaceBook::FirstLine) +
            "\nI /a 0000000000000001 3 0 -\n"
            "I /b 1 3 0 -\n"                     // a hash of too few digits
            "I /c 0000000000000001 x 0 -\n"      // no number
            "I /d 0000000000000001 3 0 -2\n"     // no top line
            "S /e%4\n"                           // a cut-off escape, and no folder
            "S /f %zz\n"                         // no escape
            "Q /g x\n"
            "I /h 0000000000000002 4 1 7");      // the last line without its end
  EXPECT_EQ(book.Size(), 2u);
  EXPECT_EQ(book.IssuePlace({"/a", 1}), (ReadingPlace{3, 0, std::nullopt}));
  EXPECT_EQ(book.IssuePlace({"/h", 2}), (ReadingPlace{4, 1, 7}));

  PlaceBook other;
  other.Read("magazin-weiter 2\nI /a 0000000000000001 3 0 -\n");
  EXPECT_EQ(other.Size(), 0u);
}

TEST(PlaceBookTest, KeepsAtMostItsLimitTheOldestDroppedAndANewerRecordLast) {
  PlaceBook book;
  for (std::size_t i = 0; i <= PlaceBook::MaxRecords; ++i) {
    book.KeepIssuePlace({"/heft" + std::to_string(i), 1}, {1, 0, std::nullopt});
  }
  EXPECT_EQ(book.Size(), PlaceBook::MaxRecords);
  EXPECT_EQ(book.IssuePlace({"/heft0", 1}), std::nullopt);
  EXPECT_TRUE(book.IssuePlace({"/heft1", 1}));

  // Kept again, an issue is the newest: the next one dropped is the one after it.
  PlaceBook newer;
  newer.KeepIssuePlace({"/heft1", 1}, {2, 0, 3});
  newer.KeepIssuePlace({"/neu", 1}, {1, 0, std::nullopt});
  book.Merge(newer);
  EXPECT_EQ(book.Size(), PlaceBook::MaxRecords);
  EXPECT_EQ(book.IssuePlace({"/heft1", 1}), (ReadingPlace{2, 0, 3}));
  EXPECT_EQ(book.IssuePlace({"/heft2", 1}), std::nullopt);
  EXPECT_TRUE(book.IssuePlace({"/neu", 1}));
}

TEST(PlaceStoreTest, WhereTheBookIsKept) {
  const struct {
    std::vector<std::string> environment;
    const char* path;
  } cases[] = {
      {{"XDG_STATE_HOME=/var/leser", "HOME=/home/leser"}, "/var/leser/magazin/weiter"},
      {{"HOME=/home/leser"}, "/home/leser/.local/state/magazin/weiter"},
      {{"XDG_STATE_HOME=relativ", "HOME=/home/leser"}, "/home/leser/.local/state/magazin/weiter"},
      {{"XDG_STATE_HOME="}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StateFilePlaces(c.environment).Path(), c.path) << c.path;
  EXPECT_TRUE(WeiterWanted(true, {}));
  EXPECT_TRUE(WeiterWanted(false, {"MAGAZIN_WEITER=1"}));
  EXPECT_FALSE(WeiterWanted(false, {"MAGAZIN_WEITER=0"}));
  EXPECT_FALSE(WeiterWanted(false, {"MAGAZIN_WEITER_X=1"}));
}

}  // namespace
}  // namespace magazin

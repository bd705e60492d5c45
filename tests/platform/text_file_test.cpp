// Text lines as DOS's run-time reads them: CR ends a line, CR LF is one end, Ctrl-Z ends the text.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/dos.h"
#include "platform/runtime_files.h"
#include "volume/directory_volume.h"
#include "volume/memory_tree.h"

namespace magazin {
namespace {

using testing::TempDirectory;

struct Reading {
  std::vector<std::string> lines;
  TextFile::Status last = TextFile::Status::Ok;  // what the read after the last line gave
};

// The files the tests read: files in memory, and a directory for what DOS opens.
class TextFileTest : public ::testing::Test {
 protected:
  // `bytes` as a file, open for reading at its start.
  static std::unique_ptr<VolumeFile> Open(const std::string& bytes) {
    return MemoryFile(std::make_shared<const std::vector<char>>(bytes.begin(), bytes.end()));
  }

  // Reads `bytes` from a file in blocks of `block` bytes until a read fails, and checks on the
  // way that AtEnd() tells in advance exactly when that happens.
  Reading ReadAll(const std::string& bytes, std::size_t keep = WholeLine,
                  std::size_t block = TextFile::DefaultBlockSize, TextMode mode = {}) {
    TextFile file(Open(bytes), block, mode);
    Reading reading;
    for (int guard = 0; guard < 1000; ++guard) {
      bool at_end = file.AtEnd();
      std::string line = "stale";
      reading.last = file.ReadLine(line, keep);
      EXPECT_EQ(at_end, reading.last != TextFile::Status::Ok) << "after " << reading.lines.size() << " lines";
      if (reading.last != TextFile::Status::Ok) {
        EXPECT_EQ(line, "") << "a failed read leaves no line";
        break;
      }
      reading.lines.push_back(line);
    }
    return reading;
  }

  TempDirectory dir_;
};

TEST_F(TextFileTest, SplitsBytesIntoLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb\r\n", {"a", "\nb"}},
      {"a\n\rb", {"a\n", "b"}},
      {"one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
      {"\n", {"\n"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\x1a", {}},
      {"\x1a" "abc\r\n", {}},
      {"abc\x1a", {"abc"}},
      {"abc\x1a" "def\r\nghi\r\n", {"abc"}},
      {"abc\r\n\x1a", {"abc"}},
      {"abc\r\x1a\n", {"abc"}},
      {"ab\tc\x7f\xff\x84\r\n", {"ab\tc\x7f\xff\x84"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // In the program's blocks, and byte by byte, where every line end parts from its line.
    for (std::size_t block : {TextFile::DefaultBlockSize, std::size_t{1}}) {
      Reading reading = ReadAll(c.bytes, WholeLine, block);
      EXPECT_EQ(reading.lines, c.lines) << "in blocks of " << block;
      EXPECT_EQ(reading.last, TextFile::Status::PastEnd) << "in blocks of " << block;
    }
  }
}

TEST_F(TextFileTest, LineEndsAtEveryPlaceAroundTheBlockEdges) {
  // A CR and its LF may fall into different blocks, and so may a line and its CR. Small blocks
  // put each end at each place: before, on and after the first and second edges. Past 64 bytes
  // the line-end search goes on by another way, so blocks on either side of that are read too.
  struct End {
    std::string bytes;               // what follows the first line, before "next"
    std::vector<std::string> after;  // the lines read after the first
  };
  const std::vector<End> ends = {
      {"\r\n", {"next"}}, {"\r", {"next"}}, {"\r\n\n", {"\nnext"}}, {"\r\r\n", {"", "next"}},
      {"\n\r\n", {"next"}}, {"\x1a", {}}, {"\r\x1a\n", {}},
  };
  const std::size_t blocks[] = {1, 2, 3, 5, 64, 65, 100};
  for (std::size_t block : blocks) {
    for (std::size_t length = 0; length <= 2 * block + 2; ++length) {
      for (const End& end : ends) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << block << ", a line of " << length << ", then "
                                          << ::testing::PrintToString(end.bytes));
        std::string first(length, 'x');
        if (end.bytes == "\n\r\n") first += '\n';  // the LF before the CR belongs to the line
        std::vector<std::string> expected{first};
        expected.insert(expected.end(), end.after.begin(), end.after.end());
        if (length == 0 && end.bytes == "\x1a") expected.clear();  // nothing before the Ctrl-Z
        const std::string bytes = std::string(length, 'x') + end.bytes + "next";
        for (std::size_t keep : {WholeLine, std::size_t{2}}) {
          std::vector<std::string> kept = expected;
          for (std::string& line : kept) line = line.substr(0, keep);
          Reading reading = ReadAll(bytes, keep, block);
          EXPECT_EQ(reading.lines, kept) << "keeping " << keep;
          EXPECT_EQ(reading.last, TextFile::Status::PastEnd);
        }
      }
    }
  }
}

TEST_F(TextFileTest, LineEndsAcrossTheEdgeOfTheProgramsBlocks) {
  // The program reads in blocks of 64 KiB.
  static_assert(TextFile::DefaultBlockSize == 65536);
  struct Case {
    std::size_t length;  // of the first line
    std::string end;     // what follows it, before "next"
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {65534, "\r\n", {"next"}},  // CR LF both at the end of the first block
      {65535, "\r\n", {"next"}},  // CR last in the block, LF first in the next
      {65536, "\r\n", {"next"}},  // the line fills the block, CR LF in the next
      {65535, "\r", {"next"}},    // CR last in the block, no LF after it
      {65535, "\r\n\n", {"\nnext"}},
      {65535, "\x1a", {}},
      {65536, "\x1a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes, then " + ::testing::PrintToString(c.end));
    std::string first(c.length, 'x');
    first[0] = 'A';
    first.back() = 'Z';
    Reading reading = ReadAll(first + c.end + "next");
    std::vector<std::string> expected{first};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    ASSERT_EQ(reading.lines.size(), expected.size());
    EXPECT_TRUE(reading.lines == expected);
    EXPECT_EQ(reading.last, TextFile::Status::PastEnd);
  }
}

TEST_F(TextFileTest, KeepTakesTheStartOfTheLineAndConsumesTheRest) {
  std::string long_line(200000, 'y');
  long_line.replace(0, 12, "Anfang-12345");
  Reading reading = ReadAll("abcdef\r\n" + long_line + "\r\nzu\r\n\r\n", 10);
  EXPECT_EQ(reading.lines, (std::vector<std::string>{"abcdef", "Anfang-123", "zu", ""}));

  reading = ReadAll("abc\r\ndef", 0);
  EXPECT_EQ(reading.lines, (std::vector<std::string>{"", ""}));
}

TEST_F(TextFileTest, ALineIsHandedOverInPiecesOfAtMostABlock) {
  // However long a line, the reader never holds more of it than one block.
  struct Pieces final : LineSink {
    void Take(std::string_view piece) override {
      largest = std::max(largest, piece.size());
      text += piece;
    }
    std::size_t largest = 0;
    std::string text;
  };
  std::string long_line(300000, 'w');
  long_line[150000] = '\n';
  for (std::size_t block : {TextFile::DefaultBlockSize, std::size_t{7}}) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << block);
    TextFile file(Open(long_line + "\r\nkurz\r\n"), block);
    Pieces first, second;
    ASSERT_EQ(file.ReadLine(first), TextFile::Status::Ok);
    EXPECT_TRUE(first.text == long_line);
    EXPECT_LE(first.largest, block);
    ASSERT_EQ(file.ReadLine(second), TextFile::Status::Ok);
    EXPECT_EQ(second.text, "kurz");
    EXPECT_TRUE(file.AtEnd());
  }
}

// Gives its bytes, then fails, as a bad sector or a damaged entry of an archive does.
class FailingFile final : public VolumeFile {
 public:
  explicit FailingFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    if (bytes_.empty()) return -1;
    const std::size_t count = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.erase(0, count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string bytes_;
};

TEST_F(TextFileTest, AReadErrorIsNotTheEndOfTheText) {
  for (TextMode mode : {TextMode{}, TextMode{.line_feed_ends = true, .utf8 = true}}) {
    SCOPED_TRACE(mode.utf8 ? "UTF-8" : "code page 437");
    TextFile file(std::make_unique<FailingFile>("eins\r\nzw"), 4, mode);
    std::string line;
    EXPECT_EQ(file.ReadLine(line, WholeLine), TextFile::Status::Ok);
    EXPECT_EQ(line, "eins");
    EXPECT_FALSE(file.Failed());
    EXPECT_EQ(file.ReadLine(line, WholeLine), TextFile::Status::ReadError) << "the line broken off";
    EXPECT_TRUE(file.Failed());
    EXPECT_TRUE(file.AtEnd());
  }
}

TEST_F(TextFileTest, WithLineFeedEndsEachOfLfCrLfAndCrEndsOneLine) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one\ntwo\nthree\n", {"one", "two", "three"}},
      {"one\ntwo", {"one", "two"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\r\n\nb", {"a", "", "b"}},   // CR LF is one end, the LF after it another
      {"a\n\rb", {"a", "", "b"}},      // LF CR is two
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\nb\x1a" "c\nd", {"a", "b"}},
      {"\x1a\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    for (std::size_t block : {TextFile::DefaultBlockSize, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      for (std::size_t keep : {WholeLine, std::size_t{1}}) {
        std::vector<std::string> kept = c.lines;
        for (std::string& line : kept) line = line.substr(0, keep);
        Reading reading = ReadAll(c.bytes, keep, block, {.line_feed_ends = true});
        EXPECT_EQ(reading.lines, kept) << "in blocks of " << block << ", keeping " << keep;
        EXPECT_EQ(reading.last, TextFile::Status::PastEnd);
      }
    }
  }
  // Past the first 64 bytes of a line the search goes on another way; it finds a LF there too.
  const std::string long_line(200, 'x');
  EXPECT_EQ(ReadAll(long_line + "\n" + long_line + "\nz", WholeLine, TextFile::DefaultBlockSize,
                    {.line_feed_ends = true})
                .lines,
            (std::vector<std::string>{long_line, long_line, "z"}));
}

TEST_F(TextFileTest, Utf8IsReadAsCodePage437) {
  struct Case {
    std::string bytes;
    std::string text;  // code page 437
  };
  const std::vector<Case> cases = {
      {"Grüße\r\n", "Gr\x81\xE1" "e"},
      {"Ä Ö Ü ä ö ü ß é", "\x8E \x99 \x9A \x84 \x94 \x81 \xE1 \x82"},
      {"╔═╗║░▒▓█", "\xC9\xCD\xBB\xBA\xB0\xB1\xB2\xDB"},
      {"½ ¼ ° ± ² · ■", "\xAB \xAC \xF8 \xF1 \xFD \xFA \xFE"},
      {"☺☻♥§¶⌂", "\x01\x02\x03\x15\x14\x7F"},
      {"\xC2\xA0", "\xFF"},
      {"a\tb", "a\tb"},
      // No code page 437 code, or no UTF-8 at all: a '?' for each character.
      {"€ – “x”", "? ? ?x?"},
      {"日本", "??"},
      {"\xF0\x9F\x98\x80", "?"},     // a character past the first 64 K
      {"a\xFF" "b", "a?b"},             // a byte UTF-8 never holds
      {"a\x84" "b", "a?b"},             // code page 437 read as UTF-8
      {"a\xC3", "a?"},                 // cut off by the end of the file
      {"a\xE2\x95" "b", "a?b"},        // broken off by another character
      {"\xC0\x80\xE0\x80\x80", "???"},  // long forms of NUL
      {"\xED\xA0\x80", "?"},          // a surrogate
      {"\xEF\xBB\xBF" "abc", "abc"},   // the byte order mark at the start is dropped
      {"a\xEF\xBB\xBF", "a?"},        // elsewhere it is a character without a code
      // The graphic forms of LF, CR and Ctrl-Z never stood in an original's text.
      {"◙♪→", "???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // Every character cut at every place by a block edge.
    for (std::size_t block : {TextFile::DefaultBlockSize, std::size_t{1}, std::size_t{2}, std::size_t{3},
                              std::size_t{4}, std::size_t{5}}) {
      Reading reading = ReadAll(c.bytes, WholeLine, block, {.utf8 = true});
      EXPECT_EQ(reading.lines, (std::vector<std::string>{c.text})) << "in blocks of " << block;
      EXPECT_EQ(reading.last, TextFile::Status::PastEnd);
    }
  }
}

TEST_F(TextFileTest, Utf8LinesKeepTheirEndsAcrossBlockEdges) {
  // "ü" is two bytes in the file and one in the text: lines and their ends fall where the
  // text has them, however the file's blocks cut the characters.
  const std::string file = "über\r\nMüll\nü\rÜ\x1a" "ü";
  for (std::size_t block = 1; block <= 12; ++block) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << block);
    EXPECT_EQ(ReadAll(file, WholeLine, block, {.utf8 = true}).lines,
              (std::vector<std::string>{"\x81" "ber", "M\x81ll\n\x81", "\x9A"}));
    EXPECT_EQ(ReadAll(file, 2, block, {.line_feed_ends = true, .utf8 = true}).lines,
              (std::vector<std::string>{"\x81" "b", "M\x81", "\x81", "\x9A"}));
  }
}

TEST_F(TextFileTest, DosReadsTheOpenFile) {
  dir_.Write("ARTIKEL.TXT", "Titel\r\nZeile\r\n\x1a");
  Dos dos(std::make_shared<DirectoryVolume>(dir_.Path().string()), {});
  std::string line;
  EXPECT_TRUE(dos.AtEnd()) << "no file open";
  EXPECT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::PastEnd);

  ASSERT_EQ(dos.OpenText("artikel.txt"), 0);
  EXPECT_TRUE(dos.TextOpen());
  EXPECT_FALSE(dos.AtEnd());
  EXPECT_EQ(dos.ReadLine(line, 3), TextFile::Status::Ok);
  EXPECT_EQ(line, "Tit");
  EXPECT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::Ok);
  EXPECT_EQ(line, "Zeile");
  EXPECT_TRUE(dos.AtEnd());
  EXPECT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::PastEnd);

  dos.CloseAll();
  EXPECT_FALSE(dos.TextOpen());
  EXPECT_TRUE(dos.AtEnd());
}

TEST_F(TextFileTest, BlankLinesArePassedOverAsReadingThemWould) {
  // Before each read the blank lines ahead are skipped: the lines read then are the ones that
  // hold more than blanks, and a blank one that the skip left (at a block edge) is read as a
  // line. The lines and ends fall at every place against blocks of a few bytes and against the
  // sixteen bytes looked at in one go.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // those not blank, in order
    TextMode mode = {};
  };
  std::vector<Case> cases;
  // Around the edges of the bytes looked at in one go: a CR last of them with its LF next.
  for (const std::size_t before : {15, 63, 127}) {
    const std::string blanks(before, ' '), returns(before, '\r'), feeds(before, '\n');
    cases.push_back({blanks + "\r\nx", {"x"}});
    cases.push_back({blanks + "\r\n\nx", {"\nx"}});
    cases.push_back({blanks + "\rx", {"x"}});
    cases.push_back({returns + "\r\nx", {"x"}});
    cases.push_back({returns + " \n\r\nx", {" \n", "x"}});
    cases.push_back({blanks + " \n", {std::string(before + 1, ' ') + "\n"}});
    cases.push_back({feeds + "\r\n \nx", {"x"}, {.line_feed_ends = true}});
  }
  const std::vector<Case> more = {
      {"\r\n\r\n  \r\nTitel\r\n\r\nA.TXT Eins", {"Titel", "A.TXT Eins"}},
      {"\r\n\nTitel", {"\nTitel"}},         // a line feed alone is text
      {"  \n  \r\nx", {"  \n  ", "x"}},
      {"\r\n\n\r\nx", {"\n", "x"}},
      {std::string(40, ' ') + "x" + std::string(40, ' ') + "\r\n", {std::string(40, ' ') + "x" + std::string(40, ' ')}},
      {std::string(100, ' ') + "\r\n" + std::string(100, ' '), {}},
      {" \r\n\x1a" "x\r\n", {}},
      {"\x1a", {}},
      {"", {}},
      {"\n\n \nx\n\r\n\ry", {"x", "y"}, {.line_feed_ends = true}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{64}, std::size_t{65},
                              TextFile::DefaultBlockSize}) {
      for (std::size_t shift = 0; shift < 66; ++shift) {
        TextFile file(Open(std::string(shift, ' ') + "\r\n" + c.bytes), block, c.mode);
        std::vector<std::string> read;
        for (int guard = 0; guard < 1000; ++guard) {
          file.SkipBlankLines();
          if (file.AtEnd()) break;
          std::string line;
          ASSERT_EQ(file.ReadLine(line, WholeLine), TextFile::Status::Ok);
          if (line.find_first_not_of(' ') != std::string::npos) read.push_back(line);
        }
        EXPECT_EQ(read, c.lines) << "in blocks of " << block << ", behind a blank line of " << shift;
        std::string line;
        EXPECT_EQ(file.ReadLine(line, WholeLine), TextFile::Status::PastEnd);
      }
    }
  }
}

TEST_F(TextFileTest, DosKeepsTheFirstBytesOfWhatItRead) {
  // The hints look at what the run read: a file read to its end, or to past the bytes kept, is
  // not opened again, even when it has gone since; only more than was kept is read again.
  const std::string article = "Artikel\r\n" + std::string(100, 'a') + "\r\n";
  std::string large(3 * Dos::FirstBytesKept, 'g');
  large[0] = 'L';
  dir_.Write("A.TXT", article);
  dir_.Write("GROSS.TXT", large);
  dir_.Write("FILE_ID.DIZ", std::string(70000, 'x') + "\r\nweiter\r\n");
  Dos dos(std::make_shared<DirectoryVolume>(dir_.Path().string()), {});
  std::string line;
  for (const char* name : {"GROSS.TXT", "A.TXT", "FILE_ID.DIZ"}) {
    ASSERT_EQ(dos.OpenText(name), 0);
    while (!dos.AtEnd()) ASSERT_EQ(dos.ReadLine(line, 10), TextFile::Status::Ok);
  }
  // The last file's room is the first's again: nothing of the large file shows in the small one.
  ASSERT_EQ(dos.OpenText("A.TXT"), 0);
  EXPECT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::Ok);
  EXPECT_EQ(line, "Artikel");
  EXPECT_EQ(dos.ReadLine(line, WholeLine), TextFile::Status::Ok);
  EXPECT_EQ(line, std::string(100, 'a'));
  EXPECT_TRUE(dos.AtEnd());
  dos.CloseAll();

  std::filesystem::remove(dir_.Path() / "A.TXT");
  const std::vector<VolumePath> opened = dos.Opened();
  ASSERT_EQ(opened.size(), 3u);
  std::string read_again;
  EXPECT_EQ(dos.FirstBytes(opened[1], 1 << 16, read_again), article) << "the whole file, kept";
  EXPECT_EQ(dos.FirstBytes(opened[1], 7, read_again), "Artikel");
  EXPECT_EQ(dos.FirstBytes(opened[0], Dos::FirstBytesKept, read_again), large.substr(0, Dos::FirstBytesKept));
  EXPECT_EQ(dos.FirstBytes(opened[0], 2 * Dos::FirstBytesKept, read_again), large.substr(0, 2 * Dos::FirstBytesKept))
      << "more than was kept, read again";
  EXPECT_EQ(dos.FirstBytes(opened[2], 10, read_again), std::string(10, 'x'));
}

}  // namespace
}  // namespace magazin

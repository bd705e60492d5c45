// The built-in glyph set held to its drawing rules, and the text stand-ins that go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "program/display/glyph_image.h"
#include "program/display/stand_ins.h"

namespace magazin {
namespace {

using Rows = std::array<int, GlyphHeight>;

// Glyphs follow one another in code order, 14 bytes each with no padding: row 3 of code 65 is byte
// 65 * 14 + 3 = 913. The row must be 0 to 13, since a larger one would read from the next glyph.
int Row(int code, int row) { return GlyphImage[code * GlyphHeight + row]; }

// Copying the 14 bytes into an array lets a whole glyph be compared with one ==.
Rows RowsOf(int code) {
  Rows rows{};
  for (int row = 0; row < GlyphHeight; ++row) rows[row] = GlyphImage[code * GlyphHeight + row];
  return rows;
}

// Column 0 is the left edge and the highest bit, so a row byte of 7Ch sets columns 1 to 5.
bool Pixel(int code, int row, int column) { return (Row(code, row) >> (7 - column)) & 1; }

bool IsEmpty(int code) { return RowsOf(code) == Rows{}; }

// An empty glyph gives 14, a row outside the cell, so it can't match an expected top row.
int TopRow(int code) {
  int row = 0;
  while (row < GlyphHeight && Row(code, row) == 0) ++row;
  return row;
}

// An empty glyph gives -1, again outside the cell; testing the row number first keeps the loop
// from reading before the glyph.
int BottomRow(int code) {
  int row = GlyphHeight - 1;
  while (row >= 0 && Row(code, row) == 0) --row;
  return row;
}

// The glyph's 14 rows as the pictures are written: '#' for a set pixel, '.' for a clear one.
std::string Drawn(int code) {
  std::string text;
  for (int row = 0; row < GlyphHeight; ++row) {
    for (int column = 0; column < 8; ++column) text += Pixel(code, row, column) ? '#' : '.';
    text += '\n';
  }
  return text;
}

// Without a line end, so that it compares directly with a single row pattern of the shades and
// blocks.
std::string DrawnRow(int code, int row) {
  std::string text;
  for (int column = 0; column < 8; ++column) text += Pixel(code, row, column) ? '#' : '.';
  return text;
}

// Glyph pictures set side by side, one line for each row, the glyphs parted by a blank: the
// picture of the glyph at `index`, as Drawn gives it.
std::string PictureAt(std::string_view pictures, int index) {
  // A glyph takes eight characters and the blank behind it one, so glyph 2 starts at character 18
  // of its line.
  std::string picture;
  int rows = 0;
  for (std::size_t start = 0; start < pictures.size();) {
    // On a last line without a line end, find gives npos; min turns that into the end of the text.
    std::size_t end = std::min(pictures.find('\n', start), pictures.size());
    const std::string_view line = pictures.substr(start, end - start);
    start = end + 1;
    // The raw strings open with a line end, which makes an empty first line that is no glyph row.
    if (line.empty()) continue;
    picture += std::string(line.substr(9 * static_cast<std::size_t>(index), 8)) + '\n';
    ++rows;
  }
  // A miscounted picture is reported as a mistake in the expected text itself; the comparison in
  // the caller still takes place.
  EXPECT_EQ(rows, GlyphHeight) << "the pictures must have 14 rows";
  return picture;
}

// The glyph drawn the way the pictures are written, for failure messages.
std::string Picture(int code) {
  // Starts on a new line and numbers the rows because it is appended to messages that speak of
  // rows. Drawn leaves both out, so that its text can be compared with a picture.
  std::string text = "\nglyph " + std::to_string(code) + ":\n";
  for (int row = 0; row < GlyphHeight; ++row) {
    for (int column = 0; column < 8; ++column) text += Pixel(code, row, column) ? '#' : '.';
    text += "  row " + std::to_string(row) + "\n";
  }
  return text;
}

bool IsListedEmpty(int code) {
  // Both ends of a run belong to it, and a single code is written as a run from itself to itself.
  constexpr std::array<std::array<int, 2>, 12> kEmptyRuns = {{{0, 20},
                                                             {22, 22},
                                                             {26, 32},
                                                             {127, 127},
                                                             {131, 131},
                                                             {133, 141},
                                                             {143, 147},
                                                             {149, 152},
                                                             {155, 170},
                                                             {226, 226},
                                                             {229, 245},
                                                             {255, 255}}};
  for (const auto& [first, last] : kEmptyRuns) {
    if (code >= first && code <= last) return true;
  }
  return false;
}

// Glyphs drawn to the pixel: the section sign, the pointer, the scroll arrows, a digit and
// letters, the euro sign, the close symbol, the filled square.
TEST(GlyphSet, FixedGlyphsKeepTheirBitmaps) {
  // The order must be that of the pictures below from left to right, since the index into this
  // list also picks the picture.
  const int kCodes[] = {21, 23, 24, 25, 48, 65, 103, 128, 173, 211, 254};
  constexpr std::string_view kPictures = R"(
........ ........ .######. ...##... ........ ........ ........ ........ #######. ######## ........
.#####.. ........ ........ ...##... ........ ........ ........ ........ ......#. #....... ........
##...##. ........ ...##... ...##... ..####.. ...##... ........ ...####. ......#. #....... ........
.##..... ........ ...##... .######. .##..##. ...##... ........ ..##..## ..#...#. #...#... ........
..###... .#...... ...##... .######. ##....## ..####.. ........ .##..... .###..#. #..###.. .#####..
.##.##.. .##..... ..####.. .######. ##..#.## ..#..#.. ..###.## #######. ###...#. #...###. .#####..
##...##. .###.... ..####.. ..####.. ##.##.## .##..##. .##..### .##..... ##....#. #....### .#####..
##...##. .####... ..####.. ..####.. ##.#..## .##..##. ##....## ######.. ##....#. #....### .#####..
.##.##.. .#####.. .######. ..####.. ##....## ######## ##....## .##..... ###...#. #...###. .#####..
..###... .######. .######. ...##... .##..##. ##....## .##..### ..##..## .###..#. #..###.. .#####..
....##.. .####### .######. ...##... ..####.. ##....## ..###.## ...####. ..#...#. #...#... ........
##...##. .#####.. ...##... ...##... ........ ........ ......## ........ ......#. #....... ........
.#####.. .###.... ...##... ........ ........ ........ .######. ........ ......#. #....... ........
........ .#...... ...##... .######. ........ ........ ........ ........ #######. ######## ........
)";
  for (int index = 0; index < static_cast<int>(std::size(kCodes)); ++index) {
    const int code = kCodes[index];
    // Comparing text instead of bytes makes a failure show both glyphs as drawings.
    EXPECT_EQ(Drawn(code), PictureAt(kPictures, index)) << "glyph " << code;
  }
}

TEST(GlyphSet, ExactlyTheListedCodesAreEmpty) {
  int empty_count = 0;
  for (int code = 0; code < GlyphCount; ++code) {
    // Counting from the list and not from the glyphs guards the list: its runs add up to 21 + 1 +
    // 7 + 1 + 1 + 9 + 5 + 4 + 16 + 1 + 17 + 1 = 84, so a mistyped run shows even if a glyph agrees
    // with it.
    empty_count += IsListedEmpty(code);
    EXPECT_EQ(IsEmpty(code), IsListedEmpty(code))
        << "code " << code << (IsListedEmpty(code) ? " should be empty" : " should be drawn") << Picture(code);
  }
  EXPECT_EQ(empty_count, 84);
}

// First and last used row of letters, digits and the signs with a fixed place in the cell.
TEST(GlyphSet, GlyphsStandOnTheirRows) {
  // Rows count from 0 at the top of the cell, and both top and bottom are rows with pixels in
  // them.
  struct Extent {
    int code;
    int top;
    int bottom;
  };
  std::vector<Extent> extents;
  // Capitals stand on row 10; the tail of Q goes one row lower.
  for (int code = 'A'; code <= 'Z'; ++code) extents.push_back({code, 2, code == 'Q' ? 11 : 10});
  for (int code = '0'; code <= '9'; ++code) extents.push_back({code, 2, 10});
  const std::string_view kSmallLetters = "abcdefghijklmnopqrstuvwxyz";
  const std::string_view kAscenders = "bdfhklt";
  const std::string_view kDescenders = "gjpqy";
  for (char letter : kSmallLetters) {
    // Small letters start on row 5, those with an ascender on row 2 like the capitals. The dots of
    // i and j begin on row 3, so j, which also has a descender, runs from 3 to 12.
    int top = kAscenders.find(letter) != std::string_view::npos ? 2 : (letter == 'i' || letter == 'j') ? 3 : 5;
    int bottom = kDescenders.find(letter) != std::string_view::npos ? 12 : 10;
    extents.push_back({letter, top, bottom});
  }
  const Extent kSigns[] = {
      {'_', 12, 12}, {142, 1, 10}, {153, 1, 10}, {154, 1, 10}, {132, 3, 10}, {148, 3, 10},
      {129, 3, 10},  {130, 1, 10}, {225, 2, 10}, {171, 1, 12}, {172, 1, 12}, {174, 4, 8},
      {175, 4, 8},   {248, 1, 4},  {249, 6, 7},  {250, 7, 7},
  };
  extents.insert(extents.end(), std::begin(kSigns), std::end(kSigns));
  for (const Extent& extent : extents) {
    EXPECT_EQ(TopRow(extent.code), extent.top) << "top row of code " << extent.code << Picture(extent.code);
    EXPECT_EQ(BottomRow(extent.code), extent.bottom)
        << "bottom row of code " << extent.code << Picture(extent.code);
  }
}

// Dots and accents stand apart from their letter; the vertical bar is broken.
TEST(GlyphSet, GapsSeparateDotsAccentsAndTheBrokenBar) {
  // The row that must be blank. Its neighbours above and below must have pixels, which makes the
  // gap exactly one row high; for i, the dot ends on row 3 and the stem begins on row 5.
  struct Gap {
    int code;
    int row;
  };
  const Gap kGaps[] = {{'i', 4}, {'j', 4}, {142, 2}, {153, 2}, {154, 2}, {132, 4},
                       {148, 4}, {129, 4}, {130, 4}, {'|', 6}};
  for (const Gap& gap : kGaps) {
    EXPECT_EQ(Row(gap.code, gap.row), 0) << "code " << gap.code << " should be blank on row " << gap.row
                                         << Picture(gap.code);
    EXPECT_NE(Row(gap.code, gap.row - 1), 0) << "code " << gap.code << " row " << gap.row - 1 << Picture(gap.code);
    EXPECT_NE(Row(gap.code, gap.row + 1), 0) << "code " << gap.code << " row " << gap.row + 1 << Picture(gap.code);
  }
  // The gap test alone would accept an accent one row high, so its three rows are checked by
  // themselves.
  for (int row = 1; row <= 3; ++row) EXPECT_NE(Row(130, row), 0) << "accent of e, row " << row << Picture(130);
}

// The small letters with marks are their plain letters with the marks added on top.
TEST(GlyphSet, SmallLettersWithMarksKeepTheirLetter) {
  const std::array<std::array<int, 2>, 4> kMarked = {{{132, 'a'}, {148, 'o'}, {129, 'u'}, {130, 'e'}}};
  for (const auto& [marked, plain] : kMarked) {
    // Plain a, e, o and u begin on row 5, which leaves the rows above it for the marks. From there
    // down to row 13 both glyphs must be equal.
    for (int row = 5; row < GlyphHeight; ++row) {
      EXPECT_EQ(Row(marked, row), Row(plain, row)) << "code " << marked << " row " << row << Picture(marked);
    }
  }
}

TEST(GlyphSet, OnlyJoiningPiecesUseTheTopAndBottomRows) {
  // These glyphs continue in the neighbouring cell: shades, box pieces and blocks, the scroll
  // arrows that stand in the frame's edge, and the two halves of the close symbol, 211 and 173. A
  // pixel of another glyph on row 0 or 13 would touch the character above or below it.
  auto joins = [](int code) {
    return (code >= 176 && code <= 223) || code == 24 || code == 25 || code == 173;
  };
  for (int code = 0; code < GlyphCount; ++code) {
    bool top_allowed = joins(code) || code == '^' || code == '`';
    bool bottom_allowed = joins(code) || code == 23;
    if (!top_allowed) {
      EXPECT_EQ(Row(code, 0), 0) << "code " << code << " uses row 0" << Picture(code);
    }
    if (!bottom_allowed) {
      EXPECT_EQ(Row(code, 13), 0) << "code " << code << " uses row 13" << Picture(code);
    }
  }
  // The three exceptions must really use the row they are allowed, or the exception would outlive
  // its reason.
  EXPECT_NE(Row('^', 0), 0) << Picture('^');
  EXPECT_NE(Row('`', 0), 0) << Picture('`');
  EXPECT_NE(Row(23, 13), 0) << Picture(23);
}

enum Line { NoLine, Single, Double };

// The kind of line that leaves the cell at each of its four edges. The expected pixels are worked
// out from this, so a piece needs no picture of its own.
struct BoxPiece {
  int code;
  Line up, down, left, right;
};

// Codes 179 to 218 without 211, which is drawn as half of the close symbol. As an example, 191 has
// single lines down and to the left, which makes it the upper right corner of a frame.
constexpr BoxPiece kBoxPieces[] = {
    {179, Single, Single, NoLine, NoLine}, {180, Single, Single, Single, NoLine},
    {181, Single, Single, Double, NoLine}, {182, Double, Double, Single, NoLine},
    {183, NoLine, Double, Single, NoLine}, {184, NoLine, Single, Double, NoLine},
    {185, Double, Double, Double, NoLine}, {186, Double, Double, NoLine, NoLine},
    {187, NoLine, Double, Double, NoLine}, {188, Double, NoLine, Double, NoLine},
    {189, Double, NoLine, Single, NoLine}, {190, Single, NoLine, Double, NoLine},
    {191, NoLine, Single, Single, NoLine}, {192, Single, NoLine, NoLine, Single},
    {193, Single, NoLine, Single, Single}, {194, NoLine, Single, Single, Single},
    {195, Single, Single, NoLine, Single}, {196, NoLine, NoLine, Single, Single},
    {197, Single, Single, Single, Single}, {198, Single, Single, NoLine, Double},
    {199, Double, Double, NoLine, Single}, {200, Double, NoLine, NoLine, Double},
    {201, NoLine, Double, NoLine, Double}, {202, Double, NoLine, Double, Double},
    {203, NoLine, Double, Double, Double}, {204, Double, Double, NoLine, Double},
    {205, NoLine, NoLine, Double, Double}, {206, Double, Double, Double, Double},
    {207, Single, NoLine, Double, Double}, {208, Double, NoLine, Single, Single},
    {209, NoLine, Single, Double, Double}, {210, NoLine, Double, Single, Single},
    {212, Single, NoLine, NoLine, Double}, {213, NoLine, Single, NoLine, Double},
    {214, NoLine, Double, NoLine, Single}, {215, Double, Double, Single, Single},
    {216, Single, Single, Double, Double}, {217, Single, NoLine, Single, NoLine},
    {218, NoLine, Single, NoLine, Single},
};

// Vertical lines: columns 3-4 single, 2-3 and 5-6 double.
int VerticalBits(Line line) { return line == Single ? 0x18 : line == Double ? 0x36 : 0x00; }

// Horizontal lines, as a mask of rows: row 7 single, rows 5 and 7 double.
unsigned HorizontalRows(Line line) { return line == Single ? 1u << 7 : line == Double ? (1u << 5 | 1u << 7) : 0u; }

// Bit n of the result stands for row n, the form HorizontalRows uses: a double line sets bits 5
// and 7, which is A0h.
unsigned RowsSetInColumn(int code, int column) {
  unsigned rows = 0;
  for (int row = 0; row < GlyphHeight; ++row) rows |= static_cast<unsigned>(Pixel(code, row, column)) << row;
  return rows;
}

TEST(GlyphSet, BoxPiecesDrawTheirArmsToTheCellEdges) {
  for (const BoxPiece& piece : kBoxPieces) {
    const int code = piece.code;
    // The edge rows are compared whole, so a missing arm must leave them blank and a stray pixel
    // beside an arm fails too.
    EXPECT_EQ(Row(code, 0), VerticalBits(piece.up)) << "upper arm of " << code << Picture(code);
    EXPECT_EQ(Row(code, 13), VerticalBits(piece.down)) << "lower arm of " << code << Picture(code);
    // Rows 0 to 4 lie above the highest horizontal line, row 5. A missing arm has the mask 0 and
    // passes here, since the edge row above has already ruled on it.
    for (int row = 0; row <= 4; ++row) {
      EXPECT_EQ(Row(code, row) & VerticalBits(piece.up), VerticalBits(piece.up))
          << "upper arm of " << code << " broken on row " << row << Picture(code);
    }
    // Row 7 is the lowest horizontal line, so from row 8 down a lower arm has to run unbroken to
    // the edge.
    for (int row = 8; row <= 13; ++row) {
      EXPECT_EQ(Row(code, row) & VerticalBits(piece.down), VerticalBits(piece.down))
          << "lower arm of " << code << " broken on row " << row << Picture(code);
    }
    // A double vertical line begins in column 2, so columns 0 and 1 can hold nothing but the left
    // arm and are compared whole.
    for (int column : {0, 1}) {
      EXPECT_EQ(RowsSetInColumn(code, column), HorizontalRows(piece.left))
          << "left arm of " << code << " in column " << column << Picture(code);
    }
    // On the right a double vertical line reaches column 6, which leaves just column 7 free for
    // the arm.
    EXPECT_EQ(RowsSetInColumn(code, 7), HorizontalRows(piece.right)) << "right arm of " << code << Picture(code);
  }
}

// Every pixel lies on a line position, and every stroke runs from one cell edge to another: lines
// meet where they join and nothing ends loose inside the cell.
TEST(GlyphSet, BoxPieceLinesJoinWithoutLooseEnds) {
  for (const BoxPiece& piece : kBoxPieces) {
    const int code = piece.code;
    // Shared by all the floods of one glyph, so a pixel belongs to one stroke and a stroke is
    // judged once, from the first of its pixels met.
    std::array<std::array<bool, 8>, GlyphHeight> seen{};
    for (int row = 0; row < GlyphHeight; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (!Pixel(code, row, column)) continue;
        EXPECT_TRUE(row == 5 || row == 7 || (column >= 2 && column <= 6))
            << "code " << code << " has a pixel off the lines at row " << row << ", column " << column
            << Picture(code);
        if (seen[row][column]) continue;
        // Flood the stroke and note which cell edges it reaches.
        unsigned edges = 0;
        std::vector<std::array<int, 2>> todo = {{row, column}};
        // Pixels are marked when they are put on the list, not when they are taken off, so none
        // gets on it twice.
        seen[row][column] = true;
        while (!todo.empty()) {
          auto [r, c] = todo.back();
          todo.pop_back();
          // Bits 1, 2, 4 and 8 stand for the top, bottom, left and right edge. A pixel in a corner
          // of the cell would set two of them.
          edges |= (r == 0 ? 1u : 0u) | (r == GlyphHeight - 1 ? 2u : 0u) | (c == 0 ? 4u : 0u) | (c == 7 ? 8u : 0u);
          // Only the four straight neighbours count as joined; strokes that touch at a corner
          // remain two strokes.
          const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
          for (const auto& step : steps) {
            int nr = r + step[0];
            int nc = c + step[1];
            // The bounds come first, because seen and Pixel may not be asked about a place outside
            // the cell.
            if (nr < 0 || nr >= GlyphHeight || nc < 0 || nc >= 8 || seen[nr][nc] || !Pixel(code, nr, nc)) continue;
            seen[nr][nc] = true;
            todo.push_back({nr, nc});
          }
        }
        // The two lines of 186 are two strokes, each reaching top and bottom, 1 + 2 = 3, which has
        // two bits set. A line that stops inside the cell has one bit, and a closed ring has none.
        EXPECT_GE(std::popcount(edges), 2)
            << "code " << code << ": the stroke through row " << row << ", column " << column
            << " ends inside the cell" << Picture(code);
      }
    }
  }
}

// The single corner's arms meet without a gap; the double corner's inner line turns inside the
// outer one.
TEST(GlyphSet, CornersJoinCleanly) {
  // In glyph 218 the vertical line starts on row 7, the row of the horizontal one. In 201 the
  // outer line turns at row 5 and the inner at row 7, with row 6 and column 4 left blank between
  // them.
  constexpr std::string_view kCorners = R"(
........ ........
........ ........
........ ........
........ ........
........ ........
........ ..######
........ ..##....
...##### ..##.###
...##... ..##.##.
...##... ..##.##.
...##... ..##.##.
...##... ..##.##.
...##... ..##.##.
...##... ..##.##.
)";
  EXPECT_EQ(Drawn(218), PictureAt(kCorners, 0)) << "glyph 218";
  EXPECT_EQ(Drawn(201), PictureAt(kCorners, 1)) << "glyph 201";
}

TEST(GlyphSet, ShadesAndBlocks) {
  // Each as the row pattern it repeats: even and odd rows for shades, rows 0-6 and 7-13 for blocks.
  struct Fill {
    int code;
    // False lets the two patterns alternate row by row; true gives the first to the upper seven
    // rows and the second to the lower seven.
    bool halves;
    const char* first;
    const char* second;
  };
  // The shades set 2, 4 and 6 of the 8 pixels in a row, and the second pattern is shifted against
  // the first. Because the cell has an even number of rows, row 13 is followed by row 0 of the
  // cell below without breaking the alternation.
  const Fill kFills[] = {
      {176, false, "...#...#", ".#...#.."}, {177, false, ".#.#.#.#", "#.#.#.#."}, {178, false, "##.###.#", ".###.###"},
      {219, true, "########", "########"},  {220, true, "........", "########"},  {221, true, "####....", "####...."},
      {222, true, "....####", "....####"},  {223, true, "########", "........"},
  };
  for (const Fill& fill : kFills) {
    for (int row = 0; row < GlyphHeight; ++row) {
      bool first = fill.halves ? row < 7 : row % 2 == 0;
      EXPECT_EQ(DrawnRow(fill.code, row), first ? fill.first : fill.second)
          << "code " << fill.code << " row " << row << Picture(fill.code);
    }
  }
}

// The stored form is the image from byte 292 (element 73 of the start-up's buffer) to byte 3567,
// four bytes to a number, least significant first; the bytes it leaves out are blank.
TEST(GlyphSet, StoredFormLeavesOutTheBlankEnds) {
  // Byte 292 is row 12 of code 20, since 20 * 14 + 12 = 292. The storage thus begins two rows
  // before the first drawn glyph, 21.
  constexpr int kFirstStored = 292;
  // The first byte no longer stored, row 12 of code 254, whose square ends above it. The stored
  // length is 3568 - 292 = 3276 bytes, or 819 numbers.
  constexpr int kEndStored = 3568;
  // The reads below index GlyphData by byte position, so a wrong size has to stop the test before
  // them.
  ASSERT_EQ(GlyphData.size(), static_cast<std::size_t>((kEndStored - kFirstStored) / 4));
  for (int byte = 0; byte < GlyphImageSize; ++byte) {
    const int code = byte / GlyphHeight;
    const int row = byte % GlyphHeight;
    if (byte < kFirstStored || byte >= kEndStored) {
      // Whatever the stored form leaves out must be blank in the image, or a pixel would be lost
      // without notice.
      EXPECT_EQ(Row(code, row), 0) << "code " << code << " row " << row << " is not stored" << Picture(code);
      continue;
    }
    // Byte 297 is 5 bytes past the first, so it comes from number 1, shifted right by 8 bits.
    // Making the number unsigned first lets the shift bring in zeros whatever its sign.
    const auto number = static_cast<std::uint32_t>(GlyphData[static_cast<std::size_t>((byte - kFirstStored) / 4)]);
    const auto stored = static_cast<int>(number >> (8 * ((byte - kFirstStored) % 4)) & 0xFF);
    EXPECT_EQ(stored, Row(code, row)) << "code " << code << " row " << row << " as stored" << Picture(code);
  }
}

// The code point of a string holding exactly one well-formed UTF-8 character, or -1.
long SingleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The high bits of the first byte tell the length. A byte from 80h to BFh, which can't begin a
  // character, and one from F8h on give 0.
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  // The length must match exactly, which refuses a sequence cut off as well as a second character
  // behind the first.
  if (length == 0 || text.size() != length) return -1;
  // The mask keeps the first byte's share of the code point: 1Fh for two bytes, 0Fh for three, 07h
  // for four.
  long point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits. For E2 82 AC the value goes from 2h to 82h and then to
    // 20ACh, the euro sign.
    point = point << 6 | (next & 0x3F);
  }
  // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to 2Fh,
  // below 80h, and is refused as an overlong form; surrogates are refused as well.
  constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  return point;
}

// One terminal column: no control characters, and nothing from the emoji and East Asian wide
// ranges. Everything the set needs lies below U+2600.
bool TakesOneColumn(long point) {
  const std::array<std::array<long, 2>, 7> kWide = {
      {{0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
       {0x23F3, 0x23F3}, {0x25FD, 0x25FE}}};
  // Refusing everything from U+2600 up keeps the table short: it has to name just the wide ranges
  // below that point.
  if (point < 0x20 || (point >= 0x7F && point < 0xA0) || point >= 0x2600) return false;
  for (const auto& [first, last] : kWide) {
    if (point >= first && point <= last) return false;
  }
  return true;
}

TEST(StandIns, EveryCodeHasOneCharacterAndBlankOnlyWhenEmpty) {
  for (int code = 0; code < GlyphCount; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const std::string_view text = StandIn(byte);
    const long point = SingleCodePoint(text);
    EXPECT_NE(point, -1) << "stand-in of code " << code << " is not one UTF-8 character";
    // A text that is not one character has already failed above; letting -1 pass here keeps it
    // from being reported twice.
    EXPECT_TRUE(point == -1 || TakesOneColumn(point)) << "stand-in of code " << code << " is U+" << std::hex << point;
    // The comparison works both ways: a drawn glyph may not vanish into a blank, and an empty one
    // may not show a sign.
    EXPECT_EQ(text == " ", IsEmpty(code)) << "stand-in of code " << code << ": \"" << text << "\"" << Picture(code);

    const std::string_view ascii = AsciiStandIn(byte);
    // The next check reads the first character, so an empty text must stop the test here.
    ASSERT_EQ(ascii.size(), 1u) << "ASCII stand-in of code " << code;
    EXPECT_TRUE(ascii[0] >= 0x20 && ascii[0] <= 0x7E) << "ASCII stand-in of code " << code << " is byte "
                                                      << static_cast<int>(static_cast<unsigned char>(ascii[0]));
    EXPECT_EQ(ascii == " ", IsEmpty(code)) << "ASCII stand-in of code " << code << ": '" << ascii << "'";
    // Codes 21h to 7Eh stand for themselves in both sets. Code 20h needs no check of its own, as
    // it is an empty glyph and so already held to a blank.
    if (code > 0x20 && code < 0x7F) {
      const std::string itself(1, static_cast<char>(code));
      EXPECT_EQ(text, itself) << "code " << code;
      EXPECT_EQ(ascii, itself) << "code " << code;
    }
  }
}

}  // namespace
}  // namespace magazin

// The terminal input decoder: keys in every common encoding, ESC timing, mouse reports, answers.
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/mouse_driver.h"

namespace magazin {

// How a failing case prints what it got.
void PrintTo(const TerminalInput& input, std::ostream* out) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
  // TerminalInput and outside the unnamed one below. There is no default branch: a kind without a
  // case here would print nothing.
  switch (input.kind) {
    case TerminalInput::Kind::Key:
      *out << "key";
      // Going through unsigned char keeps the numbers between 0 and 255: where char is signed, ä
      // in code page 437 would otherwise print as -124 instead of 132.
      for (char c : input.key) *out << ' ' << static_cast<int>(static_cast<unsigned char>(c));
      break;
    case TerminalInput::Kind::Mouse:
      *out << "mouse " << input.column << ',' << input.row << " buttons " << input.buttons;
      break;
    case TerminalInput::Kind::Interrupt:
      *out << "interrupt";
      break;
    case TerminalInput::Kind::Suspend:
      *out << "suspend";
      break;
    case TerminalInput::Kind::SynchronizedOutput:
      *out << "synchronized output";
      break;
    case TerminalInput::Kind::Wheel:
      *out << "wheel " << (input.toward_end ? "down " : "up ") << input.column << ',' << input.row << " buttons "
           << input.buttons;
      break;
    case TerminalInput::Kind::FocusIn:
      *out << "focus in";
      break;
    case TerminalInput::Kind::FocusOut:
      *out << "focus out";
      break;
  }
}

namespace {

using Inputs = std::vector<TerminalInput>;

// Ext takes a scan code and Key a character code, which above 127 is the one of code page 437: ä
// is Key(132).
TerminalInput Ext(std::uint8_t scan_code) { return KeyInput(ExtendedKey(scan_code)); }
TerminalInput Key(std::uint8_t code) { return KeyInput(OrdinaryKey(code)); }

// Each call has a decoder of its own, so no held button or half-read sequence passes from one case
// to the next. No time elapses either: an ESC at the end of the bytes would stay pending and give
// nothing.
Inputs FeedAll(std::string_view bytes, bool utf8 = true) {
  InputDecoder decoder(utf8);
  return decoder.Feed(bytes);
}

// The decoder belongs to the caller and keeps its state between pieces; that is what the split
// test relies on.
Inputs FeedInPieces(InputDecoder& decoder, const std::vector<std::string_view>& pieces) {
  Inputs all;
  for (std::string_view piece : pieces) {
    Inputs got = decoder.Feed(piece);
    all.insert(all.end(), got.begin(), got.end());
  }
  return all;
}

// The bytes are a C string and end at the first zero byte, so a case cannot contain one.
struct KeyCase {
  const char* bytes;
  Inputs expected;
};

// Every encoding terminals in use send for the keys the reader knows.
const std::vector<KeyCase>& KeyCases() {
  // Two tests share this table, and one of them joins all rows into a single stream. So each row
  // must leave the decoder with nothing pending: a row ending in a lone ESC would change the
  // meaning of the next. The row with Ctrl-C inside a sequence meets this because the interrupt
  // also drops the unfinished sequence. In the last row the literal is split because "\xffa" would
  // be read as one hex escape.
  static const std::vector<KeyCase> cases = {
      {"\r", {Key(13)}},
      {"\n", {Key(13)}},
      {"\x7f", {Key(8)}},
      {"\x08", {Key(8)}},
      {" ", {Key(32)}},
      {"\t", {Key(9)}},
      {"aZ5~", {Key('a'), Key('Z'), Key('5'), Key('~')}},
      {"\x1b[A", {Ext(scan::Up)}},
      {"\x1b[B", {Ext(scan::Down)}},
      {"\x1b[C", {Ext(scan::Right)}},
      {"\x1b[D", {Ext(scan::Left)}},
      {"\x1bOA", {Ext(scan::Up)}},
      {"\x1bOB", {Ext(scan::Down)}},
      {"\x1bOC", {Ext(scan::Right)}},
      {"\x1bOD", {Ext(scan::Left)}},
      {"\x1b[1;5A", {Ext(scan::Up)}},
      {"\x1b[1;2B", {Ext(scan::Down)}},
      {"\x1b[H", {Ext(scan::Home)}},
      {"\x1b[F", {Ext(scan::End)}},
      {"\x1bOH", {Ext(scan::Home)}},
      {"\x1bOF", {Ext(scan::End)}},
      {"\x1b[1~", {Ext(scan::Home)}},
      {"\x1b[2~", {Ext(scan::Insert)}},
      {"\x1b[3~", {Ext(scan::Delete)}},
      {"\x1b[4~", {Ext(scan::End)}},
      {"\x1b[5~", {Ext(scan::PageUp)}},
      {"\x1b[6~", {Ext(scan::PageDown)}},
      {"\x1b[7~", {Ext(scan::Home)}},
      {"\x1b[8~", {Ext(scan::End)}},
      {"\x1b[5;5~", {Ext(scan::PageUp)}},
      {"\x1b[11~", {Ext(59)}},
      {"\x1b[12~", {Ext(60)}},
      {"\x1b[13~", {Ext(61)}},
      {"\x1b[14~", {Ext(62)}},
      {"\x1b[15~", {Ext(63)}},
      {"\x1b[17~", {Ext(64)}},
      {"\x1b[18~", {Ext(65)}},
      {"\x1b[19~", {Ext(66)}},
      {"\x1b[20~", {Ext(67)}},
      {"\x1b[21~", {Ext(68)}},
      {"\x1bOP", {Ext(59)}},
      {"\x1bOQ", {Ext(60)}},
      {"\x1bOR", {Ext(61)}},
      {"\x1bOS", {Ext(62)}},
      {"\x1b[1;2P", {Ext(59)}},
      {"\x1b[[A", {Ext(59)}},  // the Linux console's F1-F5
      {"\x1b[[E", {Ext(63)}},
      {"\x1bOM", {Key(13)}},
      {"\x1b[23~\x1b[24~\x1b[Z", {}},  // F11, F12, Shift-Tab: no such key here
      {"\x1bx", {}},                   // Alt-x
      {"\x03", {ControlInput(TerminalInput::Kind::Interrupt)}},
      {"\x1a", {ControlInput(TerminalInput::Kind::Suspend)}},
      {"\x1b[1;\x03", {ControlInput(TerminalInput::Kind::Interrupt)}},  // Ctrl-C inside a sequence
      {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\x84", {Key(132), Key(148), Key(129), Key(225), Key(142)}},  // äöüßÄ
      {"\xe2\x82\xac", {}},  // € is not in code page 437
      {"\xff"
       "a",
       {Key('a')}},  // no UTF-8 character starts with FFh
  };
  return cases;
}

TEST(TerminalInputDecoderTest, KeysInEveryEncoding) {
  for (const KeyCase& c : KeyCases()) {
    // PrintToString escapes control bytes, so a failure shows ESC as text instead of sending it to
    // the terminal that displays the log.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(FeedAll(c.bytes), c.expected);
  }
}

TEST(TerminalInputDecoderTest, AnySplitOfTheBytesGivesTheSameInput) {
  std::string stream;
  Inputs expected;
  for (const KeyCase& c : KeyCases()) {
    stream += c.bytes;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  }
  // The table has no mouse reports or answers, so some are added. In the X10 form each byte is 32
  // more than its value: a space is code 0, the left button, "!" is column or row 1, and "#" is
  // code 3, the release. The final q shows that the decoder is back to plain keys after the OSC
  // answer.
  stream += "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[M !!\x1b[M#!!\x1b[?2026;2$y\x1b]11;rgb:0/0/0\x1b\\q";
  expected.insert(expected.end(),
                  {MouseInput(12, 5, LeftButton), MouseInput(12, 5, 0), MouseInput(1, 1, LeftButton),
                   MouseInput(1, 1, 0), ControlInput(TerminalInput::Kind::SynchronizedOutput), Key('q')});
  // The uncut stream has to be right first; otherwise every cut below would fail for the same
  // reason.
  ASSERT_EQ(FeedAll(stream), expected);

  // The cuts run from 1 to size - 1, so neither piece is empty. A cut right after an ESC must not
  // produce the Esc key: that takes Elapse, which is not called here.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    InputDecoder decoder;
    std::string_view all = stream;
    ASSERT_EQ(FeedInPieces(decoder, {all.substr(0, cut), all.substr(cut)}), expected) << "cut after byte " << cut;
  }
  InputDecoder one_by_one;
  Inputs got;
  for (char c : stream) {
    // Single bytes split a sequence at all its places at once, which one cut cannot do. The view
    // points at the loop variable and is valid just for this call.
    Inputs more = one_by_one.Feed(std::string_view(&c, 1));
    got.insert(got.end(), more.begin(), more.end());
  }
  EXPECT_EQ(got, expected);
}

TEST(TerminalInputDecoderTest, LoneEscIsTheKeyAfterTheTimeout) {
  InputDecoder decoder;
  // -1 means that no ESC is waiting, so there is no deadline to wake up for.
  EXPECT_EQ(decoder.EscapeWaitMs(), -1);
  EXPECT_EQ(decoder.Feed("\x1b"), Inputs{});
  EXPECT_EQ(decoder.EscapeWaitMs(), EscapeTimeoutMs);
  // Elapsed time adds up over calls: one millisecond short of the timeout gives nothing and leaves
  // 1, and the next call reaches the limit exactly, which is enough.
  EXPECT_EQ(decoder.Elapse(EscapeTimeoutMs - 1), Inputs{});
  EXPECT_EQ(decoder.EscapeWaitMs(), 1);
  EXPECT_EQ(decoder.Elapse(1), Inputs{Key(27)});
  EXPECT_EQ(decoder.EscapeWaitMs(), -1);
  // The key has been handed out, so more time must not produce it again.
  EXPECT_EQ(decoder.Elapse(1000), Inputs{});
}

TEST(TerminalInputDecoderTest, BytesBeforeTheTimeoutMakeASequence) {
  InputDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Elapse(EscapeTimeoutMs - 5), Inputs{});
  EXPECT_EQ(decoder.Feed("[B"), Inputs{Ext(scan::Down)});
  // A byte restarts the wait: ESC, 20 ms, ESC, 20 ms is one Esc key and one still waiting.
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Elapse(20), Inputs{});
  // A second ESC cannot continue the first, so the first becomes a key at once, without its
  // timeout.
  EXPECT_EQ(decoder.Feed("\x1b"), Inputs{Key(27)});
  EXPECT_EQ(decoder.Elapse(20), Inputs{});
  // The second ESC has now waited 20 + 5 ms. Had its wait counted from the first ESC, it would
  // have come out one call earlier. The figures hold for an EscapeTimeoutMs above 20 and up to 25.
  EXPECT_EQ(decoder.Elapse(5), Inputs{Key(27)});
}

TEST(TerminalInputDecoderTest, UnfinishedSequenceIsNeverTyped) {
  // One start for each state the decoder can be stopped in: CSI without and with parameters, SS3,
  // an SGR and an X10 mouse report, an OSC, and the first byte of a UTF-8 character.
  for (const char* start : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[<0;12", "\x1b[M!", "\x1b]11;rgb", "\xc3"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(start)));
    InputDecoder decoder;
    EXPECT_EQ(decoder.Feed(start), Inputs{});
    // Just a lone ESC has a deadline. Once a further byte shows a sequence, the decoder waits
    // without limit, since typing out the rest would look like keys pressed by the user.
    EXPECT_EQ(decoder.EscapeWaitMs(), -1);
    EXPECT_EQ(decoder.Elapse(60000), Inputs{});
  }
  // A new ESC ends the unfinished sequence and starts its own.
  InputDecoder decoder;
  decoder.Feed("\x1b[1;");
  EXPECT_EQ(decoder.Feed("\x1b[A"), Inputs{Ext(scan::Up)});
}

TEST(TerminalInputDecoderTest, AnswersOfTheTerminalAreSwallowed) {
  struct Case {
    const char* bytes;
    Inputs expected;
  };
  // Mode 2026 gives an input for status 1 or 2 but not for 0 or 4, and status 1 for another mode
  // gives none.
  const std::vector<Case> cases = {
      {"\x1b[?2026;1$y", {ControlInput(TerminalInput::Kind::SynchronizedOutput)}},
      {"\x1b[?2026;2$y", {ControlInput(TerminalInput::Kind::SynchronizedOutput)}},
      {"\x1b[?2026;0$y", {}},  // not recognized
      {"\x1b[?2026;4$y", {}},  // permanently reset
      {"\x1b[?1049;1$y", {}},
      {"\x1b[12;40R", {}},                       // cursor position
      {"\x1b[?62;22c", {}},                      // primary device attributes
      {"\x1b[>41;354;0c", {}},                   // secondary device attributes
      {"\x1b]11;rgb:0000/0000/0000\x07", {}},    // OSC ended by BEL
      {"\x1b]11;rgb:0000/0000/0000\x1b\\", {}},  // OSC ended by ST
      {"\x1bP>|xterm(354)\x1b\\", {}},           // DCS
      {"\x1b[2I", {}},                           // with a number, CSI I is no focus report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    Inputs expected = c.expected;
    // The extra key marks where the answer ends: a decoder that stopped too early would type
    // leftover bytes before it, one that stopped too late would swallow it.
    expected.push_back(Key('a'));
    EXPECT_EQ(FeedAll(std::string(c.bytes) + "a"), expected);
  }
}

TEST(TerminalInputDecoderTest, MouseReportsBecomeTheDriversButtonWord) {
  struct Case {
    const char* what;
    std::string bytes;
    Inputs expected;
  };
  // Builds an X10 report, each value sent as a byte 32 higher: code 0 at column 10, row 5 ends in
  // the bytes 32, 42, 37. A byte ends at 255, so this form reaches column 223 at most.
  auto x10 = [](int code, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
  };
  // Codes are sums: 16 is Ctrl, 32 motion, 64 the wheel. So 35 is motion with no button (32 + 3)
  // and 81 the wheel turned down with Ctrl (64 + 16 + 1). An SGR release names its button, so
  // another one stays held; X10 code 3 names none and clears them. The rxvt form is decimal but
  // keeps the offset of 32, so its 35 is a release. Column 200 is sent as byte 232, which must be
  // read as a number although the decoder is in UTF-8 mode.
  const std::vector<Case> cases = {
      {"SGR left click", "\x1b[<0;10;5M\x1b[<0;10;5m", {MouseInput(10, 5, LeftButton), MouseInput(10, 5, 0)}},
      // Terminals count left, middle, right; the driver has right in bit 1 and middle in bit 2.
      {"SGR middle click", "\x1b[<1;3;4M\x1b[<1;3;4m", {MouseInput(3, 4, MiddleButton), MouseInput(3, 4, 0)}},
      {"SGR right click", "\x1b[<2;3;4M\x1b[<2;3;4m", {MouseInput(3, 4, RightButton), MouseInput(3, 4, 0)}},
      {"SGR two buttons, let go one by one",
       "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m\x1b[<2;1;1m",
       {MouseInput(1, 1, LeftButton), MouseInput(1, 1, LeftButton | RightButton), MouseInput(1, 1, RightButton),
        MouseInput(1, 1, 0)}},
      {"SGR press with Ctrl held", "\x1b[<16;7;8M", {MouseInput(7, 8, LeftButton)}},
      {"SGR drag and motion",
       "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m\x1b[<35;9;9M",
       {MouseInput(1, 1, LeftButton), MouseInput(2, 1, LeftButton), MouseInput(2, 1, 0), MouseInput(9, 9, 0)}},
      {"motion with no button after a lost release",
       "\x1b[<0;1;1M\x1b[<35;4;4M",
       {MouseInput(1, 1, LeftButton), MouseInput(4, 4, 0)}},
      {"SGR wheel up and down", "\x1b[<64;5;6M\x1b[<65;5;7M", {WheelInput(5, 6, 0, false), WheelInput(5, 7, 0, true)}},
      {"SGR wheel with a button held",
       "\x1b[<0;1;1M\x1b[<65;2;1M\x1b[<0;2;1m",
       {MouseInput(1, 1, LeftButton), WheelInput(2, 1, LeftButton, true), MouseInput(2, 1, 0)}},
      {"SGR wheel with Ctrl held", "\x1b[<81;5;6M", {WheelInput(5, 6, 0, true)}},
      {"wheel turned sideways only moves", "\x1b[<66;5;6M\x1b[<67;5;7M", {MouseInput(5, 6, 0), MouseInput(5, 7, 0)}},
      {"focus in and out, mode 1004",
       "\x1b[I\x1b[O",
       {ControlInput(TerminalInput::Kind::FocusIn), ControlInput(TerminalInput::Kind::FocusOut)}},
      {"X10 wheel", x10(64, 3, 4) + x10(65, 3, 4), {WheelInput(3, 4, 0, false), WheelInput(3, 4, 0, true)}},
      {"SGR beyond column 223", "\x1b[<0;300;100M", {MouseInput(300, 100, LeftButton)}},
      {"X10 left click", x10(0, 10, 5) + x10(3, 10, 5), {MouseInput(10, 5, LeftButton), MouseInput(10, 5, 0)}},
      {"X10 right click", x10(2, 10, 5) + x10(3, 10, 5), {MouseInput(10, 5, RightButton), MouseInput(10, 5, 0)}},
      {"X10 middle, motion", x10(1, 1, 2) + x10(35, 3, 4), {MouseInput(1, 2, MiddleButton), MouseInput(3, 4, 0)}},
      {"X10 with bytes above 127", x10(0, 200, 100), {MouseInput(200, 100, LeftButton)}},
      {"X10 coordinates that read as letters", x10(0, 'M' - 32, '[' - 32), {MouseInput(45, 59, LeftButton)}},
      {"rxvt decimal form", "\x1b[32;10;5M\x1b[35;10;5M", {MouseInput(10, 5, LeftButton), MouseInput(10, 5, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some rows end with a button still held; the new decoder in FeedAll keeps it out of the next
    // row.
    EXPECT_EQ(FeedAll(c.bytes), c.expected);
  }
}

TEST(TerminalInputDecoderTest, WithoutUtf8HighBytesAreLatin1) {
  // Each byte is a whole character here: E4h is ä and becomes 132, the same code its UTF-8 form
  // gives above. The parentheses around Inputs keep the macro from splitting the list at its
  // commas.
  EXPECT_EQ(FeedAll("\xe4\xf6\xfc\xdf", false), (Inputs{Key(132), Key(148), Key(129), Key(225)}));
  // The same bytes as UTF-8 are broken characters and are dropped.
  EXPECT_EQ(FeedAll("\xe4\xf6\xfc\xdf", true), Inputs{});
}

}  // namespace
}  // namespace magazin

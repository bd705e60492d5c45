// The headless event list: keys and mouse actions, one delivered per wait for input.
#include "host/headless/events.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "platform/code_page_437.h"

namespace magazin {

namespace {

// Turns the text of a headless event list into events, or into a German message at the first token
// that fails. ParseEvents cuts the text at blanks and hands each token to ParseToken, which tries
// it as a key, then as a mouse action, then as the two joined by "+". The parsers report failure
// only as false or an empty optional; ParseEvents words the messages, with Quoted preparing the
// token for a terminal. Press and release are checked against the event before, so the order of
// the list matters.
struct NamedKey {
  std::string_view name;
  KeyRead key;
};

// Names must be lower case here, because ParseKey looks them up with a lowered token. The function
// keys count on from scan::F1, so "f10" is scan::F1 + 9.
const std::array<NamedKey, 25>& NamedKeys() {
  static const std::array<NamedKey, 25> keys = {{
      {"up", ExtendedKey(scan::Up)},              {"down", ExtendedKey(scan::Down)},
      {"left", ExtendedKey(scan::Left)},          {"right", ExtendedKey(scan::Right)},
      {"home", ExtendedKey(scan::Home)},          {"end", ExtendedKey(scan::End)},
      {"pgup", ExtendedKey(scan::PageUp)},        {"pgdn", ExtendedKey(scan::PageDown)},
      {"ins", ExtendedKey(scan::Insert)},         {"del", ExtendedKey(scan::Delete)},
      {"enter", OrdinaryKey(key::Enter)},         {"space", OrdinaryKey(key::Space)},
      {"esc", OrdinaryKey(key::Escape)},          {"backspace", OrdinaryKey(key::Backspace)},
      {"tab", OrdinaryKey(key::Tab)},             {"f1", ExtendedKey(scan::F1)},
      {"f2", ExtendedKey(scan::F1 + 1)},          {"f3", ExtendedKey(scan::F1 + 2)},
      {"f4", ExtendedKey(scan::F1 + 3)},          {"f5", ExtendedKey(scan::F1 + 4)},
      {"f6", ExtendedKey(scan::F1 + 5)},          {"f7", ExtendedKey(scan::F1 + 6)},
      {"f8", ExtendedKey(scan::F1 + 7)},          {"f9", ExtendedKey(scan::F1 + 8)},
      {"f10", ExtendedKey(scan::F1 + 9)},
  }};
  return keys;
}

// Changes A to Z alone and keeps the length, so a prefix matched in the lowered copy can be cut
// from the original text at the same offset.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<int> Number(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the check of `end` refuses "12x".
  // Empty text and overflow come back as a failure code.
  if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<KeyRead> ParseKey(std::string_view text) {
  std::string lower = Lower(text);
  for (const NamedKey& named : NamedKeys()) {
    if (lower == named.name) return named.key;
  }
  if (lower.starts_with("key:")) {
    // A bad number ends the search here instead of trying the other forms. Code 0 is refused,
    // while "ext:" below accepts it.
    if (auto code = Number(text.substr(4), 1, 255)) return OrdinaryKey(static_cast<std::uint8_t>(*code));
    return std::nullopt;
  }
  if (lower.starts_with("ext:")) {
    if (auto code = Number(text.substr(4), 0, 255)) return ExtendedKey(static_cast<std::uint8_t>(*code));
    return std::nullopt;
  }
  // Uses the text as written, not the lowered copy, so "A" gives 65 and "a" gives 97. Bytes from
  // 128 up fail one of the two bounds whether char is signed or not.
  if (text.size() == 1 && text[0] > ' ' && text[0] < 127) return OrdinaryKey(static_cast<std::uint8_t>(text[0]));
  // One character beyond ASCII, such as an umlaut, is its code page 437 key.
  for (int code = 128; code < 256; ++code) {
    if (text == Cp437Character(static_cast<std::uint8_t>(code))) return OrdinaryKey(static_cast<std::uint8_t>(code));
  }
  return std::nullopt;
}

// "R,C" with row 1-28 and column 1-80.
bool ParseCell(std::string_view text, InputEvent& event) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  // The split is at the first comma, so "3,4,5" leaves "4,5" for the column, which Number refuses.
  auto row = Number(text.substr(0, comma), 1, 28);
  auto column = Number(text.substr(comma + 1), 1, 80);
  if (!row || !column) return false;
  event.row = *row;
  event.column = *column;
  return true;
}

// May fill part of the event before it returns false, so a caller must not use the event after a
// failure.
bool ParseMouse(std::string_view text, InputEvent& event) {
  // The buttons are bits: "bclick:" carries 3, which is 1 and 2 together. "press:" below takes any
  // mix of the three bits, 1 to 7.
  static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 4> clicks = {{
      {"click:", 1}, {"rclick:", 2}, {"mclick:", 4}, {"bclick:", 3}}};
  std::string lower = Lower(text);
  if (lower == "release") {
    event.mouse = MouseAction::Release;
    return true;
  }
  for (const auto& [prefix, buttons] : clicks) {
    if (lower.starts_with(prefix)) {
      event.mouse = MouseAction::Click;
      event.buttons = buttons;
      return ParseCell(text.substr(prefix.size()), event);
    }
  }
  if (lower.starts_with("move:")) {
    event.mouse = MouseAction::Move;
    return ParseCell(text.substr(5), event);
  }
  if (lower.starts_with("press:")) {
    std::string_view rest = text.substr(6);
    // The buttons follow the cell: "press:5,10:1" gives row 5, column 10 and buttons 1.
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    auto buttons = Number(rest.substr(colon + 1), 1, 7);
    if (!buttons) return false;
    event.mouse = MouseAction::Press;
    event.buttons = static_cast<std::uint16_t>(*buttons);
    return ParseCell(rest.substr(0, colon), event);
  }
  return false;
}

bool ParseToken(std::string_view token, InputEvent& event) {
  event.token = std::string(token);
  if (auto key = ParseKey(token)) {
    event.key = key;
    return true;
  }
  if (ParseMouse(token, event)) return true;
  // KEY+MOUSE; the key may itself be "+".
  std::size_t plus = token.find('+', 1);
  // The search began at index 1, so "++click:3,4" splits at its second plus and the key is "+".
  if (plus == std::string_view::npos) return false;
  InputEvent mouse_part;
  auto key = ParseKey(token.substr(0, plus));
  // A release cannot be joined to a key; it has to stand as a token of its own.
  if (!key || !ParseMouse(token.substr(plus + 1), mouse_part) || mouse_part.mouse == MouseAction::Release) {
    return false;
  }
  // Replaces the whole event, including what the failed ParseMouse above may have left in it. That
  // also wipes the token, which is why it is set again below.
  event = mouse_part;
  event.key = key;
  event.token = std::string(token);
  return true;
}

// How many bytes the UTF-8 character at `at` takes, or 0 where the bytes are no UTF-8.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  // A character cut off by the end of the text counts as no UTF-8. This also keeps the loop below
  // inside the text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// A C0 or C1 control character, or DEL.
bool IsControl(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x20 || lead == 0x7F) return true;
  // U+0080 to U+009F are written as C2 80 to C2 9F. Reading the second byte relies on the caller
  // passing a whole character, which Quoted ensures by testing for length 0 first.
  return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// A token as a message quotes it: at most QuotedLength characters, so that a whole file pasted
// into --input does not fill the terminal, and control characters and bytes that are no UTF-8
// as \xNN, so that none of them acts on the terminal the message is shown on.
constexpr std::size_t QuotedLength = 40;

std::string Quoted(std::string_view token) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  std::size_t at = 0;
  for (std::size_t characters = 0; at < token.size() && characters < QuotedLength; ++characters) {
    const std::size_t length = Utf8Length(token, at);
    // A bad byte is taken alone, so the loop still moves forward and picks up again at the next
    // byte.
    const std::string_view character = token.substr(at, std::max<std::size_t>(length, 1));
    if (length == 0 || IsControl(character)) {
      for (char c : character) {
        // Unsigned, so that the shift gives an index from 0 to 15 even where char is signed: byte
        // 0x1B becomes \x1B.
        const auto byte = static_cast<unsigned char>(c);
        quoted += "\\x";
        quoted += Hex[byte >> 4];
        quoted += Hex[byte & 15];
      }
    } else {
      quoted += character;
    }
    at += character.size();
  }
  // Bytes are left only when the limit stopped the loop, so a token of exactly 40 characters gets
  // no dots.
  if (at < token.size()) quoted += "...";
  return quoted + "\"";
}

}  // namespace

std::variant<std::vector<InputEvent>, std::string> ParseEvents(std::string_view text) {
  std::vector<InputEvent> events;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = text.find_first_not_of(" \t\r\n", pos);
    // Trailing blanks end the loop here. Empty or blank text therefore gives an empty list, not an
    // error.
    if (start == std::string_view::npos) break;
    // The last token may have no blank after it; min then turns npos into the text's length.
    std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    std::string_view token = text.substr(start, end - start);
    pos = end;
    InputEvent event;
    if (!ParseToken(token, event)) return "Unbekanntes Ereignis " + Quoted(token) + " in --input.";
    // Only the last event is looked at, which is enough because nothing but a release is let in
    // after a press.
    bool held = !events.empty() && events.back().mouse == MouseAction::Press;
    if (held && event.mouse != MouseAction::Release) {
      return "Auf " + Quoted(events.back().token) + " muss \"release\" folgen, nicht " + Quoted(event.token) + ".";
    }
    if (!held && event.mouse == MouseAction::Release) {
      return "\"release\" ohne vorangehendes \"press\" in --input.";
    }
    events.push_back(std::move(event));
  }
  // A button held when the events end would stay down for good: the list says where it goes up.
  if (!events.empty() && events.back().mouse == MouseAction::Press) {
    return "Auf " + Quoted(events.back().token) + " muss \"release\" folgen, doch --input endet dort.";
  }
  return events;
}

}  // namespace magazin

// Code page 437, the character set of the PC's DOS, as Unicode.
#include "platform/code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace magazin {

namespace {

// Codes 1-31 and 127 as the graphic characters the PC shows for them.
constexpr std::array<std::u8string_view, 256> Unicode = {
    u8"\u0000", u8"☺", u8"☻", u8"♥", u8"♦", u8"♣", u8"♠", u8"•", u8"◘", u8"○", u8"◙", u8"♂", u8"♀", u8"♪", u8"♫", u8"☼",  // 00h
    u8"►", u8"◄", u8"↕", u8"‼", u8"¶", u8"§", u8"▬", u8"↨", u8"↑", u8"↓", u8"→", u8"←", u8"∟", u8"↔", u8"▲", u8"▼",  // 10h
    u8" ", u8"!", u8"\"", u8"#", u8"$", u8"%", u8"&", u8"'", u8"(", u8")", u8"*", u8"+", u8",", u8"-", u8".", u8"/",  // 20h
    u8"0", u8"1", u8"2", u8"3", u8"4", u8"5", u8"6", u8"7", u8"8", u8"9", u8":", u8";", u8"<", u8"=", u8">", u8"?",  // 30h
    u8"@", u8"A", u8"B", u8"C", u8"D", u8"E", u8"F", u8"G", u8"H", u8"I", u8"J", u8"K", u8"L", u8"M", u8"N", u8"O",  // 40h
    u8"P", u8"Q", u8"R", u8"S", u8"T", u8"U", u8"V", u8"W", u8"X", u8"Y", u8"Z", u8"[", u8"\\", u8"]", u8"^", u8"_",  // 50h
    u8"`", u8"a", u8"b", u8"c", u8"d", u8"e", u8"f", u8"g", u8"h", u8"i", u8"j", u8"k", u8"l", u8"m", u8"n", u8"o",  // 60h
    u8"p", u8"q", u8"r", u8"s", u8"t", u8"u", u8"v", u8"w", u8"x", u8"y", u8"z", u8"{", u8"|", u8"}", u8"~", u8"⌂",  // 70h
    u8"Ç", u8"ü", u8"é", u8"â", u8"ä", u8"à", u8"å", u8"ç", u8"ê", u8"ë", u8"è", u8"ï", u8"î", u8"ì", u8"Ä", u8"Å",  // 80h
    u8"É", u8"æ", u8"Æ", u8"ô", u8"ö", u8"ò", u8"û", u8"ù", u8"ÿ", u8"Ö", u8"Ü", u8"¢", u8"£", u8"¥", u8"₧", u8"ƒ",  // 90h
    u8"á", u8"í", u8"ó", u8"ú", u8"ñ", u8"Ñ", u8"ª", u8"º", u8"¿", u8"⌐", u8"¬", u8"½", u8"¼", u8"¡", u8"«", u8"»",  // A0h
    u8"░", u8"▒", u8"▓", u8"│", u8"┤", u8"╡", u8"╢", u8"╖", u8"╕", u8"╣", u8"║", u8"╗", u8"╝", u8"╜", u8"╛", u8"┐",  // B0h
    u8"└", u8"┴", u8"┬", u8"├", u8"─", u8"┼", u8"╞", u8"╟", u8"╚", u8"╔", u8"╩", u8"╦", u8"╠", u8"═", u8"╬", u8"╧",  // C0h
    u8"╨", u8"╤", u8"╥", u8"╙", u8"╘", u8"╒", u8"╓", u8"╫", u8"╪", u8"┘", u8"┌", u8"█", u8"▄", u8"▌", u8"▐", u8"▀",  // D0h
    u8"α", u8"ß", u8"Γ", u8"π", u8"Σ", u8"σ", u8"µ", u8"τ", u8"Φ", u8"Θ", u8"Ω", u8"δ", u8"∞", u8"φ", u8"ε", u8"∩",  // E0h
    u8"≡", u8"±", u8"≥", u8"≤", u8"⌠", u8"⌡", u8"÷", u8"≈", u8"°", u8"∙", u8"·", u8"√", u8"ⁿ", u8"²", u8"■", u8"\u00A0",  // F0h
};

}  // namespace

// The view points into the constant table, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view Cp437Character(std::uint8_t code) {
  std::u8string_view text = Unicode[code];
  // The cast only changes the character type from char8_t to char; the bytes stay UTF-8.
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

namespace {

// The one character a UTF-8 text of the table holds.
char32_t Decode(std::u8string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead;
  // A lead byte from E0h up has two bytes after it, a lower one has one. Four-byte forms are not
  // handled, so an entry added to the table must lie below U+10000.
  const std::size_t extra = lead >= 0xE0 ? 2 : 1;
  char32_t character = lead & (extra == 2 ? 0x0Fu : 0x1Fu);
  // Each following byte adds its low six bits. For é, C3h A9h, the lead leaves 3, and 3 << 6 | 29h
  // gives E9h.
  for (std::size_t i = 1; i <= extra; ++i) character = character << 6 | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  return character;
}

// The characters above 127 with their codes, sorted by character for a binary search.
using CodeOf = std::pair<char32_t, std::uint8_t>;
const std::vector<CodeOf>& Codes() {
  // Built on the first call and shared by later ones; the language makes this first initialization
  // safe between threads.
  static const std::vector<CodeOf> codes = [] {
    std::vector<CodeOf> table;
    for (std::size_t code = 0; code < Unicode.size(); ++code) {
      const char32_t character = Decode(Unicode[code]);
      // The test is on the character, not the code, so the graphic characters of codes 1-31 and
      // 127 get in, while ASCII stays out because Cp437Code answers it without a search.
      if (character >= 0x80) table.emplace_back(character, static_cast<std::uint8_t>(code));
    }
    std::sort(table.begin(), table.end());
    return table;
  }();
  return codes;
}

}  // namespace

char32_t Cp437CodePoint(std::uint8_t code) { return Decode(Unicode[code]); }

std::optional<std::uint8_t> Cp437Code(char32_t character) {
  // This comes before the search, so 7 gives code 7 as a control character, and U+2022, the
  // bullet, reaches the same code through the table.
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const std::vector<CodeOf>& codes = Codes();
  // Pairs compare by character first, then by code. Code 0 is the lowest, so the search for é,
  // {E9h, 0}, stops at {E9h, 82h} and not beyond it.
  auto at = std::lower_bound(codes.begin(), codes.end(), CodeOf{character, 0});
  // Without an exact match the search stops at the next larger character or at the end, so both
  // must be ruled out.
  if (at == codes.end() || at->first != character) return std::nullopt;
  return at->second;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string text;
  // Enough for ASCII; other characters take two or three bytes each, and the string grows as
  // needed.
  text.reserve(bytes.size());
  for (char byte : bytes) text += Cp437Character(static_cast<std::uint8_t>(byte));
  return text;
}

}  // namespace magazin

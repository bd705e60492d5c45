// Video memory as text: the dump of its bytes, the screen as lines of UTF-8, and the reader's
// messages in the locale's character set.
#include "session/screen_text.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <optional>
#include <mutex>
#include <utility>

#include "program/core/look.h"
#include "session/locale_charset.h"
#include "program/display/stand_ins.h"
#include "platform/code_page_437.h"
#include "platform/video_memory.h"

namespace magazin {

namespace {

// The bytes of the UTF-8 character that starts at `at`; 1 for a byte that starts none (also an
// overlong form, which could spell a control character past a check, and a surrogate).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xF4) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90)) {
    return 1;
  }
  return length;
}

// What each character beyond ASCII is written as in ASCII: the glyphs' stand-ins, with box
// pieces narrowed to + - |, and German's own letters spelled out, as German does without them.
const std::map<std::string, std::string, std::less<>>& AsciiSpellings() {
  static const std::map<std::string, std::string, std::less<>> spellings = [] {
    std::map<std::string, std::string, std::less<>> table;
    for (int code = 128; code < 256; ++code) {
      const std::string_view unicode = StandIn(static_cast<std::uint8_t>(code));
      if (unicode == " ") continue;  // an empty glyph: nothing to go by
      std::string ascii(AsciiStandIn(static_cast<std::uint8_t>(code)));
      // U+2500 to U+257F, the box drawing block.
      const bool box = unicode.starts_with("\xE2\x94") || unicode.starts_with("\xE2\x95");
      if (box && ascii != "|" && ascii != "-") ascii = ascii == "=" ? "-" : "+";
      table.emplace(unicode, ascii);
    }
    for (int code = 1; code < 32; ++code) {
      const std::string_view unicode = StandIn(static_cast<std::uint8_t>(code));
      if (unicode != " ") table.emplace(unicode, AsciiStandIn(static_cast<std::uint8_t>(code)));
    }
    const std::pair<const char*, const char*> german[] = {
        {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"}, {"×", "x"},
    };
    for (const auto& [unicode, ascii] : german) table.insert_or_assign(unicode, ascii);
    return table;
  }();
  return spellings;
}

bool IsUtf8Name(std::string_view charset) { return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8"; }

// Converts with iconv, one converter a direction and charset, opened once and kept.
class Converters {
 public:
  Converters() = default;
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
  ~Converters() {
    for (const auto& [names, converter] : open_) {
      if (converter != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter);
    }
  }

  // `text` from `from` into `to`; nothing where a byte cannot be converted.
  std::optional<std::string> Convert(std::string_view text, const std::string& to, const std::string& from) {
    const std::lock_guard<std::mutex> hold(mutex_);
    auto found = open_.find({to, from});
    if (found == open_.end()) found = open_.emplace(std::pair{to, from}, ::iconv_open(to.c_str(), from.c_str())).first;
    iconv_t converter = found->second;
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // the initial state again
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* at = out.data();
    std::size_t out_left = out.size();
    if (::iconv(converter, &in, &in_left, &at, &out_left) == static_cast<std::size_t>(-1) ||
        ::iconv(converter, nullptr, nullptr, &at, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

Converters& TheConverters() {
  static Converters converters;
  return converters;
}

}  // namespace

std::string ByteIn(std::string_view character, std::string_view charset) {
  const auto converted = TheConverters().Convert(character, std::string(charset), "UTF-8");
  return converted && converted->size() == 1 ? *converted : std::string();
}

std::string FromCharset(std::string_view text, std::string_view charset) {
  if (IsUtf8Name(charset)) return std::string(text);
  std::string utf8;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      utf8 += text[at];
      continue;
    }
    const auto converted = TheConverters().Convert(text.substr(at, 1), "UTF-8", std::string(charset));
    utf8 += converted && !converted->empty() ? *converted : std::string(1, text[at]);
  }
  return utf8;
}

std::string ShownTitle(const VideoMemory& video) {
  std::string title;
  for (int column = look::TitleColumn; column <= ScreenColumns; ++column) {
    const std::uint8_t code = video.ReadByte(CellOffset(look::TitleRow, column));
    title += code == 0 ? std::string_view(" ") : Cp437Character(code);
  }
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

std::string ScreenText(const VideoMemory& video) {
  std::string text;
  text.reserve(ScreenRows * (ScreenColumns * 3 + 1));
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      text += StandIn(video.ReadByte(CellOffset(row, column)));
    }
    text += '\n';
  }
  return text;
}

std::string ConsoleText(const std::string& transcript) {
  std::string text;
  for (char c : transcript) {
    if (c == '\r') continue;
    if (c == '\n') {
      text += '\n';
    } else {
      text += StandIn(static_cast<std::uint8_t>(c));
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string Harmless(std::string_view text, bool utf8, bool keep_line_feeds) {
  std::string shown;
  shown.reserve(text.size());
  auto stand_in = [&](std::uint8_t code) {
    if (utf8) {
      shown += StandIn(code);
    } else {
      constexpr char Hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += Hex[code >> 4];
      shown += Hex[code & 0xF];
    }
  };
  for (std::size_t at = 0; at < text.size();) {
    // A run of printable ASCII goes over as it is, at once.
    std::size_t plain = at;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
    if (plain > at) {
      shown.append(text.substr(at, plain - at));
      at = plain;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
      if ((byte < 0x20 && !(byte == '\n' && keep_line_feeds)) || byte == 0x7F) {
        stand_in(byte);
      } else {
        shown += static_cast<char>(byte);
      }
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(text, at);
    if (length == 1) {
      // No UTF-8: the codes an 8-bit terminal takes for C1 are stood in for; the rest, a name in
      // the locale's own character set perhaps, is no control anywhere.
      if (byte < 0xA0) {
        stand_in(byte);
      } else {
        shown += static_cast<char>(byte);
      }
    } else if (length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0) {
      stand_in(static_cast<std::uint8_t>(text[at + 1]));  // U+0080 to U+009F: C1
    } else {
      shown += text.substr(at, length);
    }
    at += length;
  }
  return shown;
}

std::string InCharset(std::string_view text, bool utf8) {
  return InCharset(text, std::string_view(utf8 ? "UTF-8" : "ANSI_X3.4-1968"));
}

std::string InCharset(std::string_view text_in, std::string_view charset) {
  const bool utf8 = IsUtf8Name(charset);
  const bool only_ascii = charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII";
  const std::string harmless = Harmless(text_in, utf8, true);
  const std::string_view text = harmless;
  if (utf8) return harmless;
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ascii += text[at++];
      continue;
    }
    const std::size_t length = CharacterLength(text, at);
    const std::string byte = length > 1 && !only_ascii ? ByteIn(text.substr(at, length), charset) : std::string();
    const auto found = AsciiSpellings().find(text.substr(at, length));
    if (!byte.empty()) {
      ascii += byte;
    } else if (found != AsciiSpellings().end()) {
      ascii += found->second;
    } else if (length == 1) {
      // No UTF-8: a byte from outside, a file name in the locale's own character set, say.
      ascii += text[at];
    } else {
      ascii += '?';
    }
    at += length;
  }
  return ascii;
}

std::string LocaleText(std::string_view text) { return InCharset(text, LocaleCharset()); }

}  // namespace magazin

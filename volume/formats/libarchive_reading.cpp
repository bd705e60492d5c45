// One reading of an archive through libarchive: the names it gives.
#include "volume/formats/libarchive_reading.h"

namespace magazin {

namespace {

// A wide name as UTF-8; what is no character becomes '_'.
std::string Utf8Of(const wchar_t* wide) {
  std::string name;
  for (; *wide != 0; ++wide) {
    const auto c = static_cast<std::uint32_t>(*wide);
    // Surrogates are tested first, since they would otherwise pass as three-byte characters. Each
    // unit is judged alone, so a surrogate pair becomes "__".
    if (c >= 0xD800 && c < 0xE000) {
      name += '_';
    } else if (c < 0x80) {
      name += static_cast<char>(c);
    } else if (c < 0x800) {
      name += static_cast<char>(0xC0 | c >> 6);
      name += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Shifts bind tighter than |, so the top bits go into the lead byte: 0x20AC gives E2, then
      // 82, then AC.
      name += static_cast<char>(0xE0 | c >> 12);
      name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      name += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
      name += static_cast<char>(0xF0 | c >> 18);
      name += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      name += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      name += '_';
    }
  }
  return name;
}

}  // namespace

std::string EntryName(struct archive_entry* entry) {
  // The first form that is not null wins, even an empty one. Each return copies the text, so the
  // result does not depend on the entry's lifetime.
  if (const char* name = Lib().archive_entry_pathname(entry)) return name;
  if (const char* name = Lib().archive_entry_pathname_utf8(entry)) return name;
  if (const wchar_t* name = Lib().archive_entry_pathname_w(entry)) return Utf8Of(name);
  return {};
}

}  // namespace magazin

// SDL's keys and text as the key reads a PC keyboard's BIOS gives.
#include "host/window/key_map.h"

#include <map>
#include <string>

#include "platform/code_page_437.h"

namespace magazin {

namespace {

// The keypad's keys as the BIOS reads them with Num Lock off: the cursor block's codes.
std::optional<std::uint8_t> KeypadCursorKey(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_7: return scan::Home;
    case SDL_SCANCODE_KP_8: return scan::Up;
    case SDL_SCANCODE_KP_9: return scan::PageUp;
    case SDL_SCANCODE_KP_4: return scan::Left;
    case SDL_SCANCODE_KP_6: return scan::Right;
    case SDL_SCANCODE_KP_1: return scan::End;
    case SDL_SCANCODE_KP_2: return scan::Down;
    case SDL_SCANCODE_KP_3: return scan::PageDown;
    case SDL_SCANCODE_KP_0: return scan::Insert;
    case SDL_SCANCODE_KP_PERIOD: return scan::Delete;
    default: return std::nullopt;
  }
}

// Code page 437 backwards: the UTF-8 of each printable code to the code. Codes below 32 and
// 127 are left out, their pictures being control keys on the keyboard (13 would be Enter).
const std::map<std::string, std::uint8_t, std::less<>>& Cp437Codes() {
  static const std::map<std::string, std::uint8_t, std::less<>> codes = [] {
    std::map<std::string, std::uint8_t, std::less<>> map;
    for (int code = 32; code <= 255; ++code) {
      if (code == 127) continue;
      map.emplace(std::string(Cp437Character(static_cast<std::uint8_t>(code))), static_cast<std::uint8_t>(code));
    }
    return map;
  }();
  return codes;
}

// The length of the well-formed UTF-8 sequence at the start of `text`; 0 for a stray byte.
std::size_t SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::optional<KeyRead> KeyFromKeyDown(SDL_Scancode scancode, Uint16 modifiers) {
  switch (scancode) {
    case SDL_SCANCODE_UP: return ExtendedKey(scan::Up);
    case SDL_SCANCODE_DOWN: return ExtendedKey(scan::Down);
    case SDL_SCANCODE_LEFT: return ExtendedKey(scan::Left);
    case SDL_SCANCODE_RIGHT: return ExtendedKey(scan::Right);
    case SDL_SCANCODE_HOME: return ExtendedKey(scan::Home);
    case SDL_SCANCODE_END: return ExtendedKey(scan::End);
    case SDL_SCANCODE_PAGEUP: return ExtendedKey(scan::PageUp);
    case SDL_SCANCODE_PAGEDOWN: return ExtendedKey(scan::PageDown);
    case SDL_SCANCODE_INSERT: return ExtendedKey(scan::Insert);
    case SDL_SCANCODE_DELETE: return ExtendedKey(scan::Delete);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return OrdinaryKey(key::Enter);
    case SDL_SCANCODE_ESCAPE: return OrdinaryKey(key::Escape);
    case SDL_SCANCODE_TAB: return OrdinaryKey(key::Tab);
    case SDL_SCANCODE_BACKSPACE: return OrdinaryKey(key::Backspace);
    default: break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return ExtendedKey(static_cast<std::uint8_t>(scan::F1 + (scancode - SDL_SCANCODE_F1)));
  }
  // With Num Lock on, the keypad's digits and point arrive as text.
  if ((modifiers & KMOD_NUM) == 0) {
    if (auto code = KeypadCursorKey(scancode)) return ExtendedKey(*code);
  }
  return std::nullopt;
}

bool TogglesFullscreen(SDL_Scancode scancode, Uint16 modifiers) {
  if (scancode == SDL_SCANCODE_F11) return true;
  return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

std::optional<int> ZoomStep(SDL_Keycode key, Uint16 modifiers) {
  if ((modifiers & KMOD_CTRL) == 0 || (modifiers & KMOD_ALT) != 0) return std::nullopt;
  switch (key) {
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
    case SDLK_EQUALS:
      return 1;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return -1;
    case SDLK_0:
    case SDLK_KP_0:
      return 0;
    default:
      return std::nullopt;
  }
}

std::vector<KeyRead> KeysFromText(std::string_view utf8) {
  std::vector<KeyRead> keys;
  const auto& codes = Cp437Codes();
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = SequenceLength(utf8.substr(at));
    if (length == 0) {
      ++at;
      continue;
    }
    auto found = codes.find(utf8.substr(at, length));
    if (found != codes.end()) keys.push_back(OrdinaryKey(found->second));
    at += length;
  }
  return keys;
}

}  // namespace magazin

// Keys going down and typed text as the BIOS's key reads.
#include "host/window/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace magazin {
namespace {

// The cast to unsigned keeps codes above 127 from printing as negative numbers where char is
// signed, so 0xE1 shows as "225 ". A missing key gives "nothing", which an existing but empty
// KeyRead would not: that gives an empty string.
std::string Show(const std::optional<KeyRead>& key) {
  if (!key) return "nothing";
  std::string shown;
  for (char c : *key) shown += std::to_string(static_cast<unsigned char>(c)) + " ";
  return shown;
}

TEST(KeyMapTest, KeysWithoutText) {
  struct Case {
    SDL_Scancode scancode;
    Uint16 modifiers;
    // Empty where the key press itself must yield no key read.
    std::optional<KeyRead> expected;
  };
  // Num Lock is set on some rows to show where it matters: the separate Down key gives 80 with it
  // on, while keypad 8 gives 72 without it and nothing with it.
  const Case cases[] = {
      {SDL_SCANCODE_UP, 0, ExtendedKey(72)},
      {SDL_SCANCODE_DOWN, KMOD_NUM, ExtendedKey(80)},
      {SDL_SCANCODE_LEFT, 0, ExtendedKey(75)},
      {SDL_SCANCODE_RIGHT, KMOD_SHIFT, ExtendedKey(77)},
      {SDL_SCANCODE_HOME, 0, ExtendedKey(71)},
      {SDL_SCANCODE_END, 0, ExtendedKey(79)},
      {SDL_SCANCODE_PAGEUP, 0, ExtendedKey(73)},
      {SDL_SCANCODE_PAGEDOWN, 0, ExtendedKey(81)},
      {SDL_SCANCODE_INSERT, 0, ExtendedKey(82)},
      {SDL_SCANCODE_DELETE, 0, ExtendedKey(83)},
      {SDL_SCANCODE_F1, 0, ExtendedKey(59)},
      {SDL_SCANCODE_F5, 0, ExtendedKey(63)},
      {SDL_SCANCODE_F10, 0, ExtendedKey(68)},
      {SDL_SCANCODE_F11, 0, std::nullopt},
      {SDL_SCANCODE_F12, 0, std::nullopt},
      {SDL_SCANCODE_RETURN, 0, OrdinaryKey(key::Enter)},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, OrdinaryKey(key::Enter)},
      {SDL_SCANCODE_ESCAPE, 0, OrdinaryKey(key::Escape)},
      {SDL_SCANCODE_TAB, 0, OrdinaryKey(key::Tab)},
      {SDL_SCANCODE_BACKSPACE, 0, OrdinaryKey(key::Backspace)},
      // Their characters come as text input.
      {SDL_SCANCODE_A, 0, std::nullopt},
      {SDL_SCANCODE_SPACE, 0, std::nullopt},
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
      // The keypad without Num Lock is a second cursor block.
      {SDL_SCANCODE_KP_8, 0, ExtendedKey(72)},
      {SDL_SCANCODE_KP_3, 0, ExtendedKey(81)},
      {SDL_SCANCODE_KP_0, 0, ExtendedKey(82)},
      {SDL_SCANCODE_KP_PERIOD, 0, ExtendedKey(83)},
      {SDL_SCANCODE_KP_5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides go through Show, so a failure prints byte values instead of raw control
    // characters.
    EXPECT_EQ(Show(KeyFromKeyDown(c.scancode, c.modifiers)), Show(c.expected)) << SDL_GetScancodeName(c.scancode)
                                                                                << " mod " << c.modifiers;
  }
}

// Either Alt key will do and Num Lock doesn't disturb it, but Enter needs Alt: plain Enter and
// Ctrl with Enter stay keys. Alt makes no switch of F10.
TEST(KeyMapTest, AltEnterAndF11SwitchFullscreen) {
  EXPECT_TRUE(TogglesFullscreen(SDL_SCANCODE_F11, 0));
  EXPECT_TRUE(TogglesFullscreen(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_TRUE(TogglesFullscreen(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(TogglesFullscreen(SDL_SCANCODE_RETURN, 0));
  EXPECT_FALSE(TogglesFullscreen(SDL_SCANCODE_RETURN, KMOD_CTRL));
  EXPECT_FALSE(TogglesFullscreen(SDL_SCANCODE_F10, KMOD_ALT));
}

// Ctrl with plus, minus or nought zooms, on the main keys and the keypad; without Ctrl, or with
// Alt (AltGr as well) too, they are keys for the program.
TEST(KeyMapTest, CtrlPlusMinusAndNoughtZoom) {
  struct Case {
    // A keycode, not a scancode as in the first test: it follows the keyboard layout, so plus is
    // found wherever the layout puts it.
    SDL_Keycode key;
    Uint16 modifiers;
    // Nought gives a step of 0, which is a zoom command in its own right. No step at all means the
    // key is not a zoom key, so callers must test for a value and not for zero.
    std::optional<int> step;
  };
  const Case cases[] = {
      {SDLK_PLUS, KMOD_LCTRL, 1},   {SDLK_KP_PLUS, KMOD_RCTRL | KMOD_NUM, 1},
      {SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, 1},
      {SDLK_MINUS, KMOD_LCTRL, -1}, {SDLK_KP_MINUS, KMOD_LCTRL, -1},
      {SDLK_0, KMOD_LCTRL, 0},      {SDLK_KP_0, KMOD_RCTRL, 0},
      {SDLK_PLUS, 0, std::nullopt}, {SDLK_MINUS, KMOD_LSHIFT, std::nullopt},
      {SDLK_0, KMOD_LCTRL | KMOD_RALT, std::nullopt}, {SDLK_1, KMOD_LCTRL, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomStep(c.key, c.modifiers), c.step) << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
  }
}

TEST(KeyMapTest, TextAsCodePage437) {
  struct Case {
    std::string text;
    // Held as int so that character literals and codes above 127 can stand in one list; each is
    // narrowed to a byte when the expected keys are built.
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"a", {'a'}},
      {" ", {32}},
      {"~", {126}},
      {"äöüÄÖÜß", {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1}},
      {"é½", {0x82, 0xAB}},
      {"a€b", {'a', 'b'}},  // no code for the euro sign
      {"☺♪⌂", {}},          // pictures of control codes are not typed keys
      {"x\xff" "y", {'x', 'y'}},
      {"z\xc3", {'z'}},  // cut off
      {"", {}},
  };
  for (const Case& c : cases) {
    // One key read for each code, in the order typed. A character without a code leaves no gap:
    // "a€b" must give exactly two reads, a and then b.
    std::vector<KeyRead> expected;
    for (int code : c.codes) expected.push_back(OrdinaryKey(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(KeysFromText(c.text), expected) << c.text;
  }
}

}  // namespace
}  // namespace magazin

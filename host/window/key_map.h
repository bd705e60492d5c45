// SDL's keys and text as the key reads a PC keyboard's BIOS gives.
#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace magazin {

// The key read of a key going down, for the keys that bring no text: the cursor block, F1 to
// F10, Enter, Esc, Tab, Backspace, and the keypad's cursor keys while Num Lock is off. Nothing
// for a key whose character comes as text input, and for keys the PC had no code for here.
std::optional<KeyRead> KeyFromKeyDown(SDL_Scancode scancode, Uint16 modifiers);

// Alt+Enter and F11 switch the window between fullscreen and windowed; the program never sees them.
bool TogglesFullscreen(SDL_Scancode scancode, Uint16 modifiers);

// Ctrl+Plus, Ctrl+Minus and Ctrl+0 (on the main keys or the keypad; Ctrl+= as Plus, where the
// plus is shifted) zoom the window: 1, -1, 0 for back to the first size. The program never sees them.
std::optional<int> ZoomStep(SDL_Keycode key, Uint16 modifiers);

// The key reads of typed text (UTF-8): one per character that code page 437 has, printable ones
// only; any other character is dropped.
std::vector<KeyRead> KeysFromText(std::string_view utf8);

}  // namespace magazin

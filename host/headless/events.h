// The headless event list: keys and mouse actions, one delivered per wait for input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard.h"

namespace magazin {

enum class MouseAction { None, Click, Move, Press, Release };

struct InputEvent {
  std::optional<KeyRead> key;
  MouseAction mouse = MouseAction::None;
  int row = 0, column = 0;    // the cell, from 1
  std::uint16_t buttons = 0;  // for Click and Press
  std::string token;          // as written, for messages

  bool operator==(const InputEvent&) const = default;
};

// Parses tokens parted by blanks. On a bad token, a release with no press before it or a press
// with no release right after it (the list's end included), the result is a German message
// quoting the token: its first 40 characters, control characters as \xNN.
std::variant<std::vector<InputEvent>, std::string> ParseEvents(std::string_view text);

}  // namespace magazin

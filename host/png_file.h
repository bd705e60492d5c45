// PNG files of the screen's picture, through libpng.
#pragma once

#include <optional>
#include <string>

#include "platform/vga_picture.h"

namespace magazin {

// Writes the picture as an 8-bit RGB PNG to a file, or to standard output for "-"; an empty result means success, otherwise a German
// message says what went wrong.
std::string WritePng(const std::string& path, const Picture& picture);

// Reads back a 720 x 400 RGB PNG such as WritePng makes; nothing if it is not one.
std::optional<Picture> ReadPng(const std::string& path);

}  // namespace magazin

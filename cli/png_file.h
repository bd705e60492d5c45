// PNG files of the screen's picture, through libpng.
#pragma once

#include <optional>
#include <string>

#include "platform/vga_picture.h"

namespace magazin {

// The picture as an 8-bit RGB PNG; nothing when libpng fails (it can only run out of memory
// here). What libpng would say about it is kept back: no library's words reach the user.
std::optional<std::string> EncodePng(const Picture& picture);

// Writes the picture as an 8-bit RGB PNG for --screenshot, as every output is written (see
// WriteOutputFile: "-" is standard output); an empty result means success, otherwise a German
// message says what went wrong.
std::string WritePng(const std::string& path, const Picture& picture);

// Reads back a 720 x 400 RGB PNG such as WritePng makes; nothing if it is not one.
std::optional<Picture> ReadPng(const std::string& path);

}  // namespace magazin

// PNG files of the screen's picture, through libpng.
#include "cli/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "cli/output_file.h"

namespace magazin {

namespace {

// libpng's own handlers print its English text on standard error; these keep it back. An error
// ends the encoding through the jump buffer set before it.
[[noreturn]] void KeepErrorBack(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void KeepWarningBack(png_structp /*png*/, png_const_charp /*message*/) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp /*png*/) {}

}  // namespace

std::optional<std::string> EncodePng(const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &KeepErrorBack, &KeepWarningBack);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  std::vector<png_bytep> rows(PictureHeight);
  for (int y = 0; y < PictureHeight; ++y) {
    // libpng takes non-const rows, but only reads them when writing.
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(const_cast<Rgb*>(&picture.At(0, y)));
  }
  // Declared before the jump buffer is set, so a jump back finds it as it was: nothing is
  // touched between here and setjmp.
  std::string bytes;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &bytes, &AppendBytes, &NoFlush);
  png_set_IHDR(png, info, PictureWidth, PictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string WritePng(const std::string& path, const Picture& picture) {
  std::optional<std::string> bytes = EncodePng(picture);
  if (!bytes) return "Kein Speicher für das Bild " + path + ".";
  return WriteOutputFile("--screenshot", path, *bytes);
}

std::optional<Picture> ReadPng(const std::string& path) {
  // The simplified API keeps libpng's messages in the image, so nothing is printed.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.width != PictureWidth || image.height != PictureHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  static_assert(sizeof(Rgb) == 3);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

}  // namespace magazin

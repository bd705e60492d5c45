// PNG files of the screen's picture, through libpng.
#include "host/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace magazin {

namespace {

// Closes a file of its own; standard output stays open.
struct FileCloser {
  // unique_ptr does not call this for a null pointer, so a failed fopen needs no check here. The
  // result of fclose is lost, which is why WritePng closes the file itself on success.
  void operator()(std::FILE* file) const {
    if (file != stdout) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string WritePng(const std::string& path, const Picture& picture) {
  File file(path == "-" ? stdout : std::fopen(path.c_str(), "wb"));
  if (!file) return "Die Datei " + path + " kann nicht geschrieben werden: " + std::strerror(errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Also accepts a null `png`, so one branch serves whichever of the two creations failed.
    png_destroy_write_struct(&png, nullptr);
    return "Kein Speicher für das Bild " + path + ".";
  }
  std::vector<png_bytep> rows(PictureHeight);
  for (int y = 0; y < PictureHeight; ++y) {
    // libpng takes non-const rows, but only reads them when writing.
    rows[y] = reinterpret_cast<png_bytep>(const_cast<Rgb*>(&picture.At(0, y)));
  }
  // With no error handler given, libpng reports a write error by jumping back here. `rows` is
  // built before this point so that the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "Das Bild " + path + " konnte nicht geschrieben werden.";
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, PictureWidth, PictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool flushed = std::fflush(file.get()) == 0;
  // Buffered bytes may fail only at the flush or the close, so both are checked. release() gives
  // up ownership first, or FileCloser would close the file a second time.
  const bool closed = file.get() == stdout || std::fclose(file.release()) == 0;
  if (!flushed || !closed) return "Die Datei " + path + " kann nicht geschrieben werden: " + std::strerror(errno);
  return {};
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.width != PictureWidth || image.height != PictureHeight) {
    // Needed on this path because png_image_finish_read, which otherwise frees the image, is not
    // reached.
    png_image_free(&image);
    return std::nullopt;
  }
  // Set after the header is read, this makes libpng convert other pixel formats to three bytes
  // each, the size of Rgb.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  static_assert(sizeof(Rgb) == 3);
  // A row stride of 0 means rows packed without gaps.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

}  // namespace magazin

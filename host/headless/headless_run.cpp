// A headless run as the session drives it: the events' host, and the last screen written out.
#include "host/headless/headless_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "host/png_file.h"
#include "host/screen_text.h"
#include "platform/vga_picture.h"

namespace magazin {

namespace {

// Writes `bytes` to a file, or to standard output for "-"; false, with a message, on failure.
bool WriteOutput(const std::string& path, const std::string& bytes) {
  std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && path == "-") written = std::fflush(file) == 0 && written;
  if (file != nullptr && path != "-") written = std::fclose(file) == 0 && written;
  if (!written) {
    std::cerr << "magazin: Die Datei " << path << " kann nicht geschrieben werden: " << std::strerror(errno) << "\n";
  }
  return written;
}

}  // namespace

bool HeadlessRun::WriteEnd(const Machine& machine) {
  bool written = true;
  if (!outputs_.dump_file.empty()) {
    auto bytes = machine.video.Bytes();
    written = WriteOutput(outputs_.dump_file, std::string(bytes.begin(), bytes.end())) && written;
  }
  if (!outputs_.text_file.empty()) written = WriteOutput(outputs_.text_file, ScreenText(machine.video)) && written;
  if (!outputs_.screenshot_file.empty()) {
    Picture picture;
    RenderPicture(machine, picture);
    std::string failure = WritePng(outputs_.screenshot_file, picture);
    if (!failure.empty()) std::cerr << "magazin: " << failure << "\n";
    written = failure.empty() && written;
  }
  return written;
}

}  // namespace magazin

// A headless run as the session drives it: the events' host, and the last screen written out.
#include "cli/headless_run.h"

#include <iostream>

#include "cli/output_file.h"
#include "cli/png_file.h"
#include "session/screen_text.h"
#include "platform/vga_picture.h"

namespace magazin {

bool HeadlessRun::WriteEnd(const Machine& machine) {
  bool written = true;
  auto said = [&](const std::string& failure) {
    if (failure.empty()) return;
    std::cerr << LocaleText("magazin: " + failure + "\n") << std::flush;
    written = false;
  };
  if (!outputs_.dump_file.empty()) {
    auto bytes = machine.video.Bytes();
    said(WriteOutputFile("--dump", outputs_.dump_file, std::string(bytes.begin(), bytes.end())));
  }
  if (!outputs_.text_file.empty()) said(WriteOutputFile("--text", outputs_.text_file, ScreenText(machine.video)));
  if (!outputs_.screenshot_file.empty()) {
    Picture picture;
    RenderPicture(machine, picture);
    said(WritePng(outputs_.screenshot_file, picture));
  }
  return written;
}

}  // namespace magazin

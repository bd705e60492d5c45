// The web host: the screen on the page's canvas and in its text, the page's keys and pointer
// into the machine, and the program's wait as a promise the page's input resolves.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <cstdlib>

#include "session/screen_text.h"
#include "platform/code_page_437.h"
#include "platform/mouse_driver.h"

namespace magazin {

namespace {

// The page's side (page.js) of these calls is Module.magazin.

// Sets the canvas to the waiting state and resolves once input has come (at once if it has).
EM_ASYNC_JS(void, web_wait, (), { await Module.magazin.wait(); });

// The oldest event the page queued: false when none is left.
EM_JS(int, web_take_event, (int* fields), {
  const event = Module.magazin.takeEvent();
  if (!event) return 0;
  for (let i = 0; i < 4; ++i) HEAP32[(fields >> 2) + i] = event[i] | 0;
  return 1;
});

// The path of the issue an Open event asks for, allocated with malloc, or null.
EM_JS(char*, web_take_issue, (), {
  const path = Module.magazin.takeIssue();
  if (!path) return 0;
  const size = lengthBytesUTF8(path) + 1;
  const memory = _malloc(size);
  stringToUTF8(path, memory, size);
  return memory;
});

EM_JS(void, web_show_picture, (const std::uint8_t* rgb, int width, int height), {
  Module.magazin.showPicture(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});

EM_JS(void, web_show_text, (const char* text, const char* title), {
  Module.magazin.showText(UTF8ToString(text), UTF8ToString(title));
});

// A message about the page's input that does not end the run (an issue that cannot be opened).
EM_JS(void, web_notice, (const char* text), { Module.magazin.notice(UTF8ToString(text)); });

}  // namespace

void WebHost::Poll(Machine& machine, PollKind kind) {
  auto take_events = [&] {
    int fields[4];
    while (web_take_event(fields) != 0) {
      Arrive(machine, WebEvent{static_cast<WebEventKind>(fields[0]), fields[1], fields[2], fields[3]});
    }
  };
  take_events();
  InputPacer& pacer = input_.Pacer();
  for (;;) {
    pacer.Hand(machine, kind);
    if (!pacer.MayWait(machine, kind)) break;
    // The page shows only what the program shows while it waits: pictures drawn in between would
    // never reach the screen before the next one.
    Present(machine);
    web_wait();
    take_events();
  }
  pacer.Leave(machine, kind);
}

void WebHost::Arrive(Machine& machine, const WebEvent& event) {
  switch (event.kind) {
    case WebEventKind::Character:
      if (std::optional<std::uint8_t> code = Cp437Code(static_cast<char32_t>(event.a)); code && *code != 0) {
        input_.AddKey(OrdinaryKey(*code));
      }
      break;
    case WebEventKind::Extended:
      if (event.a > 0 && event.a < 256) input_.AddKey(ExtendedKey(static_cast<std::uint8_t>(event.a)));
      break;
    case WebEventKind::Pointer:
      Pointer(machine, event.a, event.b, static_cast<std::uint16_t>(event.c));
      break;
    case WebEventKind::Wheel:
      input_.Wheel(machine, event.a != 0 ? 1 : -1);
      break;
    case WebEventKind::Open:
      if (char* path = web_take_issue(); path != nullptr) {
        const std::string issue = path;
        std::free(path);
        const std::string failure =
            input_.Open(issue, [](const std::string& path) { return CheckIssuePath(path, "magazin"); });
        if (!failure.empty()) web_notice(failure.c_str());
      }
      break;
  }
}

void WebHost::Pointer(Machine& machine, int x_pixel, int y_pixel, std::uint16_t buttons) {
  if (!machine.mouse.Installed()) return;
  const int rows = PictureHeight / machine.bios.CharHeight();
  const bool on_cell = x_pixel >= 0 && x_pixel < PictureWidth && y_pixel >= 0 && y_pixel < rows * machine.bios.CharHeight();
  std::optional<DriverPoint> cell;
  if (on_cell) {
    cell = DriverPoint{DriverUnitsPerCell * (x_pixel / CellWidth), DriverUnitsPerCell * (y_pixel / machine.bios.CharHeight())};
  }
  input_.Pointer(cell, buttons);
}

void WebHost::Present(const Machine& machine) {
  const DisplayStamp stamp = machine.Stamp();
  if (stamp == shown_stamp_) return;
  shown_stamp_ = stamp;
  RenderPicture(machine, picture_);
  web_show_picture(reinterpret_cast<const std::uint8_t*>(picture_.pixels.data()), PictureWidth, PictureHeight);
  std::string text = ScreenText(machine.video);
  if (text != shown_text_) {
    shown_text_ = std::move(text);
    web_show_text(shown_text_.c_str(), ShownTitle(machine.video).c_str());
  }
}

bool WebHost::WriteEnd(const Machine& machine) {
  // The screen as the program left it, as --text and --screenshot have it.
  Present(machine);
  console_ = ConsoleText(machine.ConsoleTranscript());
  return true;
}

std::optional<std::string> WebHost::NextIssue() {
  std::optional<std::string> next = input_.NextIssue();
  if (next) shown_stamp_.reset();
  return next;
}

}  // namespace magazin

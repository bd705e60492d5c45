// The browser build's entry: the page calls magazin_run for each issue it opens, and hears the
// end through Module.magazin.ended.
#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "session/reading_places.h"
#include "session/session.h"
#include "host/web/web_host.h"

namespace {

EM_JS(void, web_ended, (int status, const char* console, const char* errors), {
  Module.magazin.ended(status, UTF8ToString(console), UTF8ToString(errors));
});

// With the page's box ticked, the places the reader left issues at, in the page's localStorage
// under the issue's address; with it not ticked, nothing is read or kept there.
EM_JS(int, web_weiter_wanted, (), { return Module.magazin.weiterWanted() ? 1 : 0; });

EM_JS(char*, web_places, (const char* path), {
  const text = Module.magazin.places(UTF8ToString(path));
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});

EM_JS(int, web_keep_places, (const char* path, const char* text), {
  return Module.magazin.keepPlaces(UTF8ToString(path), UTF8ToString(text)) ? 1 : 0;
});

class PagePlaces final : public magazin::PlaceStore {
 public:
  explicit PagePlaces(std::string path) : path_(std::move(path)) {}
  // The box is looked at when the places are read and when they are kept, so that ticking it
  // while an issue is read keeps that issue's place.
  magazin::PlaceBook Load() override {
    magazin::PlaceBook book;
    if (web_weiter_wanted() == 0) return book;
    char* text = web_places(path_.c_str());
    if (text != nullptr) {
      book.Read(text);
      std::free(text);
    }
    return book;
  }
  std::string Store(const std::function<void(magazin::PlaceBook&)>& update) override {
    if (web_weiter_wanted() == 0) return {};
    magazin::PlaceBook book = Load();
    update(book);
    if (web_keep_places(path_.c_str(), book.Text().c_str()) != 0) return {};
    return "Die Lesestelle kann im Browser nicht gespeichert werden.";
  }

 private:
  std::string path_;
};

}  // namespace

// Runs the reader on the issue at `path` in the page's file system (a directory, an archive or a
// disk image, or PATH/INNER) until it ends; the page may then start it again.
extern "C" EMSCRIPTEN_KEEPALIVE int magazin_run(const char* path, int mouse) {
  using namespace magazin;
  std::string console, errors;
  SessionCall call;
  call.issue_path = path;
  call.mouse = mouse != 0;
  call.errors = &errors;
  PagePlaces places(path);
  call.places = &places;
  const int status = RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    return std::unique_ptr<SessionHost>(std::make_unique<WebHost>(console));
  });
  web_ended(status, console.c_str(), errors.c_str());
  return status;
}

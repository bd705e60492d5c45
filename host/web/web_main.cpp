// The browser build's entry: the page calls magazin_run for each issue it opens, and hears the
// end through Module.magazin.ended.
#include <emscripten.h>

#include <memory>
#include <string>

#include "session/session.h"
#include "host/web/web_host.h"

namespace {

EM_JS(void, web_ended, (int status, const char* console, const char* errors), {
  Module.magazin.ended(status, UTF8ToString(console), UTF8ToString(errors));
});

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
  const int status = RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    return std::unique_ptr<SessionHost>(std::make_unique<WebHost>(console));
  });
  web_ended(status, console.c_str(), errors.c_str());
  return status;
}

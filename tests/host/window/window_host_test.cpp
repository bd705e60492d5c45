// The window host on SDL's dummy video driver with its software renderer: the program run on a
// fixture issue with events pushed into SDL's queue, and the picture read back from the window.
#include "host/window/window_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "session/arrival_table.h"
#include "tests/host/window/picture_compare.h"
#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

const std::string Klein = MAGAZIN_FIXTURES "/klein";
const std::string KleinTitle = "Testheft 1 - Prüfung";

using Batch = std::vector<SDL_Event>;

SDL_Event KeyDown(SDL_Scancode scancode, Uint16 modifiers = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event Motion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event Button(int x, int y, Uint8 button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// Notches of the wheel: up (away from the reader) when positive, unless the system flips them.
SDL_Event Wheel(int notches, bool flipped = false) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return event;
}

SDL_Event Quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

// The middle of a cell in a window that shows the picture once, from (left, top).
struct Place {
  int x, y;
};
Place CellMiddle(int row, int column, int left = 0, int top = 0) {
  return {left + 9 * (column - 1) + 4, top + 14 * (row - 1) + 7};
}

Batch Click(int row, int column, Uint8 button = SDL_BUTTON_LEFT, int left = 0, int top = 0) {
  Place at = CellMiddle(row, column, left, top);
  return {Motion(at.x, at.y), Button(at.x, at.y, button, true), Button(at.x, at.y, button, false)};
}

Batch Keys(std::initializer_list<SDL_Scancode> scancodes) {
  Batch batch;
  for (SDL_Scancode scancode : scancodes) batch.push_back(KeyDown(scancode));
  return batch;
}

void Push(const Batch& batch) {
  for (SDL_Event event : batch) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }

  std::unique_ptr<WindowHost> Open(WindowOptions options = {}) {
    options.software_renderer = true;
    std::string failure;
    std::unique_ptr<WindowHost> host = WindowHost::Open(std::move(options), failure);
    EXPECT_NE(host, nullptr) << failure;
    return host;
  }
};

// A run of the program in the window: at each wait for input the screen is kept and the next
// batch of events pushed; when they are used up, the window is closed.
struct WindowRun {
  int status = -1;
  std::string console;
  std::vector<std::string> screens;  // at each wait
};

class ScriptedWindow {
 public:
  ScriptedWindow(std::vector<Batch> batches, std::function<void(WindowHost&, Machine&)> at_wait = {})
      : batches_(std::move(batches)), at_wait_(std::move(at_wait)) {}

  WindowOptions Options() {
    WindowOptions options;
    options.before_wait = [this](Machine& machine) {
      run_.screens.push_back(ScreenText(machine.video));
      if (at_wait_) at_wait_(*host_, machine);
      Push(next_ < batches_.size() ? batches_[next_++] : Batch{Quit()});
    };
    return options;
  }

  // For a run the session makes.
  void Attach(WindowHost& host) { host_ = &host; }
  const std::vector<std::string>& Screens() const { return run_.screens; }

  WindowRun Run(WindowHost& host, const std::string& issue, bool mouse) {
    host_ = &host;
    Machine machine(MakeMachineConfig(issue, "magazin", mouse));
    machine.SetHost(&host);
    run_.status = RunProgramOn(machine);
    run_.console = ConsoleText(machine.ConsoleTranscript());
    return run_;
  }

 private:
  std::vector<Batch> batches_;
  std::function<void(WindowHost&, Machine&)> at_wait_;
  std::size_t next_ = 0;
  WindowHost* host_ = nullptr;
  WindowRun run_;
};

std::string HeadlessScreen(const std::string& input) {
  Machine machine(MakeMachineConfig(Klein, "magazin", true));
  auto events = ParseEvents(input);
  HeadlessHost host(std::get<std::vector<InputEvent>>(events));
  machine.SetHost(&host);
  RunProgramOn(machine);
  return ScreenText(machine.video);
}

TEST_F(WindowHostTest, KeysAndClicksActAsInAHeadlessRun) {
  struct Case {
    const char* headless;
    std::vector<Batch> batches;
  };
  const std::vector<Case> cases = {
      {"Down Down", {Keys({SDL_SCANCODE_DOWN}), Keys({SDL_SCANCODE_DOWN})}},
      {"Enter PgDn", {Keys({SDL_SCANCODE_RETURN}), Keys({SDL_SCANCODE_PAGEDOWN})}},
      {"Enter PgDn Down", {Keys({SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_2})}},  // typed ahead
      {"click:3,10 PgDn", {Click(3, 10), Keys({SDL_SCANCODE_PAGEDOWN})}},
      {"click:5,10 click:20,40 click:20,40", {Click(5, 10), Click(20, 40), Click(20, 40)}},
      {"Enter rclick:10,10 Down",
       {Keys({SDL_SCANCODE_RETURN}), Click(10, 10, SDL_BUTTON_RIGHT), Keys({SDL_SCANCODE_DOWN})}},
      {"Enter Esc Down", {Keys({SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN})}},
      // The wheel: an entry a notch in the menu, three lines in an article.
      {"Down", {{Wheel(-1)}}},
      {"Down", {{Wheel(1, true)}}},
      {"Down Down Up", {{Wheel(-2)}, {Wheel(1)}}},
      {"Enter Down Down Down", {Keys({SDL_SCANCODE_RETURN}), {Wheel(-1)}}},
      {"Enter Down Down Down Down Down Down Up Up Up", {Keys({SDL_SCANCODE_RETURN}), {Wheel(-2)}, {Wheel(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headless);
    ScriptedWindow script(c.batches);
    std::unique_ptr<WindowHost> host = Open(script.Options());
    ASSERT_NE(host, nullptr);
    WindowRun run = script.Run(*host, Klein, true);
    EXPECT_EQ(run.status, ExitLeft);
    ASSERT_EQ(run.screens.size(), c.batches.size() + 1);
    EXPECT_EQ(run.screens.back(), HeadlessScreen(c.headless));
  }
}

// The window's events for a headless event: keys as SDL reports them, the mouse in the middle of
// the cell, in a window that shows the picture once with glyphs `char_height` pixels high.
Batch WindowEvents(const InputEvent& event, int char_height, Place& pointer, Uint8& held) {
  Batch batch;
  if (event.key == ExtendedKey(scan::Down)) {
    batch.push_back(KeyDown(SDL_SCANCODE_DOWN));
  } else if (event.key == OrdinaryKey(key::Enter)) {
    batch.push_back(KeyDown(SDL_SCANCODE_RETURN));
  } else if (event.key) {
    batch.push_back(Text(event.key->c_str()));
  }
  if (event.mouse != MouseAction::None && event.mouse != MouseAction::Release) {
    pointer = {9 * (event.column - 1) + 4, char_height * (event.row - 1) + char_height / 2};
  }
  const Uint8 button = event.buttons == RightButton    ? SDL_BUTTON_RIGHT
                       : event.buttons == MiddleButton ? SDL_BUTTON_MIDDLE
                                                       : SDL_BUTTON_LEFT;
  switch (event.mouse) {
    case MouseAction::None: break;
    case MouseAction::Move: batch.push_back(Motion(pointer.x, pointer.y)); break;
    case MouseAction::Click:
      batch.push_back(Button(pointer.x, pointer.y, button, true));
      batch.push_back(Button(pointer.x, pointer.y, button, false));
      break;
    case MouseAction::Press:
      held = button;
      batch.push_back(Button(pointer.x, pointer.y, button, true));
      break;
    case MouseAction::Release: batch.push_back(Button(pointer.x, pointer.y, held, false)); break;
  }
  return batch;
}

// One event at each wait, or all of them at the first: the program sees them in the same polls.
TEST_F(WindowHostTest, HandsTheSharedTableOverAsEveryHost) {
  testing::ReplayArrivalTable([&](testing::ArrivalFeed& feed) -> std::string {
    Place pointer{};
    Uint8 held = 0;
    WindowOptions options;
    options.before_wait = [&](Machine& machine) {
      feed.AtWait([&](const InputEvent& event) { Push(WindowEvents(event, machine.bios.CharHeight(), pointer, held)); });
    };
    std::unique_ptr<WindowHost> host = Open(std::move(options));
    if (host == nullptr) return "no window";
    Machine machine{MachineConfig{}};
    machine.SetHost(host.get());
    return testing::RunWaitLoops(machine);
  });
}

TEST_F(WindowHostTest, PrintableKeyArrivesOnceAndFullscreenKeysNotAtAll) {
  struct Stop {};
  int waits = 0;
  WindowOptions options;
  options.before_wait = [&](Machine&) {
    ++waits;
    throw Stop{};
  };
  std::unique_ptr<WindowHost> host = Open(std::move(options));
  ASSERT_NE(host, nullptr);
  Machine machine(MakeMachineConfig(Klein, "magazin", true));

  Push({KeyDown(SDL_SCANCODE_A), Text("a"), KeyDown(SDL_SCANCODE_APOSTROPHE, KMOD_SHIFT), Text("ä"),
        KeyDown(SDL_SCANCODE_F11)});
  host->Poll(machine, PollKind::Keyboard);
  EXPECT_EQ(machine.keyboard.Pop(), "a");
  EXPECT_EQ(machine.keyboard.Pop(), OrdinaryKey(0x84));
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_NE(SDL_GetWindowFlags(host->Window()) & SDL_WINDOW_FULLSCREEN, 0u);

  Push({KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT)});
  EXPECT_THROW(host->Poll(machine, PollKind::Keyboard), Stop);
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_EQ(SDL_GetWindowFlags(host->Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(waits, 1);
}

TEST_F(WindowHostTest, ClosingTheWindowLeavesAsTheCloseSymbolDoes) {
  struct Case {
    const char* what;
    bool mouse;
    std::vector<Batch> batches;
    const char* shown = "TXT";  // on the last screen before the close
  };
  Place zweiter = CellMiddle(5, 10);
  const std::vector<Case> cases = {
      {"in the menu", true, {}},
      {"in the viewer", true, {Keys({SDL_SCANCODE_RETURN})}},
      {"in the viewer, a button held", true,
       {{Motion(zweiter.x, zweiter.y), Button(zweiter.x, zweiter.y, SDL_BUTTON_LEFT, true)}}},
      {"in the menu, no mouse", false, {}},
      {"in the viewer, no mouse", false, {Keys({SDL_SCANCODE_RETURN})}},
      {"in the search prompt", true, {Keys({SDL_SCANCODE_RETURN}), {Text("/")}}},
      {"in the search prompt, a word begun, no mouse", false, {Keys({SDL_SCANCODE_RETURN}), {Text("/")}, {Text("Z")}}},
      {"in the help over the search prompt", true, {Keys({SDL_SCANCODE_RETURN}), {Text("/")}, Keys({SDL_SCANCODE_F1})},
       "Hilfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedWindow script(c.batches);
    std::unique_ptr<WindowHost> host = Open(script.Options());
    ASSERT_NE(host, nullptr);
    WindowRun run = script.Run(*host, Klein, c.mouse);
    EXPECT_EQ(run.status, ExitLeft);
    EXPECT_EQ(run.console, KleinTitle + "\n");
    ASSERT_EQ(run.screens.size(), c.batches.size() + 1);
    if (!c.batches.empty()) {
      EXPECT_NE(run.screens.back().find(c.shown), std::string::npos) << run.screens.back();
    }
  }
}

TEST_F(WindowHostTest, BesideThePictureNoCellAndTheSystemPointer) {
  // 800 x 500 shows the picture once, from (40, 50).
  std::vector<int> cursor_shown;
  auto at_wait = [&](WindowHost&, Machine&) { cursor_shown.push_back(SDL_ShowCursor(SDL_QUERY)); };
  Place inside = CellMiddle(10, 40, 40, 50);
  const Batch beside = {Motion(20, 20), Button(20, 20, SDL_BUTTON_LEFT, true), Button(20, 20, SDL_BUTTON_LEFT, false)};
  ScriptedWindow script({{Motion(inside.x, inside.y)}, beside, Click(1, 1, SDL_BUTTON_LEFT, 40, 50)},
                        at_wait);
  std::unique_ptr<WindowHost> host = Open(script.Options());
  ASSERT_NE(host, nullptr);
  SDL_SetWindowSize(host->Window(), 800, 500);
  WindowRun run = script.Run(*host, Klein, true);
  EXPECT_EQ(run.status, ExitLeft);
  EXPECT_EQ(run.console, KleinTitle + "\n");
  // The close symbol's click ended the run at once, without another wait.
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_EQ(run.screens[2], run.screens[1]) << "the click beside the picture did something";
  EXPECT_EQ(host->Shown(), (Viewport{40, 50, 720, 400, 1, 1}));
  EXPECT_EQ(cursor_shown, (std::vector<int>{SDL_ENABLE, SDL_DISABLE, SDL_ENABLE}));
}

std::vector<Rgb> ReadBack(WindowHost& host, Size& size) {
  SDL_GetRendererOutputSize(host.Renderer(), &size.w, &size.h);
  std::vector<Rgb> pixels(static_cast<std::size_t>(size.w) * size.h);
  EXPECT_EQ(SDL_RenderReadPixels(host.Renderer(), nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(),
                                 size.w * static_cast<int>(sizeof(Rgb))),
            0)
      << SDL_GetError();
  return pixels;
}

TEST_F(WindowHostTest, PixelsAreThePictureAtAWholeFactorCentred) {
  struct Case {
    Size window;
    Viewport expected;
  };
  const Case cases[] = {
      {{720, 400}, {0, 0, 720, 400, 1, 1}},
      {{1440, 800}, {0, 0, 1440, 800, 2, 2}},
      {{1600, 900}, {80, 50, 1440, 800, 2, 2}},
      {{2200, 1250}, {20, 25, 2160, 1200, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.w) + "x" + std::to_string(c.window.h));
    Picture picture;
    std::vector<Rgb> shown;
    Size size;
    ScriptedWindow script({}, [&](WindowHost& host, Machine& machine) {
      if (!shown.empty()) return;
      RenderPicture(machine, picture);
      shown = ReadBack(host, size);
    });
    std::unique_ptr<WindowHost> host = Open(script.Options());
    ASSERT_NE(host, nullptr);
    SDL_SetWindowSize(host->Window(), c.window.w, c.window.h);
    script.Run(*host, Klein, true);
    ASSERT_EQ(host->Shown(), c.expected);
    ASSERT_EQ(size.w, c.window.w);
    ASSERT_EQ(size.h, c.window.h);
    EXPECT_EQ(testing::PictureDifference(picture, c.expected, size,
                                         [&](int x, int y) { return shown[static_cast<std::size_t>(y) * size.w + x]; }),
              "");
  }
}

TEST_F(WindowHostTest, AspectShowsFourToThreeWithinTheWindow) {
  Picture picture;
  std::vector<Rgb> shown;
  Size size;
  ScriptedWindow script({}, [&](WindowHost& host, Machine& machine) {
    if (!shown.empty()) return;
    RenderPicture(machine, picture);
    shown = ReadBack(host, size);
  });
  WindowOptions options = script.Options();
  options.aspect = true;
  std::unique_ptr<WindowHost> host = Open(std::move(options));
  ASSERT_NE(host, nullptr);
  SDL_SetWindowSize(host->Window(), 1440, 800);
  script.Run(*host, Klein, true);
  const Viewport v = host->Shown();
  ASSERT_EQ(v, (Viewport{186, 0, 1067, 800, 1, 2}));
  auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * size.w + x]; };
  // Black beside it.
  for (int y = 0; y < size.h; y += 7) {
    EXPECT_EQ(at(v.x - 1, y), Rgb{});
    EXPECT_EQ(at(v.x + v.w, y), Rgb{});
  }
  // Within it, the middle of a stretch of one colour keeps that colour: the side panel's
  // blank rows, and the title bar's.
  for (Place p : {Place{600, 300}, Place{650, 5}, Place{400, 200}}) {
    Rgb colour = picture.At(p.x, p.y);
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) ASSERT_EQ(picture.At(p.x + dx, p.y + dy), colour) << "not one colour there";
    }
    int x = v.x + (2 * p.x + 1) * v.w / (2 * PictureWidth);
    int y = v.y + (2 * p.y + 1) * v.h / (2 * PictureHeight);
    EXPECT_EQ(at(x, y), colour) << p.x << "," << p.y;
  }
}

TEST_F(WindowHostTest, WindowTitleIsTheIssueTitle) {
  std::vector<std::string> titles;
  ScriptedWindow script({Keys({SDL_SCANCODE_RETURN})},
                        [&](WindowHost& host, Machine&) { titles.emplace_back(SDL_GetWindowTitle(host.Window())); });
  std::unique_ptr<WindowHost> host = Open(script.Options());
  ASSERT_NE(host, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(host->Window()), "magazin");
  script.Run(*host, Klein, true);
  EXPECT_EQ(titles, (std::vector<std::string>{KleinTitle, KleinTitle}));
}

// Keys that come faster than the eye sees: the program takes them all before a frame is shown,
// so they cost a few frames, not one a key, and the last frame is the screen they lead to.
TEST_F(WindowHostTest, AStormOfKeysCostsAFewFrames) {
  constexpr int Storm = 3000;
  std::string headless;
  Batch storm;
  for (int i = 0; i < Storm; ++i) {
    const bool home = i % 100 == 99;
    storm.push_back(KeyDown(home ? SDL_SCANCODE_HOME : SDL_SCANCODE_DOWN));
    headless += home ? "Home " : "Down ";
  }
  int frames = 0;
  std::vector<std::string> shown;
  ScriptedWindow script({storm}, [&](WindowHost& host, Machine& machine) {
    // The pixels on screen at each wait are those of the machine's screen then.
    Picture picture;
    RenderPicture(machine, picture);
    Size size;
    const std::vector<Rgb> pixels = ReadBack(host, size);
    ASSERT_EQ(testing::PictureDifference(picture, host.Shown(), size,
                                         [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * size.w + x]; }),
              "")
        << "at wait " << shown.size();
    shown.push_back(ScreenText(machine.video));
  });
  WindowOptions options = script.Options();
  options.frames_presented = &frames;
  std::unique_ptr<WindowHost> host = Open(std::move(options));
  ASSERT_NE(host, nullptr);
  WindowRun run = script.Run(*host, Klein, true);
  EXPECT_EQ(run.status, ExitLeft);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back(), HeadlessScreen(headless));
  // The menu, the storm's end, and the frames of leading the program out.
  EXPECT_LT(frames, 10);
}

SDL_Event Drop(const std::string& path) {
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(path.c_str());  // the host frees it, as SDL's own drops
  return event;
}

// A folder dropped onto the window is read in place of the running issue, in the same window;
// one that is no issue directory leaves the running issue as it is.
TEST_F(WindowHostTest, ADroppedFolderOpensInPlaceOfTheRunningIssue) {
  const std::string heft = MAGAZIN_EXAMPLES "/heft";
  const std::vector<Batch> batches = {
      Keys({SDL_SCANCODE_RETURN}),                         // klein: into the first article
      {Drop("/gibt/es/nicht")},                            // no issue: still in the article
      {Drop(heft)},                                        // led out of klein, into heft's menu
      Keys({SDL_SCANCODE_DOWN}),
  };
  ScriptedWindow script(batches);
  WindowHost* window = nullptr;
  ::testing::internal::CaptureStdout();
  const int status = RunSession({Klein, "magazin", true}, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    WindowOptions options = script.Options();
    options.check_dropped = [](const std::string& path) { return CheckIssuePath(path, "magazin"); };
    std::unique_ptr<WindowHost> host = Open(std::move(options));
    window = host.get();
    script.Attach(*host);
    return std::unique_ptr<SessionHost>(std::move(host));
  });
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(status, ExitLeft);
  // Only the issue read last prints its title on leaving.
  EXPECT_EQ(out, "Sektorbote 4/94 - Das Diskmagazin für Tüftler\n");
  const std::vector<std::string>& screens = script.Screens();
  ASSERT_GE(screens.size(), 5u);
  EXPECT_NE(screens[1].find("EINS.TXT"), std::string::npos) << screens[1];
  EXPECT_NE(screens[2].find("EINS.TXT"), std::string::npos) << screens[2];
  EXPECT_NE(screens[3].find("Sektorbote 4/94"), std::string::npos) << screens[3];
}

}  // namespace
}  // namespace magazin

// The window host: the screen's picture in an SDL window, its keys and mouse into the machine.
#include "host/window/window_host.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <string>

#include "session/screen_text.h"
#include "host/window/key_map.h"
#include "host/window/quiet_stderr.h"
#include "host/window/window_manager.h"
#include "platform/program_end.h"

namespace magazin {

namespace {

constexpr const char* NoWindow = "Kein Fenster möglich: ";

// SIGINT and SIGTERM: SDL turns them into SDL_QUIT, as it does the window's close button. Which
// signal came is noted first, so that the run ends as one ended by it (128 + its number), not as
// a close by the user.
volatile std::sig_atomic_t ending_signal = 0;
struct sigaction sdl_interrupt {}, sdl_terminate {};  // SDL's own handlers, called on
bool noting_signals = false;

void NoteEndingSignal(int signal_number) {
  if (ending_signal == 0) ending_signal = signal_number;
  const struct sigaction& sdl = signal_number == SIGINT ? sdl_interrupt : sdl_terminate;
  if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(signal_number);
}

// Only where SDL has set its handler: a signal ignored on entry stays ignored.
void NoteSignals() {
  noting_signals = true;
  struct sigaction noting {};
  noting.sa_handler = NoteEndingSignal;
  sigemptyset(&noting.sa_mask);
  noting.sa_flags = SA_RESTART;
  for (auto [signal_number, sdl] : {std::pair{SIGINT, &sdl_interrupt}, std::pair{SIGTERM, &sdl_terminate}}) {
    ::sigaction(signal_number, nullptr, sdl);
    if (sdl->sa_handler != SIG_DFL && sdl->sa_handler != SIG_IGN) ::sigaction(signal_number, &noting, nullptr);
  }
}

// SDL's handlers back, before SDL takes them away itself.
void StopNotingSignals() {
  if (!noting_signals) return;
  noting_signals = false;
  for (auto [signal_number, sdl] : {std::pair{SIGINT, &sdl_interrupt}, std::pair{SIGTERM, &sdl_terminate}}) {
    if (sdl->sa_handler != SIG_DFL && sdl->sa_handler != SIG_IGN) ::sigaction(signal_number, sdl, nullptr);
  }
}

// SDL's buttons as the driver's button word has them.
std::uint16_t DriverButton(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return LeftButton;
    case SDL_BUTTON_RIGHT: return RightButton;
    case SDL_BUTTON_MIDDLE: return MiddleButton;
    default: return 0;
  }
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(WindowOptions options, std::string& failure) {
  std::unique_ptr<WindowHost> host(new WindowHost(std::move(options)));
  {
    const QuietStderr quiet;
    failure = host->Create();
  }
  if (!failure.empty()) return nullptr;
  // Once standard error is back: the watch keeps it for a message of its own.
  WatchDisplay(host->window_, host->display_name_);
  return host;
}

std::string WindowHost::StartVideo() {
  environment_ = ReadDisplayEnvironment();
  const std::vector<std::string> drivers = VideoDrivers(environment_);
  for (const std::string& driver : drivers) {
    // Set anew for each try: SDL_Quit clears them.
    SDL_SetHint(SDL_HINT_APP_NAME, "magazin");
    // A reader is looked at for a long time without input: the screen saver may come, and the
    // desktop's compositor stays on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Textures are scaled by nearest neighbour unless said otherwise: the glyphs stay crisp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Over SDL_VIDEODRIVER too, which VideoDrivers has read already.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      sdl_started_ = true;
      NoteSignals();
      display_name_ = DisplayName(environment_, driver);
      return {};
    }
    SDL_Quit();
  }
  return NoWindow + NoDisplayMessage(environment_, drivers);
}

std::string WindowHost::Create() {
  if (std::string failure = StartVideo(); !failure.empty()) return failure;

  Size usable{};
  if (SDL_Rect bounds{}; SDL_GetDisplayUsableBounds(0, &bounds) == 0) usable = {bounds.w, bounds.h};
  const Size size = WindowSizeAt(StartFactor(usable, options_.aspect), options_.aspect);
  window_ = SDL_CreateWindow("magazin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return NoWindow + ("Auf der Anzeige " + display_name_ + " lässt sich kein Fenster öffnen.");
  // Smaller, the picture would be shrunk by a broken factor; where no window manager keeps to
  // it, KeepWithinCap grows the window back.
  const Size smallest = WindowSizeAt(1, options_.aspect);
  SDL_SetWindowMinimumSize(window_, smallest.w, smallest.h);
  // For the window managers that keep to it; where none does, KeepWithinCap shrinks it back.
  SDL_SetWindowMaximumSize(window_, MaxDrawableSide, MaxDrawableSide);

  if (!options_.software_renderer) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr || !CreateTextures()) {
    return NoWindow + ("Ins Fenster auf der Anzeige " + display_name_ + " lässt sich nicht zeichnen.");
  }
  SDL_StartTextInput();
  return {};
}

bool WindowHost::CreateTextures() {
  if (sharp_texture_ != nullptr) SDL_DestroyTexture(sharp_texture_);
  sharp_texture_ = nullptr;
  sharp_size_ = {};
  if (picture_texture_ != nullptr) SDL_DestroyTexture(picture_texture_);
  // In the format the renderers draw in themselves, so that neither converts the pixels again.
  picture_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, PictureWidth,
                                       PictureHeight);
  if (picture_texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(picture_texture_, SDL_ScaleModeNearest);
  shown_.Forget();
  shown_stamp_.reset();
  redraw_ = true;
  return true;
}

WindowHost::~WindowHost() { Restore(); }

void WindowHost::Restore() {
  StopNotingSignals();
  // What was on a display that went away went with it; asking that display to free it could hang.
  if (lost_ != DisplayLoss::Nothing) return;
  const QuietStderr quiet;
  if (sharp_texture_ != nullptr) SDL_DestroyTexture(sharp_texture_);
  if (picture_texture_ != nullptr) SDL_DestroyTexture(picture_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdl_started_) SDL_Quit();
  sharp_texture_ = picture_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  sdl_started_ = false;
}

void WindowHost::Poll(Machine& machine, PollKind kind) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(machine, event);
  InputPacer& pacer = input_.Pacer();
  for (;;) {
    TakeLoss();
    pacer.Hand(machine, kind);
    // A frame only once the program has taken all that came, and is about to sleep: a storm of
    // keys costs the frames the eye can see, not one a key.
    if (!pacer.MayWait(machine, kind)) break;
    if (TakeArrived(machine)) continue;
    if (const Uint32 wait_ms = FrameWait(machine); wait_ms > 0) {
      // Too soon after the last frame: it is shown when its time comes, unless more arrives first.
      if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms)) == 0) continue;
    } else {
      Present(machine);
      if (options_.before_wait) options_.before_wait(machine);
      if (SDL_WaitEvent(&event) == 0) {
        // The event queue failed: back to the program, without spinning on it.
        SDL_Delay(10);
        break;
      }
    }
    Handle(machine, event);
    while (SDL_PollEvent(&event) != 0) Handle(machine, event);
  }
  pacer.Leave(machine, kind);
}

void WindowHost::Drop(const std::string& path) {
  if (!options_.check_dropped) return;
  if (std::string failure = input_.Open(path, options_.check_dropped); !failure.empty()) {
    const QuietStderr quiet;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "magazin", failure.c_str(), window_);
    redraw_ = true;
  }
}

std::optional<std::string> WindowHost::NextIssue() {
  std::optional<std::string> next = input_.NextIssue();
  if (next) held_buttons_ = 0;
  return next;
}

void WindowHost::Handle(Machine& machine, const SDL_Event& event) {
  NoteDisplayEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      // A signal ends the run as it would end any program; only the user's close leads out.
      if (ending_signal != 0) throw ProgramEnd{128 + ending_signal};
      input_.Close();
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        const std::string path = event.drop.file;
        SDL_free(event.drop.file);
        Drop(path);
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      zoom_text_ = false;
      if (TogglesFullscreen(key.scancode, key.mod)) {
        if (event.key.repeat == 0) ToggleFullscreen();
      } else if (const std::optional<int> step = ZoomStep(key.sym, key.mod)) {
        Zoom(*step);
        // The text the same key brings ("+", "-", "0") is not typed.
        zoom_text_ = true;
      } else if (auto read = KeyFromKeyDown(key.scancode, key.mod)) {
        input_.AddKey(*read);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (zoom_text_) {
        zoom_text_ = false;
        break;
      }
      for (KeyRead& read : KeysFromText(event.text.text)) input_.AddKey(std::move(read));
      break;
    case SDL_MOUSEMOTION:
      HandleMouse(machine, event.motion.x, event.motion.y, 0, false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleMouse(machine, event.button.x, event.button.y, event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      HandleWheel(machine, event.wheel);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && held_buttons_ != 0) {
        // Let go elsewhere, perhaps; the program must not wait for a release it never gets.
        held_buttons_ = 0;
        input_.Pointer(std::nullopt, 0);
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepWithinCap();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      CreateTextures();
      break;
    default:
      break;
  }
}

void WindowHost::HandleMouse(Machine& machine, int x_window, int y_window, std::uint8_t sdl_button, bool down) {
  if (!machine.mouse.Installed()) return;
  Size window, output;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  const std::optional<Cell> cell =
      CellAt(x_window, y_window, window, output, ComputeViewport(output, options_.aspect), machine.bios.CharHeight());
  // Over the picture the program draws its own pointer.
  if (cell.has_value() != cursor_hidden_) {
    cursor_hidden_ = cell.has_value();
    SDL_ShowCursor(cursor_hidden_ ? SDL_DISABLE : SDL_ENABLE);
  }
  const std::uint16_t button = DriverButton(sdl_button);
  held_buttons_ = static_cast<std::uint16_t>(down ? held_buttons_ | button : held_buttons_ & ~button);
  // A button's change is told with the place it happened, in one state.
  std::optional<DriverPoint> place;
  if (cell) place = DriverPoint{DriverUnitsPerCell * (cell->column - 1), DriverUnitsPerCell * (cell->row - 1)};
  input_.Pointer(place, held_buttons_);
}

void WindowHost::HandleWheel(const Machine& machine, const SDL_MouseWheelEvent& wheel) {
  // Like a button of the mouse, the wheel is there only with a driver.
  if (!machine.mouse.Installed()) return;
  const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  // Turned away from the reader, the wheel goes back toward the start.
  input_.Wheel(machine, -notches);
}

void WindowHost::Present(Machine& machine) {
  if (lost_ != DisplayLoss::Nothing) return;
  const DisplayStamp stamp = machine.Stamp();
  if (stamp != shown_stamp_) {
    // Only the scan lines of cells that changed are drawn and go up to the texture.
    for (const PixelRows& rows : shown_.Update(machine)) {
      Upload(rows);
      redraw_ = true;
    }
    shown_stamp_ = stamp;
    UpdateTitle(machine);
  }
  if (!redraw_) return;
  redraw_ = false;
  Draw();
  last_frame_ms_ = SDL_GetTicks64();
  if (options_.frames_presented != nullptr) ++*options_.frames_presented;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0) {
    SDL_ShowWindow(window_);
    // SDL's X11 driver puts only the place into the size hints it sets on showing the window.
    SetSizeHints(window_, WindowSizeAt(1, options_.aspect), {MaxDrawableSide, MaxDrawableSide});
  }
}

void WindowHost::Upload(const PixelRows& rows) {
  const SDL_Rect rect{0, rows.first, PictureWidth, rows.count};
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_texture_, &rect, &locked, &pitch) != 0) return;
  const Picture& picture = shown_.Pixels();
  for (int y = 0; y < rows.count; ++y) {
    const Rgb* from = &picture.pixels[static_cast<std::size_t>(rows.first + y) * PictureWidth];
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) + std::ptrdiff_t{y} * pitch);
    for (int x = 0; x < PictureWidth; ++x) {
      const Rgb& pixel = from[x];
      to[x] = std::uint32_t{pixel.red} << 16 | std::uint32_t{pixel.green} << 8 | pixel.blue;
    }
  }
  SDL_UnlockTexture(picture_texture_);
}

void WindowHost::Draw() {
  Size output;
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  viewport_ = ComputeViewport(output, options_.aspect);
  const SDL_Rect target{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
  SDL_Texture* shown = picture_texture_;
  if (options_.aspect && SDL_RenderTargetSupported(renderer_)) {
    // First the whole factors, sharp; then the rest to 4:3, smoothly.
    const Size sharp{PictureWidth * viewport_.scale_x, PictureHeight * viewport_.scale_y};
    if (sharp_texture_ == nullptr || sharp.w != sharp_size_.w || sharp.h != sharp_size_.h) {
      if (sharp_texture_ != nullptr) SDL_DestroyTexture(sharp_texture_);
      sharp_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sharp.w, sharp.h);
      sharp_size_ = sharp;
      if (sharp_texture_ != nullptr) SDL_SetTextureScaleMode(sharp_texture_, SDL_ScaleModeLinear);
    }
    if (sharp_texture_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_texture_) == 0) {
      SDL_RenderCopy(renderer_, picture_texture_, nullptr, nullptr);
      shown = sharp_texture_;
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  // Black beside the picture; where it covers the drawable, nothing of the last frame is left.
  if (viewport_.x > 0 || viewport_.y > 0 || viewport_.w < output.w || viewport_.h < output.h) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, shown, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void WindowHost::UpdateTitle(const Machine& machine) {
  std::string title = ShownTitle(machine.video);
  if (title.empty()) title = "magazin";
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
  SetLegacyTitle(window_, title_);
}

void WindowHost::Zoom(int step) {
  // Full screen has the display's size, not a factor's.
  if (own_fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0) SDL_RestoreWindow(window_);
  Size window, usable;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  if (SDL_Rect bounds{}; SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
    usable = {bounds.w, bounds.h};
  }
  const Size size = WindowSizeAt(ZoomedFactor(window, step, usable, options_.aspect), options_.aspect);
  SDL_SetWindowSize(window_, size.w, size.h);
  redraw_ = true;
}

void WindowHost::ToggleFullscreen() {
  redraw_ = true;
  if (own_fullscreen_) {
    own_fullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    return;
  }
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  SDL_Rect display{};
  if (HasWindowManager(window_) || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Nobody would act on SDL's request: the window itself covers the display, without a frame.
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  own_fullscreen_ = true;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
}

}  // namespace magazin

namespace magazin {

void WindowHost::TakeLoss() {
  if (lost_ != DisplayLoss::Nothing) return;
  lost_ = Lost();
  if (lost_ == DisplayLoss::Display) throw ProgramEnd{ExitUsage};
  if (lost_ == DisplayLoss::Window) {
    // As the close symbol of a window manager: the program is led out and prints its title.
    input_.Close();
  }
}

void WindowHost::KeepWithinCap() {
  Size window, pixels;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  SDL_GetWindowSizeInPixels(window_, &pixels.w, &pixels.h);
  Size capped = CappedWindowSize(window, pixels);
  if (!own_fullscreen_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
    const Size smallest = WindowSizeAt(1, options_.aspect);
    capped = {std::max(capped.w, smallest.w), std::max(capped.h, smallest.h)};
  }
  // Before the next frame: the renderer makes its buffers as big as the window is then.
  if (capped.w != window.w || capped.h != window.h) SDL_SetWindowSize(window_, capped.w, capped.h);
}

bool WindowHost::TakeArrived(Machine& machine) {
  SDL_Event event;
  bool arrived = false;
  while (SDL_PollEvent(&event) != 0) {
    Handle(machine, event);
    arrived = true;
  }
  return arrived;
}

Uint32 WindowHost::FrameWait(const Machine& machine) const {
  if (!redraw_ && machine.Stamp() == shown_stamp_) return 0;
  SDL_DisplayMode mode{};
  const int hertz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const Uint64 frame_ms = static_cast<Uint64>((1000 + hertz - 1) / hertz);
  const Uint64 since_ms = SDL_GetTicks64() - last_frame_ms_;
  return since_ms >= frame_ms || last_frame_ms_ == 0 ? 0 : static_cast<Uint32>(frame_ms - since_ms);
}

int WindowHost::EndingSignal() { return ending_signal; }

bool WindowHost::WriteEnd(const Machine& /*machine*/) {
  if (lost_ != DisplayLoss::Display) return true;
  std::cerr << LocaleText("magazin: " + DisplayLostMessage(display_name_) + "\n") << std::flush;
  return false;
}

}  // namespace magazin

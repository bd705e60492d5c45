// The window host: the screen's picture in an SDL window, its keys and mouse into the machine.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "session/live_input.h"
#include "session/session.h"
#include "host/window/display_choice.h"
#include "host/window/display_loss.h"
#include "host/window/shown_picture.h"
#include "host/window/viewport.h"
#include "platform/machine.h"

namespace magazin {

struct WindowOptions {
  bool aspect = false;             // show the picture at 4:3, as a VGA monitor did
  bool software_renderer = false;  // SDL's own renderer in place of the video card's
  // When set, called each time the host is about to sleep until the window reports something,
  // so that a test can look at the machine and push the next events. It may throw ProgramEnd.
  std::function<void(Machine&)> before_wait;
  // When set, a file or folder dropped onto the window is opened in place of the running issue
  // if this finds nothing wrong with it; otherwise its German message is shown in a box.
  std::function<std::string(const std::string&)> check_dropped;
  // When set, counted up each time a frame is presented.
  int* frames_presented = nullptr;
};

class WindowHost : public SessionHost {
 public:
  // Opens the window (hidden until the first picture) on the display the environment names; on
  // failure nothing, and `failure` says why in German. Nothing SDL or the libraries under it
  // print reaches standard error meanwhile.
  static std::unique_ptr<WindowHost> Open(WindowOptions options, std::string& failure);
  ~WindowHost() override;
  // Closes the window and leaves SDL; the host does nothing more after it.
  void Restore() override;
  // Says in German when the display went away during the run; the status is then 2.
  bool WriteEnd(const Machine& machine) override;
  std::optional<std::string> NextIssue() override;
  // The signal (SIGINT, SIGTERM) that ended the run, which ended with 128 + its number; 0 when none.
  static int EndingSignal();
  bool LeadingOut() const override { return input_.LeadingOut(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Moves the window's events into the machine, shows a changed screen, and sleeps in
  // SDL_WaitEvent while the program has nothing new to see.
  void Poll(Machine& machine, PollKind kind) override;

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  // The picture's place in the drawable as last shown.
  const Viewport& Shown() const { return viewport_; }

 private:
  explicit WindowHost(WindowOptions options) : options_(std::move(options)) {}

  std::string Create();
  std::string StartVideo();
  bool CreateTextures();
  void Handle(Machine& machine, const SDL_Event& event);
  void Drop(const std::string& path);
  void HandleMouse(Machine& machine, int x_window, int y_window, std::uint8_t sdl_button, bool down);
  void HandleWheel(const Machine& machine, const SDL_MouseWheelEvent& wheel);
  void Present(Machine& machine);
  void Upload(const PixelRows& rows);
  void Draw();
  void UpdateTitle(const Machine& machine);
  void ToggleFullscreen();
  // Ctrl+Plus, Ctrl+Minus, Ctrl+0: the window at the next whole factor up or down, or the first.
  void Zoom(int step);
  // Ends the run when the display went away, leads the program out when the window did.
  void TakeLoss();
  // Shrinks a window grown past what its drawable may be, and grows one made smaller than the
  // picture once.
  void KeepWithinCap();
  // Hands the program what arrived since; whether anything had.
  bool TakeArrived(Machine& machine);
  // Milliseconds until a changed screen may be shown, at most one frame a display refresh; 0
  // when it may be now, or when nothing changed.
  Uint32 FrameWait(const Machine& machine) const;

  WindowOptions options_;
  bool sdl_started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_texture_ = nullptr;  // 720 x 400, shown by nearest neighbour, as ShownPicture has it
  SDL_Texture* sharp_texture_ = nullptr;    // with --aspect: the picture at whole factors
  Size sharp_size_{};

  ShownPicture shown_;                       // what the texture holds
  std::optional<DisplayStamp> shown_stamp_;  // of the machine when the texture was last brought up to date
  bool redraw_ = true;                // the window needs the picture drawn again
  Viewport viewport_{};
  std::string title_;
  bool cursor_hidden_ = false;
  DisplayEnvironment environment_;
  std::string display_name_;  // of the display the window is on, for messages
  // Full screen as a borderless window the size of the display, where no window manager would
  // act on SDL's own; the place and size to go back to.
  bool own_fullscreen_ = false;
  SDL_Rect windowed_{};
  bool zoom_text_ = false;  // a zoom key went down: the text it brings is not typed

  LiveInput input_;
  std::uint16_t held_buttons_ = 0;  // as the window reported them, wherever pressed
  DisplayLoss lost_ = DisplayLoss::Nothing;
  Uint64 last_frame_ms_ = 0;  // when the last frame was presented, by SDL_GetTicks64
};

}  // namespace magazin

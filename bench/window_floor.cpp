// The least an SDL program does to show a new 720 x 400 picture on each key: one streaming
// texture, filled anew and drawn at twice its size, as the window benchmark's yardstick.
//
// Usage: window_floor   (Esc or closing the window ends it)
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int Width = 720, Height = 400;

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * Width,
                                        2 * Height, 0);
  if (window == nullptr) return 2;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return 2;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, Width, Height);
  if (texture == nullptr) return 2;

  // Stripes a scan line apart; each key shows them one line further on, so every picture is new.
  std::vector<std::uint8_t> stripes(static_cast<std::size_t>(Width) * 3 * (Height + 16));
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<std::uint8_t>((i / (Width * 3)) * 37);
  int shift = 0;
  auto show = [&] {
    SDL_UpdateTexture(texture, nullptr, stripes.data() + static_cast<std::size_t>(shift) * Width * 3, Width * 3);
    shift = (shift + 1) % 16;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  show();

  for (SDL_Event event; SDL_WaitEvent(&event) != 0;) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) break;
    if (event.type == SDL_KEYDOWN) show();
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

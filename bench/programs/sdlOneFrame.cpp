// The yardstick of the lobby's start-up benchmark: a program that opens an
// SDL window of the lobby's size, presents one frame through a streaming
// texture with the software renderer and no accelerated window surface,
// as the framework presents, and ends.

#include <SDL.h>
#include <unistd.h>

#include <vector>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO) != 0) return 1;
  constexpr int width = 800, height = 600;
  SDL_Window* window = SDL_CreateWindow("frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height) : nullptr;
  if (!texture) return 1;
  std::vector<uint16_t> pixels(width * height, 0x18E3);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 2);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  // The frame is on the screen: the time to measure ends here.
  _exit(0);
}

#pragma once
// The display in an SDL2 window. The back buffer's 16-bit pixels go into a
// streaming texture of the same layout, which a software renderer shows;
// window, mouse and key events become the display's input. The system
// pointer is hidden over the window, where the framework draws its own.

#include <SDL.h>

#include <optional>

#include "bufferDisplay.h"
#include "doubleClicks.h"
#include "sdlIFace.h"

namespace qSh {

class sdlDisplay : public bufferDisplay {
 public:
  // A console program gets the display without a window.
  sdlDisplay();
  ~sdlDisplay() override;

  // One SDL event for the window.
  void handleEvent(SDL_Event const& event);
  SDL_Window* window() const { return window_; }

 protected:
  desktopInfo readDesktop() override;
  bool placeWindow(placement const& where) override;
  void hideWindow() override;
  void minimizeWindow(bool minimize) override;
  void presentToWindow(qBitmap const& backBuffer, qRect<short> const& rect) override;
  qPoint<short> mouseInWindow() override;
  void warpMouse(qPoint<short> const& point) override;
  void showWindowTitle(char const* title) override;
  void showSystemCursor(bool show) override;

 private:
  bool ensureTexture();
  void handleWindowEvent(SDL_WindowEvent const& event);
  void handleKey(SDL_KeyboardEvent const& event);
  void handleButton(SDL_MouseButtonEvent const& event);
  void notePressTime(SDL_SysWMmsg const* message);
  void watchWorkArea();
  bool isWorkAreaChange(SDL_SysWMmsg const* message) const;
  qSize<short> windowSize() const;
  void sizeChanged(qSize<short> const& size);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  // SDL's own count of clicks goes by when it reads the presses; as SDL
  // does, the second press may land 32 pixels from the first either way.
  doubleClicks clicks_{sdlIFace::kDoubleClickTime, 32};
  std::optional<uint32_t> pressTime_;  // the X server's time of the press SDL reports next
  unsigned long workAreaAtom_ = 0;     // the X property of the desktop's work area, 0 when not on X
};

// The framework's key number of an SDL scancode; vkNone when it has none.
qKbdEvent::qVirtkey keyFromScancode(SDL_Scancode code);

}  // namespace qSh

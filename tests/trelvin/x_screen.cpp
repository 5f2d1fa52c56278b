#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<uint32_t> readXScreen(char const* display, int x, int y, int width, int height) {
  std::vector<uint32_t> pixels;
  Display* server = XOpenDisplay(display);
  if (!server) return pixels;
  XImage* image = XGetImage(server, DefaultRootWindow(server), x, y, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (image) {
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        pixels.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
  }
  XCloseDisplay(server);
  return pixels;
}

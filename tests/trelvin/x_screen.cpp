/*
 * Reads the screen's pixels and a window's place from an X server, and writes the root window's
 * work area. Each function opens and closes its own connection, so nothing is shared between calls
 * except Xlib's error handler, which the window lookup swaps for a while.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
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

namespace {
// A window that has gone is an answer, not the end of the test program
// (Xlib's own handler exits).
int ignoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

XScreenArea readXWindowArea(char const* display, unsigned long window) {
  XScreenArea area;
  Display* server = XOpenDisplay(display);
  if (!server) return area;
  // The handler belongs to the whole process, not to this connection, so the previous one must
  // come back before returning.
  auto previous = XSetErrorHandler(ignoreXError);
  XWindowAttributes attributes;
  Window child;
  int x = 0, y = 0;
  // The translated point lies inside the border: with a border of 2 and a result of 102,52, the
  // area starts at 100,50.
  if (window != 0 && XGetWindowAttributes(server, window, &attributes) &&
      XTranslateCoordinates(server, window, attributes.root, 0, 0, &x, &y, &child)) {
    // The window's corner outside its border, where its parent places it.
    area = {x - attributes.border_width, y - attributes.border_width, attributes.width, attributes.height};
  }
  // Errors still on their way must arrive while ignoreXError is installed.
  XSync(server, False);
  XSetErrorHandler(previous);
  XCloseDisplay(server);
  return area;
}

bool setXWorkArea(char const* display, XScreenArea const& area) {
  Display* server = XOpenDisplay(display);
  if (!server) return false;
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  long values[4] = {area.x, area.y, area.width, area.height};
  XChangeProperty(server, DefaultRootWindow(server), XInternAtom(server, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
  XSync(server, False);
  XCloseDisplay(server);
  return true;
}

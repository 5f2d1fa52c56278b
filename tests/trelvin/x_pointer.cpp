/*
 * Fake input made through the XTest extension: each function opens its own connection, queues its
 * events, waits in XSync until the server has processed them, and closes again.
 */
#include "x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool clickInOneGo(char const* display, unsigned button, int count) {
  Display* server = XOpenDisplay(display);
  if (!server) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  bool sent = XTestQueryExtension(server, &event, &error, &major, &minor);
  // These requests wait for no reply, so they gather in Xlib's buffer until XSync; a count of 0
  // sends nothing.
  for (int i = 0; sent && i < count; ++i)
    sent = XTestFakeButtonEvent(server, button, True, CurrentTime) &&
           XTestFakeButtonEvent(server, button, False, CurrentTime);
  XSync(server, False);
  XCloseDisplay(server);
  return sent;
}

bool sendXKey(char const* display, char const* name, bool press) {
  Display* server = XOpenDisplay(display);
  if (!server) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  KeyCode code = XKeysymToKeycode(server, XStringToKeysym(name));
  // Code 0 means the keyboard map has no key for the keysym.
  bool sent = XTestQueryExtension(server, &event, &error, &major, &minor) && code &&
              XTestFakeKeyEvent(server, code, press ? True : False, CurrentTime);
  XSync(server, False);
  XCloseDisplay(server);
  return sent;
}

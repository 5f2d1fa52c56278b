#pragma once
// Top-level windows of the test's X server found by their titles, and what
// they show: for the tests that drive a whole program in its window with
// xdotool and read its screen back.

#include <stdio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "x_screen.h"
#include "xvfb_server.h"

namespace window_test {

// How long a wait for what a program shows, writes or does may last before
// the test gives up on it: a guard against a hang, far beyond what the
// busiest machine needs, never what decides whether a test passes.
constexpr int kHangGuardMs = 120000;

inline bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// Starts the test's own X server into `server` and says why a test that
// drives a real window cannot run here: no X server, or no xdotool to
// drive it. Empty when it can.
inline std::string startWindowTestServer(std::unique_ptr<XvfbServer>& server) {
  server = std::make_unique<XvfbServer>();
  if (!server->running()) return server->reason();
  if (!haveXdotool()) return "xdotool is not installed (scripts/install-deps.sh installs it)";
  return {};
}

// The output of a command's first line, without its line end; empty when
// it printed nothing.
inline std::string firstLineOf(std::string const& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return {};
  char line[256] = {};
  bool got = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  return got ? std::string(line, std::strcspn(line, "\n")) : std::string();
}

// The X window whose title matches the regular expression, waiting for it;
// empty when none came.
inline std::string waitForWindow(std::string const& title, int milliseconds = kHangGuardMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    std::string found = firstLineOf("xdotool search --name '" + title + "' 2>/dev/null");
    if (!found.empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// The window's title now.
inline std::string windowTitle(std::string const& window) {
  return firstLineOf("xdotool getwindowname " + window + " 2>/dev/null");
}

using WindowBox = XScreenArea;

// Where the window stands on the screen (the test's server has no window
// manager, so that is the window's client area).
inline WindowBox windowBox(std::string const& window) {
  return readXWindowArea(nullptr, std::strtoul(window.c_str(), nullptr, 10));
}

// What the window shows, 0xRRGGBB row by row; empty when it cannot be read.
inline std::vector<uint32_t> windowPixels(std::string const& display, std::string const& window, WindowBox* at = nullptr) {
  WindowBox box = windowBox(window);
  if (at) *at = box;
  if (box.width <= 0 || box.height <= 0) return {};
  return readXScreen(display.c_str(), box.x, box.y, box.width, box.height);
}

}  // namespace window_test

// Starts the X server of a real-window test, or skips the test with the
// reason it cannot run.
#define START_WINDOW_TEST_OR_SKIP(server) \
  if (std::string why = window_test::startWindowTestServer(server); !why.empty()) GTEST_SKIP() << why

// A program on the real display for the window tests. It opens a 640x480
// window, shows the common scene (display_scene.h) under the framework's
// software cursor and writes what reaches its event handlers to stdout,
// one line each, flushed at once:
//   ready X Y                    the window's client area is at X,Y
//   mouse KIND X Y LAYER         LAYER: panel, plate, glass, ring or display;
//                                " double" follows on a double click
//   key down|up KEY "TEXT" held [shift] [control] [alt]
//                                KEY: the framework's key number; then the
//                                qualifier keys down at that moment
//   close                        the window's close button
//   display X Y W H              the display mode changed: the window's
//                                client area is at X,Y and W by H
// It ends on Escape, when the window is closed (unless --keep-open: a
// program that takes no close request), or after --seconds (60).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "display_scene.h"
#include "programWindow.h"
#include "qError.h"
#include "qEvent.h"

using namespace qSh;

// D-Bus (which SDL starts) and Xlib keep a few blocks for the life of the
// process; leaks are still reported for everything else, SDL included.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n";
}

namespace {

char const* mouseKind(qMouseEvent::mouseEvType type) {
  static char const* const names[] = {"none",   "leftDown", "rightDown", "middleDown", "leftUp",
                                      "rightUp", "middleUp", "mouseMove", "captureLost"};
  return type >= 0 && type <= qMouseEvent::captureLost ? names[type] : "unknown";
}

class Probe : public qEvHandler {
 public:
  Probe(scene::layers const& layers, bool keepOpen) : layers_(layers), keepOpen_(keepOpen) {
    qEvent::addHandler(*this);
  }
  ~Probe() override { qEvent::remHandler(*this, true); }

  bool onMouseEvent(qMouseEvent const& e) override {
    qPoint<short> at = e.getPosition();
    std::printf("mouse %s %d %d %s%s\n", mouseKind(e.getType()), at.x(), at.y(), layerName(e.getLayer()),
                e.isDClick() ? " double" : "");
    std::fflush(stdout);
    return true;
  }
  bool onKbdEvent(qKbdEvent const& e) override {
    std::string text(e.getChars() ? e.getChars() : "", std::size_t(std::max(0, e.getCharCount())));
    std::string held;
    for (auto [key, name] : {std::pair{qKbdEvent::vkShift, " shift"}, std::pair{qKbdEvent::vkControl, " control"},
                             std::pair{qKbdEvent::vkAlt, " alt"}})
      if (qKbdEvent::isGlobalKeyDown(key)) held += name;
    std::printf("key %s %d \"%s\" held%s\n", e.isKeyDown() ? "down" : "up", int(e.getKey()), text.c_str(),
                held.c_str());
    std::fflush(stdout);
    if (!e.isKeyDown() && e.getKey() == qKbdEvent::vkEscape) qApp::app->shutdown(0);
    return true;
  }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::displayModeChanged) {
      qPoint<short> at = qApp::display->getPosition();
      qSize<short> size = qApp::display->getSize();
      std::printf("display %d %d %d %d\n", at.x(), at.y(), size.width(), size.height());
      std::fflush(stdout);
      return false;
    }
    if (e.getType() != qSysEvent::closeRequested) return false;
    std::printf("close\n");
    std::fflush(stdout);
    if (!keepOpen_) qApp::app->shutdown(0);
    return true;
  }

 private:
  char const* layerName(qLayer const* layer) const {
    if (layer == layers_.panel) return "panel";
    if (layer == layers_.plate) return "plate";
    if (layer == layers_.glass) return "glass";
    if (layer == layers_.ring) return "ring";
    return layer == qApp::display ? "display" : "other";
  }
  scene::layers layers_;
  bool keepOpen_;
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  bool keepOpen = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--keep-open")) keepOpen = true;
  }
  qModule* program = nullptr;
  try {
    qDisplay& display = programWindow::open(program);
    if (display.getMode() != qDisplay::windowed) {
      std::fprintf(stderr, "windowprobe: no window\n");
      return 3;
    }
    scene::layers layers = scene::build(display);
    {
      Probe probe(layers, keepOpen);
      auto* limit = new programWindow::TimeLimit(uint32_t(seconds) * 1000u);
      qApp::app->handleEvent();
      qPoint<short> at = display.getPosition();
      std::printf("ready %d %d\n", at.x(), at.y());
      std::fflush(stdout);
      while (qApp::app->handleEvent()) {
      }
      limit->cancel();
    }
    programWindow::close(program);
  } catch (qError const& error) {
    std::fprintf(stderr, "windowprobe: %s\n", error.getMessage());
    return 1;
  }
  return qApp::getExitValue();
}

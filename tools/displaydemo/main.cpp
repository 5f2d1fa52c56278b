// Opens the display and shows a scene of layers: a tiled background, a
// panel with a title bar, and sprites that bounce around, some half
// transparent, under the framework's own mouse cursor. Clicking a sprite
// brings it to the top; Escape or closing the window ends the run.
//
//   trelvin-display-demo [--frames N] [--png FILE]
//   trelvin-display-demo --help
//
// With a display it opens an SDL2 window; without one (or with
// KESTOVAR_BACKEND=headless) it runs N frames on the headless display and
// writes the last presented frame to FILE.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bitmapImage.h"
#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qError.h"
#include "qEvent.h"
#include "qLayer.h"
#include "qSprite.h"
#include "qTimer.h"

using namespace qSh;

namespace {

constexpr short kWidth = 800, kHeight = 600;

struct mover {
  qSprite* sprite;
  int dx, dy;
};

qBitmap* checkerTile() {
  qBitmap* tile = qBitmap::create({32, 32}, qColorSpec(0xFF203040), qBitmap::pf16Bit, nullptr);
  tile->fill(qColorSpec(0xFF283850), qRect<short>(0, 0, 16, 16));
  tile->fill(qColorSpec(0xFF283850), qRect<short>(16, 16, 16, 16));
  return tile;
}

// A round 32-bit ball whose alpha softens its edge.
qBitmap* ball(short size, uint32_t rgb, uint8_t opacity) {
  qBitmap* picture = qBitmap::create({size, size}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  picture->setAlphaValid(true);
  uint8_t* data = picture->lockData();
  float r = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - r, dy = y + 0.5f - r;
      float edge = r - std::sqrt(dx * dx + dy * dy);
      float cover = edge >= 1 ? 1 : edge <= 0 ? 0 : edge;
      uint32_t v = uint32_t(cover * opacity) << 24 | rgb;
      for (int b = 0; b < 4; ++b) data[(size_t(y) * size + x) * 4 + b] = uint8_t(v >> (8 * b));
    }
  picture->unlockData();
  return picture;
}

class Scene : public qEvHandler {
 public:
  Scene() {
    qDisplay& d = *qApp::display;
    d.setTitle("Kestovar layers");
    auto* back = new qCompLayer(0, {0, 0, kWidth, kHeight});
    qBitmap* tile = checkerTile();
    auto* tileSprite = new qSprite(0, tile);
    tile->release();
    tileSprite->setVisible(true);
    back->setBgTile(tileSprite);
    back->setParent(&d);
    back->setVisible(true);

    auto* panel = new qCompLayer(0, {250, 180, 300, 200});
    panel->setBgColor(qColorSpec(0xFF6A5030));
    auto* bar = new qCompLayer(0, {0, 0, 300, 24});
    bar->setBgColor(qColorSpec(0xFF30405A));
    bar->setParent(panel);
    bar->setVisible(true);
    panel->setPriority(5);
    panel->setParent(&d);
    panel->setVisible(true);

    uint32_t colours[] = {0xE04040, 0x40C040, 0x4060E0, 0xE0C040, 0xC040C0, 0x40C0C0};
    for (int i = 0; i < 12; ++i) {
      qBitmap* picture = ball(static_cast<short>(40 + 8 * (i % 4)), colours[i % 6], i % 3 ? 255 : 160);
      auto* s = new qSprite(static_cast<unsigned long>(i + 1), picture);
      picture->release();
      s->setPosition({static_cast<short>(30 + 60 * i), static_cast<short>(40 + 37 * i % 500)});
      s->setPriority(static_cast<short>(1 + i % 8));
      s->setParent(&d);
      s->setVisible(true);
      movers_.push_back({s, 2 + i % 5, 1 + i % 4});
    }
    qEvent::addHandler(*this);
  }
  ~Scene() override { qEvent::remHandler(*this, true); }

  void step() {
    for (mover& m : movers_) {
      qPoint<short> p = m.sprite->getPosition();
      qSize<short> s = m.sprite->getSize();
      if (p.x() + m.dx < 0 || p.x() + s.width() + m.dx > kWidth) m.dx = -m.dx;
      if (p.y() + m.dy < 0 || p.y() + s.height() + m.dy > kHeight) m.dy = -m.dy;
      m.sprite->move(static_cast<short>(m.dx), static_cast<short>(m.dy));
    }
  }
  bool done() const { return done_; }

  bool onMouseEvent(qMouseEvent const& e) override {
    if (e.getType() != qMouseEvent::leftDown) return false;
    for (mover& m : movers_)
      if (e.getLayer() == m.sprite) m.sprite->setPriority(static_cast<short>(m.sprite->getPriority() + 10));
    return true;
  }
  bool onKbdEvent(qKbdEvent const& e) override {
    if (e.isKeyDown() && e.getKey() == qKbdEvent::vkEscape) done_ = true;
    return true;
  }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::closeRequested) done_ = true;
    return false;
  }

 private:
  std::vector<mover> movers_;
  bool done_ = false;
};

// Steps the scene once a frame from the main loop and ends the run after
// the frames asked for. The headless clock stands still unless driven: each
// pass moves it on by one frame, so the frames take no real time and the
// main loop, with work at every pass, never waits for a message.
class FrameDriver : public qCycleKiller {
 public:
  FrameDriver(Scene& scene, int frames, headlessDisplay* headless)
      : scene_(scene), frames_(frames), headless_(headless), last_(qTimer::getCurTime()) {
    qApp::app->addIdleProc(this);
  }
  ~FrameDriver() override { qApp::app->removeIdle(this); }

  void onIdle() override {
    if (headless_) {
      headlessIFace::running().advanceTime(kFrameTime);
      headless_->moveMouse({static_cast<short>(400 + shown_ % 100), 300});
    } else if (qTimer::deltaCurTime(last_) < int32_t(kFrameTime)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // not a busy wait for the next frame
      return;
    }
    last_ = qTimer::getCurTime();
    if (!scene_.done()) scene_.step();
    if (scene_.done() || (frames_ >= 0 && ++shown_ >= frames_)) qApp::app->shutdown(0);
  }

 private:
  static constexpr uint32_t kFrameTime = 16;
  Scene& scene_;
  int frames_, shown_ = 0;
  headlessDisplay* headless_;
  uint32_t last_;
};

constexpr char kUsage[] = "usage: trelvin-display-demo [--frames N] [--png FILE]\n";

}  // namespace

int main(int argc, char** argv) {
  int frames = -1;
  char const* png = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  try {
    qApp::internalInitQShell();
    qApp::app->internalSetAppModule(nullptr, false);
    auto* headless = dynamic_cast<headlessDisplay*>(qApp::display);
    if (headless && frames < 0) frames = 120;
    qApp::display->setAppCaps(qDisplay::rez800x600);
    qApp::display->setPreferredMode(qDisplay::windowed);
    qApp::display->setPreferredRez(qDisplay::rez800x600);
    qApp::display->openDisplay();
    {
      Scene scene;
      {
        FrameDriver driver(scene, frames, headless);
        while (qApp::app->handleEvent()) {
        }
      }
      if (headless && png && headless->frame() && !kestovar::writePNG(*headless->frame(), png)) {
        std::fprintf(stderr, "trelvin-display-demo: cannot write %s\n", png);
        return 1;
      }
    }
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
  } catch (qError const& error) {
    std::fprintf(stderr, "trelvin-display-demo: %s\n", error.getMessage());
    return 1;
  }
  return 0;
}

// The machine screen's cost per frame at 800x600 and 1024x768: five reels
// spinning on the screen's 20 ms tick, the 25 pay lines of a 25-line machine
// shown over them or none, and three meters counting up, updated on the
// headless display; against its yardstick, the same sprites (background,
// reel frames, the symbols in their windows, the shades, the line labels and
// the meters) composed with pixman in one pass at 1024x768.

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "numSprite.h"
#include "payLines.h"
#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "reel.h"
#include "screenBuild.h"
#include "screenClient.h"

using namespace reelfaceNS;

namespace {

constexpr int kReels = 5;
constexpr int kMachine = 8006;  // a machine of 25 pay lines

// A screen size and its art: the '8' art at 800x600 and the '1' art at
// 1024x768, laid out alike (800x600 is 1024x768 scaled by 25/32).
struct ScreenSize {
  int rez;
  short width, height;
  int variant;
  char letter;
  short scaled(int at1024) const { return short(at1024 * width / 1024); }
};
constexpr ScreenSize kSizes[2] = {{qSh::qDisplay::rez800x600, 800, 600, 1, '8'},
                                  {qSh::qDisplay::rez1024x768, 1024, 768, 2, '1'}};

// A 16-bit picture with an alpha plane: a shaded disc, or an opaque block.
qSh::qBitmap* picture(short w, short h, uint32_t rgb, bool disc) {
  auto* alpha = new qSh::qAlphaMap({w, h}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({w, h}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0), r = std::sqrt(dx * dx + dy * dy);
      int shade = disc ? std::max(0, int(255 * (1.2 - r))) : 255 - y * 128 / h;
      qSh::qColorSpec c(uint8_t(((rgb >> 16) & 255) * shade / 255), uint8_t(((rgb >> 8) & 255) * shade / 255),
                        uint8_t((rgb & 255) * shade / 255), 255);
      reinterpret_cast<uint16_t*>(pixels + y * b->getPitch())[x] = c.getRGB555();
      alpha->getData()[y * w + x] = uint8_t(disc ? (r <= 1 ? 255 : r < 1.05 ? 128 : 0) : 255);
    }
  b->unlockData();
  return b;
}

class BenchClient : public ScreenClient {
 public:
  char artVariant() const override { return letter; }
  qSh::qSuitCase* suitcase(int id, char) override {
    auto it = archives.find(id);
    return it == archives.end() ? nullptr : it->second;
  }
  int reelCount() const override { return kReels; }
  int lineCount() const override { return 25; }
  int machineId() const override { return kMachine; }
  std::map<int, qSh::qSuitCase*> archives;
  char letter = '1';
};

struct Scene {
  BenchClient client;
  std::filesystem::path folder;
  std::vector<std::vector<ReelStopLayout>> strips;
  std::vector<ReelLayout> reels;
  std::vector<LayoutElement> pictures;
  std::vector<NumberMeterLayout> meters;
  CNumSprite* meterSprites[3] = {};

  void archive(int id, std::vector<qSh::qBitmap*> const& items) {
    std::string path = (folder / ("a" + std::to_string(id) + ".sui")).string();
    {
      qSh::qSuitCasePacker packer(path.c_str());
      for (qSh::qBitmap* b : items) {
        packer.add(b);
        b->release();
      }
      packer.commit();
    }
    client.archives[id] = new qSh::qSuitCase(path.c_str());
  }

  explicit Scene(ScreenSize const& size) {
    qSh::qApp::display->setDisplayMode(qSh::qDisplay::windowed, size.rez, true);
    client.letter = size.letter;
    char pattern[] = "/tmp/screen-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    setScreenClient(&client);
    auto s = [&](int at1024) { return size.scaled(at1024); };
    std::vector<qSh::qBitmap*> symbols;
    for (uint32_t c : {0xE03030u, 0xF0C020u, 0xF08020u, 0x8030C0u, 0x3060E0u, 0x30A040u, 0xE0E0E0u, 0x202020u})
      symbols.push_back(picture(s(128), s(128), c, true));
    archive(1, symbols);
    archive(2, {picture(size.width, size.height, 0x402060u, false), picture(s(148), s(420), 0xE0E0E8u, false)});
    archive(3, {picture(4, 4, 0, false), picture(s(148), s(48), 0x000000u, false), picture(s(148), s(48), 0x000000u, false)});
    std::vector<qSh::qBitmap*> digits;
    for (int d = 0; d < 12; ++d) digits.push_back(picture(s(24), s(36), 0xFFC000u, true));
    archive(7, digits);
    std::vector<qSh::qBitmap*> labels;
    for (int i = 0; i < 67; ++i) labels.push_back(picture(s(36), s(28), 0x2040E0u + uint32_t(i * 0x0A0000), false));
    archive(25, labels);
    // The cabinet, the reels at the art's design places, three meters.
    pictures = {LayoutElement{2, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}};
    for (int r = 0; r < kReels; ++r) {
      auto& stops = strips.emplace_back();
      for (int i = 0; i < 24; ++i) stops.push_back({s(140), s(140), s(140), int16_t((i * 3 + r) % 8), (i * 3 + r) % 8, 0});
      short x = s(110 + 164 * r), y = s(120);
      reels.push_back(ReelLayout{LayoutElement{2, 1, short(40 + r), 50, x, y, x, y, x, y, 0}, 0,
                                 s(148), s(420), s(148), s(420), s(148), s(420), 24, stops.data()});
    }
    for (int m = 0; m < 3; ++m) {
      short x = s(100 + 300 * m), y = s(610);
      meters.push_back(NumberMeterLayout{LayoutElement{7, 0, short(20 + m), 200, x, y, x, y, x, y, 4},
                                         s(240), s(36), s(240), s(36), s(240), s(36), 0, 2, 0xFFFFFFFFu, 0, nullptr});
    }
    MachineLayout layout{};
    layout.layoutWord0 = 1;
    layout.layoutWord1 = 600;
    layout.countA = int16_t(pictures.size());
    layout.listA = pictures.data();
    layout.countD = int16_t(meters.size());
    layout.listD = meters.data();
    layout.reelCount = kReels;
    layout.reels = reels.data();
    layout.layoutLineCount = 25;
    buildScreenSprites(layout);
    for (int m = 0; m < 3; ++m) meterSprites[m] = static_cast<CNumSprite*>(findSlotSprite(int16_t(20 + m)));
    payLineState() = new PayLineState;
    payLineState()->init(kMachine, size.variant, 900, 100, false);
    qSh::qApp::display->setDirty();
    qSh::qApp::display->update();
  }
  ~Scene() {
    delete payLineState();
    deleteAllReels();
    deleteAllSlotSprites();
    CIdleDisp::destroy();
    for (auto& a : client.archives) delete a.second;
    setScreenClient(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Keeps every reel spinning, all 25 lines shown or none.
  void spin(bool lines) {
    for (CReel* reel : machineReels())
      if (reel->phase() == CReel::phaseIdle) reel->startSpin(30000, 40, 7, false);
    uint8_t all[25];
    std::memset(all, lines ? 1 : 0, sizeof all);
    payLineState()->showPayLines(all);
  }
};

qSh::headlessIFace& platform() { return static_cast<qSh::headlessIFace&>(*qSh::qApp::sys); }

// Arguments: the screen size (0 800x600, 1 1024x768) and whether the lines
// are shown.
void BM_SpinningScreenFrame(benchmark::State& state) {
  ScreenSize const& size = kSizes[state.range(0)];
  bool const lines = state.range(1) != 0;
  Scene scene(size);
  scene.spin(lines);
  int64_t count = 0;
  for (auto _ : state) {
    platform().advanceTime(20);
    // The tick the idle procedure gives the first reel moves all five.
    machineReels()[0]->tick(qSh::qTimer::getCurTime());
    ++count;
    for (int m = 0; m < 3; ++m) scene.meterSprites[m]->setNumber(count * (m + 1));
    qSh::qApp::display->update();
    if (machineReels()[0]->phase() == CReel::phaseIdle) scene.spin(lines);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The yardstick: every shown sprite of the same screen, composed with
// pixman (16-bit pixels with their alpha planes as masks) in one pass.
void BM_SameSpritesWithPixman(benchmark::State& state) {
  ScreenSize const& size = kSizes[1];
  short const kWidth = size.width, kHeight = size.height;
  Scene scene(size);
  scene.spin(true);
  for (int i = 0; i < 10; ++i) {
    platform().advanceTime(20);
    machineReels()[0]->tick(qSh::qTimer::getCurTime());
  }
  std::vector<uint16_t> frame(size_t(kWidth) * kHeight);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_x1r5g5b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(frame.data()), kWidth * 2);
  struct Piece {
    pixman_image_t* source;
    pixman_image_t* mask;
    qSh::qRect<short> rect;
    qSh::qPoint<short> at;
  };
  std::map<qSh::qBitmap*, std::pair<pixman_image_t*, pixman_image_t*>> images;
  std::vector<Piece> pieces;
  for (qSh::qLayer* l = qSh::qApp::display->getFirst(); l; l = l->getNext()) {
    auto* sprite = dynamic_cast<qSh::qSprite*>(l);
    if (!sprite || !sprite->isVisible() || !sprite->getBitmap()) continue;
    qSh::qBitmap* b = sprite->getBitmap();
    auto& image = images[b];
    if (!image.first) {
      // pixman takes a writable pointer for every image but only reads a source.
      image.first = pixman_image_create_bits(PIXMAN_x1r5g5b5, b->getSize().width(), b->getSize().height(),
                                             reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(b->getData())),
                                             b->getPitch());
      if (b->getAlphaMap())
        image.second = pixman_image_create_bits(PIXMAN_a8, b->getSize().width(), b->getSize().height(),
                                                reinterpret_cast<uint32_t*>(b->getAlphaMap()->getData()),
                                                b->getAlphaMap()->getPitch());
    }
    pieces.push_back({image.first, image.second, sprite->getSrcRect(), sprite->getPosition()});
  }
  for (auto _ : state) {
    for (Piece const& p : pieces)
      pixman_image_composite32(p.mask ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, p.source, p.mask, dest, p.rect.left(),
                               p.rect.top(), p.rect.left(), p.rect.top(), p.at.x(), p.at.y(), p.rect.width(),
                               p.rect.height());
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["sprites"] = double(pieces.size());
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  for (auto& i : images) {
    pixman_image_unref(i.second.first);
    if (i.second.second) pixman_image_unref(i.second.second);
  }
  pixman_image_unref(dest);
}

}  // namespace

BENCHMARK(BM_SpinningScreenFrame)
    ->ArgNames({"size", "lines"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameSpritesWithPixman)->Unit(benchmark::kMicrosecond);

// One application for the whole run, on the headless display; each case
// sets its own size.
int main(int argc, char** argv) {
  ::setenv("KESTOVAR_BACKEND", "headless", 1);
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, false);
  qSh::qApp::display->setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  qSh::qApp::display->setPreferredMode(qSh::qDisplay::windowed);
  qSh::qApp::display->setPreferredRez(qSh::qDisplay::rez1024x768);
  qSh::qApp::display->openDisplay();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return 0;
}

// The machine screen's cost per frame at 800x600 and 1024x768: a 25-line
// machine's screen built as a session builds it, from the layout its model
// sends and the art the build drew into the data folder (the '8' art at
// 800x600, the '1' art at 1024x768), its five reels spinning on the
// screen's 20 ms tick, all 25 pay lines shown over them or none, and three
// meters counting up, updated on the headless display; against its
// yardstick, the same sprites composed with pixman in one pass at 1024x768.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "machineCatalog.h"
#include "machineFactory.h"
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
#include "screenGeometry.h"
#include "SlotsMachine.h"

using namespace reelfaceNS;
namespace sg = screenGeometry;

namespace {

constexpr uint32_t kMachine = 8006;  // a machine of 25 pay lines

struct ScreenSize {
  int rez;
  int variant;  // the art: 1 is '8', 2 is '1'
};
constexpr ScreenSize kSizes[2] = {{qSh::qDisplay::rez800x600, 1}, {qSh::qDisplay::rez1024x768, 2}};

class BenchClient : public ScreenClient {
 public:
  char artVariant() const override { return letter; }
  qSh::qSuitCase* suitcase(int id, char) override {
    auto it = archives.find(id);
    return it == archives.end() ? nullptr : it->second.get();
  }
  int reelCount() const override { return int(machineReels().size()); }
  int lineCount() const override { return lines; }
  int machineId() const override { return int(kMachine); }
  std::map<int, std::unique_ptr<qSh::qSuitCase>> archives;
  char letter = '1';
  int lines = 0;
};

struct Scene {
  BenchClient client;
  std::unique_ptr<reelhostNS::SlotsMachine> model;
  MachineLayout* layout = nullptr;
  std::vector<CNumSprite*> meters;
  std::string error;  // why the scene could not be built

  explicit Scene(ScreenSize const& size) {
    qSh::qApp::display->setDisplayMode(qSh::qDisplay::windowed, size.rez, true);
    client.letter = sg::kVariantLetters[size.variant];
    if (!openArchives()) return;
    reelhostNS::startMachineRandom(20261217);
    model.reset(reelhostNS::newMachine(kMachine));
    layout = model ? model->screenLayout(0) : nullptr;
    if (!layout) {
      error = "machine " + std::to_string(kMachine) + " gives no screen layout";
      return;
    }
    client.lines = layout->layoutLineCount;
    setScreenClient(&client);
    // The art centred on the display, as the screen placement puts it.
    qSh::qSize<short> centredOn = displaySizeForCode(2);
    screenOffset() = {short((sg::kArtWidth[size.variant] - centredOn.width()) / 2),
                      short((sg::kArtHeight[size.variant] - centredOn.height()) / 2)};
    buildScreenSprites(*layout);
    for (int m : {sg::credits, sg::bet, sg::win})
      if (CSlotSprite* meter = findSlotSprite(sg::kMeterIds[m])) meters.push_back(static_cast<CNumSprite*>(meter));
    payLineState() = new PayLineState;
    payLineState()->init(int(kMachine), size.variant, 900, 100, false);
    qSh::qApp::display->setDirty();
    qSh::qApp::display->update();
  }
  ~Scene() {
    delete payLineState();
    payLineState() = nullptr;
    deleteAllReels();
    deleteAllSlotSprites();
    CIdleDisp::destroy();
    setScreenClient(nullptr);
    if (layout) reelhostNS::freeMachineLayout(layout);
    reelhostNS::stopMachineRandom();
  }

  // The machine's own archive (1) and the line labels (25) from the data
  // folder, in the scene's art.
  bool openArchives() {
    std::filesystem::path const art = MACHINE_ART_DATA;
    for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
      if (row.machineId != kMachine) continue;
      for (auto const& [id, path] : {std::pair{1, art / row.groupName / (row.code + client.letter + ".sui")},
                                     std::pair{25, art / (std::string("pack25") + client.letter + ".sui")}}) {
        if (!std::filesystem::exists(path)) {
          error = path.string() + " is missing: build the machine art first";
          return false;
        }
        client.archives[id] = std::make_unique<qSh::qSuitCase>(path.string().c_str());
      }
      return true;
    }
    error = "machine " + std::to_string(kMachine) + " is not in the catalogue";
    return false;
  }

  // Keeps every reel spinning, all 25 lines shown or none.
  void spin(bool lines) {
    for (CReel* reel : machineReels())
      if (reel->phase() == CReel::phaseIdle) reel->startSpin(30000, 40, reel->currentStop(), false);
    uint8_t all[25];
    std::memset(all, lines ? 1 : 0, sizeof all);
    payLineState()->showPayLines(all);
  }
};

qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }

// Arguments: the screen (0 800x600 with the '8' art, 1 1024x768 with the
// '1' art) and whether the lines are shown. The screen picks other art as
// well as another size, so it is named as a case: each of them runs.
void BM_SpinningScreenFrame(benchmark::State& state) {
  ScreenSize const& size = kSizes[state.range(0)];
  bool const lines = state.range(1) != 0;
  Scene scene(size);
  if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
  scene.spin(lines);
  // The first frame draws the lines' picture, which the screen keeps for as
  // long as the same lines show: the loop measures the frames after it.
  qSh::qApp::display->update();
  int64_t count = 0;
  for (auto _ : state) {
    platform().advanceTime(20);
    // The tick the idle procedure gives the first reel moves all five.
    machineReels()[0]->tick(qSh::qTimer::getCurTime());
    ++count;
    for (std::size_t m = 0; m < scene.meters.size(); ++m) scene.meters[m]->setNumber(count * int64_t(m + 1));
    qSh::qApp::display->update();
    if (machineReels()[0]->phase() == CReel::phaseIdle) scene.spin(lines);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A pixman image over a picture's bytes. pixman wants rows a multiple of
// four bytes apart, so a picture whose rows are not (an odd width of 16-bit
// or 8-bit pixels) is given as a padded copy, kept in `copies` for the run.
// pixman takes a writable pointer for every image but only reads a source.
pixman_image_t* pixmanImage(pixman_format_code_t format, int width, int height, int bytesPerPixel,
                            uint8_t const* bits, int pitch, std::vector<std::vector<uint32_t>>& copies) {
  if (pitch % 4 != 0) {
    int const stride = (width * bytesPerPixel + 3) / 4 * 4;
    auto* copy = reinterpret_cast<uint8_t*>(copies.emplace_back(std::size_t(stride / 4) * std::size_t(height)).data());
    for (int y = 0; y < height; ++y)
      std::memcpy(copy + std::ptrdiff_t(y) * stride, bits + std::ptrdiff_t(y) * pitch, std::size_t(width * bytesPerPixel));
    bits = copy;
    pitch = stride;
  }
  return pixman_image_create_bits(format, width, height, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(bits)),
                                  pitch);
}

// The yardstick: every shown sprite of the same screen, composed with
// pixman (16-bit pixels with their alpha planes as masks, 32-bit ones with
// their alpha when it is valid) in one pass.
void BM_SameSpritesWithPixman(benchmark::State& state) {
  short const kWidth = 1024, kHeight = 768;
  Scene scene(kSizes[1]);
  if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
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
    bool blends;
    qSh::qRect<short> rect;
    qSh::qPoint<short> at;
  };
  std::map<qSh::qBitmap*, std::pair<pixman_image_t*, pixman_image_t*>> images;
  std::vector<std::vector<uint32_t>> copies;
  std::vector<Piece> pieces;
  for (qSh::qLayer* l = qSh::qApp::display->getFirst(); l; l = l->getNext()) {
    auto* sprite = dynamic_cast<qSh::qSprite*>(l);
    if (!sprite || !sprite->isVisible() || !sprite->getBitmap()) continue;
    qSh::qBitmap* b = sprite->getBitmap();
    if (b->getFormat() == qSh::qBitmap::pf8Bit) continue;  // the machine art has none
    auto& image = images[b];
    if (!image.first) {
      pixman_format_code_t format = b->getFormat() == qSh::qBitmap::pf16Bit ? PIXMAN_x1r5g5b5
                                    : b->isAlphaValid()                     ? PIXMAN_a8r8g8b8
                                                                            : PIXMAN_x8r8g8b8;
      int const w = b->getSize().width(), h = b->getSize().height();
      image.first = pixmanImage(format, w, h, b->getFormat(), b->getData(), b->getPitch(), copies);
      if (qSh::qAlphaMap const* plane = b->getAlphaMap())
        image.second = pixmanImage(PIXMAN_a8, w, h, 1, plane->getData(), plane->getPitch(), copies);
    }
    if (!image.first) continue;
    bool const blends = image.second || b->isAlphaValid();
    pieces.push_back({image.first, image.second, blends, sprite->getSrcRect(), sprite->getPosition()});
  }
  for (auto _ : state) {
    for (Piece const& p : pieces)
      pixman_image_composite32(p.blends ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, p.source, p.mask, dest, p.rect.left(),
                               p.rect.top(), p.rect.left(), p.rect.top(), p.at.x(), p.at.y(), p.rect.width(),
                               p.rect.height());
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["sprites"] = double(pieces.size());
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  for (auto& i : images) {
    if (i.second.first) pixman_image_unref(i.second.first);
    if (i.second.second) pixman_image_unref(i.second.second);
  }
  pixman_image_unref(dest);
}

}  // namespace

BENCHMARK(BM_SpinningScreenFrame)
    ->ArgNames({"screen", "lines"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameSpritesWithPixman)->Unit(benchmark::kMicrosecond);

// One application for the whole run, on the headless display; each case
// sets its own size.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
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

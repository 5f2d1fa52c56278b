#pragma once
// A small three-reel machine on a 640x480 display with a spin button, made
// the same way by the window program (tests/programs/reelwindow.cpp) and by
// the window test's headless reference: archives written into a folder,
// the screen built from a layout message, the spin started on fixed stops.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qSuitCase.h"
#include "reel.h"
#include "screenBuild.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace reelwindow {

constexpr int16_t kSpinButton = 10;
constexpr int kTargets[3] = {4, 9, 13};

class SceneClient : public reelfaceNS::ScreenClient {
 public:
  char artVariant() const override { return '6'; }
  qSh::qSuitCase* suitcase(int id, char) override {
    auto it = archives.find(id);
    return it == archives.end() ? nullptr : it->second;
  }
  int reelCount() const override { return 3; }
  int machineId() const override { return 2001; }
  std::map<int, qSh::qSuitCase*> archives;
};

// A picture with alpha: a disc (symbols, the button) or a vertical gradient.
inline qSh::qBitmap* picture(short w, short h, uint32_t rgb, bool disc) {
  auto* alpha = new qSh::qAlphaMap({w, h}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({w, h}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0), r = std::sqrt(dx * dx + dy * dy);
      int shade = disc ? std::max(60, int(255 * (1.25 - r))) : 255 - y * 100 / h;
      qSh::qColorSpec c(uint8_t(((rgb >> 16) & 255) * shade / 255), uint8_t(((rgb >> 8) & 255) * shade / 255),
                        uint8_t((rgb & 255) * shade / 255), 255);
      reinterpret_cast<uint16_t*>(pixels + y * b->getPitch())[x] = c.getRGB555();
      alpha->getData()[y * w + x] = uint8_t(!disc || r <= 1 ? 255 : 0);
    }
  b->unlockData();
  return b;
}

class Scene {
 public:
  explicit Scene(std::filesystem::path folder) : folder_(std::move(folder)) {
    reelfaceNS::setScreenClient(&client_);
    // The '6' art is centred for an 800x600 display; the window is 640x480.
    reelfaceNS::screenOffset() = {-80, -60};
    std::vector<qSh::qBitmap*> symbols;
    for (uint32_t c : {0xE03030u, 0xF0C020u, 0x3060E0u, 0x30A040u, 0xA040C0u, 0xF08020u})
      symbols.push_back(picture(64, 64, c, true));
    archive(1, symbols);
    archive(2, {picture(640, 480, 0x302060u, false), picture(100, 240, 0xE8E8F0u, false)});
    archive(6, {picture(96, 48, 0x30B040u, true), picture(96, 48, 0x186020u, true), picture(96, 48, 0x707070u, true)});
    pictures_ = {LayoutElement{2, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}};
    buttons_ = {ButtonElement{LayoutElement{6, 0, kSpinButton, 200, 500, 400, 500, 400, 500, 400, reelfaceNS::stMachineButton}, 1, 2}};
    for (int r = 0; r < 3; ++r) {
      auto& stops = strips_.emplace_back();
      for (int i = 0; i < 18; ++i) stops.push_back({80, 80, 80, int16_t((i + 2 * r) % 6), (i + 2 * r) % 6, 0});
      short x = short(150 + 120 * r);
      reels_.push_back(ReelLayout{LayoutElement{2, 1, short(40 + r), 50, x, 100, x, 100, x, 100, 0}, 0,
                                  100, 240, 100, 240, 100, 240, 18, stops.data()});
    }
    MachineLayout layout{};
    layout.countA = int16_t(pictures_.size());
    layout.listA = pictures_.data();
    layout.countB = int16_t(buttons_.size());
    layout.listB = buttons_.data();
    layout.reelCount = 3;
    layout.reels = reels_.data();
    reelfaceNS::buildScreenSprites(layout);
    // Sprites start disabled; the machine's script enables its buttons.
    reelfaceNS::findSlotSprite(kSpinButton)->setEnabled(true);
  }
  ~Scene() {
    reelfaceNS::deleteAllReels();
    reelfaceNS::deleteAllSlotSprites();
    reelfaceNS::CIdleDisp::destroy();
    for (auto& a : client_.archives) delete a.second;
    reelfaceNS::setScreenClient(nullptr);
  }

  // A click on the spin button: refused while it is disabled (the reels
  // are spinning); otherwise the button is disabled and the reels start.
  static bool spin() {
    auto* button = static_cast<reelfaceNS::CBtnSprite*>(reelfaceNS::findSlotSprite(kSpinButton));
    if (!button || !button->isEnabled()) return false;
    button->setEnabled(false);
    for (int r = 0; r < 3; ++r) reelfaceNS::machineReels()[size_t(r)]->startSpin(600 + 300 * r, 24, kTargets[r], false);
    return true;
  }
  // After the reels stopped: the button is enabled again; true once.
  static bool finishedSpin() {
    auto* button = static_cast<reelfaceNS::CBtnSprite*>(reelfaceNS::findSlotSprite(kSpinButton));
    if (!button || button->isEnabled() || reelfaceNS::spinningReelCount() > 0) return false;
    button->setEnabled(true);
    return true;
  }
  // Where the spin button is on the display.
  static qSh::qPoint<short> buttonCentre() {
    qSh::qRect<short> b = reelfaceNS::findSlotSprite(kSpinButton)->getBounds();
    return {static_cast<short>(b.left() + b.width() / 2), static_cast<short>(b.top() + b.height() / 2)};
  }

 private:
  void archive(int id, std::vector<qSh::qBitmap*> const& items) {
    std::string path = (folder_ / ("a" + std::to_string(id) + ".sui")).string();
    {
      qSh::qSuitCasePacker packer(path.c_str());
      for (qSh::qBitmap* b : items) {
        packer.add(b);
        b->release();
      }
      packer.commit();
    }
    client_.archives[id] = new qSh::qSuitCase(path.c_str());
  }

  SceneClient client_;
  std::filesystem::path folder_;
  std::vector<std::vector<ReelStopLayout>> strips_;
  std::vector<LayoutElement> pictures_;
  std::vector<ButtonElement> buttons_;
  std::vector<ReelLayout> reels_;
};

}  // namespace reelwindow

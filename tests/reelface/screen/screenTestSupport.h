#pragma once
// The machine-screen objects on the headless display: a stand-in for the
// game client (art variant, archives, options, the script events and sounds
// it was asked for), small archives written by the tests, and layout
// elements made in a line.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driven_clock.h"
#include "idleDisp.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qSuitCase.h"
#include "reel.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace screentest {

class FakeClient : public reelfaceNS::ScreenClient {
 public:
  char artVariant() const override { return letter; }
  qSh::qSuitCase* suitcase(int id, char) override {
    auto it = archives.find(id);
    return it == archives.end() ? nullptr : it->second;
  }
  bool controlsLocked() const override { return locked; }
  int reelSpeedOption() const override { return speed; }
  uint32_t soundOptionBits() const override { return soundBits; }
  int machineId() const override { return machine; }
  uint16_t machineFlags() const override { return flags; }
  int lineCount() const override { return lines; }
  int reelCount() const override { return int(reelfaceNS::machineReels().size()); }
  int32_t playSound(int archive, int sound, bool loop, uint8_t) override {
    sounds.push_back({archive, sound, loop});
    return int32_t(sounds.size());
  }
  void stopSound(int32_t soundId) override { stopped.push_back(soundId); }
  void fireScriptEvent(int eventClass, int code) override { events.emplace_back(eventClass, code); }

  struct Sound {
    int archive, sound;
    bool loop;
  };
  char letter = '8';
  std::map<int, qSh::qSuitCase*> archives;
  bool locked = false;
  int speed = 1;
  uint32_t soundBits = 7;
  int machine = 1001;
  uint16_t flags = 0;
  int lines = 25;
  std::vector<std::pair<int, int>> events;
  std::vector<Sound> sounds;
  std::vector<int32_t> stopped;  // the ids stopSound was given
};

// A 16-bit picture with an alpha plane, painted pixel by pixel.
inline qSh::qBitmap* paint(short w, short h, std::function<qSh::qColorSpec(int, int)> const& colour) {
  auto* alpha = new qSh::qAlphaMap({w, h}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({w, h}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      qSh::qColorSpec c = colour(x, y);
      reinterpret_cast<uint16_t*>(pixels + y * b->getPitch())[x] = static_cast<uint16_t>(c.getRGB555() & 0x7FFF);
      alpha->getData()[y * w + x] = c.getAlpha();
    }
  b->unlockData();
  return b;
}

inline qSh::qBitmap* solidPicture(short w, short h, uint32_t argb) {
  return paint(w, h, [argb](int, int) { return qSh::qColorSpec(argb); });
}

// Screen tests: the headless display open, the driven clock at 1000 ms, a
// fake client installed; archives are written into the test's folder.
class ScreenTest : public DrivenClockTest {
 public:
  void SetUp() override {
    DrivenClockTest::SetUp();
    reelfaceNS::setScreenClient(&client);
    reelfaceNS::screenOffset() = {0, 0};
  }
  void TearDown() override {
    reelfaceNS::deleteAllReels();
    reelfaceNS::deleteAllSlotSprites();
    reelfaceNS::CIdleDisp::destroy();
    for (auto& a : client.archives) delete a.second;
    client.archives.clear();
    reelfaceNS::setScreenClient(nullptr);
    DrivenClockTest::TearDown();
  }
  // Writes the pictures (each released) as archive id and opens it.
  qSh::qSuitCase* addArchive(int id, std::vector<qSh::qBitmap*> const& pictures) {
    delete client.archives[id];
    client.archives.erase(id);
    std::string path = (userRoot() / ("archive" + std::to_string(id) + "-" + std::to_string(++written_) + ".sui")).string();
    {
      qSh::qSuitCasePacker packer(path.c_str());
      for (qSh::qBitmap* b : pictures) {
        packer.add(b);
        b->release();
      }
      packer.commit();
    }
    return client.archives[id] = new qSh::qSuitCase(path.c_str());
  }
  // Opens the display at a resolution with the screen's black background.
  static void openAt(int rez) { open(rez); }

  FakeClient client;

 private:
  int written_ = 0;
};

// Ends a sprite but keeps its heap block for the next sprite to be built
// in with placement new: the optimised allocator hands a freed block to the
// next allocation of its size at once; here the reuse is certain in every
// build. The sprite built there is deleted as usual.
inline void* endKeepingBlock(reelfaceNS::CSlotSprite* sprite) {
  sprite->~CSlotSprite();
  return sprite;
}

// A layout element with one design point for every variant.
inline LayoutElement element(int16_t id, uint16_t suitcase, int16_t picture, int16_t depth, short x, short y,
                             uint16_t flags) {
  return LayoutElement{static_cast<int16_t>(suitcase), picture, id, depth, x, y, x, y, x, y, flags};
}

}  // namespace screentest

// Client natives called by a script with arbitrary argument words on a live
// headless machine screen. The input is a sequence of calls: a native
// index byte, an argument count byte and that many little-endian words.
// A word whose top byte is 0xFE becomes a reference into the script's
// globals, 0xFD a value an earlier native returned (a handle), 0xFC one of
// the screen objects' ids; any other word is taken as it is, so hostile
// references, forged handles and unknown ids come as well. Nothing may
// crash, leak, hang or touch memory outside the script.
//
// The natives that open dialogs or wait for the player (navigation,
// dialogs and input) are left out: they run the dialogs' own loops; so is
// native 0, which would bind the machine variables to this short-lived script.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clientNatives.h"
#include "clientState.h"
#include "coinShower.h"
#include "fuzzApplication.h"
#include "idleDisp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "reel.h"
#include "scriptAssembler.h"
#include "scriptRuntime.h"
#include "screenClient.h"
#include "slotSprite.h"
#include "translucentLayer.h"

using namespace reelfaceNS;

namespace {

// Every native but those of navigation, dialogs and input.
constexpr std::array<uint8_t, 32> kLeftOut = {25,  27,  29,  30,  31,  36,  39,  52,  53,  54,  58,
                                              75,  80,  102, 103, 132, 144, 145, 155, 158, 159, 160,
                                              166, 167, 197, 215, 231, 234, 238, 239, 240, 241};
constexpr uint32_t kData = 256;
constexpr int16_t kIds[] = {7, 8, 9, 10, 11};

class FuzzScreen : public ScreenClient {
 public:
  qSh::qSuitCase* suitcase(int id, char) override { return id == 5 ? archive : nullptr; }
  qSh::qSuitCase* archive = nullptr;
};

std::vector<uint8_t> const& scriptBytes() {
  static std::vector<uint8_t> bytes = [] {
    std::string text = ".function 0\n    pushfill 64 4 0\n    ret\n.end\n";
    for (uint32_t n = 0; n < kClientNativeSlots; ++n)
      text += ".function " + std::to_string(n + 1) + "\n    call client." + std::to_string(n) + "\n    ret\n.end\n";
    ScriptImage image;
    std::string error;
    if (!assembleScript(text, image, error)) std::abort();
    return writeScriptImage(image);
  }();
  return bytes;
}

FuzzScreen& screen() {
  static FuzzScreen* made = [] {
    qSh::headlessIFace& platform = fuzzApplication::start();
    platform.setCurTime(1000);
    qSh::qDisplay& display = *qSh::qApp::display;
    display.setAppCaps(qSh::qDisplay::rez640x480);
    display.setPreferredMode(qSh::qDisplay::windowed);
    display.setPreferredRez(qSh::qDisplay::rez640x480);
    display.openDisplay();
    std::string path = std::string(std::getenv("KESTOVAR_USER_ROOT")) + "-pictures.sui";
    {
      qSh::qSuitCasePacker packer(path.c_str());
      for (short side : {20, 30, 8}) {
        qSh::qBitmap* b = qSh::qBitmap::create({side, short(side / 2)}, qSh::qColorSpec(0xFF3060C0),
                                               qSh::qBitmap::pf16Bit, nullptr);
        packer.add(b);
        b->release();
      }
      packer.commit();
    }
    auto* s = new FuzzScreen;
    s->archive = new qSh::qSuitCase(path.c_str());
    return s;
  }();
  return *made;
}

bool leftOut(uint8_t index) {
  return std::find(kLeftOut.begin(), kLeftOut.end(), index) != kLeftOut.end();
}

void tick() {
  auto& platform = qSh::headlessIFace::running();
  platform.advanceTime(40);
  platform.postMessage([] {});
  qSh::qApp::app->handleEvent();
  if (qSh::qApp::display->updateNeeded()) qSh::qApp::display->update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScreen& fuzzScreen = screen();
  setScreenClient(&fuzzScreen);
  resetClientModule();
  for (int i = 0; i < 5; ++i) {
    LayoutElement e{5, -1, kIds[i], int16_t(10 + i), short(40 * i), short(30 * i), short(40 * i), short(30 * i),
                    short(40 * i), short(30 * i), uint16_t(i == 4 ? 0x20 : 1)};
    (new CSlotSprite(e, nullptr))->setSource(5, int16_t(i % 3), nullptr, false);
  }
  {
    ScriptRuntime runtime;
    runtime.setTraceSink([](std::string const&) {});
    installClientNatives(runtime);
    if (!runtime.loadScript(scriptBytes())) std::abort();
    std::vector<uint32_t> results = {0};
    for (size_t at = 0, calls = 0; at + 2 <= size && calls < 64; ++calls) {
      uint8_t index = uint8_t(data[at] % kClientNativeSlots), count = data[at + 1] % 16;
      at += 2;
      for (uint32_t w = 1; w <= count; ++w) {
        uint32_t word = 0;
        size_t take = std::min<size_t>(4, size - at);
        std::memcpy(&word, data + at, take);
        at += take;
        switch (word >> 24) {
          case 0xFE: word = kData + (word & 0xFF); break;
          case 0xFD: word = results[(word & 0xFFFF) % results.size()]; break;
          case 0xFC: word = uint32_t(kIds[(word & 0xFF) % 5]); break;
          default: break;
        }
        runtime.setArg(w, word);
      }
      runtime.setArg(ScriptRuntime::kCountWord, count);
      if (index == 0 || leftOut(index)) continue;
      runtime.rtStartFunction(index + 1u);
      results.push_back(runtime.arg(ScriptRuntime::kCountWord));
      if (calls % 8 == 7) tick();
    }
    tick();
    spriteFader::stopCurrent();
    deleteCoinShower();
    resetNativeRegistries();
    runtime.rtUnloadAll();
  }
  deleteAllReels();
  deleteAllSlotSprites();
  resetClientModule();
  return 0;
}

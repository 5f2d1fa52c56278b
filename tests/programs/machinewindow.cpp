// The game client in the real SDL2 window, for the window tests: opens a
// 640x480 window, runs the client against a game server the program
// speaks for, which lays out one machine with one button, and writes what
// happens to stdout, one line each, flushed at once:
//   ready X Y                 the window's client area is at X,Y
//   button ID X Y W H         the machine's button stands there on the display, enabled
//   script event 3 ID         the machine's script ran its function for the button
// It ends after the script's event, when the window is closed, or after
// --seconds (60). The user folder is --user-root.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "clientState.h"
#include "fakeServer.h"
#include "gameInfo.h"
#include "programWindow.h"
#include "qBitmap.h"
#include "qError.h"
#include "qEvent.h"
#include "qSuitCase.h"
#include "scriptAssembler.h"
#include "scriptRuntime.h"
#include "slotClient.h"
#include "slotSprite.h"

using namespace qSh;
using namespace reelfaceNS;

extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n";
}

namespace {

constexpr int16_t kButton = 500;
constexpr uint32_t kCounter = 800;  // the script's count of button events, in its globals
// The script enables the button when it starts (native 86); the button's
// release runs function 1, which counts it.
constexpr char kScript[] = R"(
.bind 3 500 1
.function 0
    pushfill 136 4 0
    pushfill 1 4 0
    call client.0
    mov u32 [arg:1], u32 1
    mov u32 [arg:2], u32 500
    mov u32 [arg:63], u32 2
    call client.86
    ret
.end
.function 1
    inc u32 [g:800]
    ret
.end
)";

void say(char const* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void installMachine(std::filesystem::path const& root) {
  auto folder = root / ".local/share/Kestovar/reeldata/reels1";
  std::filesystem::create_directories(folder);
  ScriptImage image;
  std::string error;
  if (!assembleScript(kScript, image, error)) throw std::runtime_error(error);
  auto bytes = writeScriptImage(image);
  std::ofstream(folder / "n1001.qcb", std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
  qSuitCasePacker art((folder / "n10016.sui").c_str());
  for (uint32_t colour : {0xFFD4A020u, 0xFF806010u}) {  // the button, and the button pressed
    qBitmap* picture = qBitmap::create(qSize<short>(120, 60), qColorSpec(colour), qBitmap::pf16Bit, nullptr);
    art.add(picture);
    picture->release();
  }
  art.commit();
}

// The server's side: catalogue and state once connected, the layout once
// the client chooses the machine.
class Server : public qTimer {
 public:
  Server() : qTimer(20, true, nullptr) {}
  void timerPopped(uint32_t) override {
    if (server.peer && !opened_) {
      opened_ = true;
      MachineGroupEntry group{"N1001", "reels1", 0, 0};
      MachineCatalogEntry entry{1001, "N1001", "Button", 0, 1, &group};
      server.send(msgid::SlotsCatalog, SlotsCatalog{1, &entry});
      SlotsPlayerState state{};
      state.fieldMask = 0x4000FFFF;
      state.lastMachineId = 1001;
      state.credits = 10;
      state.coinValue = 1;
      state.bankrollLow = 1000;
      state.text1 = state.text2 = "";
      server.send(msgid::SlotsPlayerState, state);
    }
    if (!laidOut_ && server.last<SlotsSelectMachine>(msgid::SlotsSelectMachine)) {
      laidOut_ = true;
      ButtonElement button{};
      button.head = {1, 0, kButton, 10, 260, 200, 340, 260, 452, 354, 0x20};
      button.pressedPicture = 1;
      button.disabledPicture = -1;
      MachineLayout layout{};
      layout.machineId = 1001;
      layout.countB = 1;
      layout.listB = &button;
      server.send(msgid::SlotsMachineLayout, layout);
    }
    // Said once the script has enabled it, so a click on it from then on counts.
    if (CSlotSprite* sprite = findSlotSprite(kButton); sprite && sprite->isEnabled() && !shown_) {
      shown_ = true;
      qRect<short> bounds = sprite->getBounds();
      std::printf("button %d %d %d %d %d\n", kButton, bounds.left(), bounds.top(), bounds.width(), bounds.height());
      std::fflush(stdout);
    }
    ClientModule& m = clientModule();
    DataBlock const* globals = m.script ? m.script->globalBlock() : nullptr;
    if (globals && globals->size > kCounter && globals->bytes[kCounter] != 0) {
      std::printf("script event 3 %d\n", kButton);
      std::fflush(stdout);
      qApp::app->shutdown(0);
    }
  }

  FakeServer server;

 private:
  bool opened_ = false, laidOut_ = false, shown_ = false;
};

struct Lobby : lobbyClientNS::gameClientListener {
  void onGameClosed(gameClient*) override { say("game closed"); }
  void onReconnect() override {}
};

class CloseWatch : public qEvHandler {
 public:
  CloseWatch() { qEvent::addHandler(*this); }
  ~CloseWatch() override { qEvent::remHandler(*this, true); }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::closeRequested) qApp::app->shutdown(0);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  char const* root = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--user-root")) root = argv[i + 1];
  }
  if (!root) {
    std::fprintf(stderr, "usage: machinewindow --user-root DIR [--seconds N]\n");
    return 2;
  }
  ::setenv("KESTOVAR_USER_ROOT", root, 1);
  qModule* program = nullptr;
  try {
    qDisplay& display = programWindow::open(program);
    installMachine(root);
    display.setBgColor(qColorSpec(0xFF102030));
    qModule* wirlo = qModule::load("wirlo");
    {
      CloseWatch close;
      Lobby lobby;
      auto* server = new Server;
      gameInfo info;
      info.netModule = wirlo;
      info.userName = "player";
      info.password = "";
      info.serverName = "fakehost";
      gameClient* client = gameEntryPoint(&info, &lobby);
      display.update();
      qApp::app->handleEvent();
      qPoint<short> at = display.getPosition();
      std::printf("ready %d %d\n", at.x(), at.y());
      std::fflush(stdout);
      auto* limit = new programWindow::TimeLimit(uint32_t(seconds) * 1000u);
      while (qApp::app->handleEvent()) {
      }
      limit->cancel();
      if (clientModule().client) delete client;
      gameCleanupEntry();
      server->cancel();
    }
    if (wirlo) wirlo->release();
    programWindow::close(program);
  } catch (qError const& error) {
    std::fprintf(stderr, "machinewindow: %s\n", error.getMessage());
    return 1;
  } catch (std::exception const& error) {
    std::fprintf(stderr, "machinewindow: %s\n", error.what());
    return 1;
  }
  return qApp::getExitValue();
}

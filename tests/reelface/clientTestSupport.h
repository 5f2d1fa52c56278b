#pragma once
// The game client on the headless application: a user folder of its own
// per test, machines installed into it from small fixtures, and a clock
// the test drives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "../reelhost/testFolder.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qModule.h"
#include "qTimer.h"
#include "qSuitCase.h"
#include "scriptTestSupport.h"

namespace reelfaceNS {

class ClientApp {
 public:
  ClientApp() {
    ::setenv("KESTOVAR_USER_ROOT", folder.path().c_str(), 1);
    qSh::qApp::internalInitQShell();
    program_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(program_, false);
    // An idle procedure keeps a pump step from waiting for the platform.
    qSh::qApp::app->addIdleProc(&busy_);
    platform().setCurTime(1000);
  }
  ~ClientApp() {
    qSh::qApp::app->removeIdle(&busy_);
    qSh::qApp::app->internalTerminate();
    program_->release();
    endTestApplication();
  }
  ClientApp(ClientApp const&) = delete;
  ClientApp& operator=(ClientApp const&) = delete;

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
  // Moves the clock on by ms, a millisecond at a time, running what comes due.
  static void advance(uint32_t ms) {
    for (uint32_t done = 0; done < ms; ++done) {
      platform().advanceTime(1);
      qSh::qApp::app->handleEvent();
    }
  }

  // The user's machine data: <user root>/.local/share/Kestovar/reeldata.
  std::filesystem::path userData() const { return folder.path() / ".local/share/Kestovar/reeldata"; }
  std::filesystem::path prefs() const { return folder.path() / ".config/Kestovar"; }

  // An archive of count pictures of the given size.
  static void writeArchive(std::filesystem::path const& path, int count = 1, short width = 4, short height = 4) {
    std::filesystem::create_directories(path.parent_path());
    qSh::qSuitCasePacker packer(path.c_str());
    for (int i = 0; i < count; ++i) {
      qSh::qBitmap* picture = qSh::qBitmap::create(qSh::qSize<short>(width, height), qSh::qColorSpec(0, 128, 255, 255),
                                                   qSh::qBitmap::pf16Bit, nullptr);
      packer.add(picture);
      picture->release();
    }
    packer.commit();
  }
  static void writeFile(std::filesystem::path const& path, std::string const& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A machine in the user's data: its script and its art in the letters.
  void installMachine(std::string const& group, std::string const& code, std::string const& letters,
                      std::vector<uint8_t> const& script) {
    auto folderPath = userData() / group;
    writeFile(folderPath / (code + ".qcb"), std::string(script.begin(), script.end()));
    for (char letter : letters) writeArchive(folderPath / (code + letter + ".sui"));
  }

  TestFolder folder;

 private:
  struct Busy : qSh::qCycleKiller {
    void onIdle() override {}
  } busy_;
  qSh::qModule* program_ = nullptr;
};

}  // namespace reelfaceNS

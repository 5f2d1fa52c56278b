#pragma once
// The lobby's tests run on the headless application, in a fresh folder
// that stands in for the home folder (each test runs in its own process).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "headlessIFace.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "qModule.h"

class LobbyAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lobby-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    qSh::qApp::internalInitQShell();
    programModule_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(programModule_, false);
  }
  void TearDown() override {
    if (qSh::qApp::app) {
      qSh::qApp::app->internalTerminate();
      programModule_->release();
      qSh::qApp::internalTermQShell();
    }
    std::error_code ignored;
    std::filesystem::remove_all(userRoot_, ignored);
  }
  static qSh::headlessIFace& platform() { return static_cast<qSh::headlessIFace&>(*qSh::qApp::sys); }
  static std::filesystem::path prefsFolder() {
    qSh::qApp& app = *qSh::qApp::app;
    return app.getFileSystem().toNativePath(app.getPrefsDir().getFullPath());
  }

  std::filesystem::path userRoot_;
  qSh::qModule* programModule_ = nullptr;
};

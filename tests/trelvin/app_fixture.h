#pragma once
// A complete application on the headless platform, made afresh for a test.
// Its preference and support folders lie in a fresh temporary folder,
// removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "headlessIFace.h"
#include "qApp.h"
#include "qModule.h"

// Deletes the test's application object as the end of its process would.
// The framework makes one application object per process and refuses a
// second; ctest runs each test in its own process, but a test program run
// by hand runs many tests in one, and each of them wants its own.
inline void endTestApplication() {
  qSh::qApp::internalTermQShell();
  qSh::qApp::created = false;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "trelvin-XXXXXX").string();
    userRoot_ = ::mkdtemp(pattern.data());
    ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
    qSh::qApp::internalInitQShell();
    programModule_ = qSh::qModule::createForProgram();
    qSh::qApp::app->internalSetAppModule(programModule_, consoleProgram_);
  }
  void TearDown() override {
    qSh::qApp::app->internalTerminate();
    programModule_->release();
    endTestApplication();
    std::error_code ignored;
    std::filesystem::remove_all(userRoot_, ignored);
  }
  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
  static qSh::qApp& app() { return *qSh::qApp::app; }
  // The root that stands in for the home folder.
  std::filesystem::path const& userRoot() const { return userRoot_; }
  // The framework's preference and support folders below that root.
  std::filesystem::path prefs() const { return userRoot_ / ".config" / "Kestovar"; }
  std::filesystem::path support() const { return userRoot_ / ".local" / "share" / "Kestovar"; }

  // Set before SetUp to start a console program, which gets no window.
  bool consoleProgram_ = false;

 private:
  std::filesystem::path userRoot_;
  qSh::qModule* programModule_ = nullptr;
};

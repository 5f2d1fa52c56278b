#pragma once
// A complete application on the headless platform, made afresh for a test
// (each test runs in its own process).

#include <gtest/gtest.h>

#include "headlessIFace.h"
#include "qApp.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, false);
  }
  void TearDown() override {
    qSh::qApp::app->internalTerminate();
    qSh::qApp::internalTermQShell();
  }
  static qSh::headlessIFace& platform() { return static_cast<qSh::headlessIFace&>(*qSh::qApp::sys); }
  static qSh::qApp& app() { return *qSh::qApp::app; }
};

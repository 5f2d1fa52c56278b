#pragma once
// The headless application for tests that read and write files through the
// framework without running a server.

#include "app_fixture.h"
#include "headlessIFace.h"
#include "qApp.h"

class AppScope {
 public:
  AppScope() {
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, false);
  }
  ~AppScope() {
    qSh::qApp::app->internalTerminate();
    endTestApplication();
  }
  AppScope(AppScope const&) = delete;
  AppScope& operator=(AppScope const&) = delete;

  static qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }
};

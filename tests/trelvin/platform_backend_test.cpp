// Which platform backend a run gets, and that only a run with a display
// loads SDL2 and the libraries behind it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "app_fixture.h"
#include "headlessIFace.h"
#include "ownProcesses.h"
#include "qApp.h"
#include "sysIFace.h"
#include "xvfb_server.h"

// These cases choose the platform as a program starting does, once.
CASES_IN_OWN_PROCESSES(PlatformBackend);

namespace platform_backend_test {

using namespace qSh;

namespace {

bool mapped(char const* library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(AppTest, HeadlessRunNeverLoadsSdl) {
  ASSERT_NE(dynamic_cast<headlessIFace*>(qApp::sys), nullptr);
  EXPECT_FALSE(mapped("libSDL2"));
  EXPECT_FALSE(mapped("trelvinsdl.so"));
}

TEST(PlatformBackend, ADisplayLoadsTheSdlModule) {
  START_XVFB_OR_SKIP(xserver);
  ::unsetenv("KESTOVAR_BACKEND");
  EXPECT_FALSE(mapped("libSDL2"));
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  EXPECT_EQ(dynamic_cast<headlessIFace*>(qApp::sys), nullptr);
  EXPECT_TRUE(mapped("trelvinsdl.so"));
  EXPECT_TRUE(mapped("libSDL2"));
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

TEST(PlatformBackend, ANamedDisplayThatCannotBeReachedFallsBackToHeadless) {
  ::unsetenv("KESTOVAR_BACKEND");
  ::setenv("DISPLAY", ":9999", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  EXPECT_NE(dynamic_cast<headlessIFace*>(qApp::sys), nullptr);
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

}  // namespace platform_backend_test

// Which platform backend a run gets, and that only a run with a display
// loads SDL2 and the libraries behind it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "app_fixture.h"
#include "headlessDisplay.h"
#include "headlessIFace.h"
#include "ownProcesses.h"
#include "qApp.h"
#include "qError.h"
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

// A run whose named display cannot be reached is not moved to the headless
// backend, where no one would see it: the start fails, naming the display.
TEST(PlatformBackend, ANamedDisplayThatCannotBeReachedIsAnErrorNamingIt) {
  ::unsetenv("KESTOVAR_BACKEND");
  ::setenv("DISPLAY", ":9999", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  qApp::internalInitQShell();
  try {
    qApp::app->internalSetAppModule(nullptr, false);
    ADD_FAILURE() << "the run started on the " << (dynamic_cast<headlessIFace*>(qApp::sys) ? "headless" : "window")
                  << " backend";
  } catch (qShellError const& error) {
    EXPECT_EQ(std::string(error.getMessage()).rfind("cannot open the display \":9999\": ", 0), 0u) << error.getMessage();
    EXPECT_EQ(qApp::sys, nullptr);
  }
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

// A program that drives the headless platform is told when its run has
// another backend, instead of driving that one as if it were headless.
TEST(PlatformBackend, TheHeadlessPlatformIsNotHandedToARunOnAWindow) {
  START_XVFB_OR_SKIP(xserver);
  ::unsetenv("KESTOVAR_BACKEND");
  EXPECT_THROW(headlessIFace::running(), std::logic_error) << "no application";
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, true);
  EXPECT_THROW(headlessIFace::running(), std::logic_error) << "a window's backend";
  EXPECT_THROW(headlessDisplay::running(), std::logic_error) << "a window's display";
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

// Whatever display the environment names.
TEST(PlatformBackend, AProgramThatChoosesTheHeadlessPlatformGetsIt) {
  ::unsetenv("KESTOVAR_BACKEND");
  ::setenv("DISPLAY", ":9999", 1);
  headlessIFace::choose();
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, true);
  EXPECT_EQ(&headlessIFace::running(), qApp::sys);
  EXPECT_EQ(&headlessDisplay::running(), qApp::display);
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

}  // namespace platform_backend_test

// The smallest headless tool: starts the framework as every command-line
// tool does, without a display, and ends it again.
#include <cstdlib>

#include "qApp.h"

int main() {
  ::setenv("KESTOVAR_BACKEND", "headless", 1);
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, true);
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return 0;
}

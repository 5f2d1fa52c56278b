// The smallest headless tool: starts the framework as every command-line
// tool does, without a display, and ends it again.
#include <cstdlib>

#include "headlessIFace.h"
#include "qApp.h"

int main() {
  qSh::headlessIFace::choose();
  qSh::qApp::internalInitQShell();
  qSh::qApp::app->internalSetAppModule(nullptr, true);
  qSh::qApp::app->internalTerminate();
  qSh::qApp::internalTermQShell();
  return 0;
}

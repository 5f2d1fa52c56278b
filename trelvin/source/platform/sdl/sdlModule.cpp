// The SDL2 backend module's one entry point.

#include "platform/platformModule.h"
#include "qApp.h"
#include "qError.h"
#include "sdlIFace.h"

extern "C" __attribute__((visibility("default"))) qSh::sysIFace* platformEntryPoint() {
  try {
    return new qSh::sdlIFace;
  } catch (qSh::qError const& error) {
    if (qSh::qApp::app) qSh::qApp::app->writeLog("SDL platform not started: %s", error.getMessage());
    return nullptr;
  }
}

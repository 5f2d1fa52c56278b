/*
 * Gives the file classes access to the application's shared objects through free functions. Most
 * turn a missing object into a qShellError, so callers can use the returned references without a
 * test; prefsDirIfSet and lineEnd answer with a fallback.
 */
#include "fileLayer.h"

#include "qApp.h"
#include "qError.h"
#include "sysIFace.h"

namespace qSh {

namespace {

qApp& application() {
  if (!qApp::app) throw qShellError("No application!", 0, "source\\qFile", __LINE__, true);
  return *qApp::app;
}

}  // namespace

qFileSystem& fileLayer::fileSystem() {
  if (!qApp::fileSystem) throw qShellError("No file system!", 0, "source\\qFile", __LINE__, true);
  return *qApp::fileSystem;
}

qDir const& fileLayer::prefsDir() { return application().getPrefsDir(); }

qDir const& fileLayer::appDir() { return application().getAppDir(); }

std::vector<qDir*> const& fileLayer::searchPath() { return application().getAppSearchPath(); }

// getPrefsDir throws while no directory is set; the catch turns that into null.
qDir const* fileLayer::prefsDirIfSet() {
  try {
    return qApp::app ? &qApp::app->getPrefsDir() : nullptr;
  } catch (qError const&) {
    return nullptr;
  }
}

char const* fileLayer::lineEnd() { return qApp::sys ? qApp::sys->stdEOL() : "\n"; }

}  // namespace qSh

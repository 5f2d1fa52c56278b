/*
 * Keeps a registry of live modules and finds them by name regardless of case; load adds a use to a
 * registered module or opens a new one, and the last release tears it down.
 */
#include "qModule.h"

#include <strings.h>

#include <algorithm>

#include "qError.h"
#include "sysModule.h"

namespace qSh {

// A local static, so that the list exists as soon as the first module registers, even during
// static initialization.
std::list<qModule*>& qModule::myModules() {
  static std::list<qModule*> modules;
  return modules;
}

qModule::qModule() {
  setInternalType(itModule);
  myModules().push_back(this);
}

qModule::~qModule() { myModules().remove(this); }

namespace {

qModule* findRegistered(char const* name) {
  for (qModule* module : qModule::myModules())
    if (::strcasecmp(module->getPlainName(), name) == 0) return module;
  return nullptr;
}

}  // namespace

qModule* qModule::load(char const* name) {
  if (!name) return nullptr;
  if (qModule* module = findRegistered(name)) {
    module->use();
    return module;
  }
  try {
    qModule* module = sysModule::open(name);
    module->unloadOnRelease_ = true;
    return module;
  } catch (qError const&) {
    return nullptr;
  }
}

bool qModule::exists(char const* name) {
  if (!name) return false;
  return findRegistered(name) || sysModule::fileExists(name);
}

int qModule::release() {
  int count = --refCount_;
  if (count > 0) return count;
  try {
    // The module's objects go first, while the code their destructors may need is still loaded.
    qThing::deleteAll(this);
  } catch (...) {
    // The module goes away whatever its objects did on the way out.
  }
  if (unloadOnRelease_) unload();
  delete this;
  return count;
}

}  // namespace qSh

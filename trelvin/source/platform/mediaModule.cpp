/*
 * Loads the media module inside a static initialiser, which runs once even with several threads,
 * so a failure stays null without another attempt.
 */
#include "platform/mediaModule.h"

#include "qModule.h"

namespace qSh {

mediaCalls const* mediaLibraries() {
  static mediaCalls const* const calls = [] () -> mediaCalls const* {
    qModule* module = qModule::load(kMediaModule);
    if (!module) return nullptr;
    auto entry = reinterpret_cast<mediaEntry>(module->getEntryPoint(kMediaEntry));
    return entry ? entry() : nullptr;
  }();
  return calls;
}

}  // namespace qSh

#include "NetState.h"

#include <algorithm>
#include <strings.h>

#include "qModule.h"

namespace wirlo {

NetState& net() {
  // Never destroyed: connections deleted late in process exit still find it.
  static NetState* state = new NetState;
  return *state;
}

bool isLive(Connection_SA const* conn) {
  return net().liveConnections.contains(const_cast<Connection_SA*>(conn));
}

Connection_SA* findListener(std::string const& name) {
  for (ListenerEntry const& entry : net().listeners) {
    if (entry.name == name) return entry.conn;
  }
  return nullptr;
}

ServerModule* findServerModule(std::string const& name) {
  auto& modules = net().loadedServerModules;
  auto exact = std::find_if(modules.begin(), modules.end(),
                            [&](ServerModule const& m) { return m.name == name; });
  if (exact != modules.end()) return &*exact;
  ServerModule* found = nullptr;
  for (ServerModule& module : modules) {
    if (strcasecmp(module.name.c_str(), name.c_str()) != 0) continue;
    if (found) return nullptr;  // two spellings: the report cannot say which
    found = &module;
  }
  return found;
}

void endServerModule(qSh::qModule* module) {
  if (auto cleanup = reinterpret_cast<ServerCleanupEntryFn>(module->getEntryPoint("serverCleanupEntry"))) {
    CallOutScope scope;  // later unload requests wait for this call to return
    cleanup();
  }
  module->release();
}

bool isPlainModuleName(std::string const& name) {
  return !name.empty() && name.find_first_of("/\\.") == std::string::npos;
}

void unloadRequestedModules() {
  NetState& state = net();
  for (;;) {
    if (state.callOutDepth > 0 || state.cleaningUp) return;
    auto& modules = state.loadedServerModules;
    auto marked = std::find_if(modules.begin(), modules.end(),
                               [](ServerModule const& m) { return m.unloadRequested; });
    if (marked == modules.end()) return;
    qSh::qModule* module = marked->module;
    modules.erase(marked);
    endServerModule(module);
  }
}

void Inbox::append(std::string bytes, uint32_t due) { queued_.push_back({std::move(bytes), due}); }

bool Inbox::firstDue(uint32_t& due) const {
  if (taken_ == queued_.size()) return false;
  due = queued_[taken_].due;
  return true;
}

bool Inbox::takeFirst(std::string& bytes) {
  if (taken_ == queued_.size()) return false;
  bytes = std::move(queued_[taken_++].bytes);
  // Delivered messages leave the storage once they are half of it, so that
  // a connection that is never drained does not keep them all.
  if (taken_ == queued_.size() || (taken_ >= 64 && 2 * taken_ >= queued_.size())) {
    queued_.erase(queued_.begin(), queued_.begin() + std::ptrdiff_t(taken_));
    taken_ = 0;
  }
  return true;
}

void Inbox::clear() {
  queued_.clear();
  taken_ = 0;
}

}  // namespace wirlo

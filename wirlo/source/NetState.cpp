#include "NetState.h"

#include <algorithm>

#include "codecRuntime.h"
#include "qModule.h"

namespace wirlo {

NetState& net() {
  // Never destroyed: connections deleted late in process exit still find it.
  static NetState* state = new NetState;
  return *state;
}

bool isLive(Connection_SA const* conn) {
  return net().liveSet.count(conn) != 0;
}

Connection_SA* findListener(std::string const& name) {
  for (RegistryEntry const& entry : net().listenerRegistry) {
    if (!entry.name.empty() && entry.name == name) return entry.conn;
  }
  return nullptr;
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
    if (auto cleanup = reinterpret_cast<ServerCleanupEntryFn>(
            module->getEntryPoint("serverCleanupEntry"))) {
      CallOutScope scope;  // later requests wait for this call to return
      cleanup();
    }
    module->release();
  }
}

void PendingQueue::append(Connection_SA* target, std::string* bytes, uint32_t due) {
  byTarget_[target].push_back({bytes, due});
  ++size_;
}

PendingMessage const* PendingQueue::first(Connection_SA* target) const {
  auto found = byTarget_.find(target);
  return found == byTarget_.end() ? nullptr : &found->second.front();
}

std::string* PendingQueue::takeFirst(Connection_SA* target) {
  auto found = byTarget_.find(target);
  if (found == byTarget_.end()) return nullptr;
  std::string* bytes = found->second.front().bytes;
  found->second.pop_front();
  if (found->second.empty()) byTarget_.erase(found);
  --size_;
  return bytes;
}

void PendingQueue::dropAll(Connection_SA* target) {
  auto found = byTarget_.find(target);
  if (found == byTarget_.end()) return;
  for (PendingMessage const& message : found->second) codecFreeString(message.bytes);
  size_ -= found->second.size();
  byTarget_.erase(found);
}

void PendingQueue::clear() {
  for (auto& [target, messages] : byTarget_) {
    for (PendingMessage const& message : messages) codecFreeString(message.bytes);
  }
  byTarget_.clear();
  size_ = 0;
}

std::size_t PendingQueue::size() const { return size_; }

}  // namespace wirlo

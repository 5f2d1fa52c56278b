#include "NetState.h"

#include <algorithm>
#include <strings.h>

#include "codecRuntime.h"
#include "qModule.h"

namespace wirlo {

NetState& net() {
  // Never destroyed: connections deleted late in process exit still find it.
  static NetState* state = new NetState;
  return *state;
}

bool isLive(Connection_SA const* conn) {
  return net().liveConnections.count(const_cast<Connection_SA*>(conn)) != 0;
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

void AcceptedConnections::add(Connection_SA* owner, Connection_SA* accepted, uint64_t serial) {
  byOwner_[owner].emplace(serial, accepted);
  ownerOf_[accepted] = {owner, serial};
}

void AcceptedConnections::detach(Connection_SA* accepted) {
  auto found = ownerOf_.find(accepted);
  if (found == ownerOf_.end()) return;
  auto owned = byOwner_.find(found->second.conn);
  owned->second.erase(found->second.serial);
  if (owned->second.empty()) byOwner_.erase(owned);
  ownerOf_.erase(found);
}

Connection_SA* AcceptedConnections::firstOf(Connection_SA* owner) const {
  auto owned = byOwner_.find(owner);
  return owned == byOwner_.end() ? nullptr : owned->second.begin()->second;
}

void AcceptedConnections::clear() {
  byOwner_.clear();
  ownerOf_.clear();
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

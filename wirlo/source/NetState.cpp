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
  return net().liveConnections.contains(conn);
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

// Fibonacci hashing of the address: the low bits of a heap address say
// little, its middle bits spread over the whole table.
std::size_t ConnectionSet::home(Connection_SA const* conn) const {
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(conn));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

// At most half full, so that a search meets an empty slot soon.
void ConnectionSet::insert(Connection_SA* conn) {
  if (contains(conn)) return;
  if (2 * (count_ + 1) > slots_.size()) grow();
  std::size_t at = home(conn);
  while (slots_[at]) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = conn;
  ++count_;
}

bool ConnectionSet::contains(Connection_SA const* conn) const {
  if (slots_.empty() || !conn) return false;
  for (std::size_t at = home(conn);; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at] == conn) return true;
    if (!slots_[at]) return false;
  }
}

// Linear probing without markers: the entries after the freed slot that
// could live in it move back, so that every search still stops at the
// first empty slot.
void ConnectionSet::erase(Connection_SA* conn) {
  if (!contains(conn)) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = home(conn);
  while (slots_[hole] != conn) hole = (hole + 1) & mask;
  for (std::size_t at = (hole + 1) & mask; slots_[at]; at = (at + 1) & mask) {
    // Moves when its home is not strictly between the hole and its slot.
    const std::size_t fromHome = (at - home(slots_[at])) & mask;
    if (fromHome >= ((at - hole) & mask)) {
      slots_[hole] = slots_[at];
      hole = at;
    }
  }
  slots_[hole] = nullptr;
  --count_;
}

void ConnectionSet::clear() {
  slots_.clear();
  count_ = 0;
}

std::vector<Connection_SA*> ConnectionSet::members() const {
  std::vector<Connection_SA*> live;
  live.reserve(count_);
  for (Connection_SA* conn : slots_) {
    if (conn) live.push_back(conn);
  }
  return live;
}

void ConnectionSet::grow() {
  std::vector<Connection_SA*> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), nullptr);
  count_ = 0;
  for (Connection_SA* conn : old) {
    if (conn) insert(conn);
  }
}

void Inbox::append(std::string* bytes, uint32_t due) { queued_.push_back({bytes, due}); }

bool Inbox::firstDue(uint32_t& due) const {
  if (taken_ == queued_.size()) return false;
  due = queued_[taken_].due;
  return true;
}

std::string* Inbox::takeFirst() {
  if (taken_ == queued_.size()) return nullptr;
  std::string* bytes = queued_[taken_++].bytes;
  // Delivered messages leave the storage once they are half of it, so that
  // a connection that is never drained does not keep them all.
  if (taken_ == queued_.size() || (taken_ >= 64 && 2 * taken_ >= queued_.size())) {
    queued_.erase(queued_.begin(), queued_.begin() + std::ptrdiff_t(taken_));
    taken_ = 0;
  }
  return bytes;
}

void Inbox::clear() {
  for (std::size_t i = taken_; i < queued_.size(); ++i) codecFreeString(queued_[i].bytes);
  queued_.clear();
  taken_ = 0;
}

}  // namespace wirlo

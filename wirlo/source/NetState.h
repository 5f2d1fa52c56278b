#pragma once
// The library's process-wide state and the helpers that walk it. Everything
// runs on the user-interface thread; nothing here is locked.

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Connection_SA.h"
#include "qFlatMap.h"

namespace qSh {
class qModule;
}

namespace wirlo {

// A connection listening under a name.
struct ListenerEntry {
  Connection_SA* conn;
  std::string name;
};

// The live connections: finding, adding or removing a connection reads
// one or two neighbouring slots whatever the count. A connection that is
// gone is found nowhere, so a pointer kept after its connection was
// destroyed can be checked safely.
using ConnectionSet = qSh::flatSet<Connection_SA*>;

// A server module that connect loaded; each entry holds one reference.
struct ServerModule {
  qSh::qModule* module;
  std::string name;            // the name the client connected to
  bool unloadRequested = false;  // its server reported its last client gone
};

struct NetState {
  ConnectionSet liveConnections;
  std::vector<ListenerEntry> listeners;
  std::vector<ServerModule> loadedServerModules;
  bool cleaningUp = false;
  int notificationDepth = 0;  // disconnect notifications now on the stack
  int callOutDepth = 0;       // calls into listener or module code now on the stack
  uint64_t lastSerial = 0;
};

NetState& net();

bool isLive(Connection_SA const* conn);
Connection_SA* findListener(std::string const& name);
// The loaded server module a server's report names: the one recorded under
// exactly that name, else the only one whose name matches ignoring case.
ServerModule* findServerModule(std::string const& name);
// Calls the module's clean-up for one entry and drops one reference.
void endServerModule(qSh::qModule* module);
// True for a name a module may be loaded by: no folder, no "..", no extension.
bool isPlainModuleName(std::string const& name);

// Unloads the modules whose servers reported their last client gone. It
// waits while any listener or module code is still on the call stack, so a
// module is never unloaded under its own feet.
void unloadRequestedModules();

class CallOutScope {
 public:
  CallOutScope() { ++net().callOutDepth; }
  ~CallOutScope() { --net().callOutDepth; }
  CallOutScope(CallOutScope const&) = delete;
  CallOutScope& operator=(CallOutScope const&) = delete;
};

// Marks the time a disconnect notification runs: only then may a server
// report that its last client has gone.
class NotificationScope {
 public:
  NotificationScope() { ++net().notificationDepth; }
  ~NotificationScope() { --net().notificationDepth; }
  NotificationScope(NotificationScope const&) = delete;
  NotificationScope& operator=(NotificationScope const&) = delete;
};

// Runs a call into listener or module code, then any unload that had to
// wait for that code to leave the stack.
template <typename Call>
auto callOut(Call&& call) {
  if constexpr (std::is_void_v<decltype(call())>) {
    {
      CallOutScope scope;
      call();
    }
    unloadRequestedModules();
  } else {
    auto result = [&] {
      CallOutScope scope;
      return call();
    }();
    unloadRequestedModules();
    return result;
  }
}

}  // namespace wirlo

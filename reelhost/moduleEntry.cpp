// The module's two exports: the networking library calls serverEntryPoint
// when a client connects to the server's name and nobody listens under it,
// and serverCleanupEntry before it unloads the module.

#include <exception>

#include "Connection3.h"
#include "qError.h"
#include "server.h"
#include "serverLog.h"

namespace {

int entryCount = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) void serverEntryPoint(ServerEntryBlock*) {
  using reelhostNS::theServer;
  if (!theServer) {
    entryCount = 0;
    try {
      new reelhostNS::Server(reelhostNS::moduleServerOptions());
    } catch (qSh::qError const& error) {
      VurozirIvo::serverLog("%s", error.errorText("Failed to create a server object - ", true, true).c_str());
    } catch (...) {
      VurozirIvo::serverLog("Failed to create a Server object.\n");
    }
    if (!theServer) return;
  }
  ++entryCount;
}

extern "C" __attribute__((visibility("default"))) void serverCleanupEntry() {
  --entryCount;
  delete reelhostNS::theServer;
}

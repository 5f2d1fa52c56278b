// The module's two exports: the networking library calls serverEntryPoint
// when a client connects to the lobby server's name and nobody listens
// under it, and serverCleanupEntry before it unloads the module.

#include <strings.h>

#include "Connection3.h"
#include "qError.h"
#include "server.h"
#include "serverLog.h"

namespace {

int entryCount = 0;

void applyEntryRecord(ServerEntryBlock const* block) {
  if (!block || block->flag != 0 || !block->name) return;
  hallhostNS::module().nameOverride = block->name;
  if (strcasecmp(block->name, "hallhostWC") == 0) hallhostNS::module().definitionFiles.setPrefix("wcaddon3");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void serverEntryPoint(ServerEntryBlock* block) {
  using hallhostNS::theServer;
  using VurozirIvo::serverLog;
  applyEntryRecord(block);
  hallhostNS::module().definitionFiles.scanAddonFiles();
  if (!theServer) {
    entryCount = 0;
    try {
      new hallhostNS::Server();
    } catch (qSh::qError const& error) {
      serverLog("%s", error.errorText("Failed to create a server object - ", true, true).c_str());
    } catch (...) {
      serverLog("Failed to create a Server object.");
    }
    if (!theServer) return;
  }
  ++entryCount;
}

extern "C" __attribute__((visibility("default"))) void serverCleanupEntry() {
  hallhostNS::module().definitionFiles.freeAddonFileList();
  if (--entryCount > 0 || !hallhostNS::theServer) return;
  entryCount = 0;
  delete hallhostNS::theServer;
  // The next entry starts as a freshly loaded module would.
  hallhostNS::resetModuleState();
}

#pragma once
// What the test server module reports to the test program that loaded it.
// The program defines wirloTestProbe(); the module finds it when it loads.

#include <string>
#include <vector>

struct WirloTestProbe {
  // Settings the test makes before the module loads.
  bool listenOnEntry = true;            // the entry point starts a listener
  std::string lastClientReport;         // name given to clientsDisconnected; empty: none
  // What the module did.
  int entries = 0;
  int cleanups = 0;
  int acceptedSinceLoad = 0;            // reset by the entry point
  int handlerDepth = 0;                 // module code on the stack right now
  bool cleanupInsideHandler = false;    // serverCleanupEntry ran while module code was on the stack
  std::vector<std::string> events;
};

extern "C" WirloTestProbe* wirloTestProbe();

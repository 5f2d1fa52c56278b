#pragma once
// The online networking library as the tests have it: a module registered
// in the test process under its name, whose connections reach the
// in-process lobby server under the online lobby's name. The lobby then
// logs in online, with everything an online player sees.

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "Connection3.h"
#include "Connection_SA.h"
#include "qModule.h"

namespace online_test {

class OnlineConnection : public Connection_SA {
 public:
  void connect(char const* name, ConnectionListener3* connListener, MessageFactory* factory,
               MessageListener3* msgListener, CONN_TYPE type, unsigned int unused) override {
    bool lobby = name && std::strcmp(name, "hallhost") == 0;
    Connection_SA::connect(lobby ? "hallhost3" : name, connListener, factory, msgListener, type, unused);
  }
};

// A module registered in the test process under its name while it lives,
// with the exports given; the test holds one reference and lets it go with
// release().
class TestModule : public qSh::qModule {
 public:
  TestModule(std::string name, std::map<std::string, void*> exports)
      : name_(std::move(name)), exports_(std::move(exports)) {}
  void* getEntryPoint(char const* name) override {
    auto found = exports_.find(name);
    return found == exports_.end() ? nullptr : found->second;
  }
  qSh::qDir* getModuleDirectory() override { return nullptr; }
  std::string getModuleName() override { return name_; }
  qVersion getVersion() override { return {}; }
  std::string loadString(short) override { return {}; }
  char const* getPlainName() override { return name_.c_str(); }
  qSh::qIMemFile* loadResource(qShellResType, short) override { return nullptr; }
  void unload() override {}

 private:
  std::string name_;
  std::map<std::string, void*> exports_;
};

// The online networking library: its connections and its clean-up.
inline TestModule* registerOnlineLibrary() {
  Connection3* (*make)() = [] () -> Connection3* { return new OnlineConnection; };
  return new TestModule("wirloOL", {{"newConnection3", reinterpret_cast<void*>(make)},
                                    {"Cleanup", reinterpret_cast<void*>(&Cleanup)}});
}

}  // namespace online_test

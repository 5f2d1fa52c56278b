#pragma once
// Shared pieces of the networking tests: listeners that record what they
// are told on one timeline (shared with the test server module), a message
// with a text in it, and a fixture that drives the framework clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"
#include "qModule.h"
#include "qTimer.h"
#include "test_probe.h"

// The message the tests send: a user announcement carrying a name.
constexpr int textMessageId = 8002;

// Moves the framework clock on by ms, one millisecond at a time, running
// the timers that come due.
void advanceClock(uint32_t ms);

bool sendText(Connection3* conn, char const* text);
// The text of a received text message.
std::string textOf(void* record);
// A byte string in framework memory, as an owned send expects.
std::string* newOwnedString(char const* text);
// Sends the text as raw bytes, not as a message.
bool sendRaw(Connection3* conn, char const* text);

// Everything the listeners and the test server were told, in order.
std::vector<std::string>& timeline();

class Recorder : public ConnectionListener3, public MessageListener3 {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}

  void onConnect(Connection3* conn, unsigned long, std::string* address) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int, Connection3* conn, unsigned long) override;
  bool onMessage(int id, void* record, Connection3* conn, unsigned long) override;
  void onStringMessage(std::string* bytes, Connection3* conn, unsigned long) override;

  // Reactions run after the event is on the timeline.
  std::function<void(Connection3*)> afterDisconnect;
  // Returns whether the connection frees the record; the default frees it.
  std::function<bool(void*, Connection3*)> afterMessage;
  Connection3* lastConnected = nullptr;  // what the last onConnect carried

 private:
  std::string name_;
};

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  WirloTestProbe& probe() { return *wirloTestProbe(); }

  // What the application wrote to its log file so far.
  std::string logText() const;

  MessageFactory factory{reelhostMessages()};

 private:
  std::filesystem::path userRoot_;  // stands in for the home folder
  qSh::qModule* programModule_ = nullptr;
  // Keeps every pass of the loop polling, so that a pass never waits.
  class BusyIdle : public qSh::qCycleKiller {
   public:
    void onIdle() override {}
  } busy_;
};

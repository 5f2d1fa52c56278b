/*
 * Runs the networking tests on a simulated clock and one shared log of events. Recorders and the
 * test server module append to the timeline, and advanceClock lets the application deliver what is
 * due. SetUp and TearDown give each test a fresh probe, a temporary user folder and an application
 * object.
 */
#include "net_test.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "codecRuntime.h"
#include "headlessIFace.h"
#include "messageRecords.h"
#include "qApp.h"

// The server module calls this too, so it and the tests see the same probe.
extern "C" WirloTestProbe* wirloTestProbe() {
  static WirloTestProbe probe;
  return &probe;
}

std::vector<std::string>& timeline() { return wirloTestProbe()->events; }

// Goes in steps of one millisecond, handling events after each, so that what a handler sends can
// itself come due within the same call.
void advanceClock(uint32_t ms) {
  auto& platform = qSh::headlessIFace::running();
  for (uint32_t i = 0; i < ms; ++i) {
    platform.advanceTime(1);
    qSh::qApp::app->handleEvent();
  }
}

bool sendText(Connection3* conn, char const* text) {
  SlotsUser record{};
  record.userName = text;
  return conn->sendMessage(textMessageId, &record);
}

// Valid only for a SlotsUser record: the pointer is cast without a check.
std::string textOf(void* record) { return static_cast<SlotsUser*>(record)->userName; }

std::string* newOwnedString(char const* text) { return codecNewString(text, std::strlen(text)); }

bool sendRaw(Connection3* conn, char const* text) {
  return conn->sendMessage(newOwnedString(text), true);
}

void Recorder::onConnect(Connection3* conn, unsigned long, std::string* address) {
  lastConnected = conn;
  timeline().push_back(name_ + " connect " + (address ? *address : "-"));
}

void Recorder::onConnectFailed(int code) {
  timeline().push_back(name_ + " failed " + std::to_string(code));
}

void Recorder::onDisconnect(int, Connection3* conn, unsigned long) {
  timeline().push_back(name_ + " disconnect");
  // Called after the event is noted, so events the hook causes come later in the timeline. The
  // hook may delete conn.
  if (afterDisconnect) afterDisconnect(conn);
}

bool Recorder::onMessage(int id, void* record, Connection3* conn, unsigned long) {
  timeline().push_back(name_ + " message " + std::to_string(id) + " " + textOf(record));
  return afterMessage ? afterMessage(record, conn) : true;
}

void Recorder::onStringMessage(std::string* bytes, Connection3*, unsigned long) {
  timeline().push_back(name_ + " string " + *bytes);
}

void NetTest::SetUp() {
  *wirloTestProbe() = WirloTestProbe();
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "wirlo-XXXXXX").string();
  userRoot_ = ::mkdtemp(pattern.data());
  ::setenv("KESTOVAR_USER_ROOT", userRoot_.c_str(), 1);
  qSh::qApp::internalInitQShell();
  programModule_ = qSh::qModule::createForProgram();
  qSh::qApp::app->internalSetAppModule(programModule_, false);
  qSh::qApp::app->addIdleProc(&busy_);
}

// Undoes SetUp in reverse, after Cleanup has ended the loaded servers while the application still
// exists.
void NetTest::TearDown() {
  Cleanup();
  qSh::qApp::app->removeIdle(&busy_);
  qSh::qApp::app->internalTerminate();
  programModule_->release();
  qSh::qApp::internalTermQShell();
  std::error_code ignored;
  std::filesystem::remove_all(userRoot_, ignored);
}

// A missing log file gives an empty string.
std::string NetTest::logText() const {
  std::ifstream in(userRoot_ / ".config" / "Kestovar" / "wirlo_tests.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

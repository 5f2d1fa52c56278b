/*
 * Implements what connections share whatever their transport: allocation in framework memory, the
 * log prefix, and packet logging, where both directions feed one routine steered by the log bits.
 */
#include "Connection3.h"

#include <cstring>

#include "Connection_SA.h"
#include "qApp.h"
#include "qMemory.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must test it.
void* Connection3::operator new(std::size_t size) noexcept { return qSh::qMemory::malloc(size); }

void Connection3::operator delete(void* block) noexcept { qSh::qMemory::free(block); }

Connection3::~Connection3() { qSh::qMemory::free(logPrefix_); }

void Connection3::setLogBits(unsigned char bits, const char* prefix) {
  logBits_ = bits;
  qSh::qMemory::free(logPrefix_);
  logPrefix_ = nullptr;
  if (!prefix) return;
  // Counts the NUL, so the copy below is terminated.
  std::size_t size = std::strlen(prefix) + 1;
  logPrefix_ = static_cast<char*>(qSh::qMemory::malloc(size));
  if (logPrefix_) std::memcpy(logPrefix_, prefix, size);
}

void Connection3::setSelectTimeout(unsigned long) {}

Connection3* Connection3::newConnection() { return new Connection_SA; }

void Connection3::pipeBroke() {}

void Connection3::logInStream(int id, const void* bytes, int length) {
  logStream("RCV", logReceivedLines, logReceivedBytes, id, bytes, length);
}

void Connection3::logOutStream(int id, const void* bytes, int length) {
  logStream("SND", logSentLines, logSentBytes, id, bytes, length);
}

// The two bits are tested independently: with logBits_ 6, a sent packet gets only the hex dump (2)
// and a received one only the line (4).
void Connection3::logStream(char const* direction, uint8_t lineBit, uint8_t dumpBit, int id,
                            const void* bytes, int length) {
  if (logBits_ & lineBit) {
    qSh::qApp::app->writeLog("%s%s: packet %d", logPrefix_ ? logPrefix_ : "", direction, id);
  }
  if (logBits_ & dumpBit) {
    qSh::qApp::app->hexDumpLog(static_cast<unsigned char const*>(bytes), length);
  }
}

extern "C" Connection3* newConnection3() { return Connection3::newConnection(); }

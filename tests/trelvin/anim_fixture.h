#pragma once
// Animations on the headless display with the driven clock: streams and QSA
// archives written by the archive tool's writer into the test's folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animWriter.h"
#include "driven_clock.h"
#include "qEvent.h"
#include "qSuitCase.h"

class AnimTest : public DrivenClockTest {
 public:

  // Writes the bytes to a file in the test's folder; returns its path.
  std::string writeFile(std::string const& name, animWriter::Bytes const& bytes) {
    std::string path = (userRoot() / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }

  std::filesystem::path const& userRootPath() const { return userRoot(); }

  // A picture of one colour (0xAARRGGBB) as the writer takes it.
  static animWriter::picture solid(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint32_t color,
                                   animWriter::pixelKind kind = animWriter::rgb555) {
    animWriter::picture p;
    p.x = x, p.y = y, p.kind = kind, p.width = w, p.height = h;
    for (int i = 0; i < w * h; ++i)
      for (int b = 0; b < 4; ++b) p.bgra.push_back(uint8_t(color >> (8 * b)));
    return p;
  }

  // A stream of n frames: frame i shows a 10x10 square at (10 i, 0) in
  // its own colour.
  static animWriter::stream countingStream(int frames, uint32_t frameTime = 100) {
    animWriter::stream s;
    s.width = 320, s.height = 200, s.frameTime = frameTime;
    for (int i = 0; i < frames; ++i) {
      animWriter::frame f;
      f.images.push_back(solid(uint16_t(10 * i), 0, 10, 10, 0xFF000000u | uint32_t(0x10 * (i + 1)) << 16));
      s.frames.push_back(f);
    }
    return s;
  }

  // A short WAV image: mono 16-bit samples at 8000 Hz.
  static animWriter::Bytes wav(uint32_t milliseconds) {
    uint32_t samples = 8 * milliseconds, bytes = 2 * samples;
    animWriter::Bytes w{'R', 'I', 'F', 'F'};
    animWriter::put32(w, 36 + bytes);
    for (char c : std::string("WAVEfmt ")) w.push_back(uint8_t(c));
    animWriter::put32(w, 16);
    animWriter::put16(w, 1);
    animWriter::put16(w, 1);
    animWriter::put32(w, 8000);
    animWriter::put32(w, 16000);
    animWriter::put16(w, 2);
    animWriter::put16(w, 16);
    for (char c : std::string("data")) w.push_back(uint8_t(c));
    animWriter::put32(w, bytes);
    w.resize(w.size() + bytes, 0);
    return w;
  }
};

// The system events of animations, with their data.
class AnimEvents : public qSh::qEvHandler {
 public:
  AnimEvents() { qSh::qEvent::addHandler(*this); }
  ~AnimEvents() override { qSh::qEvent::remHandler(*this, true); }
  bool onSysEvent(qSh::qSysEvent const& e) override {
    if (e.getType() == qSh::qSysEvent::animationEnded || e.getType() == qSh::qSysEvent::animationFailed)
      events.push_back({e.getType(), uintptr_t(e.getData())});
    return true;
  }
  struct event {
    int type;
    uintptr_t id;
    bool operator==(event const&) const = default;
  };
  std::vector<event> events;
};

// An archive entry of a QSA animation made by a test.
struct qsaEntry {
  enum kind { picture, sound, xform } what;
  uint32_t value;  // picture: 0xAARRGGBB; sound: milliseconds; xform: 0xRRGGBB
  short width = 8, height = 8;
};

// Writes a QSA archive: the control stream as entry 0, then the entries.
inline std::string writeQsa(AnimTest& test, std::string const& name, animWriter::qsaControl const& control,
                            std::vector<qsaEntry> const& entries) {
  std::string path = (test.userRootPath() / name).string();
  qSh::qSuitCasePacker packer(path.c_str());
  animWriter::Bytes data = animWriter::controlBytes(control);
  packer.add(data.data(), uint32_t(data.size()), qSh::tocEntry::qsaControl);
  std::vector<qSh::qBitmap*> held;
  for (qsaEntry const& e : entries) {
    if (e.what == qsaEntry::picture) {
      held.push_back(qSh::qBitmap::create({e.width, e.height}, qSh::qColorSpec(e.value), qSh::qBitmap::pf16Bit, nullptr));
      packer.add(held.back());
    } else if (e.what == qsaEntry::sound) {
      animWriter::Bytes w = AnimTest::wav(e.value);
      packer.add(w.data(), uint32_t(w.size()), qSh::tocEntry::sound);
    } else {
      animWriter::Bytes f = animWriter::tintXForm(uint8_t(e.value >> 16), uint8_t(e.value >> 8), uint8_t(e.value));
      packer.add(f.data(), uint32_t(f.size()), qSh::tocEntry::data20);
    }
  }
  packer.commit();
  for (qSh::qBitmap* b : held) b->release();
  return path;
}

// The SDL2 sound output for real: SDL's disk audio driver writes what the
// audio device plays into a file, which must hold exactly what the headless
// mixer makes of the same sounds.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "headlessIFace.h"
#include "ownProcesses.h"
#include "qApp.h"
#include "qEvent.h"
#include "qModule.h"
#include "qSound.h"
#include "sysIFace.h"
#include "wavFixtures.h"
#include "xvfb_server.h"

// These cases open SDL's sound as a program does, once.
CASES_IN_OWN_PROCESSES(SdlSound);

using namespace qSh;
using wav::Bytes;
using Samples = std::vector<int16_t>;

namespace {

class endListener : public qEvHandler {
 public:
  bool onSysEvent(qSysEvent const& event) override {
    if (event.getType() == qSysEvent::soundEnded) ++ends;
    return false;
  }
  int ends = 0;
};

// A ramp that is never silent, so that where a sound starts and ends in
// the device's output can be found.
Bytes ramp16(int samples) {
  std::vector<int16_t> values;
  for (int i = 0; i < samples; ++i) values.push_back(int16_t(1000 + i * 37));
  return wav::samples16(values);
}
Bytes ramp8(int samples) {
  Bytes values;
  for (int i = 0; i < samples; ++i) values.push_back(uint8_t(140 + i % 100));
  return values;
}

// What the headless mixer makes of the sound, up to its end.
Samples headlessOutput(qSoundObj* sound) {
  sysIFace* real = qApp::sys;
  Samples out;
  {
    headlessIFace headless;  // the platform interface while it lives
    qSoundMgr* mixer = qSoundMgr::create();
    int32_t id = mixer->play(sound, false, false);
    while (mixer->isPlaying(id)) {
      Samples block = headless.renderSound(1000);
      out.insert(out.end(), block.begin(), block.end());
    }
    delete mixer;
  }
  qApp::sys = real;
  while (!out.empty() && out.back() == 0) out.pop_back();
  if (out.size() % 2) out.push_back(0);
  return out;
}

std::size_t firstSound(Samples const& s, std::size_t from) {
  while (from < s.size() && s[from] == 0) ++from;
  return from & ~std::size_t(1);
}

}  // namespace

TEST(SdlSound, TheAudioDeviceWritesWhatTheHeadlessMixerMakes) {
  START_XVFB_OR_SKIP(xserver);
  std::filesystem::path output = std::filesystem::temp_directory_path() / ("trelvin-disk-audio-" + std::to_string(::getpid()));
  ::unsetenv("KESTOVAR_BACKEND");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  if (dynamic_cast<headlessIFace*>(qApp::sys) || !qApp::sound || !qApp::sound->soundCaps()) {
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
    GTEST_SKIP() << "SDL's disk audio driver could not be opened";
  }
  endListener listener;
  qEvent::addHandler(listener);

  std::filesystem::path streamPath = std::filesystem::temp_directory_path() / ("trelvin-stream-" + std::to_string(::getpid()) + ".wav");
  Bytes streamImage = wav::file(11025, 2, 8, ramp8(2 * 1100));
  std::ofstream(streamPath, std::ios::binary).write(reinterpret_cast<char const*>(streamImage.data()), std::streamsize(streamImage.size()));
  qSoundEffect* effect = wav::effect(22050, 1, 16, ramp16(2205));
  qSoundStream* stream = qSoundStream::create(streamPath.c_str());
  ASSERT_NE(stream, nullptr);

  for (qSoundObj* sound : {static_cast<qSoundObj*>(effect), static_cast<qSoundObj*>(stream)}) {
    int endsBefore = listener.ends;
    ASSERT_NE(qApp::sound->play(sound, false, false), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (listener.ends == endsBefore && std::chrono::steady_clock::now() < deadline) {
      qApp::sys->pumpStep(sysIFace::neverBlock);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(listener.ends, endsBefore + 1) << "the end of the sound was not reported";
  }
  qApp::app->internalTerminate();  // closes the device and its file

  std::ifstream file(output, std::ios::binary);
  Bytes raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Samples written(raw.size() / 2);
  std::memcpy(written.data(), raw.data(), written.size() * 2);

  std::size_t at = 0;
  for (qSoundObj* sound : {static_cast<qSoundObj*>(effect), static_cast<qSoundObj*>(stream)}) {
    Samples expected = headlessOutput(sound);
    ASSERT_FALSE(expected.empty());
    at = firstSound(written, at);
    ASSERT_LE(at + expected.size(), written.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + std::ptrdiff_t(at)));
    at += expected.size();
  }
  effect->release();
  stream->release();
  qApp::internalTermQShell();
  std::filesystem::remove(output);
  std::filesystem::remove(streamPath);
}

// A machine without a sound card, as ALSA sees one when the card it is told
// to use does not exist: no sound and nothing on the error stream; the
// program's log says why, once, when the program sets its sound up after
// switching the log on.
TEST(SdlSound, WithoutASoundCardTheProgramRunsSilentlyAndLogsWhyOnce) {
  START_XVFB_OR_SKIP(xserver);
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("trelvin-no-card-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  ::setenv("KESTOVAR_USER_ROOT", root.c_str(), 1);
  ::unsetenv("KESTOVAR_BACKEND");
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("ALSA_CARD", "kestovar-no-such-card", 1);

  // The error stream goes to a file while the program starts and ends.
  std::filesystem::path errors = root / "stderr.txt";
  std::fflush(stderr);
  int savedError = ::dup(STDERR_FILENO);
  int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(errorFile, STDERR_FILENO);
  qApp::internalInitQShell();
  qModule* program = qModule::createForProgram();  // names the program, and so its log
  qApp::app->internalSetAppModule(program, false);
  bool headless = dynamic_cast<headlessIFace*>(qApp::sys) != nullptr;
  bool silent = !qApp::sound || !(qApp::sound->soundCaps() & qSoundMgr::scOutput);
  qApp::app->enableLogging(true);
  bool playing = qApp::sound && qApp::sound->setup();
  if (qApp::sound) qApp::sound->setup();
  std::string logName = qApp::app->getAppName() + ".log";
  qApp::app->internalTerminate();
  program->release();
  qApp::internalTermQShell();
  std::fflush(stderr);
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  ::close(errorFile);
  ::unsetenv("ALSA_CARD");
  ::unsetenv("SDL_AUDIODRIVER");

  std::ifstream errorText(errors);
  std::string written((std::istreambuf_iterator<char>(errorText)), std::istreambuf_iterator<char>());
  std::string logged;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() == logName) {
      std::ifstream logText(entry.path());
      logged.assign(std::istreambuf_iterator<char>(logText), std::istreambuf_iterator<char>());
    }
  std::filesystem::remove_all(root);
  if (headless) GTEST_SKIP() << "the SDL platform could not be started";
  EXPECT_TRUE(silent);
  EXPECT_FALSE(playing);
  EXPECT_EQ(written, "");
  std::size_t first = logged.find("No sound output: ");
  EXPECT_NE(first, std::string::npos) << logged;
  EXPECT_EQ(logged.find("No sound output", first + 1), std::string::npos) << logged;
}

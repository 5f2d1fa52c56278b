// The application's file side: the file system, its directories and
// search path, the framework's own module, the preference file, the log
// and the launching of programs.

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qIniFile.h"
#include "qModule.h"
#include "sysIFace.h"

namespace qSh {

// Set between openFileSystem and closeFileSystem, and null outside that span.
qFileSystem* qApp::fileSystem = nullptr;

namespace {

constexpr char kApiSource[] = "api\\qApp";
constexpr char kFrameworkModule[] = "trelvin";
constexpr std::size_t kLogBuffer = 4096;
constexpr int kHexBytesPerLine = 16;

}  // namespace

// Must run before setUpDirectories, which uses fileSystem straight away.
void qApp::openFileSystem() {
  frameworkModule_ = qModule::load(kFrameworkModule);
  fileSystem = qFileSystem::create();
}

// The order of the three additions is the search order: preferences, application support, then the
// program's own directory. A user's file therefore hides one of the same name beside the program.
// The made... members own the directories, while prefsDir_ and appSupportDir_ only point to them
// and can be redirected.
void qApp::setUpDirectories(qModule* module) {
  appName_ = module ? module->getPlainName() : "";
  madePrefsDir_.reset(fileSystem->GetPrefsDir());
  prefsDir_ = madePrefsDir_.get();
  if (prefsDir_) addSearchDirectory(*prefsDir_);
  madeAppSupportDir_.reset(fileSystem->GetAppSupportDir());
  appSupportDir_ = madeAppSupportDir_.get();
  if (appSupportDir_) addSearchDirectory(*appSupportDir_);
  if (module) appDir_.reset(module->getModuleDirectory());
  if (appDir_) addSearchDirectory(*appDir_);
}

// A changed preference file is saved here, while the directories it is
// written to still exist.
void qApp::closePreferencesAndSearchPath() {
  prefs_.reset();
  // The path owns its entries, which addSearchDirectory made as copies.
  while (!searchPath_.empty()) {
    delete searchPath_.back();
    searchPath_.pop_back();
  }
}

void qApp::closeFileSystem() {
  appDir_.reset();
  // The plain pointers are cleared before the objects they may point to are destroyed. A directory
  // set from outside is not deleted here.
  prefsDir_ = appSupportDir_ = nullptr;
  madePrefsDir_.reset();
  madeAppSupportDir_.reset();
  delete fileSystem;
  fileSystem = nullptr;
}

void qApp::releaseFrameworkModule() {
  if (frameworkModule_) frameworkModule_->release();
  frameworkModule_ = nullptr;
}

qDir const& qApp::getAppDir() const {
  if (!appDir_) throw qShellError("App directory not set!", 0, kApiSource, 212, true);
  return *appDir_;
}

qDir const& qApp::getPrefsDir() const {
  if (!prefsDir_) throw qShellError("Prefs directory not set!", 0, kApiSource, 217, true);
  return *prefsDir_;
}

qDir const& qApp::getAppSupportDir() const {
  if (!appSupportDir_)
    throw qShellError("App Support directory not set!", 0, kApiSource, 221, true);
  return *appSupportDir_;
}

// Stores only the pointer: the caller keeps ownership and must keep the directory alive. The
// search path does not change, and null makes getPrefsDir throw.
void qApp::setPrefsDir(qDir const* dir) { prefsDir_ = dir; }

void qApp::setAppSupportDir(qDir const* dir) { appSupportDir_ = dir; }

qFileSystem& qApp::getFileSystem() const {
  if (!fileSystem) throw qShellError("No file system!", 0, kApiSource, __LINE__, true);
  return *fileSystem;
}

// Keeps a copy, so the caller's object may go away. Duplicates are not filtered out.
void qApp::addSearchDirectory(qDir const& dir) { searchPath_.push_back(new qDir(dir)); }

// Takes out the first entry with an equal path, so a directory added twice has to be removed
// twice. It returns right after erase because the iterator is no longer valid then.
void qApp::removeSearchDirectory(qDir const& dir) {
  for (auto at = searchPath_.begin(); at != searchPath_.end(); ++at) {
    if (fileSystem->comparePaths((*at)->getFullPath(), dir.getFullPath()) != 0) continue;
    delete *at;
    searchPath_.erase(at);
    return;
  }
}

// Creates the preference object at first use and names it after appName_, so setUpDirectories
// should have run before. The getProfile and setProfile methods all come through here.
qIniFile& qApp::getAppPrefsX() {
  if (!prefs_) prefs_ = std::make_unique<qIniFile>((appName_ + qIniFile::preferenceExtension).c_str());
  return *prefs_;
}

int qApp::getProfileInt(char const* section, char const* key, int defaultValue) {
  return getAppPrefsX().getInt(section, key, defaultValue);
}

int qApp::getProfileNum(char const* section, char const* key, int defaultValue) {
  return getAppPrefsX().getNum(section, key, defaultValue);
}

char const* qApp::getProfileString(char const* section, char const* key,
                                   char const* defaultValue) {
  return getAppPrefsX().getStr(section, key, defaultValue);
}

void qApp::setProfileInt(char const* section, char const* key, int value) {
  getAppPrefsX().setInt(section, key, value);
}

void qApp::setProfileString(char const* section, char const* key, char const* value) {
  getAppPrefsX().setStr(section, key, value);
}

void qApp::writeLog(char const* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(format, args);
  va_end(args);
}

// One common bit is enough: with traceMask_ 4, a mask of 6 is logged and a mask of 1 is not.
void qApp::qTrace2(int mask, char const* format, ...) {
  if ((uint32_t(mask) & traceMask_) == 0) return;
  va_list args;
  va_start(args, format);
  logFormatted(format, args);
  va_end(args);
}

// Longer messages are cut to what the buffer holds, 4095 characters.
void qApp::logFormatted(char const* format, va_list args) {
  if (!sys || !format) return;
  char line[kLogBuffer];
  // vsnprintf ends the text with a null even when it cuts it.
  std::vsnprintf(line, sizeof line, format, args);
  sys->logLine(line);
}

// Logs 16 bytes per line as offset, hex digits in groups of four bytes, and text between
// asterisks. Twenty bytes give two lines, at offsets 00000000 and 00000010, the second with four
// bytes and blanks for the other twelve.
void qApp::hexDumpLog(unsigned char const* data, int length) {
  if (!sys || !data || length <= 0) return;
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int offset = 0; offset < length; offset += kHexBytesPerLine) {
    char line[128];
    int used = std::snprintf(line, sizeof line, "\t%08x: ", static_cast<unsigned>(offset));
    std::string text(line, used);
    int count = std::min(kHexBytesPerLine, length - offset);
    for (int i = 0; i < kHexBytesPerLine; ++i) {
      if (i < count) {
        text += kDigits[data[offset + i] >> 4];
        text += kDigits[data[offset + i] & 0xF];
      } else {
        // Two blanks stand in for a missing byte, so the text column of a short last line stays
        // aligned.
        text += "  ";
      }
      if (i % 4 == 3) text += ' ';
    }
    text += '*';
    for (int i = 0; i < kHexBytesPerLine; ++i) {
      unsigned char c = i < count ? data[offset + i] : ' ';
      // Bytes outside printable ASCII appear as a dot.
      text += c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
    }
    text += '*';
    sys->logLine(text.c_str());
  }
}

void qApp::enableLogging(bool on) {
  if (sys) sys->setLogging(on);
}

std::string qApp::getLocalUser() { return sys ? sys->getLocalUser() : std::string(); }

// Tries three readings in turn: a URL with a known scheme in upper or lower case, an existing
// file, and last a program to run. The arguments are not used for a URL. Exceptions count as
// failure.
bool qApp::launchExternalProgram(char const* path, char const* args) {
  if (!sys || !path) return false;
  try {
    for (char const* scheme : {"http://", "ftp://", "file://"})
      if (::strncasecmp(path, scheme, std::strlen(scheme)) == 0) return sys->openURL(path);
    qFile entry(path);
    if (entry.exists()) return sys->openFile(entry, args);
    return sys->runProgram(path, args);
  } catch (...) {
    return false;
  }
}

}  // namespace qSh

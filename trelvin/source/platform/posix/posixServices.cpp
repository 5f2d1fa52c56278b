// The desktop services of the platform interface that are the same for
// every backend on this platform: the log file, starting programs and
// documents, and the user name. Programs are started with an argument
// vector, never through a shell, so no text can change what is run.

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "nativeCase.h"
#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "sysIFace.h"

extern char** environ;

namespace qSh {

namespace {

constexpr int kLogNames = 10;
constexpr char kLogRule[] = "------------------------------";
constexpr char kOpener[] = "xdg-open";

bool isRegularFile(std::string const& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> sysIFace::splitArguments(char const* args) {
  std::vector<std::string> words;
  if (!args) return words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char const* p = args; *p; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool sysIFace::spawn(std::vector<std::string> const& argv, bool searchPath,
                     std::string const& folder) {
  reapChildren();
  std::vector<char*> pointers;
  for (std::string const& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  int result = searchPath ? posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ)
                          : posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  children_.push_back(child);
  return true;
}

// Started programs run on their own; finished ones are collected here so
// that they leave no zombies behind.
void sysIFace::reapChildren() {
  std::erase_if(children_, [](int child) {
    int status;
    return ::waitpid(child, &status, WNOHANG) != 0;
  });
}

bool sysIFace::openURL(char const* url) {
  // A leading "-" would reach the opener as an option.
  if (!url || !*url || url[0] == '-') return false;
  return spawn({kOpener, url}, true, {});
}

bool sysIFace::openFile(qFSEntry const& file, char const* args) {
  std::string path = resolveNativeCase(file.getFullPath());
  if (!isRegularFile(path)) return false;
  qDir const* parent = file.getParent();
  std::string folder = parent ? resolveNativeCase(parent->getFullPath()) : std::string();
  // A program runs with the arguments; a document opens in its handler.
  if (::access(path.c_str(), X_OK) == 0) {
    std::vector<std::string> argv{path};
    for (std::string& arg : splitArguments(args)) argv.push_back(std::move(arg));
    return spawn(argv, false, folder);
  }
  return spawn({kOpener, path}, true, folder);
}

bool sysIFace::runProgram(char const* path, char const* args) {
  if (!path) return false;
  std::string program = resolveNativeCase(path);
  if (!isRegularFile(program)) return false;
  std::vector<std::string> argv{program};
  for (std::string& arg : splitArguments(args)) argv.push_back(std::move(arg));
  return spawn(argv, false, {});
}

std::string sysIFace::getLocalUser() {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  return found->pw_name ? found->pw_name : "";
}

void sysIFace::setLogging(bool on) { loggingOff_ = !on; }

// The first of <app>.log, <app>1.log ... <app>9.log in the preference
// directory that no other running instance holds.
void sysIFace::openLog() {
  std::string app = qApp::app ? qApp::app->getAppName() : std::string();
  for (int n = 0; n < kLogNames && !logFile_; ++n) {
    std::string name = app + (n ? std::to_string(n) : std::string()) + logExtension;
    try {
      logFile_ = std::make_unique<qOutputFile>(name.c_str(), false, qFile::outAppend);
    } catch (qError const&) {
      continue;
    }
    logFile_->writeLine(kLogRule);
  }
}

void sysIFace::logLine(char const* text) {
  if (loggingOff_ || !text) return;
  if (!logFile_) openLog();
  if (!logFile_) {
    loggingOff_ = true;
    return;
  }
  // The stamp goes in front of the whole text: a message the application
  // already cut to its buffer is not cut again.
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::size_t length = std::strftime(stamp, sizeof stamp, "%d%b%Y %H:%M:%S ", &local);
  logFile_->writeLine((std::string(stamp, length) + text).c_str());
}

namespace {

// The framework's text bytes are Latin-1, except two signs of their own.
constexpr unsigned char kSquareRootByte = 128, kPlaceOfInterestByte = 129;
constexpr uint32_t kSquareRoot = 0x221A, kPlaceOfInterest = 0x2318;

void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one UTF-8 character at i and advances past it; a malformed or
// overlong sequence counts as one unknown byte.
uint32_t nextUtf8(std::string const& text, std::size_t& i) {
  constexpr uint32_t kUnknown = 0xFFFFFFFF;
  auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > text.size()) return kUnknown;
  uint32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return kUnknown;
    code = code << 6 | (next & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF) return kUnknown;
  i += extra;
  return code;
}

// The byte that shows a character, or '?' for one the code page lacks.
char byteOf(uint32_t code) {
  if (code == kSquareRoot) return static_cast<char>(kSquareRootByte);
  if (code == kPlaceOfInterest) return static_cast<char>(kPlaceOfInterestByte);
  if (code == kSquareRootByte || code == kPlaceOfInterestByte || code > 0xFF) return '?';
  return static_cast<char>(code);
}

}  // namespace

std::string sysIFace::toPlatformText(std::string const& text) {
  std::string result;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    appendUtf8(result, byte == kSquareRootByte ? kSquareRoot : byte == kPlaceOfInterestByte ? kPlaceOfInterest : byte);
  }
  return result;
}

std::string sysIFace::fromPlatformText(std::string const& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size();) result += byteOf(nextUtf8(text, i));
  return result;
}

std::string sysIFace::toClipboardText(std::string const& text) {
  std::string withReturns;
  for (char c : text) {
    if (c == '\n') withReturns += '\r';
    withReturns += c;
  }
  return toPlatformText(withReturns);
}

std::string sysIFace::fromClipboardText(std::string const& text) {
  std::string withoutReturns;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) withoutReturns += text[i];
  return fromPlatformText(withoutReturns);
}

}  // namespace qSh

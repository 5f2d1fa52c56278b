#include "qIniFile.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>

#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qTimer.h"

namespace qSh {

namespace {

constexpr uint32_t kSaveDelay = 1000;
constexpr char kBlanks[] = " \t\r\n\v\f";

std::string trimmed(std::string const& text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// One entry is one line: a line break inside a name or value would turn
// the rest into entries of its own when the file is read again.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

class qIniFile::iniTimer : public qTimer {
 public:
  explicit iniTimer(qIniFile* owner) : qTimer(kSaveDelay, false, nullptr), owner_(owner) {}
  void timerPopped(uint32_t) override { owner_->timerPopped(); }

 private:
  qIniFile* owner_;
};

qIniFile::qIniFile(char const* name) : name_(name ? name : "") {
  setInternalType(itIniFile);
  // Saves are whole-file replacements; a program killed during one left a
  // temporary beside the file, which no one else will remove.
  try {
    qFile(name_.c_str()).removeLeftTemporaries();
  } catch (qError const&) {
  }
  reload();
}

qIniFile::~qIniFile() {
  if (timer_) timer_->cancel();
  timer_ = nullptr;
  if (changed_) save();
}

void qIniFile::reload() {
  data_.clear();
  try {
    qInputFile input(name_.c_str());
    parse(input, data_);
  } catch (qError const&) {
    // A missing or unreadable file is simply empty.
  }
}

void qIniFile::parse(qDataInput& input, sectionMap& data) {
  std::string current;
  for (;;) {
    std::string line = input.readLine();
    if (line.empty()) {
      if (input.atEOF()) return;
      continue;
    }
    if (line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      if (close != std::string::npos) current = line.substr(1, close - 1);
      continue;
    }
    if (current.empty()) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = trimmed(line.substr(0, equals));
    std::string value = trimmed(line.substr(equals + 1));
    if (!key.empty() && !value.empty()) data[current][key] = value;
  }
}

std::string const* qIniFile::find(char const* sectionName, char const* key) const {
  auto section = data_.find(sectionName ? sectionName : "");
  if (section == data_.end()) return nullptr;
  auto entry = section->second.find(key ? key : "");
  return entry == section->second.end() ? nullptr : &entry->second;
}

int qIniFile::getInt(char const* sectionName, char const* key, int defaultValue) {
  std::string const* value = find(sectionName, key);
  if (!value) return defaultValue;
  long number = std::strtol(value->c_str(), nullptr, 10);
  return static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
}

int qIniFile::getNum(char const* sectionName, char const* key, int defaultValue) {
  std::string const* value = find(sectionName, key);
  if (!value) return defaultValue;
  return static_cast<int>(static_cast<unsigned>(std::strtoul(value->c_str(), nullptr, 0)));
}

char const* qIniFile::getStr(char const* sectionName, char const* key, char const* defaultValue) {
  std::string const* value = find(sectionName, key);
  return value ? value->c_str() : defaultValue;
}

void qIniFile::setInt(char const* sectionName, char const* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  store(sectionName, key, text);
}

void qIniFile::setStr(char const* sectionName, char const* key, char const* value) {
  store(sectionName, key, value ? value : "");
}

void qIniFile::store(char const* sectionName, char const* key, std::string value) {
  data_[sectionName ? sectionName : ""][key ? key : ""] = std::move(value);
  changed_ = true;
  // Later changes ride on the pending save: at most one second of delay.
  if (!timer_) timer_ = new iniTimer(this);
}

void qIniFile::timerPopped() {
  timer_ = nullptr;  // a one-shot timer deletes itself after popping
  save();
}

void qIniFile::save() {
  std::string text;
  for (auto const& [name, entries] : data_) {
    text += "\r\n[" + oneLine(name) + "]\r\n";
    for (auto const& [key, value] : entries) text += oneLine(key) + "=" + oneLine(value) + "\r\n";
  }
  bool saved = false;
  try {
    saved = qFile(name_.c_str()).replaceContents(text.data(), static_cast<uint32_t>(text.size()));
  } catch (qError const&) {
    saved = false;
  }
  if (saved) {
    changed_ = false;
    return;
  }
  // The changes stay marked unsaved: the next change or the destructor tries again.
  if (qApp::app) qApp::app->writeLog("WARNING -- unable to save preferences file!!!");
}

}  // namespace qSh

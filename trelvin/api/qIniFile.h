#pragma once
// A preference file: sections in square brackets holding key=value lines.
// It is read once into memory; changes are written back one second after
// the first change of a burst, and at once when the object is destroyed.

#include <map>
#include <string>

#include "qThing.h"

namespace qSh {

class qDataInput;

class qIniFile : public qThing {
 public:
  using section = std::map<std::string, std::string>;
  using sectionMap = std::map<std::string, section>;

  // A relative name is looked for along the search path and written into
  // the preference directory.
  explicit qIniFile(char const* name);
  ~qIniFile() override;

  // The extension of the preference files the programs keep for
  // themselves, the application's own ("<app>.pref") among them.
  static constexpr char preferenceExtension[] = ".pref";

  // Drops the data and reads the file again; a missing file gives no data.
  void reload();

  // The value as a signed decimal number (0 without digits), or the default.
  int getInt(char const* sectionName, char const* key, int defaultValue);
  // The value as an unsigned number written as in program text (0x hex,
  // leading 0 octal), or the default.
  int getNum(char const* sectionName, char const* key, int defaultValue);
  // The stored value (valid until the entry changes or the file is
  // reloaded), or the default pointer itself.
  char const* getStr(char const* sectionName, char const* key, char const* defaultValue);
  void setInt(char const* sectionName, char const* key, int value);
  void setStr(char const* sectionName, char const* key, char const* value);

  // Changes not yet on disk.
  bool isChanged() const { return changed_; }
  sectionMap const& getData() const { return data_; }

  // Reads preference text from the stream into data; lines that are not
  // understood are skipped.
  static void parse(qDataInput& input, sectionMap& data);

 private:
  class iniTimer;

  std::string const* find(char const* sectionName, char const* key) const;
  void store(char const* sectionName, char const* key, std::string value);
  void timerPopped();
  void save();

  std::string name_;
  sectionMap data_;
  bool changed_ = false;
  iniTimer* timer_ = nullptr;
};

}  // namespace qSh

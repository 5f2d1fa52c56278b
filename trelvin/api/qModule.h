#pragma once
// Loaded code: the program itself, the framework library, or a module
// loaded by plain name from the module folder (the folder that holds the
// framework library, where every module of the system is built).
//
// A module's resources (archives, strings) and its version are compiled
// into it: the module defines one static qModuleResources naming its table.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "qThing.h"

namespace qSh {

class qDir;
class qIMemFile;

class qModule : public qThing {
 public:
  struct qVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t third = 0;
  };
  enum qShellResType {
    resVersion = 0,
    resStringTable = 1,
    resSuitcase = 2,
    resCursor = 3,
    resDialog = 4,
  };

  // The module of that plain name (no folder, no extension; compared
  // ignoring case) with its count raised, or the module loaded from
  // "<module folder>/<name>.so"; null when the name is refused or the
  // module cannot be loaded.
  static qModule* load(char const* name);
  // A module of that name is registered, or its file is in the module folder.
  static bool exists(char const* name);
  // The running program's own module; its last release never unloads it.
  static qModule* createForProgram();

  void use() { ++refCount_; }
  // Lowers the count and returns it; at 0 deletes the objects keyed to the
  // module, unloads it (when load brought it in) and deletes the object.
  int release();
  int getRefCount() const { return refCount_; }

  // Modules go only by their count, never by bulk deletion.
  void internalSaferDelete() override {}

  virtual void* getEntryPoint(char const* name) = 0;
  // A new directory object that the caller owns.
  virtual qDir* getModuleDirectory() = 0;
  virtual std::string getModuleName() = 0;
  virtual qVersion getVersion() = 0;
  virtual std::string loadString(short id) = 0;
  virtual char const* getPlainName() = 0;
  // A new stream over the resource's bytes (which it does not own), or null.
  virtual qIMemFile* loadResource(qShellResType type, short id) = 0;
  virtual void unload() = 0;

  // Every module object in creation order.
  static std::list<qModule*>& myModules();

 protected:
  qModule();
  ~qModule() override;
  bool unloadOnRelease_ = false;

 private:
  int refCount_ = 1;
};

// One resource compiled into a module.
struct qModuleResource {
  qModule::qShellResType type;
  short id;
  void const* data;
  uint32_t size;
};

// A table of a module's resources and its version. A module defines such
// objects at namespace scope (kestovar_module_resources makes one from
// files); each registers its table for the loaded object whose code holds
// it. A module may have several tables; the first non-zero version counts.
class qModuleResources {
 public:
  qModuleResources(qModuleResource const* table, std::size_t count, qModule::qVersion version);
  ~qModuleResources();
  qModuleResources(qModuleResources const&) = delete;
  qModuleResources& operator=(qModuleResources const&) = delete;

  // Look-ups among the tables of one loaded object (its link map).
  static qModuleResource const* findResource(void const* linkMap, qModule::qShellResType type,
                                             short id);
  static qModule::qVersion findVersion(void const* linkMap);

 private:
  void const* linkMap_;
  qModuleResource const* table_;
  std::size_t count_;
  qModule::qVersion version_;
};

}  // namespace qSh

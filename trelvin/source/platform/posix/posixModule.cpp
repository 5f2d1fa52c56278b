// Modules over the dynamic loader. A module is opened with RTLD_NOW |
// RTLD_LOCAL from the module folder, the folder of the framework library
// itself. The framework library keeps the linker's "lib" prefix, so the
// name "trelvin" stands for that file; every other module is <name>.so.

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "nativeCase.h"
#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "files/sysModule.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\platform\\posix\\posixModule";
constexpr char kFrameworkName[] = "trelvin";
constexpr std::size_t kMaxStringLength = 254;

// The load base and file name of the loaded object whose segments hold
// address. Walking the program headers costs little; dladdr would search the
// symbol tables for the nearest symbol, a good part of a tool's start-up.
struct loadedObject {
  ElfW(Addr) base = 0;
  char const* name = nullptr;
};

// Stops at the first match, since a nonzero return ends dl_iterate_phdr; empty when no loaded
// segment covers the address.
std::optional<loadedObject> loadedObjectAt(void const* address) {
  struct search {
    ElfW(Addr) address;
    std::optional<loadedObject> found;
  } wanted{reinterpret_cast<ElfW(Addr)>(address), std::nullopt};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<search*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          ElfW(Phdr) const& segment = info->dlpi_phdr[i];
          ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
          // Comparing the distance from start avoids a sum that could overflow. For start 0x1000
          // and size 0x200, 0x11ff is inside and 0x1200 is not.
          if (segment.p_type == PT_LOAD && s->address >= start && s->address - start < segment.p_memsz) {
            s->found = loadedObject{info->dlpi_addr, info->dlpi_name};
            return 1;
          }
        }
        return 0;
      },
      &wanted);
  return wanted.found;
}

// The loaded object that holds the code or data at address.
void const* linkMapOf(void const* address) {
  std::optional<loadedObject> object = loadedObjectAt(address);
  if (!object) return nullptr;
  // The load base ties the two views of an object together. The link map found serves as the
  // module's identity and is compared with the one from linkMapOfHandle.
  for (link_map const* map = _r_debug.r_map; map; map = map->l_next)
    if (map->l_addr == object->base) return map;
  return nullptr;
}

void const* linkMapOfHandle(void* handle) {
  link_map* map = nullptr;
  if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// The library cannot move while it runs, so it is looked up once.
std::string const& frameworkLibraryPath() {
  static std::string const path = [] {
    // This function's own address lies in the framework library, which is how the library finds
    // itself.
    std::optional<loadedObject> object = loadedObjectAt(reinterpret_cast<void const*>(&frameworkLibraryPath));
    // The main program is listed with an empty name, so there is no path when this code is linked
    // into it.
    if (!object || !object->name || !*object->name) return std::string();
    char resolved[PATH_MAX];
    // Links are followed, so modules are sought beside the real library file and not beside a link
    // to it.
    return std::string(::realpath(object->name, resolved) ? resolved : object->name);
  }();
  return path;
}

std::string moduleFolder() {
  std::string library = frameworkLibraryPath();
  return library.substr(0, library.rfind('/'));
}

bool endsWithIgnoringCase(std::string const& text, char const* suffix) {
  // The length test must come first, or the pointer would start before the text.
  std::size_t n = std::strlen(suffix);
  return text.size() >= n && ::strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// Only a plain name reaches the loader, wherever it came from.
void checkModuleName(std::string const& name) {
  // Tested before the plain-name rule, which would also refuse the dot but with a less telling
  // message.
  if (endsWithIgnoringCase(name, ".so") || endsWithIgnoringCase(name, ".dll"))
    throw qShellError("Application Module load requested with OS-dependency!", 42, kSource,
                      __LINE__, true);
  if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
    std::string message = "Module name must be a plain name: " + name;
    throw qShellError(message.c_str(), 0, kSource, __LINE__, false);
  }
}

std::string modulePath(std::string const& name) {
  // The framework's file is not named <name>.so, so its own known path is used.
  if (::strcasecmp(name.c_str(), kFrameworkName) == 0) return frameworkLibraryPath();
  return resolveNativeCase(moduleFolder() + "/" + name + ".so");
}

bool isRegularFile(std::string const& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The resource tables of the modules now loaded, in the order they registered. It holds plain
// pointers; each table adds and removes itself.
class resourceRegistry {
 public:
  static resourceRegistry& instance() {
    // Made on first use, so a table built during static initialization finds it ready. It is
    // complete before that table's constructor ends, so it is destroyed after a static table.
    static resourceRegistry registry;
    return registry;
  }
  void add(qModuleResources const* resources) { list_.push_back(resources); }
  void remove(qModuleResources const* resources) { std::erase(list_, resources); }
  std::vector<qModuleResources const*> const& all() const { return list_; }

 private:
  std::vector<qModuleResources const*> list_;
};

class posixModule : public qModule {
 public:
  // A library loaded by plain name.
  explicit posixModule(char const* name) {
    std::string plain = name;
    checkModuleName(plain);
    std::string path = modulePath(plain);
    // Without a regular file dlopen is not tried, and the log line below falls back to the path
    // when dlerror has no text.
    handle_ = isRegularFile(path) ? ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle_) {
      char const* reason = ::dlerror();
      if (qApp::app) qApp::app->writeLog("Module %s not loaded: %s", name, reason ? reason : path.c_str());
      throw qShellError("Module Not Found", 0, kSource, __LINE__, false);
    }
    setPath(path);
  }

  // The running program.
  posixModule() {
    // A null name gives a handle to the program itself, so getEntryPoint can look up what the
    // program exports.
    handle_ = ::dlopen(nullptr, RTLD_NOW);
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so the length must be passed. On failure the path is
    // empty, and with it the folder and names.
    setPath(length > 0 ? std::string(path, length) : std::string());
  }

  ~posixModule() override { unload(); }

  void* getEntryPoint(char const* name) override {
    if (!handle_ || !name) return nullptr;
    void* address = ::dlsym(handle_, name);
    // dlsym also searches the module's dependencies; only its own export counts.
    if (!address || linkMapOf(address) != linkMapOfHandle(handle_)) return nullptr;
    return address;
  }

  // The caller owns the qDir; null when the folder is not known.
  qDir* getModuleDirectory() override {
    return folder_.empty() ? nullptr : new qDir(folder_.c_str());
  }

  std::string getModuleName() override {
    if (name_.empty()) return {};
    if (extension_.empty() || extension_[0] == '.') return name_;
    return name_ + "." + extension_;
  }

  qVersion getVersion() override {
    void const* map = linkMapOfHandle(handle_);
    return map && !folder_.empty() ? qModuleResources::findVersion(map) : qVersion{};
  }

  std::string loadString(short id) override {
    qModuleResource const* resource = findResource(resStringTable, id);
    if (!resource) return {};
    auto const* text = static_cast<char const*>(resource->data);
    // The search is bounded by the resource's size, so text without a terminating zero is not
    // overrun. The result is then cut to 254 bytes.
    std::size_t length = std::find(text, text + resource->size, '\0') - text;
    return std::string(text, std::min(length, kMaxStringLength));
  }

  char const* getPlainName() override { return name_.c_str(); }

  qIMemFile* loadResource(qShellResType type, short id) override {
    qModuleResource const* resource = findResource(type, id);
    return resource ? new qIMemFile(resource->data, resource->size, false) : nullptr;
  }

  void unload() override {
    if (handle_) ::dlclose(handle_);
    // Cleared so that the destructor does not close a second time. After this, entry points and
    // resources come back null and strings empty.
    handle_ = nullptr;
  }

 private:
  // Splits the path for the name and folder queries. "/opt/app/libtrelvin.so" gives folder
  // "/opt/app", name "libtrelvin", which becomes "trelvin", and extension "so".
  void setPath(std::string const& path) {
    std::size_t slash = path.rfind('/');
    folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // A file directly in the root, such as "/x.so", has nothing before its slash; its folder is
    // "/", not unknown.
    if (folder_.empty() && slash == 0) folder_ = "/";
    std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last dot counts: "a.b.so" is name "a.b" with extension "so".
    std::size_t dot = file.rfind('.');
    name_ = file.substr(0, dot);
    extension_ = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    if (::strcasecmp(name_.c_str(), "libtrelvin") == 0) name_ = kFrameworkName;
  }

  qModuleResource const* findResource(qShellResType type, short id) const {
    void const* map = linkMapOfHandle(handle_);
    return map ? qModuleResources::findResource(map, type, id) : nullptr;
  }

  void* handle_ = nullptr;
  std::string folder_;
  std::string name_;
  std::string extension_;
};

}  // namespace

// ---- platform side of qModule ----

qModule* sysModule::open(char const* name) { return new posixModule(name); }

// Answers without loading anything; a name that open would refuse with an error is simply reported
// as absent.
bool sysModule::fileExists(char const* name) {
  try {
    checkModuleName(name);
  } catch (qError const&) {
    return false;
  }
  return isRegularFile(modulePath(name));
}

qModule* qModule::createForProgram() { return new posixModule(); }

// ---- qModuleResources ----

qModuleResources::qModuleResources(qModuleResource const* table, std::size_t count,
                                   qModule::qVersion version)
    : linkMap_(linkMapOf(this)), table_(table), count_(count), version_(version) {
  // linkMap_ comes from this object's own address, so the object must be static data of the module
  // it describes; one on the heap lies in no module's segment and gets null. The rows are not
  // copied and must outlive it.
  resourceRegistry::instance().add(this);
}

// A static table in a module is destroyed when the module is unloaded, so no pointer into unmapped
// memory stays in the list.
qModuleResources::~qModuleResources() { resourceRegistry::instance().remove(this); }

// A module may register several tables; the first matching row in registration order wins. The row
// points into the module's own data, so it is valid only while the module stays loaded.
qModuleResource const* qModuleResources::findResource(void const* linkMap,
                                                      qModule::qShellResType type, short id) {
  for (qModuleResources const* resources : resourceRegistry::instance().all()) {
    if (resources->linkMap_ != linkMap) continue;
    for (std::size_t i = 0; i < resources->count_; ++i) {
      qModuleResource const& row = resources->table_[i];
      if (row.type == type && row.id == id) return &row;
    }
  }
  return nullptr;
}

qModule::qVersion qModuleResources::findVersion(void const* linkMap) {
  for (qModuleResources const* resources : resourceRegistry::instance().all()) {
    qModule::qVersion const& v = resources->version_;
    // A version of all zeros counts as not given, so the search goes on: tables with 0.0.0 and
    // then 1.2.0 yield 1.2.0.
    if (resources->linkMap_ == linkMap && (v.major || v.minor || v.third)) return v;
  }
  return {};
}

}  // namespace qSh

#pragma once
// Reading definitions from resource archives (dialogs, menus): checked
// little-endian reads, counted references held while a definition is
// read, and items of the other archives a definition names. Definitions
// are untrusted; every failure is a qShellError with a message and code.

#include <cstdint>
#include <string>

#include "qError.h"
#include "qFile.h"
#include "qSuitCase.h"

namespace qSh::definitionReading {

[[noreturn]] inline void refuse(char const* message, long code) {
  throw qShellError(message, code, __FILE__, __LINE__, false);
}

// Little-endian values from the stream; after the first short read every
// later read gives zeros and ok() stays false.
class recordReader {
 public:
  explicit recordReader(qDataInput& in) : in_(in) {}
  bool ok() const { return ok_; }
  uint8_t byte() {
    uint8_t b = 0;
    ok_ = ok_ && in_.readBytes(&b, 1) == 1;
    return ok_ ? b : 0;
  }
  uint16_t word() {
    uint16_t w = 0;
    ok_ = ok_ && in_.readWords(&w, 1) == 1;
    return ok_ ? w : 0;
  }
  uint32_t u32() {
    uint32_t v = 0;
    ok_ = ok_ && in_.readLongs(&v, 1) == 1;
    return ok_ ? v : 0;
  }
  std::string string() {
    uint8_t length = byte();
    std::string text(length, '\0');
    if (length) ok_ = ok_ && in_.readBytes(text.data(), length) == length;
    return ok_ ? text : std::string();
  }

 private:
  qDataInput& in_;
  bool ok_ = true;
};

// One counted reference held for the length of a construction.
template <class T>
class heldRef {
 public:
  heldRef() = default;
  explicit heldRef(T* object) : object_(object) {}
  ~heldRef() {
    if (object_) object_->release();
  }
  heldRef(heldRef const&) = delete;
  heldRef& operator=(heldRef const&) = delete;
  heldRef& operator=(T* object) {
    if (object_) object_->release();
    object_ = object;
    return *this;
  }
  T* get() const { return object_; }
  // Hands the reference over to the caller.
  T* take() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }

 private:
  T* object_ = nullptr;
};

// The item of an archive named by the definition: the archive is opened
// for the one item and closed again (the item keeps its own reference).
// Raises the external-reference error for a framework error and the load
// error for no object.
template <class T, class Load>
T* externalItem(std::string const& file, Load load, char const* badReference, char const* failed,
                long loadedBefore) {
  T* item = nullptr;
  try {
    qSuitCase archive(file.c_str());
    item = load(archive);
  } catch (qError const&) {
    refuse(badReference, loadedBefore);
  }
  if (!item) refuse(failed, loadedBefore);
  return item;
}

// The full path of a theme archive that a definition read from `own`
// names; raises when there is no such file.
std::string themeArchivePath(std::string const& name, qSuitCase const& own);

}  // namespace qSh::definitionReading

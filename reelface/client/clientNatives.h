#pragma once
// The client natives: the table through which a machine script reaches the
// client (244 slots, called as 0xC0000000 + index), the handles through
// which it names the client objects it made, and the registries that keep
// those objects until the script or the client's end destroys them.
//
// Handles are numbers in a per-client table, never addresses: a handle
// names an object of one kind, and a handle of another kind, an unknown
// one or 0 names nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace qSh {
class qThing;
}

namespace reelfaceNS {

class ScriptRuntime;

using ClientNativeFn = void (*)(ScriptRuntime&);
inline constexpr uint32_t kClientNativeSlots = 244;

// The slot's operation; null for an empty slot (the null native).
ClientNativeFn findClientNativeFn(uint32_t index);
// Puts the table into a runtime.
void installClientNatives(ScriptRuntime& runtime);

// The kinds of objects that creating natives hand out.
enum class HandleKind : uint8_t {
  AnimStream, MovieLayer, CompositeLayer, TranslucentLayer, ScriptSprite, Bitmap, AlphaBitmap, SoundStream,
  SoundSequence, FrameSoundBinding,
};

// Objects the script made, by handle; the table owns them and deletes them
// with the deleter given when they were added.
class HandleTable {
 public:
  using Deleter = std::function<void(void*)>;
  ~HandleTable() { clear(); }

  // A new handle (never 0) for the object; 0 when the table is full.
  uint32_t add(HandleKind kind, void* object, Deleter deleter);
  // The object of that kind, or null.
  void* find(HandleKind kind, uint32_t handle) const;
  template <typename T>
  T* find(HandleKind kind, uint32_t handle) const { return static_cast<T*>(find(kind, handle)); }
  // Every object of a kind.
  std::vector<void*> objectsOf(HandleKind kind) const;
  // The handle of the object as an object of that kind, or 0.
  uint32_t handleOf(HandleKind kind, void const* object) const;
  // Deletes the object; false when the handle names no object of that kind.
  bool destroy(HandleKind kind, uint32_t handle);
  // Deletes every object of a kind.
  void destroyAll(HandleKind kind);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    HandleKind kind;
    void* object;
    Deleter deleter;
  };
  std::map<uint32_t, Entry> entries_;
  uint32_t next_ = 1;
};

// The client's handles and the keyed registries of script objects.
struct NativeRegistries {
  HandleTable handles;
  // Script key -> handle, per kind keyed by a script's own number.
  std::map<uint32_t, uint32_t> animStreams, movies, compositeLayers;
  // Animation stream handle -> handle of its frame sounds.
  std::map<uint32_t, uint32_t> animCallbacks;
  // Screen object id of a script sprite -> handle.
  std::map<uint16_t, uint32_t> scriptSprites;
  uint16_t nextScriptSpriteId = 10000;
};
NativeRegistries& nativeRegistries();

// The first of n consecutive ids for new script sprites; the counter starts
// again at 10000 rather than run past 65534.
uint16_t takeScriptSpriteIds(uint16_t count);

// Moves every script sprite by a shift of the machine screen: the script
// places them relative to where they stand, so they move with the screen.
void moveScriptSprites(short dx, short dy);

// Clean-up points of the registries.
void releaseScriptAnimStreams();
void deleteScriptLayers();
void deleteScriptSprites();
void resetNativeRegistries();

}  // namespace reelfaceNS

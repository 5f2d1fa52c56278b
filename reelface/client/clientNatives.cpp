/*
 * Joins a machine script to the client: a table of native functions, built at compile time, is
 * copied slot by slot into the script's runtime, and the running script calls through it. What
 * natives create is kept in a handle table, so a script holds plain numbers whose kind is compared
 * on lookup. One shared NativeRegistries object holds that table and the maps from script keys and
 * sprite ids to handles, so clean-up destroys objects through their handles and then empties the
 * maps that name them. Player commands also update the client module before they are sent.
 */
#include "clientNatives.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clientFormat.h"
#include "clientState.h"
#include "machineScreen.h"
#include "nativeIndex.h"
#include "nativesCoinShower.h"
#include "nativesLayers.h"
#include "nativesMeters.h"
#include "nativesNavigation.h"
#include "nativesSpinWin.h"
#include "nativesReels.h"
#include "nativesScreenObjects.h"
#include "nativesSound.h"
#include "qSprite.h"
#include "scriptRuntime.h"
#include "scriptVerifier.h"
#include "slotClient.h"

namespace reelfaceNS {

namespace {

// The same number as the starting value of nextScriptSpriteId; takeScriptSpriteIds and
// resetNativeRegistries both come back to it.
constexpr uint16_t kFirstScriptSpriteId = 10000;
constexpr uint32_t kMaxCommandWords = 256;
constexpr int32_t kPlayCommand = 110;

// Native 0: the machine variables move into the script's globals.
void bindMachineVariables(ScriptRuntime& runtime) {
  // When binding fails the run is stopped, and the message gives the bytes the script has besides
  // its argument area, or 0 when it has no globals.
  if (clientModule().vars.bind(runtime)) return;
  DataBlock const* globals = runtime.globalBlock();
  uint32_t held = globals ? globals->size - kArgumentAreaBytes : 0;
  runtime.rtFailRun("The script's globals are too small for the machine variables: " + std::to_string(held) +
                    " bytes, not " + std::to_string(kMachineVariableBytes));
}

// Native 36 (W1 word count, W2 reference to the words): a player command
// to the game server.
void sendPlayerCommand(ScriptRuntime& runtime) {
  // The count comes from the script, so it is capped before it sizes anything: count * 4 is then
  // at most 1024 bytes and cannot wrap, and the count fits the message's 16-bit field.
  uint32_t count = std::min(runtime.arg(1), kMaxCommandWords);
  std::span<uint8_t> words = runtime.rtResolveRef(runtime.arg(2));
  // A count of 0 needs no memory behind its reference and still sends an empty command.
  if (count != 0 && words.size() < count * 4) {
    runtime.rtFailRun("A player command's words lie outside the script's memory");
    return;
  }
  std::vector<int32_t> args(count);
  if (count) std::memcpy(args.data(), words.data(), count * 4);
  if (!args.empty() && args[0] >= 130 && args[0] <= 139) clientModule().bonusCommands.push_back(args);
  // Cleared before the command goes out, so that an amount found later belongs to this play and
  // not to the one before.
  if (!args.empty() && args[0] == kPlayCommand) clientModule().jackpotPaidCents.reset();
  SlotsPlayerCommand command{int16_t(count), args.data()};
  if (CSlotClient* client = clientModule().client) client->send(msgid::SlotsPlayerCommand, &command);
}

// Where two tables name the same slot the later write wins, so a new native needs a number not yet
// taken. Slots nobody fills stay null. This runs during compilation, so the add functions called
// here must be constexpr.
constexpr std::array<ClientNativeFn, kClientNativeSlots> makeTable() {
  std::array<ClientNativeFn, kClientNativeSlots> table{};
  table[0] = bindMachineVariables;
  table[36] = sendPlayerCommand;
  // Reels and spin results
  addReelNatives(table);
  // Sounds, animation streams and movies
  addSoundNatives(table);
  // Screen objects
  {
    using namespace screenObjectNatives;
    // Scripts call by these numbers, so an entry may not be renumbered. A number of 244 or more
    // stops the build, because constant evaluation does not allow an index outside the array.
    constexpr std::pair<uint32_t, ClientNativeFn> screenObjects[] = {
        {1, designYOnDisplay}, {2, isEnabled}, {3, isVisible}, {8, objectWidth}, {9, objectHeight},
        {10, objectX}, {11, objectY}, {12, objectExists}, {13, designX}, {14, designY},
        {21, scrollScreen}, {22, screenOffsetX}, {23, viewOffset}, {26, verticalPlacement},
        {28, setPictureFromList}, {32, enableList}, {33, moveList}, {38, showList}, {40, preloadList},
        {41, createPicture}, {42, deleteList}, {43, purgeList}, {44, toDesignPositions}, {47, placeRelative},
        {55, setObjectPriority}, {56, flushList}, {57, setDesignPositions}, {62, createButton}, {73, switchArt},
        {77, createScriptSprites}, {78, deleteScriptSpriteList}, {79, animationStep}, {81, setPictureAnchored},
        {84, showObjects}, {86, enableObjects}, {87, setPicture}, {90, deleteObjects}, {91, preloadPictures},
        {92, flushPictures}, {124, designToDisplay}, {125, displayToDesign}, {133, reloadArchive},
        {139, shiftDesignPositions}, {148, pictureSize}, {156, setTextBackdrop}, {157, reloadArchiveA},
        {168, lastShiftX}, {169, lastShiftY}, {170, addOverlay}, {171, clearOverlays}, {172, hideOverlays},
        {184, designPositions}, {203, setButtonImages}, {210, addOverlayPerVariant}, {214, linkObject},
        {235, displayHeight}, {236, displayWidth},
    };
    for (auto const& [index, native] : screenObjects) table[index] = native;
  }
  // Layers, bitmaps, alpha, colour and transforms
  {
    using namespace layerNatives;
    // Slots 101 and 116 lead to the same function, so a change to placeLayerBetween reaches
    // callers of both.
    constexpr std::pair<uint32_t, ClientNativeFn> layers[] = {
        {101, placeLayerBetween}, {114, createLayer}, {115, deleteLayer}, {116, placeLayerBetween},
        {118, showLayer}, {119, placeObjectBetween}, {123, fadeOut}, {127, moveIntoLayer}, {128, layerPosition},
        {140, fade}, {141, stopFade}, {142, centreLayerOver}, {143, setLayerColour}, {177, copyBitmap},
        {178, createBitmap}, {179, releaseBitmap}, {180, giveBitmap}, {181, fillBitmap}, {182, redrawObject},
        {183, objectBitmap}, {187, setLayerPriority}, {193, wrapTranslucent}, {194, setTranslucency},
        {195, deleteTranslucent}, {216, captureUnder}, {217, fillAlpha}, {218, restoreAlpha}, {220, findChildLayer},
        {225, scaleObject}, {226, rotateObject}, {227, scaleRotateObject}, {228, scaleAlpha}, {232, recolour},
    };
    for (auto const& [index, native] : layers) table[index] = native;
  }
  // Navigation, dialogs, input and utilities
  addNavigationNatives(table);
  // Coin shower
  table[67] = coinShowerNatives::start;
  table[68] = coinShowerNatives::step;
  table[69] = coinShowerNatives::land;
  // Credits, meters, pay lines and money texts
  addMeterNatives(table);
  // The win of a play, evaluated with the machine's own model
  addSpinWinNatives(table);
  return table;
}

constexpr std::array<ClientNativeFn, kClientNativeSlots> clientNativeTable = makeTable();

}  // namespace

ClientNativeFn findClientNativeFn(uint32_t index) {
  return index < kClientNativeSlots ? clientNativeTable[index] : nullptr;
}

void installClientNatives(ScriptRuntime& runtime) {
  // Empty slots are skipped, so whatever the runtime already holds there is left as it was.
  for (uint32_t index = 0; index < kClientNativeSlots; ++index)
    if (ClientNativeFn native = clientNativeTable[index]) runtime.setClientNative(index, native);
}

// The table takes ownership only on success. When 0 comes back the deleter has not been called and
// the object is still the caller's.
uint32_t HandleTable::add(HandleKind kind, void* object, Deleter deleter) {
  if (!object) return 0;
  // Handles are not reused while an object holds them; after the counter
  // wraps, the next free number is taken.
  for (uint32_t tries = 0; tries < 1024; ++tries) {
    // After 4294967295 the counter wraps to 0 and is moved on to 1. If 1 and 2 are still held
    // then, the next object gets 3.
    uint32_t handle = next_++;
    if (next_ == 0) next_ = 1;
    if (handle != 0 && !entries_.contains(handle)) {
      entries_.emplace(handle, Entry{kind, object, std::move(deleter)});
      return handle;
    }
  }
  return 0;
}

void* HandleTable::find(HandleKind kind, uint32_t handle) const {
  auto found = entries_.find(handle);
  return found != entries_.end() && found->second.kind == kind ? found->second.object : nullptr;
}

// The table still owns the objects: a pointer in this list is good only until its handle is
// destroyed.
std::vector<void*> HandleTable::objectsOf(HandleKind kind) const {
  std::vector<void*> objects;
  for (auto const& [handle, entry] : entries_)
    if (entry.kind == kind) objects.push_back(entry.object);
  return objects;
}

uint32_t HandleTable::handleOf(HandleKind kind, void const* object) const {
  for (auto const& [handle, entry] : entries_)
    if (entry.kind == kind && entry.object == object) return handle;
  return 0;
}

bool HandleTable::destroy(HandleKind kind, uint32_t handle) {
  auto found = entries_.find(handle);
  if (found == entries_.end() || found->second.kind != kind) return false;
  // The entry leaves the table before its deleter runs, so a deleter that uses the table finds it
  // consistent and cannot reach this object a second time.
  Entry entry = std::move(found->second);
  entries_.erase(found);
  if (entry.deleter) entry.deleter(entry.object);
  return true;
}

void HandleTable::destroyAll(HandleKind kind) {
  // The handles are gathered first because destroy erases from the map being walked. One that a
  // deleter has removed meanwhile is simply refused.
  std::vector<uint32_t> doomed;
  for (auto const& [handle, entry] : entries_)
    if (entry.kind == kind) doomed.push_back(handle);
  for (uint32_t handle : doomed) destroy(kind, handle);
}

// Each round starts again from the first entry, so a deleter may destroy other handles without
// upsetting the loop.
void HandleTable::clear() {
  while (!entries_.empty()) destroy(entries_.begin()->second.kind, entries_.begin()->first);
}

NativeRegistries& nativeRegistries() {
  static NativeRegistries registries;
  return registries;
}

uint16_t takeScriptSpriteIds(uint16_t count) {
  uint16_t& next = nativeRegistries().nextScriptSpriteId;
  // With the counter at 65000, a request for 534 gives ids 65000 to 65533, while a request for 535
  // starts again at 10000.
  if (uint32_t(next) + count >= 65535) next = kFirstScriptSpriteId;
  uint16_t first = next;
  next = uint16_t(next + count);
  return first;
}

void releaseScriptAnimStreams() {
  // Destroying the streams does not touch the keyed maps, so these are emptied too; a key left
  // behind would lead to a dead handle.
  nativeRegistries().handles.destroyAll(HandleKind::AnimStream);
  nativeRegistries().animStreams.clear();
  nativeRegistries().animCallbacks.clear();
}

void deleteScriptLayers() {
  nativeRegistries().handles.destroyAll(HandleKind::CompositeLayer);
  nativeRegistries().compositeLayers.clear();
}

void moveScriptSprites(short dx, short dy) {
  NativeRegistries& registries = nativeRegistries();
  for (auto const& [id, handle] : registries.scriptSprites)
    if (auto* sprite = registries.handles.find<qSh::qSprite>(HandleKind::ScriptSprite, handle)) sprite->move(dx, dy);
}

void deleteScriptSprites() {
  nativeRegistries().handles.destroyAll(HandleKind::ScriptSprite);
  nativeRegistries().scriptSprites.clear();
}

void resetNativeRegistries() {
  NativeRegistries& registries = nativeRegistries();
  registries.handles.clear();
  registries.animStreams.clear();
  registries.animCallbacks.clear();
  registries.movies.clear();
  registries.compositeLayers.clear();
  registries.scriptSprites.clear();
  // The ids may start again here because clearing the handles has already destroyed the sprites
  // that used them.
  registries.nextScriptSpriteId = kFirstScriptSpriteId;
}

}  // namespace reelfaceNS

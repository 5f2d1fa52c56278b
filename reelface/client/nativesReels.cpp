/*
 * Lets the script read spin results, run the reels and change what their cells show. Results wait
 * in a shared queue with the oldest in front; the reading natives look at that front record, and
 * takeSpinRecord removes it, after which they see the next one. Most natives take a reel index in
 * word 1 and do nothing, or answer 0, when there is no such reel. Rows are numbered 0 middle, 1
 * above and 2 below throughout. Anything placed over a cell gets its position from cellOrigin or
 * from the cell's own sprite, and sounds and bounce are kept in one setup shared by the reels.
 */
#include "nativesReels.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>

#include "clientFormat.h"
#include "clientState.h"
#include "nativeArgs.h"
#include "nativesSpinWin.h"
#include "numSprite.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "reel.h"
#include "screenBuild.h"
#include "scriptRuntime.h"
#include "slotClient.h"

namespace reelfaceNS::reelNatives {

namespace {

// Answer of spinResultStop when there is no record or no such reel; the script receives it as
// 0xFFFFFF9D, which is -99 read as signed.
constexpr int32_t kNoRecord = -99;
// Bounds the index into a record's stops, separately from the number of reels the machine has.
constexpr uint32_t kRecordReels = 5;
constexpr uint32_t kSpinRandomCount = 20;
constexpr int32_t kRedrawRecordsCode = 140;
// Window sizes are asked for by letter and positions by column index, so this order must match the
// columns that designPoint uses.
constexpr char kLetters[] = {'6', '8', '1'};

// The reel at an index of the machine's reels; null outside them.
CReel* reelAt(uint32_t index) {
  std::vector<CReel*> const& reels = machineReels();
  return index < reels.size() ? reels[index] : nullptr;
}

// The pointer refers into the queue itself and must not be used after the record is popped.
SpinRecord const* oldestRecord() {
  auto const& results = clientModule().results;
  return results.empty() ? nullptr : &results.front();
}

// The symbol sprite of a row (0 middle, 1 above, 2 below) of the reel in word 1.
ReelSymbolSprite* rowSprite(ScriptRuntime& runtime, uint32_t rowWord = 2) {
  CReel* reel = reelAt(arg(runtime, 1));
  return reel ? reel->rowSprite(sarg(runtime, rowWord)) : nullptr;
}

// Rows on screen: 0 the middle third, 1 the top, 2 the bottom.
int screenRowFactor(int32_t row) { return row == 0 ? 1 : row == 1 ? 0 : 2; }

// The top left of a reel cell for an art variant (design coordinates).
qSh::qPoint<short> cellOrigin(CReel const& reel, int column, int32_t row) {
  qSh::qPoint<short> design = reel.designPoint(column);
  int height = reel.windowSize(kLetters[column]).height();
  // Multiplying before dividing keeps the rounding small: for a height of 101 the bottom row
  // starts at 202 / 3 = 67, not at 2 * 33 = 66. At a height of 300 the rows start at 0, 100 and
  // 200.
  return {design.x(), static_cast<short>(design.y() + screenRowFactor(row) * height / 3)};
}

// Natives 74 and 185: the oldest record into the machine variables.
void readSpinRecord(bool take) {
  ClientModule& m = clientModule();
  SpinRecord const* record = oldestRecord();
  // With an empty queue the machine variables keep their earlier values.
  if (!record) return;
  m.vars.set(mvSpinSequence, uint32_t(record->sequence));
  // The variables are addressed in bytes, four to a value, so the 20 numbers take offsets 0 to 76.
  for (uint32_t i = 0; i < kSpinRandomCount; ++i) m.vars.set(mvSpinRandoms + 4 * i, uint32_t(record->randoms[i]));
  if (!take) return;
  // The log names the options the reels play this spin with.
  clientLog(safeFormat("spin record %d taken by the script; reel speed %d, sound options %d",
                       {record->sequence, uint32_t(m.player.optionChoice), uint32_t(m.player.optionBits)}));
  // Comes last because record points at this front entry and the log above still reads it.
  m.results.pop_front();
}

void setCover(ScriptRuntime& runtime, int suitcaseId, int picture, int priority) {
  // setCellCover takes the picture before the suitcase, the reverse of this function's own order.
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->setCellCover(sarg(runtime, 2), picture, suitcaseId, priority);
}

// Reads one strip per reel from the script's data: a word whose low byte
// is the stop count, then 12 bytes per stop (the symbol value, then the
// extra value in the first 16 bits of the other eight).
bool readStrips(ScriptRuntime& runtime, uint32_t ref, size_t reelCount, bool withExtra,
                std::vector<std::vector<ScriptStop>>& strips) {
  // The strips lie one after another without an index, so each must be read in full to find the
  // next. A strip of 2 stops takes 4 + 2 * 12 = 28 bytes.
  std::span<uint8_t> data = runtime.rtResolveRef(ref);
  size_t at = 0;
  auto word = [&](int32_t& value) {
    // The size is tested first because size() - 4 would wrap round to a huge number on a shorter
    // block.
    if (data.size() < 4 || at > data.size() - 4) return false;
    std::memcpy(&value, data.data() + at, 4);
    at += 4;
    return true;
  };
  for (size_t r = 0; r < reelCount; ++r) {
    int32_t count = 0;
    if (!word(count)) return false;
    std::vector<ScriptStop>& strip = strips.emplace_back();
    // Bits above the low byte are ignored, so a strip has at most 255 stops: 0x0116 means 22.
    for (int i = 0; i < (count & 0xFF); ++i) {
      int32_t symbol = 0, extra = 0, unused = 0;
      // The third word is not used but must be read to keep the 12-byte step.
      if (!word(symbol) || !word(extra) || !word(unused)) return false;
      strip.push_back({symbol, static_cast<int16_t>(extra & 0xFFFF), withExtra});
    }
  }
  return true;
}

// Natives 134 and 198.
void swapStripsWith(ScriptRuntime& runtime, bool withExtra, std::map<int32_t, int16_t> const& remap) {
  std::vector<CReel*> const& reels = machineReels();
  // A count above the machine's reels is cut down to them, so both loops can index reels directly.
  size_t count = std::min<size_t>(arg(runtime, 2), reels.size());
  // A zero reference means putting the saved strips back instead of installing new ones.
  if (arg(runtime, 1) == 0) {
    for (size_t r = 0; r < count; ++r)
      if (reels[r]) reels[r]->restoreStrip();
  } else {
    std::vector<std::vector<ScriptStop>> strips;
    // Everything is read before the first strip is installed, so bad data leaves the reels as they
    // were.
    if (!readStrips(runtime, arg(runtime, 1), count, withExtra, strips)) {
      runtime.rtFailRun("Client native 134/198: strip data outside the script's memory");
      return;
    }
    for (size_t r = 0; r < count; ++r) {
      // Ends the whole loop, not just this turn: a reel that already holds a saved strip, or a
      // missing one, leaves itself and the reels after it unchanged. A second swap therefore needs
      // a restore first.
      if (!reels[r] || reels[r]->hasSavedStrip()) break;
      reels[r]->installStrip(strips[r], remap);
    }
  }
  if (qSh::qApp::display) qSh::qApp::display->update();
}

}  // namespace

// Spin results ---------------------------------------------------------------

void spinResultStop(ScriptRuntime& runtime) {
  SpinRecord const* record = oldestRecord();
  uint32_t reel = arg(runtime, 1);
  runtime.setResult(record && reel < kRecordReels ? uint32_t(record->stops[reel]) : uint32_t(kNoRecord));
}

// With no record or no such reel there is nothing to read: 0.
void spinResultSymbol(ScriptRuntime& runtime) {
  SpinRecord const* record = oldestRecord();
  uint32_t index = arg(runtime, 1);
  // The index must fit both the record's stops and the machine's reels.
  CReel* reel = index < kRecordReels ? reelAt(index) : nullptr;
  // A reel without stops is turned away here because the remainder below divides by the stop
  // count.
  if (!record || !reel || reel->stopCount() == 0) {
    runtime.setResult(0);
    return;
  }
  int32_t row = sarg(runtime, 2);
  int n = reel->stopCount();
  int stop = record->stops[index] + (row == 1 ? -1 : row == 2 ? 1 : 0);
  // Wraps round the strip in both directions. With 22 stops, the row above stop 0 is -1, and (-1 %
  // 22 + 22) % 22 gives 21.
  runtime.setResult(uint32_t(reel->stop(((stop % n) + n) % n).symbol));
}

// The play whose records are taken has used its bonus choices, and built
// up on the model what its evaluation found.
void takeSpinRecord(ScriptRuntime&) {
  // These three steps run even when the queue is empty; only readSpinRecord checks for a record.
  clientModule().bonusCommands.clear();
  keepEvaluatedCarriedValue();
  keepEvaluatedEarnedFreeSpins();
  readSpinRecord(true);
}
// Fills the same variables as taking does but leaves the record in front, so a second peek gives
// the same values.
void peekSpinRecord(ScriptRuntime&) { readSpinRecord(false); }
void clearSpinRecords(ScriptRuntime&) { clientModule().results.clear(); }

void redrawSpinRecords(ScriptRuntime& runtime) {
  int32_t value = sarg(runtime, 1);
  // Zero keeps the waiting records. The command goes out in either case and carries the value
  // along.
  if (value != 0) clientModule().results.clear();
  int32_t words[2] = {kRedrawRecordsCode, value};
  SlotsPlayerCommand command{2, words};
  if (CSlotClient* client = clientModule().client) client->send(msgid::SlotsPlayerCommand, &command);
}

// Reel state and geometry -----------------------------------------------------

void rowSymbol(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  int32_t row = sarg(runtime, 2);
  // Reads the reel itself, not a spin record, so a reel without a current stop answers 0.
  if (!reel || reel->currentStop() < 0 || row < 0 || row > 2) {
    runtime.setResult(0);
    return;
  }
  ReelStop const* stop = &reel->stop(reel->currentStop());
  // The neighbours come from the stop's own links, where spinResultSymbol has to wrap an index.
  if (row == 1) stop = stop->prev;
  if (row == 2) stop = stop->next;
  runtime.setResult(uint32_t(stop->symbol));
}

void rowStopIndex(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  int32_t row = sarg(runtime, 2);
  runtime.setResult(reel && row >= 0 && row <= 2 ? uint32_t(reel->stopIndexAt(row)) : 0);
}

void cellHeight(ScriptRuntime& runtime) {
  // The height is that of reel 0; word 1 is not read.
  CReel* reel = reelAt(0);
  if (!reel) {
    runtime.setResult(0);
    return;
  }
  char letter = effectiveLetter(screenClient().artVariant());
  int height = reel->windowSize(letter).height() / 3;
  // For this variant the height is cut by one pixel when word 2 is 1 and otherwise by two: a
  // window of 150 gives 49 or 48.
  if (letter == '6') height -= arg(runtime, 2) == 1 ? 1 : 2;
  runtime.setResult(uint32_t(height));
}

void cellRectangle(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  // Without the reel, the script's four variables stay as they were.
  if (!reel) return;
  char letter = effectiveLetter(screenClient().artVariant());
  int column = variantColumn(letter);
  qSh::qPoint<short> origin = cellOrigin(*reel, column, sarg(runtime, 2));
  qSh::qSize<short> window = reel->windowSize(letter);
  // Left, top, right, bottom; the last two are origin plus size, so they lie just past the cell.
  int32_t const sides[4] = {origin.x(), origin.y(), origin.x() + window.width(), origin.y() + window.height() / 3};
  // Words 3 to 6 are four separate references, one per side. The first failed write ends the loop,
  // and the sides already written stay.
  for (uint32_t i = 0; i < 4; ++i)
    if (!writeScriptWords(runtime, arg(runtime, 3 + i), std::span(&sides[i], 1), "82")) return;
}

// Spinning and stopping ----------------------------------------------------------

void startReel(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  // A reel that is already in motion ignores the call.
  if (reel && reel->phase() == CReel::phaseIdle)
    reel->startSpin(sarg(runtime, 2), sarg(runtime, 3), sarg(runtime, 4), arg(runtime, 5) != 0);
}

void stopAllReels(ScriptRuntime&) { CReel::stopAll(); }

void stepReelStop(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->stepStop(arg(runtime, 2) != 0);
}

void nudgeReel(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->nudge(sarg(runtime, 2));
}

void reelTickEvents(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->setTickEvents(arg(runtime, 2) != 0);
}

void stopBounce(ScriptRuntime& runtime) { reelSetup().longBounce = arg(runtime, 1) != 0; }

void spinSound(ScriptRuntime& runtime) {
  ReelSetup& setup = reelSetup();
  setup.spinSoundArchive = uint16_t(arg(runtime, 1));
  setup.spinSound = uint16_t(arg(runtime, 2));
  // Sets the volume back to 255, so a volume given earlier does not carry over to the new sound.
  setup.spinSoundVolume = 255;
}

void spinSoundAndVolume(ScriptRuntime& runtime) {
  // Must run before the volume is set, since it resets the volume itself. Only the low 8 bits of
  // word 3 count.
  spinSound(runtime);
  reelSetup().spinSoundVolume = uint8_t(arg(runtime, 3));
}

void stopSound(ScriptRuntime& runtime) {
  ReelSetup& setup = reelSetup();
  setup.stopSoundArchive = uint16_t(arg(runtime, 1));
  setup.stopSound = uint16_t(arg(runtime, 2));
}

// Cell covers, backdrops and overlays ---------------------------------------------

void coverCell(ScriptRuntime& runtime) { setCover(runtime, 1, sarg(runtime, 3), sarg(runtime, 4)); }
// Word 3 names the suitcase, which moves picture and priority one word further than in coverCell,
// where the suitcase is fixed at 1.
void coverCellFrom(ScriptRuntime& runtime) { setCover(runtime, sarg(runtime, 3), sarg(runtime, 4), sarg(runtime, 5)); }

void swapCellPicture(ScriptRuntime& runtime) {
  HandleTable& handles = nativeRegistries().handles;
  CReel* reel = reelAt(arg(runtime, 1));
  auto* picture = handles.find<qSh::qBitmap>(HandleKind::Bitmap, arg(runtime, 3));
  // Checked before anything changes hands, so on this way out the script still owns its picture
  // and handle.
  if (!reel || !reel->rowSprite(sarg(runtime, 2))) {
    runtime.setResult(0);
    return;
  }
  // A handle that finds no bitmap reaches the reel as null. The returned previous picture is now
  // this function's to pass on or release.
  qSh::qBitmap* previous = reel->swapCellPicture(sarg(runtime, 2), picture);
  // The sprite keeps its own use of the new picture; the script's goes.
  if (picture) handles.destroy(HandleKind::Bitmap, arg(runtime, 3));
  // The script takes over the previous picture through a new handle, whose clean-up releases it.
  // With no previous picture the answer is 0.
  uint32_t handle = previous ? handles.add(HandleKind::Bitmap, previous, [](void* bitmap) {
    static_cast<qSh::qBitmap*>(bitmap)->release();
  }) : 0;
  // When no handle could be made, nobody else would release the picture.
  if (previous && handle == 0) previous->release();
  runtime.setResult(handle);
}

void clearCellCover(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->clearCellCover(sarg(runtime, 2));
}

void rowPriority(ScriptRuntime& runtime) {
  if (ReelSymbolSprite* sprite = rowSprite(runtime)) sprite->setPriority(static_cast<short>(sarg(runtime, 3)));
}

void rowExtraOffset(ScriptRuntime& runtime) {
  ReelSymbolSprite* sprite = rowSprite(runtime);
  if (!sprite) return;
  qSh::qPoint<short> offset(static_cast<short>(sarg(runtime, 3)), static_cast<short>(sarg(runtime, 4)));
  // Moves by the difference from the offset already applied, so repeated calls do not add up:
  // going from 5 to 8 moves the sprite by 3.
  sprite->move(static_cast<short>(offset.x() - sprite->extraOffset.x()),
               static_cast<short>(offset.y() - sprite->extraOffset.y()));
  // Must be stored after the move, which still needs the old value.
  sprite->extraOffset = offset;
}

void rowVisibility(ScriptRuntime& runtime) {
  ReelSymbolSprite* sprite = rowSprite(runtime);
  if (!sprite) return;
  bool visible = arg(runtime, 3) != 0;
  if (arg(runtime, 4) != 0) sprite->setVisibleAlone(visible);
  else sprite->setVisible(visible);
}

void forgetCover(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->forgetCover();
}

void rowBackdrop(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  ReelSymbolSprite* sprite = reel ? reel->rowSprite(sarg(runtime, 2)) : nullptr;
  if (sprite) reel->setSymbolBackdrop(sprite, sarg(runtime, 3), screenClient().artVariant());
}

void allBackdrops(ScriptRuntime& runtime) {
  for (CReel* reel : machineReels()) {
    if (!reel) continue;
    // Goes through the reel's sprites by sprite index, not by visible row.
    for (int i = 0; i < CReel::kSymbolSprites; ++i)
      reel->setSymbolBackdrop(reel->symbolSprite(i), sarg(runtime, 1), screenClient().artVariant());
  }
}

void reelOverlay(ScriptRuntime& runtime) {
  if (CReel* reel = reelAt(arg(runtime, 1))) reel->setSymbolOverlay(sarg(runtime, 2), sarg(runtime, 3), sarg(runtime, 4));
}

void objectOverCell(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 1));
  int32_t row = sarg(runtime, 2);
  // The row is checked here, before rowSprite is asked for it.
  ReelSymbolSprite* sprite = reel && row >= 0 && row <= 2 ? reel->rowSprite(row) : nullptr;
  CSlotSprite* object = slotObject(runtime, 3);
  if (!sprite || !object) return;
  object->setImage(sprite->getBitmap(), nullptr);
  qSh::qPoint<short> at = sprite->getPosition();
  // The sprite's position includes the screen offset and the object's is given without it. The
  // object is placed once and does not follow later reel movement.
  object->setPosition({static_cast<short>(at.x() - screenOffset().x()), static_cast<short>(at.y() - screenOffset().y())});
  short priority = static_cast<short>(sarg(runtime, 4));
  if (object->getPriority() != priority) object->setPriority(priority);
}

void pictureOverCell(ScriptRuntime& runtime) {
  CReel* reel = reelAt(arg(runtime, 5));
  int32_t row = sarg(runtime, 6);
  if (!reel || row < 0 || row > 2) return;
  qSh::qPoint<short> at[3];
  // The element carries one position for each art variant, so all three are worked out, not just
  // the current one.
  for (int column = 0; column < 3; ++column) at[column] = cellOrigin(*reel, column, row);
  LayoutElement element{static_cast<int16_t>(arg(runtime, 1)), static_cast<int16_t>(arg(runtime, 2)),
                        static_cast<int16_t>(arg(runtime, 3)), static_cast<int16_t>(arg(runtime, 4)),
                        at[0].x(), at[0].y(), at[1].x(), at[1].y(), at[2].x(), at[2].y(), stPictureFromArchive};
  // Lasts for this one call only, so pictures are not shared with later calls through it.
  PictureCache cache;
  makeElementSprite(element, cache);
}

void numberOverCell(ScriptRuntime& runtime) {
  int suitcaseId = sarg(runtime, 1), firstDigit = sarg(runtime, 2);
  std::string text = safeFormat("%d", {sarg(runtime, 5)});
  int width = 0, height = 0;
  // Measures the number by loading its digit pictures, which follow one another from firstDigit: a
  // 7 is picture firstDigit + 7. The widths add up and the tallest digit sets the height.
  for (char c : text) {
    qSh::qBitmap* digit = loadScreenPicture(suitcaseId, firstDigit + (c - '0'), 0, false);
    // Leaves before an existing meter under this id is deleted, so that one stays on screen.
    if (!digit) return;
    width += digit->getSize().width();
    height = std::max<int>(height, digit->getSize().height());
    // Gives back the picture loaded just for measuring.
    digit->release();
  }
  CReel* reel = reelAt(arg(runtime, 6));
  int32_t row = sarg(runtime, 7);
  if (text.empty() || !reel || row < 0 || row > 2) return;
  NumberMeterLayout layout{};
  layout.head = {static_cast<int16_t>(suitcaseId), static_cast<int16_t>(firstDigit), static_cast<int16_t>(arg(runtime, 3)),
                 static_cast<int16_t>(arg(runtime, 4)), 0, 0, 0, 0, 0, 0, stNumberMeter};
  // The position and box fields are filled as arrays of x, y and width, height pairs, so the
  // layout must keep these six-value groups together and in column order.
  int16_t* positions = &layout.head.xSmall;
  int16_t* boxes = &layout.widthSmall;
  for (int column = 0; column < 3; ++column) {
    int cell = reel->windowSize(kLetters[column]).height() / 3;
    qSh::qPoint<short> origin = cellOrigin(*reel, column, row);
    // Centred across the window: at origin 100, a window of 120 and a number 40 wide give 100 + 80
    // / 2 = 140.
    positions[2 * column] = static_cast<int16_t>(origin.x() + (reel->windowSize(kLetters[column]).width() - width) / 2);
    // The top sits five pixels above the middle of the cell: a cell 60 high gives origin + 25.
    positions[2 * column + 1] = static_cast<int16_t>(origin.y() + cell / 2 - 5);
    // The size measured once above serves all three variants.
    boxes[2 * column] = static_cast<int16_t>(width);
    boxes[2 * column + 1] = static_cast<int16_t>(height);
  }
  layout.alignment = 4;
  layout.backColor = 0xFFFFFFFF;
  // A meter already under the id goes first: the registry keeps one object per id.
  delete findSlotSprite(layout.head.elementId);
  auto* meter = new CNumSprite(layout);
  meter->setNumber(sarg(runtime, 5));
}

// Stops are marked as having no extra value, and the empty map leaves nothing to remap.
void swapStrips(ScriptRuntime& runtime) { swapStripsWith(runtime, false, {}); }

void swapStripsRemapped(ScriptRuntime& runtime) {
  std::map<int32_t, int16_t> remap;
  // Putting strips back needs no table, so words 3 and 4 are not looked at then.
  if (arg(runtime, 1) != 0) {
    // Doubled in 64 bits and capped, because a count of 0x80000000 would wrap to 0 in 32 bits and
    // pass as an empty table.
    uint32_t words = uint32_t(std::min<uint64_t>(uint64_t(arg(runtime, 4)) * 2, UINT32_MAX));
    auto pairs = readScriptWords(runtime, arg(runtime, 3), words, "198");
    if (!pairs) return;
    // Each pair maps a full 32-bit value to a 16-bit one; when a value is listed twice, the later
    // pair wins.
    for (size_t i = 0; i + 1 < pairs->size(); i += 2) remap[(*pairs)[i]] = static_cast<int16_t>((*pairs)[i + 1]);
  }
  swapStripsWith(runtime, true, remap);
}

}  // namespace reelfaceNS::reelNatives

#pragma once
// What the machine-screen objects need from the game client, behind one
// small interface: the art variant, the resource archives, the player's
// options, the current machine and the script's events. The client installs
// its implementation with setScreenClient; until then (and in tools) a quiet
// default answers: art '6', no archives, normal reel speed, sounds on.
//
// The module-wide placement state of the machine screen lives here too: the
// screen offset added to every sprite position and the four limit sprite ids.

#include <cstdint>
#include <optional>
#include <string>

#include "qGeometry.h"

namespace qSh {
class qBitmap;
class qSuitCase;
}  // namespace qSh

namespace reelfaceNS {

class CSlotSprite;

class ScreenClient {
 public:
  virtual ~ScreenClient() = default;

  // The current art variant letter ('6', '8' or '1').
  virtual char artVariant() const { return '6'; }
  // The archive of the id for the letter, owned by the client's archive
  // cache (the caller takes no reference); null when it cannot be opened.
  virtual qSh::qSuitCase* suitcase(int /*id*/, char /*letter*/) { return nullptr; }
  // The letter and size code of a relayout of all sprites under way (0 when
  // none): sprites that place themselves read them instead of the current ones.
  virtual char relayoutLetter() const { return 0; }
  virtual int relayoutSizeCode() const { return 2; }
  // The controls lock of the current machine (its screen objects stay disabled).
  virtual bool controlsLocked() const { return false; }
  // The player's reel speed: 0 slow, 1 normal, 2 fast.
  virtual int reelSpeedOption() const { return 1; }
  // Sound options: bit 0 spin sound, bit 1 stop sound, bit 2 other game sounds.
  virtual uint32_t soundOptionBits() const { return 7; }
  // The current machine: its id, its catalogue flags, its number of pay
  // lines and of reels as the client layout holds them.
  virtual int machineId() const { return 0; }
  virtual uint16_t machineFlags() const { return 0; }
  virtual int lineCount() const { return 0; }
  virtual int reelCount() const { return 0; }
  // Plays a sound item of an archive once or looping; flag bit 2 lets it
  // play while the other game sounds are off. Returns the sound id or 0.
  virtual int32_t playSound(int /*suitcaseId*/, int /*soundId*/, bool /*loop*/, uint8_t /*volume*/) { return 0; }
  // Stops a sound that playSound returned.
  virtual void stopSound(int32_t /*soundId*/) {}
  virtual void fireScriptEvent(int /*eventClass*/, int /*code*/) {}
  // Money in cents as two halves (high: units of 1,000,000,000 cents) as
  // the client's money text, "$1,234.56".
  virtual std::string moneyText(uint32_t /*high*/, uint32_t /*low*/) const { return {}; }
  // A sprite is going away: the input handler forgets it as pressed sprite.
  virtual void spriteDeleted(CSlotSprite* /*sprite*/) {}
};

// The installed client (the quiet default when none is installed or null is given).
ScreenClient& screenClient();
void setScreenClient(ScreenClient* client);

// The letter a sprite uses: 0 means the current one, and any letter other
// than '8' and '1' counts as '6'.
char effectiveLetter(char letter);
// The column of a letter in per-variant tables: 0 for '6', 1 for '8', 2 for '1'.
int variantColumn(char letter);
// The art size of a letter.
qSh::qSize<short> artSize(char letter);
// The display a size code names, the wide displays' codes included (0
// counts as 2); none for any other code.
std::optional<qSh::qSize<short>> nominalDisplaySize(int sizeCode);
// The display a machine screen is placed on by size code: for code 2 the
// display the game has, at least 800 x 600; 640 x 480 for a code that names
// none.
qSh::qSize<short> displaySizeForCode(int sizeCode);
// The letter and size code a sprite places itself for: those of a relayout
// under way, else the current letter and size code 2.
char placementLetter();
int placementSizeCode();

// Added to every machine-screen sprite position.
qSh::qPoint<short>& screenOffset();

// The machine's limit sprites (0 = none), by the type flag that makes them.
enum LimitSide { limitTop = 0, limitBottom = 1, limitLeft = 2, limitRight = 3 };
int16_t limitSpriteId(LimitSide side);
void setLimitSpriteId(LimitSide side, int16_t id);

// Places the pay lines' display at the origin, when the machine has pay lines.
void placePayLines(qSh::qPoint<short> origin);

// A picture of an archive for a letter, with one reference for the caller;
// null when the archive does not open or the item is not a picture.
qSh::qBitmap* loadScreenPicture(int suitcaseId, int index, char letter, bool cache);

}  // namespace reelfaceNS

/*
 * Resolves the art letter, the display size and the pictures that the screen's sprites work with.
 * Questions go through screenClient(), which falls back to a default client, so callers need no
 * null check. Most helpers reduce a letter with effectiveLetter first, which keeps table columns
 * within 0 to 2. The screen offset and limit ids are shared by all sprites of the module.
 */
#include "screenClient.h"

#include "qApp.h"
#include "qDisplay.h"
#include "qSuitCase.h"

namespace reelfaceNS {

namespace {

ScreenClient quietClient;
ScreenClient* installed = nullptr;
qSh::qPoint<short> offset;
int16_t limits[4] = {0, 0, 0, 0};

}  // namespace

ScreenClient& screenClient() { return installed ? *installed : quietClient; }

void setScreenClient(ScreenClient* client) { installed = client; }

char effectiveLetter(char letter) {
  if (letter == 0) letter = screenClient().artVariant();
  return letter == '8' || letter == '1' ? letter : '6';
}

int variantColumn(char letter) {
  switch (effectiveLetter(letter)) {
    case '1': return 2;
    case '8': return 1;
    default: return 0;
  }
}

qSh::qSize<short> artSize(char letter) {
  static const qSh::qSize<short> sizes[3] = {{640, 480}, {800, 600}, {1024, 768}};
  return sizes[variantColumn(letter)];
}

namespace {

// The machine is centred on the display the game has; a display smaller
// than 800 x 600 keeps the 800 x 600 placement its art was made for.
qSh::qSize<short> currentDisplaySize() {
  qSh::qDisplay const* shown = qSh::qApp::display;
  qSh::qSize<short> size = shown ? shown->getSize() : qSh::qSize<short>(800, 600);
  // One short side is enough to replace both: a 1024 x 500 display is treated as 800 x 600.
  if (size.width() < 800 || size.height() < 600) return {800, 600};
  return size;
}

}  // namespace

std::optional<qSh::qSize<short>> nominalDisplaySize(int sizeCode) {
  switch (sizeCode) {
    case 1: return qSh::qSize<short>(640, 480);
    case 0:
    case 2: return qSh::qSize<short>(800, 600);
    case 4: return qSh::qSize<short>(1024, 768);
    case 8: return qSh::qSize<short>(1152, 864);
    case 16: return qSh::qSize<short>(1280, 1024);
    case 32: return qSh::qSize<short>(1600, 1200);
    case 0x40: return qSh::qSize<short>(1280, 800);
    case 0x80: return qSh::qSize<short>(1440, 900);
    case 0x100: return qSh::qSize<short>(1680, 1050);
    default: return std::nullopt;
  }
}

qSh::qSize<short> displaySizeForCode(int sizeCode) {
  // Codes 0 and 2 follow the real display, so their fixed 800 x 600 entry in nominalDisplaySize is
  // not used here. An unlisted code such as 3 gives 640 x 480.
  if (sizeCode == 0 || sizeCode == 2) return currentDisplaySize();
  return nominalDisplaySize(sizeCode).value_or(qSh::qSize<short>(640, 480));
}

char placementLetter() {
  char relayout = screenClient().relayoutLetter();
  return effectiveLetter(relayout);
}

// The client's size code counts only while its relayout letter is non-zero.
int placementSizeCode() { return screenClient().relayoutLetter() ? screenClient().relayoutSizeCode() : 2; }

qSh::qPoint<short>& screenOffset() { return offset; }

int16_t limitSpriteId(LimitSide side) { return limits[side]; }

void setLimitSpriteId(LimitSide side, int16_t id) { limits[side] = id; }

qSh::qBitmap* loadScreenPicture(int suitcaseId, int index, char letter, bool cache) {
  if (suitcaseId <= 0 || index < 0) return nullptr;
  qSh::qSuitCase* archive = screenClient().suitcase(suitcaseId, effectiveLetter(letter));
  // The index is checked against the count before getType reads the item. The reference from
  // loadBitmap passes to the caller, who must release it.
  if (!archive || index >= archive->getCount() || archive->getType(index) != qSh::qSuitCase::bitmap)
    return nullptr;
  return archive->loadBitmap(index, cache);
}

}  // namespace reelfaceNS

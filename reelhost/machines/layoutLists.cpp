#include "layoutLists.h"

#include <algorithm>
#include <cstddef>

#include "SlotsMachine.h"
#include "screenGeometry.h"

namespace reelhostNS {

namespace {

// The first two serve every classic model; the later ones are prompts of
// machines with bonus features.
constexpr char kMessages[] =
    "Waiting for Attendant\x1A"
    "Winner paid $%i.%02i.\r\nAdded to player bankroll.\x1A"
    "Pick a bonus symbol\x1A"
    "Hold the reels you want to keep\x1A"
    "Free spins won!\x1A"
    "Choose your reel";

// The message line's lines, which the machine scripts write with their
// numbers: the win, the features, the prompts, what the credits allow, and
// the singulars of the texts whose amount is one.
constexpr char kWinTexts[] =
    "WINNER!  %i CREDITS\x1A"
    "BIG WIN!  %i CREDITS\x1A"
    "%i FREE SPINS WON!\x1A"
    "FREE SPIN %i OF %i\x1A"
    "JACKPOT!  %i CREDITS\x1A"
    "BONUS PAYS %i CREDITS\x1A"
    "PICK A BONUS  -  PRESS 1 TO %i\x1A"
    "GOOD LUCK!\x1A"
    "PICK %i MORE  -  BONUS %i\x1A"
    "CLIMB (LEFT) OR TRY (RIGHT)?  %i LEFT\x1A"
    "BET LOWERED TO %i CREDITS\x1A"
    "OUT OF CREDITS  -  SPIN ADDS %i\x1A"
    "%i CREDITS ADDED  -  GOOD LUCK!\x1A"
    "NO MONEY LEFT  -  SEE MACHINES\x1A"
    "BONUS %i HELD %i CREDITS\x1A"
    // The singulars of the lines above whose amount is one.
    "WINNER!  %i CREDIT\x1A"
    "%i FREE SPIN WON!\x1A"
    "BONUS PAYS %i CREDIT\x1A"
    "BET LOWERED TO %i CREDIT\x1A"
    "%i CREDIT ADDED  -  GOOD LUCK!\x1A"
    "BONUS %i HELD %i CREDIT";

namespace sg = screenGeometry;

// Every text stands on the message line (b), in bold gold letters that
// grow with the art.
constexpr TextElement text(int16_t id, int16_t depth, const char* format, sg::Box b = sg::kMessageBox) {
  LayoutElement head{0,  -1, id, depth, sg::scaled(b.x, 0), sg::scaled(b.y, 0), b.x, b.y, sg::scaled(b.x, 2),
                     sg::scaled(b.y, 2), 0};
  return TextElement{head, sg::scaled(b.w, 0), b.w, sg::scaled(b.w, 2), 13, 17, 21, 0xFFFFFFFF, 0xFFD54F00,
                     0x2A0A0000, 0, format};
}

constexpr NumberMeterLayout number(int16_t id) {
  return NumberMeterLayout{layoutElement(3, 11, id, 40, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
}

constexpr LayoutElement picture(int i) {
  return layoutElement(3, static_cast<int16_t>(i + 1), static_cast<int16_t>(201 + i), i < 8 ? 10 : 40, 0x1);
}

constexpr ButtonElement button(int i) {
  auto index = static_cast<int16_t>(10 + 3 * i);
  return ButtonElement{layoutElement(67, index, static_cast<int16_t>(120 + i), 50, 0x20),
                       static_cast<int16_t>(index + 1), static_cast<int16_t>(index + 2)};
}

template <typename Element, size_t N>
constexpr std::array<Element, N> listOf(Element (*element)(int)) {
  std::array<Element, N> list{};
  for (size_t i = 0; i < N; ++i) list[i] = element(static_cast<int>(i));
  return list;
}

}  // namespace

const TextElement kAttendantTexts[2] = {text(159, 100, kWinTexts), text(158, 10100, kMessages)};
const NumberMeterLayout kNumberFields[11] = {number(135), number(131), number(136), number(137),
                                             number(138), number(139), number(140), number(141),
                                             number(142), number(143), number(144)};
const std::array<LayoutElement, 200> kVideoPictures = listOf<LayoutElement, 200>(picture);
const std::array<ButtonElement, 30> kVideoButtons = listOf<ButtonElement, 30>(button);

namespace {

constexpr std::array<TextElement, 4> textsOn(sg::Box line) {
  return {text(161, 100, "", line), text(160, 100, "", line), text(159, 100, kWinTexts, line),
          text(158, 10100, kMessages, line)};
}
constexpr std::array<TextElement, 4> kTextsOnTheLine = textsOn(sg::kMessageBox);
constexpr std::array<TextElement, 4> kTextsOverTheTitle = textsOn(sg::kMessageOverTitleBox);

}  // namespace

const TextElement* attendantTexts(int count) { return kTextsOnTheLine.data() + 4 - std::clamp(count, 1, 4); }

uint16_t videoSymbolPicture(uint32_t symbolBits) {
  if (symbolBits == 0 || (symbolBits & (symbolBits - 1)) != 0) return 0xFFFF;
  return static_cast<uint16_t>(5 + lowestBitIndex(symbolBits));
}

// ---------------------------------------------------------------------------
// The machine screen

namespace {

constexpr LayoutElement placed(int16_t index, int16_t id, int16_t depth, sg::Box b, uint16_t flags) {
  return LayoutElement{static_cast<int16_t>(sg::kMachineArchive),
                       index, id, depth, sg::scaled(b.x, 0), sg::scaled(b.y, 0), b.x, b.y, sg::scaled(b.x, 2),
                       sg::scaled(b.y, 2), flags};
}

// The cabinet, then elements that make no sprite (a model's picture count
// stays as the model states it).
constexpr std::array<LayoutElement, 200> screenPictures() {
  std::array<LayoutElement, 200> list{};
  list[0] = placed(sg::kCabinetPicture, sg::kCabinetId, 5, {0, 0, 800, 600}, 0x1);
  for (size_t i = 1; i < list.size(); ++i) list[i] = layoutElement(0, -1, static_cast<int16_t>(sg::kCabinetId + 1), 5, 0);
  return list;
}

// The buttons, then window-placed entries that machine set-up skips.
constexpr std::array<ButtonElement, 30> screenButtons() {
  std::array<ButtonElement, 30> list{};
  for (int b = 0; b < sg::kButtonCount; ++b)
    list[size_t(b)] = ButtonElement{placed(sg::buttonPicture(b, 0), sg::kButtonIds[b], sg::kButtonDepths[b],
                                           sg::kButtonBoxes[b], 0x20),
                                    sg::buttonPicture(b, 1),
                                    sg::kHiddenWhenDisabled[b] ? int16_t(-1) : sg::buttonPicture(b, 2)};
  for (size_t i = sg::kButtonCount; i < list.size(); ++i)
    list[i] = ButtonElement{layoutElement(0, -1, static_cast<int16_t>(150 + i), 50, 0x40), -1, -1};
  return list;
}

constexpr int16_t kMeterGlyphs[3] = {static_cast<int16_t>(sg::kCommaPicture << 8 | ','),
                                     static_cast<int16_t>(sg::kPointPicture << 8 | '.'),
                                     static_cast<int16_t>(sg::kDollarPicture << 8 | '$')};

// The meters, right-aligned digits over the cabinet's windows, then
// meters of no size (a model's meter count stays).
constexpr std::array<NumberMeterLayout, 11> screenMeters() {
  std::array<NumberMeterLayout, 11> list{};
  for (size_t m = 0; m < list.size(); ++m) {
    bool real = m < sg::kMeterCount;
    sg::Box b = real ? sg::kMeterBoxes[m] : sg::Box{0, 0, 0, 0};
    auto id = static_cast<int16_t>(sg::kMeterIds[0] + m);
    list[m] = NumberMeterLayout{placed(sg::kFirstDigitPicture, id, 40, b, 0),
                                sg::scaled(b.w, 0), sg::scaled(b.h, 0), b.w, b.h, sg::scaled(b.w, 2), sg::scaled(b.h, 2),
                                0, 2, 0xFFFFFFFF, 3, kMeterGlyphs};
  }
  return list;
}

constexpr auto kScreenPictures = screenPictures();
constexpr auto kScreenButtons = screenButtons();
constexpr auto kScreenMeters = screenMeters();

// Whether the frame round some reel window reaches the message line in
// some art.
bool reelsReachTheMessageLine(MachineLayout const& layout) {
  for (int r = 0; r < layout.reelCount; ++r) {
    ReelLayout const& reel = layout.reels[r];
    int const bottoms[3] = {reel.head.ySmall + reel.heightSmall, reel.head.yMiddle + reel.heightMiddle,
                            reel.head.yLarge + reel.heightLarge};
    for (int v = 0; v < 3; ++v)
      if (bottoms[v] + sg::scaled(sg::kReelFrameMargin, v) > sg::scaled(sg::kMessageTop, v)) return true;
  }
  return false;
}

// The shared texts of the message line move to the title band; a model's
// own list stays where it is.
void moveTextsOverTheTitle(MachineLayout& layout) {
  for (std::size_t i = 0; i < kTextsOnTheLine.size(); ++i)
    if (layout.listC == &kTextsOnTheLine[i]) layout.listC = &kTextsOverTheTitle[i];
}

}  // namespace

void placeScreen(MachineLayout& layout) {
  sg::Family family = sg::familyOf(static_cast<uint32_t>(layout.machineId), layout.reelCount);
  layout.listA = kScreenPictures.data();
  layout.countA = static_cast<int16_t>(std::clamp<int>(layout.countA, 1, int(kScreenPictures.size())));
  layout.listB = kScreenButtons.data();
  layout.countB = static_cast<int16_t>(std::clamp<int>(layout.countB, sg::kButtonCount, int(kScreenButtons.size())));
  layout.listD = kScreenMeters.data();
  int meters = layout.layoutLineCount > 1 ? sg::kMeterCount : sg::kMeterCount - 1;
  layout.countD = static_cast<int16_t>(std::clamp<int>(layout.countD, meters, int(kScreenMeters.size())));
  for (int r = 0; r < layout.reelCount; ++r) {
    // The reels are the layout's own allocation (allocateLayoutParts); the
    // record only shows them as constant to the encoder.
    ReelLayout& reel = const_cast<ReelLayout&>(layout.reels[r]);
    int16_t widths[3] = {reel.widthSmall, reel.widthMiddle, reel.widthLarge};
    int16_t heights[3] = {reel.heightSmall, reel.heightMiddle, reel.heightLarge};
    int16_t* points[3][2] = {{&reel.head.xSmall, &reel.head.ySmall},
                             {&reel.head.xMiddle, &reel.head.yMiddle},
                             {&reel.head.xLarge, &reel.head.yLarge}};
    for (int v = 0; v < 3; ++v) {
      *points[v][0] = sg::reelX(family, v, r, layout.reelCount, widths[v]);
      *points[v][1] = sg::reelY(family, v, heights[v]);
    }
    reel.head.kind = static_cast<int16_t>(sg::kMachineArchive);
    reel.head.index = sg::kReelBackPicture;
  }
  if (reelsReachTheMessageLine(layout)) moveTextsOverTheTitle(layout);
}

}  // namespace reelhostNS

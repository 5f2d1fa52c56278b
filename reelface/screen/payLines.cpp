#include "payLines.h"

#include <algorithm>
#include <cmath>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qAlphaMap.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "reel.h"
#include "screenClient.h"
#include "slotSprite.h"
#include "videoLines.h"

namespace reelfaceNS {

namespace {

PayLineState* state = nullptr;

// Rows 0 top, 1 middle, 2 bottom on reels 1 to 5.
constexpr int8_t kPatterns[15][5] = {
    {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}, {2, 1, 0, 1, 2},
    {1, 0, 0, 0, 1}, {1, 2, 2, 2, 1}, {0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {1, 0, 1, 2, 1},
    {1, 2, 1, 0, 1}, {0, 1, 1, 1, 2}, {2, 1, 1, 1, 0}, {1, 1, 0, 1, 2}, {1, 1, 2, 1, 0}};
constexpr int8_t kPatterns2048[4][5] = {{0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {1, 0, 1, 0, 1}, {1, 2, 1, 2, 1}};
constexpr int8_t kPatterns3015[4][5] = {{0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {0, 1, 0, 1, 0}, {2, 1, 2, 1, 2}};

// The server's window rows are 0 the stop (middle), 1 above, 2 below.
constexpr int8_t kServerRowToDisplay[3] = {1, 0, 2};

// Label slots of lines 1 to 15 by model.
constexpr int8_t kDefaultOrder[15] = {4, 2, 6, 0, 8, 5, 3, 1, 7, 3, 5, 7, 1, 8, 0};
constexpr int8_t kOrder2046[9] = {4, 2, 6, 0, 8, 1, 7, 5, 3};
constexpr int8_t kOrder2048[9] = {4, 2, 6, 0, 8, 1, 7, 3, 5};
constexpr int8_t kOrder3015[9] = {4, 3, 5, 1, 7, 2, 6, 0, 8};

int labelSlot(int machineId, int line) {
  if (machineId == 2046) return line < 9 ? kOrder2046[line] : 0;
  if (machineId == 2048) return line < 9 ? kOrder2048[line] : 0;
  if (machineId == 3015 || machineId == 3016) return line < 9 ? kOrder3015[line] : 0;
  return line < 15 ? kDefaultOrder[line] : 0;
}

// The label column's inset from the reels by model, or -1 for the default.
int modelInset(int machineId, int v) {
  static int const a[3] = {6, 7, 11}, b[3] = {2, 2, 3}, c[3] = {5, 7, 8}, d[3] = {5, 5, 8};
  if (machineId == 3001 || (machineId >= 3004 && machineId <= 3007) || machineId == 5002) return a[v];
  if (machineId == 3002 || machineId == 3009) return b[v];
  if (machineId == 3003) return c[v];
  if (machineId == 3008) return d[v];
  return -1;
}

// Models 2045 to 2050 stand their labels by a table of their own (per art
// form: label column x, right edge, y of slot 0, pitch) and run their lines
// through fixed reel centres (design x of reels 1 to 5; 2046 has four).
struct FixedLabels {
  int column, right, slot0, pitch;
};
constexpr FixedLabels kFixedLabels[6][3] = {
    {{85, 535, 69, 28}, {106, 669, 76, 36}, {134, 858, 101, 46}},    // 2045
    {{115, 419, 99, 24}, {141, 526, 116, 31}, {182, 673, 153, 40}},  // 2046
    {{85, 535, 69, 28}, {106, 669, 76, 36}, {134, 858, 101, 46}},    // 2047
    {{91, 529, 43, 29}, {112, 662, 58, 37}, {145, 847, 61, 47}},     // 2048
    {{91, 529, 54, 29}, {112, 662, 73, 37}, {145, 847, 93, 47}},     // 2049
    {{91, 529, 45, 29}, {112, 662, 66, 37}, {145, 847, 75, 47}},     // 2050
};
constexpr int kFixedCentres[6][3][5] = {
    {{141, 230, 319, 408, 497}, {178, 289, 400, 511, 622}, {229, 370, 511, 652, 793}},
    {{169, 241, 313, 385, 0}, {210, 301, 392, 483, 0}, {268, 384, 500, 616, 0}},
    {{141, 230, 319, 408, 497}, {178, 289, 400, 511, 622}, {229, 370, 511, 652, 793}},
    {{141, 230, 319, 408, 497}, {192, 296, 400, 504, 608}, {245, 378, 511, 644, 777}},
    {{141, 230, 319, 408, 497}, {192, 296, 400, 504, 608}, {245, 378, 511, 644, 777}},
    {{141, 230, 319, 408, 497}, {192, 296, 400, 504, 608}, {245, 378, 511, 644, 777}},
};
bool fixedModel(int machineId) { return machineId >= 2045 && machineId <= 2050; }

constexpr char kVariantLetters[3] = {'6', '8', '1'};

// The script's sprite for a line: its base + the line index, figured wide
// so that no base a script sets can overflow.
CSlotSprite* scriptSprite(int32_t base, int line) {
  return findSlotSprite(static_cast<int16_t>(int64_t(base) + line));
}

}  // namespace

PayLineState*& payLineState() { return state; }

PayLineDisplay& payLineDisplay() {
  static PayLineDisplay display;
  return display;
}

void placePayLines(qSh::qPoint<short> origin) {
  if (state) state->placeAt(origin);
}

void hidePayLinesForSpin() {
  if (state) state->showPayLines(nullptr);
}

bool payLineRows(int machineId, int line, std::array<int8_t, 5>& rows) {
  if (line < 0 || line >= kMaxPayLines) return false;
  int8_t const* pattern = kPatterns[std::min(line, 14)];
  if (line >= 5 && line <= 8 && machineId == 2048) pattern = kPatterns2048[line - 5];
  else if (line >= 5 && line <= 8 && (machineId == 3015 || machineId == 3016)) pattern = kPatterns3015[line - 5];
  if (line >= 15) {
    auto lines = reelhostNS::video::lineSet(reelhostNS::video::LineSetId::twentyFive);
    if (size_t(line) >= lines.size()) return false;
    for (int r = 0; r < 5; ++r) rows[size_t(r)] = kServerRowToDisplay[lines[size_t(line)].rows[r] % 3];
    return true;
  }
  std::copy(pattern, pattern + 5, rows.begin());
  return true;
}

ReelGrid ReelGrid::fromReels(int variantIndex) {
  ReelGrid g;
  g.variantIndex = variantIndex;
  std::vector<CReel*> const& reels = machineReels();
  int count = screenClient().reelCount();
  g.reelCount = count > 0 ? count : 5;
  if (reels.empty() || !reels[0]) return g;
  char letter = kVariantLetters[std::clamp(variantIndex, 0, 2)];
  qSh::qPoint<short> p0 = reels[0]->designPoint(variantIndex);
  qSh::qSize<short> window = reels[0]->windowSize(letter);
  g.top = p0.y();
  g.cellHeight = g.rowPitch = window.height() / 3;
  g.left = p0.x();
  g.cellWidth = window.width();
  g.reelPitch = reels.size() > 1 && reels[1] ? reels[1]->designPoint(variantIndex).x() - p0.x() : window.width();
  return g;
}

// ---------------------------------------------------------------------------

PayLineState::~PayLineState() {
  deleteLayer();
  for (qSh::qSprite*& s : numberLabels_) delete s, s = nullptr;
  for (qSh::qSprite*& s : valueLabels_) delete s, s = nullptr;
  for (qSh::qBitmap* b : pictures_)
    if (b) b->release();
  if (state == this) state = nullptr;
}

int PayLineState::lineCount() const {
  int lines = screenClient().lineCount();
  return std::clamp(lines, 0, kMaxPayLines);
}

void PayLineState::init(int machineId, int variantIndex, int16_t labelIdBase, int16_t depthBase, bool alternativeLabels) {
  machineId_ = machineId;
  variantIndex_ = std::clamp(variantIndex, 0, 2);
  idBase_ = labelIdBase;
  depthBase_ = depthBase;
  alternative_ = alternativeLabels;
  display_ = payLineDisplay();
  grid_ = ReelGrid::fromReels(variantIndex_);
  int archive = alternative_ ? 49 : 25;
  if (qSh::qSuitCase* labels = screenClient().suitcase(archive, kVariantLetters[variantIndex_]))
    for (int i = 0; i < std::min(51, labels->getCount()); ++i)
      pictures_.push_back(loadScreenPicture(archive, i, kVariantLetters[variantIndex_], false));
  if (qSh::qBitmap* first = labelPicture(0)) labelW_ = first->getSize().width(), labelH_ = first->getSize().height();
  computeGeometry();
  qSh::qDisplay* display = qSh::qApp::display;
  // Script labels are the script's sprites: the display makes none.
  int labels = display_.labelBase >= 1 ? 0 : std::max(9, lineCount());
  for (int i = 0; i < labels && i < kMaxPayLines; ++i) {
    numberLabels_[i] = new qSh::qSprite(static_cast<uint16_t>(idBase_ + i), labelPicture(i % 9));
    numberLabels_[i]->setPriority(static_cast<short>(depthBase_ + i));
    valueLabels_[i] = new qSh::qSprite(static_cast<uint16_t>(idBase_ + 25 + i), labelPicture(9));
    valueLabels_[i]->setPriority(static_cast<short>(depthBase_ + 25 + i));
    if (display) numberLabels_[i]->setParent(display), valueLabels_[i]->setParent(display);
    numberLabels_[i]->setVisible(true);
    valueLabels_[i]->setVisible(false);
  }
  placeAt(origin_);
}

void PayLineState::computeGeometry() {
  labelPitch_ = (grid_.cellHeight * 3 + 4) / 8;
  slotY_[0] = grid_.top + grid_.rowPitch + grid_.cellHeight / 2 - labelH_ / 2 - 4 * labelPitch_;
  for (int k = 1; k < 9; ++k) slotY_[k] = slotY_[0] + k * labelPitch_;
  if (machineId_ == 3015 || machineId_ == 3016) {
    for (int k = 1; k <= 3; ++k) slotY_[k] = slotY_[0] + k * labelH_;
    slotY_[8] = slotY_[0] + 8 * labelPitch_;
    for (int k = 1; k <= 3; ++k) slotY_[8 - k] = slotY_[8] - k * labelH_;
    slotY_[4] = slotY_[0] + 4 * labelPitch_;
  }
  int inset = modelInset(machineId_, variantIndex_);
  inset_ = inset >= 0 ? inset : std::max(0, (grid_.reelPitch - grid_.cellWidth) / 2);
  columnX_ = grid_.left - inset_ - labelW_;
  rightX_ = grid_.right() + inset_;
  if (fixedModel(machineId_)) {
    FixedLabels const& fixed = kFixedLabels[machineId_ - 2045][variantIndex_];
    labelPitch_ = fixed.pitch;
    for (int k = 0; k < 9; ++k) slotY_[k] = fixed.slot0 + k * fixed.pitch;
    columnX_ = fixed.column;
    rightX_ = fixed.right;
  }
}

qSh::qPoint<short> PayLineState::labelPosition(int line) const {
  int x = line < 9 ? columnX_ : rightX_;
  return {static_cast<short>(x + origin_.x()), static_cast<short>(slotY_[labelSlot(machineId_, line)] + origin_.y())};
}

void PayLineState::placeAt(qSh::qPoint<short> origin) {
  origin_ = origin;
  static int const inside[3][2] = {{3, 3}, {5, 4}, {7, 5}};
  for (int i = 0; i < kMaxPayLines; ++i) {
    if (!numberLabels_[i]) continue;
    qSh::qPoint<short> at = labelPosition(i);
    numberLabels_[i]->setPosition(at);
    qSh::qPoint<short> value(static_cast<short>(at.x() + inside[variantIndex_][0]),
                             static_cast<short>(at.y() + inside[variantIndex_][1]));
    if (alternative_) {
      qSh::qBitmap* one = labelPicture(10);
      int w = one ? one->getSize().width() : 0, h = one ? one->getSize().height() : 0;
      value = {static_cast<short>(at.x() - w), static_cast<short>(at.y() - (h - labelH_) / 2)};
    }
    valueLabels_[i]->setPosition(value);
  }
  if (layer_) {
    layer_->setPosition({static_cast<short>(columnX_ + labelW_ + origin_.x()), static_cast<short>(slotY_[0] + origin_.y())});
    layer_->setDirty();
  }
}

payLinesLayer* PayLineState::ensureLayer() {
  if (layer_) return layer_;
  layer_ = new payLinesLayer(*this);
  buildPolylines(*layer_);
  if (qSh::qApp::display) layer_->setParent(qSh::qApp::display);
  placeAt(origin_);
  return layer_;
}

void PayLineState::deleteLayer() {
  delete layer_;
  layer_ = nullptr;
}

void PayLineState::buildPolylines(payLinesLayer& layer) const {
  int v = variantIndex_;
  int w = layer.lineWidth = v + 3;
  int layerX = columnX_ + labelW_;
  int E = rightX_ - layerX;
  int L = v == 0 ? 10 : v == 1 ? 15 : 22;
  auto C = [&](int column) {
    if (fixedModel(machineId_)) return kFixedCentres[machineId_ - 2045][v][column] - layerX;
    return grid_.left + grid_.cellWidth / 2 + column * grid_.reelPitch - layerX;
  };
  auto S = [&](int slot) { return slotY_[slot] - slotY_[0] + (labelH_ - w) / 2; };
  int C1 = C(1), C2 = C(2), C3 = C(3);
  struct P {
    int x, y;
  };
  auto set = [&](int line, std::initializer_list<P> points) {
    payLinesLayer::Polyline& p = layer.lines[line];
    p.count = 0;
    for (P const& pt : points) p.points[p.count++] = {static_cast<short>(pt.x), static_cast<short>(pt.y)};
  };
  set(0, {{0, S(4)}, {E, S(4)}});
  set(1, {{0, S(2)}, {E, S(2)}});
  set(2, {{0, S(6)}, {E, S(6)}});
  set(3, {{0, S(0)}, {C2, S(7)}, {E, S(0)}});
  set(4, {{0, S(8)}, {C2, S(1)}, {E, S(8)}});
  set(5, {{0, S(5)}, {C1 + L, S(1)}, {C3 - L, S(1)}, {E, S(5)}});
  set(6, {{0, S(3)}, {C1 + L, S(7)}, {C3 - L, S(7)}, {E, S(3)}});
  set(7, {{0, S(1)}, {C1 - L, S(1)}, {C3 + L, S(7)}, {E, S(7)}});
  set(8, {{0, S(7)}, {C1 - L, S(7)}, {C3 + L, S(1)}, {E, S(1)}});
  set(9, {{0, S(5)}, {C1, S(1)}, {C3, S(7)}, {E, S(3)}});
  set(10, {{0, S(3)}, {C1, S(7)}, {C3, S(1)}, {E, S(5)}});
  set(11, {{0, S(1)}, {C1, S(4)}, {C3, S(4)}, {E, S(7)}});
  set(12, {{0, S(7)}, {C1, S(4)}, {C3, S(4)}, {E, S(1)}});
  set(13, {{0, S(3)}, {C1, S(3)}, {C2, S(1)}, {C3, S(4)}, {E, S(8)}});
  set(14, {{0, S(5)}, {C1, S(5)}, {C2, S(7)}, {C3, S(4)}, {E, S(0)}});
  // Models with courses of their own; they have lines 1 to 9 only.
  bool fixed = fixedModel(machineId_), m3015 = machineId_ == 3015 || machineId_ == 3016;
  if (fixed || m3015)
    for (int line = 9; line < 15; ++line) layer.lines[line].count = 0;
  if (machineId_ == 2046) {
    set(3, {{0, S(0)}, {C1, S(4) - w}, {C2, S(4) - w}, {E, S(8)}});
    set(4, {{0, S(8)}, {C1 + L, S(4) + w}, {C2 + L, S(4) + w}, {E, S(0)}});
    set(5, {{0, S(1)}, {C1 - L, S(4)}, {C2, S(1)}, {E, S(5)}});
    set(6, {{0, S(7)}, {C1 + L, S(4)}, {C2, S(7)}, {E, S(3)}});
    set(7, {{0, S(5)}, {C1 - L, S(1)}, {C2 - L, S(4)}, {E, S(1)}});
    set(8, {{0, S(3)}, {C1 - L, S(7)}, {C2 + L, S(4)}, {E, S(7)}});
  } else if (fixed) {
    set(3, {{0, S(0)}, {C2 - L, S(7)}, {E, S(0)}});
    set(4, {{0, S(8)}, {C2 - L, S(1)}, {E, S(8)}});
    if (machineId_ == 2048) {
      set(5, {{0, S(1)}, {C1 - L, S(1)}, {C3 - L, S(7)}, {E, S(7)}});
      set(6, {{0, S(7)}, {C1 - L, S(7)}, {C3 - L, S(1)}, {E, S(1)}});
      set(7, {{0, S(3)}, {C1 + L, S(7)}, {C2 + L, S(4)}, {C3 + L, S(7)}, {E, S(3)}});
      set(8, {{0, S(5)}, {C1 + L, S(1)}, {C2 + L, S(4)}, {C3 + L, S(1)}, {E, S(5)}});
    }
  } else if (m3015) {
    set(1, {{0, S(3)}, {E, S(3)}});
    set(2, {{0, S(5)}, {E, S(5)}});
    set(3, {{0, S(1)}, {C2, S(6)}, {E, S(1)}});
    set(4, {{0, S(7)}, {C2, S(2)}, {E, S(7)}});
    set(5, {{0, S(2)}, {C1, S(2)}, {C3, S(6)}, {E, S(6)}});
    set(6, {{0, S(6)}, {C1, S(6)}, {C3, S(2)}, {E, S(2)}});
    set(7, {{0, S(0)}, {C1, S(4) - 4 * w}, {C2, S(2) - 2 * w}, {C3, S(4) - 4 * w}, {E, S(0)}});
    set(8, {{0, S(8)}, {C1, S(4) + 4 * w}, {C2, S(6) + 2 * w}, {C3, S(4) + 4 * w}, {E, S(8)}});
  }
  // Lines 16 to 25 run through their rows' slots (top 2, middle 4, bottom 6)
  // at the edges and the three middle reels, as lines 1 to 3 do.
  for (int line = 15; line < kMaxPayLines; ++line) {
    std::array<int8_t, 5> rows{};
    if (!payLineRows(machineId_, line, rows)) continue;
    auto R = [&](int reel) { return S(2 + 2 * rows[size_t(reel)]); };
    set(line, {{0, R(0)}, {C1, R(1)}, {C2, R(2)}, {C3, R(3)}, {E, R(4)}});
  }
  layer.setSize({static_cast<short>(E), static_cast<short>(slotY_[8] + labelH_ - slotY_[0])});
  layer.cellOrigin = {static_cast<short>(layerX), static_cast<short>(slotY_[0])};
}

void PayLineState::showPayLines(uint8_t const* flags) {
  bool any = false;
  int lines = lineCount();
  for (int i = 0; i < kMaxPayLines; ++i) {
    flags_[i] = flags && i < lines ? flags[i] : 0;
    any = any || flags_[i];
  }
  if (!any) {
    deleteLayer();
    if (linePictures()) showLinePictures(false);
    return;
  }
  if (linePictures()) {
    showLinePictures(true);
    return;
  }
  payLinesLayer* layer = ensureLayer();
  layer->cellMode = false;
  std::copy(std::begin(flags_), std::end(flags_), layer->lineFlags);
  layer->setVisible(true);
  layer->setDirty();
}

void PayLineState::showLineCells(bool on, int line, int const* markers) {
  if (!markers && !on) {
    deleteLayer();
    return;
  }
  payLinesLayer* layer = ensureLayer();
  layer->cellMode = true;
  layer->cellLine = on;
  layer->selectedLine = std::clamp(line, 0, kMaxPayLines - 1);
  std::array<int8_t, 5> rows{};
  bool pattern = payLineRows(machineId_, layer->selectedLine, rows);
  for (int reel = 0; reel < 5; ++reel) {
    for (bool& h : layer->highlight[reel]) h = false;
    layer->selectedRow[reel] = -1;
    if (markers && markers[reel] && pattern) {
      layer->selectedRow[reel] = rows[size_t(reel)];
      layer->highlight[reel][rows[size_t(reel)]] = true;
    }
  }
  layer->setVisible(true);
  layer->setDirty();
}

void PayLineState::showCellGrid(int const* markers) {
  if (!markers) {
    deleteLayer();
    return;
  }
  payLinesLayer* layer = ensureLayer();
  layer->cellMode = true;
  layer->cellLine = false;
  layer->selectedLine = 0;
  static int const markerRow[3] = {1, 0, 2};  // markers come middle, top, bottom
  for (int reel = 0; reel < 5; ++reel) {
    layer->selectedRow[reel] = -1;
    for (int m = 0; m < 3; ++m) layer->highlight[reel][markerRow[m]] = markers[reel * 3 + m] != 0;
  }
  layer->setVisible(true);
  layer->setDirty();
}

void PayLineState::showLinePictures(bool shown) const {
  for (int i = 0; i < lineCount(); ++i)
    if (CSlotSprite* picture = scriptSprite(display_.linePictureBase, i))
      picture->setVisible(shown && flags_[i]);
}

void PayLineState::showScriptValue(int line, int32_t value) const {
  CSlotSprite* label = scriptSprite(display_.valueBase, line);
  if (!label) return;
  int cells = display_.valueCellCount;
  int64_t index = cells > 1 ? display_.valuePicture : int64_t(display_.valuePicture) + value;
  if (index < 0 || index > INT16_MAX) return;
  qSh::qBitmap* picture = loadScreenPicture(display_.valueArchive, int(index), kVariantLetters[variantIndex_], false);
  if (!picture) return;
  if (cells <= 1) {
    label->setImage(picture, nullptr);
  } else if (int64_t cell = int64_t(value) + display_.valueCellOffset; cell >= 0 && cell < cells) {
    // A value without a cell in the strip keeps the label's last picture.
    short w = static_cast<short>(picture->getSize().width() / cells);
    qSh::qRect<short> part(static_cast<short>(cell * w), 0, w, picture->getSize().height());
    label->setImage(picture, &part);
  }
  picture->release();
}

void PayLineState::showLineValues(int32_t const* values) {
  for (int i = 0; i < kMaxPayLines; ++i) values_[i] = values ? values[i] : 0;
  if (display_.labelBase >= 1) {
    for (int i = 0; i < lineCount(); ++i) {
      bool shown = values_[i] != 0;
      if (shown) showScriptValue(i, values_[i]);
      for (int32_t base : {display_.labelBase, display_.valueBase})
        if (CSlotSprite* label = scriptSprite(base, i)) label->setVisible(shown);
    }
    return;
  }
  for (int i = 0; i < kMaxPayLines; ++i) {
    if (!numberLabels_[i]) continue;
    bool shown = values_[i] != 0;
    if (shown) {
      // The label pictures cover values 1 to 41; others keep the plain label.
      if (qSh::qBitmap* picture = values_[i] > 0 ? labelPicture(9 + values_[i]) : nullptr)
        valueLabels_[i]->setBitmap(picture);
    }
    valueLabels_[i]->setVisible(shown);
  }
}

PayLinesShown PayLineState::shown() const {
  PayLinesShown shown;
  std::copy(std::begin(flags_), std::end(flags_), shown.flags);
  std::copy(std::begin(values_), std::end(values_), shown.values);
  if (!layer_) return shown;
  shown.layer = true;
  shown.cellMode = layer_->cellMode;
  shown.cellLine = layer_->cellLine;
  shown.selectedLine = layer_->selectedLine;
  std::copy(std::begin(layer_->selectedRow), std::end(layer_->selectedRow), shown.selectedRow);
  std::copy(&layer_->highlight[0][0], &layer_->highlight[0][0] + 15, &shown.highlight[0][0]);
  return shown;
}

void PayLineState::show(PayLinesShown const& shown) {
  if (std::any_of(std::begin(shown.values), std::end(shown.values), [](int32_t v) { return v != 0; }))
    showLineValues(shown.values);
  if (!shown.layer) return;
  if (!shown.cellMode) {
    showPayLines(shown.flags);
    return;
  }
  payLinesLayer* layer = ensureLayer();
  layer->cellMode = true;
  layer->cellLine = shown.cellLine;
  layer->selectedLine = std::clamp(shown.selectedLine, 0, kMaxPayLines - 1);
  std::copy(std::begin(shown.selectedRow), std::end(shown.selectedRow), layer->selectedRow);
  std::copy(&shown.highlight[0][0], &shown.highlight[0][0] + 15, &layer->highlight[0][0]);
  layer->setVisible(true);
  layer->setDirty();
}

// ---------------------------------------------------------------------------

payLinesLayer::payLinesLayer(PayLineState& state) : qLayer(0, {}, {}, 0), state_(state) {
  setPriority(static_cast<short>(state.depthBase_ > 0 ? state.depthBase_ - 1 : 0));
  setMouseDetect(false);
}

void payLinesLayer::setVisible(bool visible) {
  qLayer::setVisible(visible);
  if (visible && state_.linePictures()) state_.showLinePictures(true);
}

payLinesLayer::~payLinesLayer() {
  if (getParent()) setParent(nullptr);
}

qSh::qColorSpec payLinesLayer::lineColour(int line) const {
  qSh::qBitmap* label = state_.labelPicture(line % 9);
  if (!label) return qSh::qColorSpec(0xFF000000u);
  qSh::qColorSpec c = label->getPixel({static_cast<short>(label->getSize().width() / 2),
                                       static_cast<short>(label->getSize().height() / 2)});
  c.setAlpha(255);
  return c;
}

qSh::qRect<short> payLinesLayer::cellRect(int reel, int row) const {
  qSh::qRect<short> cell = state_.grid().cell(reel, row);
  return {static_cast<short>(cell.left() - cellOrigin.x()), static_cast<short>(cell.top() - cellOrigin.y()),
          cell.width(), cell.height()};
}

namespace {

// How a line is drawn, by art variant: a coloured band with a dark edge
// that parts it from the symbols below. The band is wider than the line
// width that places the courses: at that width a line reads thin over busy
// reels.
struct StrokeLook {
  double band, edge;
};
constexpr StrokeLook kStrokeLook[3] = {{5.0, 1.25}, {6.5, 1.5}, {8.5, 2.0}};

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// How much of a pixel whose centre lies d from the middle of a band of the
// half-width the band covers, 0 to 255 (a one-pixel soft edge).
uint8_t coverage(double halfWidth, double d) {
  return static_cast<uint8_t>(std::clamp(halfWidth + 0.5 - d, 0.0, 1.0) * 255 + 0.5);
}

// The edge: the line's colour darkened, nearly opaque.
qSh::qColorSpec edgeColour(qSh::qColorSpec c) {
  return qSh::qColorSpec(static_cast<uint8_t>(c.getRed() / 4), static_cast<uint8_t>(c.getGreen() / 4),
                         static_cast<uint8_t>(c.getBlue() / 4), 235);
}

// Paints the colour through coverage bytes of the box's size. Fully
// covered runs of an opaque colour are filled whole, so that they take the
// colour exactly (a coverage blend stops one step short of it).
void paintCoverage(qSh::qBitmap& bitmap, std::vector<uint8_t> bytes, qSh::qRect<short> const& box,
                   qSh::qColorSpec colour) {
  int const w = box.width();
  if (colour.getAlpha() == 255)
    for (int y = 0; y < box.height(); ++y) {
      uint8_t* row = bytes.data() + size_t(y) * size_t(w);
      for (int x = 0; x < w;) {
        if (row[x] != 255) {
          ++x;
          continue;
        }
        int end = x;
        while (end < w && row[end] == 255) row[end++] = 0;
        bitmap.fill(colour, qSh::qRect<short>(static_cast<short>(box.left() + x), static_cast<short>(box.top() + y),
                                              static_cast<short>(end - x), 1));
        x = end;
      }
    }
  auto* map = new qSh::qAlphaMap(box.getSize(), bytes.data());
  bitmap.fill(colour, *map, {0, 0}, box.getPos(), box.getSize());
  map->release();
}

}  // namespace

void payLinesLayer::drawStroke(qSh::qBitmap& bitmap, qSh::qPoint<short> origin, std::vector<Segment> const& path,
                               qSh::qColorSpec colour, qSh::qRect<short> const& clip) const {
  if (path.empty()) return;
  StrokeLook const look = kStrokeLook[std::clamp(state_.variantIndex(), 0, 2)];
  double const half = look.band / 2, outer = half + look.edge;
  // A course's y is the top row of a band lineWidth high; its middle runs
  // through the middle of the line's label.
  double const down = lineWidth / 2.0;
  int const reach = static_cast<int>(std::ceil(outer)) + 1;
  int top = 32767, bottom = -32768;
  for (auto const& [a, b] : path) top = std::min({top, int(a.y()), int(b.y())}), bottom = std::max({bottom, int(a.y()), int(b.y())});
  // The band ends square at the layer's sides (the labels stand beyond them).
  qSh::qRect<short> box(origin.x(), static_cast<short>(origin.y() + top - reach), getSize().width(),
                        static_cast<short>(bottom - top + 2 * reach + 1));
  box &= clip;
  box &= qSh::qRect<short>(origin, getSize());
  if (box.isEmpty()) return;
  size_t const w = size_t(box.width()), h = size_t(box.height());
  std::vector<uint8_t> edge(w * h), band(w * h);
  for (auto const& [a, b] : path) {
    double ax = a.x() + origin.x(), ay = a.y() + origin.y() + down, bx = b.x() + origin.x(), by = b.y() + origin.y() + down;
    int x0 = std::max<int>(box.left(), int(std::floor(std::min(ax, bx) - reach)));
    int x1 = std::min<int>(box.right(), int(std::ceil(std::max(ax, bx) + reach)));
    int y0 = std::max<int>(box.top(), int(std::floor(std::min(ay, by) - reach)));
    int y1 = std::min<int>(box.bottom(), int(std::ceil(std::max(ay, by) + reach)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        double d = segmentDistance(x + 0.5, y + 0.5, ax, ay, bx, by);
        size_t i = size_t(y - box.top()) * w + size_t(x - box.left());
        edge[i] = std::max(edge[i], coverage(outer, d));
        band[i] = std::max(band[i], coverage(half, d));
      }
  }
  paintCoverage(bitmap, edge, box, edgeColour(colour));
  paintCoverage(bitmap, band, box, colour);
}

void payLinesLayer::drawFrame(qSh::qBitmap& bitmap, qSh::qPoint<short> origin, qSh::qRect<short> cell,
                              qSh::qColorSpec colour) const {
  StrokeLook const look = kStrokeLook[std::clamp(state_.variantIndex(), 0, 2)];
  int const band = static_cast<int>(std::lround(look.band)), edge = static_cast<int>(std::lround(look.edge));
  qSh::qRect<short> at(static_cast<short>(cell.left() + origin.x()), static_cast<short>(cell.top() + origin.y()),
                       cell.width(), cell.height());
  // A ring thick rings inward from the rectangle's edge, by four fills.
  auto ring = [&](qSh::qRect<short> r, int thick, qSh::qColorSpec c) {
    if (r.isEmpty()) return;
    thick = std::min({thick, (r.width() + 1) / 2, (r.height() + 1) / 2});
    auto s = [](int v) { return static_cast<short>(v); };
    bitmap.fill(c, qSh::qRect<short>(r.left(), r.top(), r.width(), s(thick)));
    bitmap.fill(c, qSh::qRect<short>(r.left(), s(r.bottom() - thick), r.width(), s(thick)));
    bitmap.fill(c, qSh::qRect<short>(r.left(), s(r.top() + thick), s(thick), s(r.height() - 2 * thick)));
    bitmap.fill(c, qSh::qRect<short>(s(r.right() - thick), s(r.top() + thick), s(thick), s(r.height() - 2 * thick)));
  };
  qSh::qRect<short> outside = at;
  outside += qSh::qInset<short>(static_cast<short>(edge), static_cast<short>(edge), static_cast<short>(edge),
                                static_cast<short>(edge));
  ring(outside, band + 2 * edge, edgeColour(colour));
  ring(at, band, colour);
}

namespace {

// The crossings of a segment with a cell's frame edges, left to right.
std::vector<qSh::qPoint<short>> crossings(qSh::qPoint<short> a, qSh::qPoint<short> b, qSh::qRect<short> cell) {
  std::vector<qSh::qPoint<short>> found;
  int l = cell.left(), r = cell.left() + cell.width() - 1, t = cell.top(), btm = cell.top() + cell.height() - 1;
  double dx = b.x() - a.x(), dy = b.y() - a.y();
  auto add = [&](double s) {
    if (s < 0 || s > 1) return;
    int x = static_cast<int>(a.x() + dx * s), y = static_cast<int>(a.y() + dy * s);
    if (x < l || x > r || y < t || y > btm) return;
    qSh::qPoint<short> p(static_cast<short>(x), static_cast<short>(y));
    if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
  };
  if (dx != 0) add((l - a.x()) / dx), add((r - a.x()) / dx);
  if (dy != 0) add((t - a.y()) / dy), add((btm - a.y()) / dy);
  std::sort(found.begin(), found.end(), [](auto const& p, auto const& q) { return p.x() < q.x(); });
  if (found.size() > 2) found.erase(found.begin() + 1, found.end() - 1);
  return found;
}

}  // namespace

void payLinesLayer::walkLineThroughCells(std::vector<Segment>& path, std::vector<qSh::qRect<short>>& frames) const {
  Polyline const& line = lines[selectedLine];
  if (line.count < 2) return;
  qSh::qPoint<short> current = line.points[0];
  int k = 1, r = 0;
  while (k < line.count) {
    while (r < 5 && cellRect(r, 0).left() < line.points[k].x()) {
      if (selectedRow[r] >= 0) {
        qSh::qRect<short> cell = cellRect(r, selectedRow[r]);
        std::vector<qSh::qPoint<short>> hits = crossings(current, line.points[k], cell);
        if (!hits.empty()) path.emplace_back(current, hits.front());
        frames.push_back(cell);
        if (hits.size() == 1 && k + 1 < line.count) {
          std::vector<qSh::qPoint<short>> next = crossings(line.points[k], line.points[k + 1], cell);
          current = next.empty() ? line.points[k] : next.front();
          ++k;
        } else if (hits.size() == 2) {
          current = hits.back();
        }
      }
      ++r;
    }
    path.emplace_back(current, line.points[k]);
    current = line.points[k];
    ++k;
  }
}

void payLinesLayer::internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& parentOrigin,
                                   qSh::qRect<short> const& clip) {
  if (!visible_) return;
  qSh::qPoint<short> origin(static_cast<short>(parentOrigin.x() + position_.x()),
                            static_cast<short>(parentOrigin.y() + position_.y()));
  if (!cellMode) {
    for (int i = 0; i < kMaxPayLines; ++i) {
      if (!lineFlags[i] || lines[i].count < 2) continue;
      std::vector<Segment> path;
      for (int p = 0; p + 1 < lines[i].count; ++p) path.emplace_back(lines[i].points[p], lines[i].points[p + 1]);
      drawStroke(bitmap, origin, path, lineColour(i), clip);
    }
    return;
  }
  qSh::qColorSpec colour = lineColour(selectedLine);
  std::vector<qSh::qRect<short>> frames;
  if (cellLine) {
    std::vector<Segment> path;
    walkLineThroughCells(path, frames);
    drawStroke(bitmap, origin, path, colour, clip);
  } else {
    for (int reel = 0; reel < 5; ++reel)
      for (int row = 0; row < 3; ++row)
        if (highlight[reel][row]) frames.push_back(cellRect(reel, row));
  }
  qSh::qRect<short> area = clip;
  area &= qSh::qRect<short>(origin, getSize());
  if (area.isEmpty()) return;
  bitmap.pushClip(area);
  for (qSh::qRect<short> const& cell : frames) drawFrame(bitmap, origin, cell, colour);
  bitmap.popClip();
}

}  // namespace reelfaceNS

/*
 * Works out where a machine's pay-line labels, line courses and win frames stand, and decides
 * which of them show. PayLineState::init reads the machine's lines, the reel grid and the label
 * pictures, derives the geometry and makes the labels; the show calls then create a drawing layer
 * on demand, fill in its fields and mark it dirty, or drop it when nothing is left to show. Label
 * positions include the display's origin, while courses are kept relative to the layer, so moving
 * the display needs no new courses. Script-made sprites can take the place of the built-in labels
 * and lines.
 */
#include "payLines.h"

#include <algorithm>
#include <memory>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "reel.h"
#include "screenClient.h"
#include "slotSprite.h"
#include "machineFactory.h"
#include "SlotsMachine.h"

namespace reelfaceNS {

namespace {

// Not owned here: whoever writes through payLineState() installs the object, and the object's
// destructor clears the pointer.
PayLineState* state = nullptr;

// The server's window rows are 0 the stop (middle), 1 above, 2 below.
constexpr int8_t kServerRowToDisplay[3] = {1, 0, 2};

// Label slots by model: lines 1 to 9 on the left, 10 to 18 on the right
// (the slots lines 10 to 15 leave free taken by 16 to 18), and 19 to 25 in
// the outer right column.
constexpr int8_t kDefaultOrder[25] = {4, 2, 6, 0, 8, 5, 3, 1, 7, 3, 5, 7, 1, 8, 0, 2, 4, 6, 0, 1, 2, 3, 4, 5, 6};
constexpr int8_t kOrder2046[9] = {4, 2, 6, 0, 8, 1, 7, 5, 3};
constexpr int8_t kOrder2048[9] = {4, 2, 6, 0, 8, 1, 7, 3, 5};
constexpr int8_t kOrder3015[9] = {4, 3, 5, 1, 7, 2, 6, 0, 8};
constexpr int kLeftLabels = 9, kRightLabels = 18;

// Lines 10 and on carry the number pictures that follow the value pictures
// in the label archive (line 10's at 51); an archive without them lends
// lines 10 and on the pictures of lines 1 to 9, colours and all.
constexpr int kFirstHighLabelPicture = 51;
// With 25 lines this is 51 + 25 - 9 = 67, that is pictures 0 to 66.
constexpr int kLabelPictures = kFirstHighLabelPicture + kMaxPayLines - kLeftLabels;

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

// init copies these settings, so a change made later reaches only states set up after it.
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

MachinePayLines machinePayLines(int machineId) {
  MachinePayLines lines;
  std::unique_ptr<reelhostNS::SlotsMachine> model(machineId > 0 ? reelhostNS::newMachine(uint32_t(machineId)) : nullptr);
  // The factory's answer counts only if it carries the number asked for; otherwise the result has
  // no lines, and init falls back to showing nine labels.
  if (!model || model->machineId != uint32_t(machineId)) return lines;
  lines.reels = std::clamp<int>(model->payLineReels, 0, 5);
  for (reelhostNS::video::Payline const& line : model->payLines.first(std::min<size_t>(model->payLines.size(), kMaxPayLines))) {
    std::array<int8_t, 5> rows{};
    // Server rows 0, 1, 2 become display rows 1, 0, 2 counted from the top, so {0, 1, 2} reads
    // middle, top, bottom.
    for (int r = 0; r < lines.reels; ++r) rows[size_t(r)] = kServerRowToDisplay[std::clamp<int>(line.rows[r], 0, 2)];
    lines.rows.push_back(rows);
  }
  return lines;
}

// A zero-based line index picks side, column and slot: index 15 is in the inner right column at
// slot 2, and index 18 opens the outer column at slot 0. The model tables cover the left labels
// alone, so higher lines use the default order.
LabelPlace labelPlace(int machineId, int line) {
  line = std::clamp(line, 0, kMaxPayLines - 1);
  if (line < kLeftLabels) {
    if (machineId == 2046) return {false, false, kOrder2046[line]};
    if (machineId == 2048) return {false, false, kOrder2048[line]};
    if (machineId == 3015 || machineId == 3016) return {false, false, kOrder3015[line]};
  }
  return {line >= kLeftLabels, line >= kRightLabels, kDefaultOrder[line]};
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
  // The layer goes first because it holds a reference to this state; the label sprites go before
  // the pictures they show are released.
  deleteLayer();
  for (qSh::qSprite*& s : numberLabels_) delete s, s = nullptr;
  for (qSh::qSprite*& s : valueLabels_) delete s, s = nullptr;
  for (qSh::qBitmap* b : pictures_)
    if (b) b->release();
  // A newer state may already be installed and must keep its place.
  if (state == this) state = nullptr;
}

int PayLineState::lineCount() const { return int(lines_.rows.size()); }

// The order matters: the grid, the lines and the label size come before computeGeometry and the
// labels, and placeAt needs both the geometry and the sprites. The variant is clamped first
// because it indexes the tables throughout.
void PayLineState::init(int machineId, int variantIndex, int16_t labelIdBase, int16_t depthBase, bool alternativeLabels) {
  machineId_ = machineId;
  variantIndex_ = std::clamp(variantIndex, 0, 2);
  idBase_ = labelIdBase;
  depthBase_ = depthBase;
  alternative_ = alternativeLabels;
  display_ = payLineDisplay();
  grid_ = ReelGrid::fromReels(variantIndex_);
  lines_ = machinePayLines(machineId);
  int archive = alternative_ ? 49 : 25;
  if (qSh::qSuitCase* labels = screenClient().suitcase(archive, kVariantLetters[variantIndex_]))
    for (int i = 0; i < std::min(kLabelPictures, labels->getCount()); ++i)
      pictures_.push_back(loadScreenPicture(archive, i, kVariantLetters[variantIndex_], false));
  if (qSh::qBitmap* first = labelPicture(0)) labelW_ = first->getSize().width(), labelH_ = first->getSize().height();
  computeGeometry();
  qSh::qDisplay* display = qSh::qApp::display;
  // Script labels are the script's sprites: the display makes none. Nine
  // slots are laid out at least; a machine shows the labels of the lines it
  // has (a one-line classic its one).
  int labels = display_.labelBase >= 1 ? 0 : std::max(9, lineCount());
  for (int i = 0; i < labels && i < kMaxPayLines; ++i) {
    // Line index 9 takes picture 51 and index 24 takes 66; where the archive lacks them, index 9
    // borrows picture 0 again.
    qSh::qBitmap* number = i >= kLeftLabels ? labelPicture(kFirstHighLabelPicture + i - kLeftLabels) : nullptr;
    numberLabels_[i] = new qSh::qSprite(static_cast<uint16_t>(idBase_ + i), number ? number : labelPicture(i % 9));
    numberLabels_[i]->setPriority(static_cast<short>(depthBase_ + i));
    valueLabels_[i] = new qSh::qSprite(static_cast<uint16_t>(idBase_ + 25 + i), labelPicture(9));
    valueLabels_[i]->setPriority(static_cast<short>(depthBase_ + 25 + i));
    if (display) numberLabels_[i]->setParent(display), valueLabels_[i]->setParent(display);
    numberLabels_[i]->setVisible(i < lineCount() || lineCount() == 0);
    valueLabels_[i]->setVisible(false);
  }
  placeAt(origin_);
}

void PayLineState::computeGeometry() {
  // Nine slots make eight steps over three rows, rounded: cells 80 high give (240 + 4) / 8 = 30.
  labelPitch_ = (grid_.cellHeight * 3 + 4) / 8;
  // Solved backwards from slot 4, whose label is centred on the middle row. With top 100, row
  // pitch and cell height 80 and labels 20 high, slot 0 is at 90 and slot 4 at 210, its middle at
  // 220.
  slotY_[0] = grid_.top + grid_.rowPitch + grid_.cellHeight / 2 - labelH_ / 2 - 4 * labelPitch_;
  for (int k = 1; k < 9; ++k) slotY_[k] = slotY_[0] + k * labelPitch_;
  // These models stack labels edge to edge from both ends towards the centre. Continuing the
  // numbers above, slots 0 to 3 stand at 90, 110, 130 and 150, slot 4 at 210, and slots 5 to 8 at
  // 270, 290, 310 and 330.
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
  // Comes last, since it overwrites the values derived above; the grid is left alone and still
  // gives the cells.
  if (fixedModel(machineId_)) {
    FixedLabels const& fixed = kFixedLabels[machineId_ - 2045][variantIndex_];
    labelPitch_ = fixed.pitch;
    for (int k = 0; k < 9; ++k) slotY_[k] = fixed.slot0 + k * fixed.pitch;
    columnX_ = fixed.column;
    rightX_ = fixed.right;
  }
}

// Outer labels stand one label width further right and half a pitch lower, so that they fall
// between the slots of the inner column.
qSh::qPoint<short> PayLineState::labelPosition(int line) const {
  LabelPlace place = labelPlace(machineId_, line);
  int x = !place.right ? columnX_ : place.outer ? rightX_ + labelW_ : rightX_;
  int y = slotY_[place.slot] + (place.outer ? labelPitch_ / 2 : 0);
  return {static_cast<short>(x + origin_.x()), static_cast<short>(y + origin_.y())};
}

// Turns the label's place back into layer coordinates and gives the top of a band centred on it: a
// label 20 high and a band of 4 add 8.
int PayLineState::labelCourseY(int line, int lineWidth) const {
  return labelPosition(line).y() - origin_.y() - slotY_[0] + (labelH_ - lineWidth) / 2;
}

int PayLineState::layerWidth() const {
  // The outer labels' courses run on under the first right column; frames
  // reach the last reel's right edge wherever a model's own table stands
  // its right labels.
  int right = lineCount() > kRightLabels ? rightX_ + labelW_ : rightX_;
  return std::max(right, grid_.right()) - (columnX_ + labelW_);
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
    // Here the value stands to the left of the number label, centred on its height, with the
    // picture for value 1 giving the size.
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

// layer_ is set before placeAt, which skips a missing layer. An existing layer comes back with its
// old contents, so callers must set the fields they depend on.
payLinesLayer* PayLineState::ensureLayer() {
  if (layer_) return layer_;
  layer_ = new payLinesLayer(*this);
  buildPolylines(*layer_);
  if (qSh::qApp::display) layer_->setParent(qSh::qApp::display);
  placeAt(origin_);
  return layer_;
}

// Dropping the layer costs little to undo: its recent pictures are kept in the state's list of
// looks, which outlives it.
void PayLineState::deleteLayer() {
  delete layer_;
  layer_ = nullptr;
}

void PayLineState::buildPolylines(payLinesLayer& layer) const {
  // Must precede the designed courses, which centre their bands by it.
  layer.lineWidth = variantIndex_ + 3;
  setDesignedCourses(layer);
  for (int line = 0; line < kMaxPayLines; ++line) {
    payLinesLayer::Polyline& course = layer.lines[line];
    // A designed course stays only if it crosses the cells the model's line uses; otherwise one is
    // built from those cells. Lines the machine lacks are ruled out first, because both helpers
    // index the row table.
    if (line >= lineCount()) course.count = 0;
    else if (!runsThroughCells(layer, course, line)) course = courseThroughCells(layer, line);
  }
  int layerX = columnX_ + labelW_;
  layer.setSize({static_cast<short>(layerWidth()), static_cast<short>(slotY_[8] + labelH_ - slotY_[0])});
  layer.cellOrigin = {static_cast<short>(layerX), static_cast<short>(slotY_[0])};
}

namespace {

// The middle of reel r's cells, in the layer's x.
int reelMiddle(ReelGrid const& grid, int reel, int layerX) {
  return grid.left + grid.cellWidth / 2 + reel * grid.reelPitch - layerX;
}

}  // namespace

// Joins the reel middles to the layer's two sides: the end at the line's own label takes the
// label's height, the other end runs level with the nearest reel's row. Five reels give seven
// points.
payLinesLayer::Polyline PayLineState::courseThroughCells(payLinesLayer const& layer, int line) const {
  payLinesLayer::Polyline course;
  std::array<int8_t, 5> const& rows = lines_.rows[size_t(line)];
  int const w = layer.lineWidth, layerX = columnX_ + labelW_, reels = lines_.reels;
  if (reels < 1) return course;
  // Gives the top of the band, not its middle: row 0 with top 100, cells 80 high, slot 0 at 90 and
  // a band of 4 gives 100 + 40 - 90 - 2 = 48.
  auto rowY = [&](int reel) { return grid_.top + rows[size_t(reel)] * grid_.rowPitch + grid_.cellHeight / 2 - slotY_[0] - w / 2; };
  auto add = [&](int x, int y) { course.points[course.count++] = {static_cast<short>(x), static_cast<short>(y)}; };
  LabelPlace const place = labelPlace(machineId_, line);
  add(0, place.right ? rowY(0) : labelCourseY(line, w));
  for (int reel = 0; reel < reels; ++reel) add(reelMiddle(grid_, reel, layerX), rowY(reel));
  int end = std::max(place.outer ? layerWidth() : rightX_ - layerX, reelMiddle(grid_, reels - 1, layerX));
  add(end, place.right ? labelCourseY(line, w) : rowY(reels - 1));
  return course;
}

// Finds the course's height at each reel's middle and tests it against the cell the line uses
// there. A course that starts after or ends before a reel's middle fails.
bool PayLineState::runsThroughCells(payLinesLayer const& layer, payLinesLayer::Polyline const& course, int line) const {
  if (course.count < 2) return false;
  std::array<int8_t, 5> const& rows = lines_.rows[size_t(line)];
  int const layerX = columnX_ + labelW_;
  for (int reel = 0; reel < lines_.reels; ++reel) {
    int x = reelMiddle(grid_, reel, layerX);
    int p = 0;
    while (p + 1 < course.count && course.points[p + 1].x() < x) ++p;
    if (p + 1 >= course.count || course.points[p].x() > x) return false;
    qSh::qPoint<short> a = course.points[p], b = course.points[p + 1];
    // From (0, 100) to (200, 200), x = 50 gives t = 0.25 and y = 125; half the line width then
    // moves that from the band's top to its middle. A vertical piece counts at its first point.
    double t = b.x() == a.x() ? 0.0 : double(x - a.x()) / (b.x() - a.x());
    double y = a.y() + t * (b.y() - a.y()) + layer.lineWidth / 2.0;
    double top = grid_.top + rows[size_t(reel)] * grid_.rowPitch - slotY_[0];
    if (y < top || y >= top + grid_.cellHeight) return false;
  }
  return true;
}

// Fills in the general courses first and then replaces those of models with their own. Lines left
// with a count of 0 get a course from the reel cells in buildPolylines, if the machine has them.
void PayLineState::setDesignedCourses(payLinesLayer& layer) const {
  int v = variantIndex_;
  int w = layer.lineWidth;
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
    // Starting from zero lets a later call for the same line replace the earlier course.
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
  for (int line = 15; line < kMaxPayLines; ++line) layer.lines[line].count = 0;
}

// Null or all-clear flags remove the layer, whichever mode it was in. Flags beyond the machine's
// lines are dropped, since those lines have no course.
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

// With on set, the selected line's course is drawn along with the frames of the marked cells;
// without it only the frames appear. markers holds one entry per reel and may be null when on is
// set.
void PayLineState::showLineCells(bool on, int line, int const* markers) {
  if (!markers && !on) {
    deleteLayer();
    return;
  }
  payLinesLayer* layer = ensureLayer();
  layer->cellMode = true;
  layer->cellLine = on;
  layer->selectedLine = std::clamp(line, 0, kMaxPayLines - 1);
  bool pattern = layer->selectedLine < lineCount();
  std::array<int8_t, 5> rows = pattern ? lines_.rows[size_t(layer->selectedLine)] : std::array<int8_t, 5>{};
  for (int reel = 0; reel < 5; ++reel) {
    for (bool& h : layer->highlight[reel]) h = false;
    // -1 marks a reel without a frame, which the course passes straight over.
    layer->selectedRow[reel] = -1;
    if (markers && markers[reel] && pattern && reel < lines_.reels) {
      layer->selectedRow[reel] = rows[size_t(reel)];
      layer->highlight[reel][rows[size_t(reel)]] = true;
    }
  }
  layer->setVisible(true);
  layer->setDirty();
}

// Takes fifteen markers, three per reel: markers[7] is the second entry of reel index 2, which
// markerRow sends to row 0, the top. Line index 0 is selected to give the frames their colour.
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

// Handles two kinds of art. With at most one cell, each value has a picture of its own, so base
// 100 and value 5 load picture 105; with more, one strip is loaded and the value picks a cell. The
// sums are 64-bit because a script's base plus a large value could overflow 32 bits.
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
    // A strip 200 wide with 10 cells has cells 20 wide; value 3 with an offset of -1 picks cell 2,
    // at x = 40.
    qSh::qRect<short> part(static_cast<short>(cell * w), 0, w, picture->getSize().height());
    label->setImage(picture, &part);
  }
  picture->release();
}

// Zero means no value, and null clears them all. Script labels show and hide number and value
// together; built-in number labels are left as they are and only the value label changes.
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

// Copies flags, values and the layer's fields out, so that the result can be handed to show on
// another state once this one is gone. Without a layer the cell fields keep their defaults.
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

// Replays what shown() collected. Cell mode writes the layer directly, since the record holds
// resolved rows and cells rather than the markers that showLineCells expects.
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

}  // namespace reelfaceNS

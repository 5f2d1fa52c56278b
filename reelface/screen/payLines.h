#pragma once
// The pay-line display: bet and won lines drawn over the reels, a numbered
// label per line beside them, value labels, and frames around winning
// cells. It has no clock: it shows what the last call set; blinking and
// cycling through wins are the script's.
//
// A machine's lines are its model's own (the line set the server pays by,
// in its order and number): every line is drawn through, and framed on,
// the cells the server reads. Where a designed course of the art runs
// through a line's cells it is drawn; any other line runs through the
// middles of its cells.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qGeometry.h"
#include "qLayer.h"

namespace qSh {
class qBitmap;
class qSparsePicture;
class qSprite;
}  // namespace qSh

namespace reelfaceNS {

// The first reel's spin start shows no lines.
void hidePayLinesForSpin();

constexpr int kMaxPayLines = 25;

// A machine's pay lines as its model pays them: each line's row (0 top,
// 1 middle, 2 bottom) on each of the first `reels` reels, in line order (at
// most kMaxPayLines). None for an id without a model.
struct MachinePayLines {
  std::vector<std::array<int8_t, 5>> rows;
  int reels = 0;
};
MachinePayLines machinePayLines(int machineId);

// Where a line's number label stands: left of the reels (lines 1 to 9) or
// right of them, at one of the nine slots (0 top to 8 bottom); lines 19 to
// 25 stand in a second column right of the first, half a slot below their
// slot, so that their courses pass between the first column's labels.
struct LabelPlace {
  bool right = false;
  bool outer = false;
  int slot = 0;
};
LabelPlace labelPlace(int machineId, int line);

struct ReelGrid {
  int variantIndex = 0;
  int top = 0, cellHeight = 0, rowPitch = 0, left = 0, cellWidth = 0, reelPitch = 0, reelCount = 5;
  int right() const { return left + cellWidth + (reelCount - 1) * reelPitch; }
  qSh::qRect<short> cell(int reel, int row) const {
    return {static_cast<short>(left + reel * reelPitch), static_cast<short>(top + row * rowPitch),
            static_cast<short>(cellWidth), static_cast<short>(cellHeight)};
  }
  // From the design positions of reels 0 and 1 for the variant.
  static ReelGrid fromReels(int variantIndex);
};

class PayLineState;

// How the script wants its lines and labels shown (client-wide, 0 until the
// script sets them). A base of 1 or more hands that part of the display to
// the script's own sprites, ids base + line index; a script value label
// shows, for a value v, picture valuePicture + v of the value archive, or
// with a cell count above 1 cell v + valueCellOffset of valuePicture cut
// into that many equal cells side by side.
struct PayLineDisplay {
  int32_t linePictureBase = 0;
  int32_t labelBase = 0;
  int32_t valueBase = 0;
  int32_t valueArchive = 0;
  int32_t valuePicture = 0;
  int32_t valueCellOffset = 0;
  int32_t valueCellCount = 0;
};
PayLineDisplay& payLineDisplay();

// What the pay-line display shows, kept when the display is built again
// (another art variant, another label archive).
struct PayLinesShown {
  uint8_t flags[kMaxPayLines] = {};
  int32_t values[kMaxPayLines] = {};
  bool layer = false;
  bool cellMode = false, cellLine = false;
  int selectedLine = 0;
  int selectedRow[5] = {-1, -1, -1, -1, -1};
  bool highlight[5][3] = {};
};

class payLinesLayer : public qSh::qLayer {
 public:
  explicit payLinesLayer(PayLineState& state);
  ~payLinesLayer() override;
  layerType getType() const override { return ltLayer; }
  // With script line pictures, the flagged lines' pictures show with the layer.
  void setVisible(bool visible) override;
  void internalUpdate(qSh::qBitmap& bitmap, qSh::qPoint<short> const& origin, qSh::qRect<short> const& clip) override;

  // A course: the label's end, one point over each reel, the far end.
  static constexpr int kMaxPoints = 7;
  struct Polyline {
    int count = 0;
    qSh::qPoint<short> points[kMaxPoints];
  };
  Polyline lines[kMaxPayLines];
  int lineWidth = 3;
  uint8_t lineFlags[kMaxPayLines] = {};
  bool cellMode = false;
  bool cellLine = false;
  int selectedLine = 0;
  int selectedRow[5] = {-1, -1, -1, -1, -1};
  bool highlight[5][3] = {};
  qSh::qPoint<short> cellOrigin;  // the layer's place in grid coordinates

  // What the layer's picture shows: when it changes, the picture is drawn again.
  struct Look {
    uint8_t lineFlags[kMaxPayLines] = {};
    bool cellMode = false, cellLine = false;
    int selectedLine = 0;
    int selectedRow[5] = {};
    bool highlight[5][3] = {};
    int width = 0, height = 0;
    bool operator==(Look const&) const = default;
  };

 private:
  using Segment = std::pair<qSh::qPoint<short>, qSh::qPoint<short>>;
  class Canvas;
  Look look() const;
  // The picture of the layer's look, drawn unless the state keeps it.
  std::shared_ptr<qSh::qSparsePicture const> pictureOf(Look const& look);
  std::shared_ptr<qSh::qSparsePicture const> drawPicture() const;
  qSh::qColorSpec lineColour(int line) const;
  // The segments as one band (joints drawn once), within the layer.
  void drawStroke(Canvas& canvas, std::vector<Segment> const& path, qSh::qColorSpec colour) const;
  void drawFrame(Canvas& canvas, qSh::qRect<short> cell, qSh::qColorSpec colour) const;
  // The selected line's segments up to and on from its framed cells.
  void walkLineThroughCells(std::vector<Segment>& path, std::vector<qSh::qRect<short>>& frames) const;
  qSh::qRect<short> cellRect(int reel, int row) const;

  PayLineState& state_;
  std::shared_ptr<qSh::qSparsePicture const> picture_;  // the lines and frames, in layer coordinates
  std::optional<Look> drawn_;                           // what the picture shows
};

class PayLineState {
 public:
  PayLineState() = default;
  PayLineState(PayLineState const&) = delete;
  PayLineState& operator=(PayLineState const&) = delete;
  ~PayLineState();

  // Label pictures come from archive 25 (49 with the alternative labels);
  // label sprite ids and depths count up from the bases.
  void init(int machineId, int variantIndex, int16_t labelIdBase, int16_t depthBase, bool alternativeLabels);
  // 25 flags, or null for all off.
  void showPayLines(uint8_t const* flags);
  // markers: five per-reel flags, or null.
  void showLineCells(bool on, int line, int const* markers);
  // markers: fifteen, middle, top and bottom of each reel; null deletes the layer.
  void showCellGrid(int const* markers);
  void showLineValues(int32_t const* values);
  void placeAt(qSh::qPoint<short> origin);
  PayLinesShown shown() const;
  void show(PayLinesShown const& shown);

  payLinesLayer* layer() const { return layer_; }
  qSh::qSprite* numberLabel(int line) const { return numberLabels_[line]; }
  qSh::qSprite* valueLabel(int line) const { return valueLabels_[line]; }
  ReelGrid const& grid() const { return grid_; }
  MachinePayLines const& payLines() const { return lines_; }
  qSh::qBitmap* labelPicture(int index) const {
    return index >= 0 && index < int(pictures_.size()) ? pictures_[size_t(index)] : nullptr;
  }
  int machineId() const { return machineId_; }
  int variantIndex() const { return variantIndex_; }
  int16_t labelIdBase() const { return idBase_; }
  int16_t labelDepthBase() const { return depthBase_; }
  bool alternativeLabels() const { return alternative_; }
  qSh::qPoint<short> labelPosition(int line) const;

 private:
  friend class payLinesLayer;
  payLinesLayer* ensureLayer();
  void deleteLayer();
  void computeGeometry();
  void buildPolylines(payLinesLayer& layer) const;
  // The art's designed courses of the model's family (lines 1 to 15 at most).
  void setDesignedCourses(payLinesLayer& layer) const;
  // The line's course through the middles of its cells, from and to its label.
  payLinesLayer::Polyline courseThroughCells(payLinesLayer const& layer, int line) const;
  // Whether a course crosses, over the middle of each reel, the line's cell.
  bool runsThroughCells(payLinesLayer const& layer, payLinesLayer::Polyline const& course, int line) const;
  // The y of a label's middle row of a line, relative to slot 0 (the
  // course's y is the top of a band lineWidth high).
  int labelCourseY(int line, int lineWidth) const;
  int layerWidth() const;
  int lineCount() const;
  bool linePictures() const { return display_.linePictureBase >= 1; }
  void showLinePictures(bool shown) const;
  void showScriptValue(int line, int32_t value) const;

  ReelGrid grid_;
  MachinePayLines lines_;
  payLinesLayer* layer_ = nullptr;
  qSh::qSprite* numberLabels_[kMaxPayLines] = {};
  qSh::qSprite* valueLabels_[kMaxPayLines] = {};
  std::vector<qSh::qBitmap*> pictures_;
  int machineId_ = 0;
  int variantIndex_ = 0;
  int16_t idBase_ = 0, depthBase_ = 0;
  bool alternative_ = false;
  PayLineDisplay display_;  // as it was when the display was built
  int labelW_ = 0, labelH_ = 0;
  int labelPitch_ = 0;
  int slotY_[9] = {};
  int columnX_ = 0, rightX_ = 0, inset_ = 0;
  qSh::qPoint<short> origin_;
  uint8_t flags_[kMaxPayLines] = {};
  int32_t values_[kMaxPayLines] = {};
  // The layer's pictures of its last looks, the newest first: lines hidden
  // for a spin and shown again, or won lines shown in turn, are drawn once.
  static constexpr std::size_t kKeptLooks = 8;
  std::vector<std::pair<payLinesLayer::Look, std::shared_ptr<qSh::qSparsePicture const>>> keptLooks_;
};

// The client's one pay-line display (null while the machine has none).
PayLineState*& payLineState();

}  // namespace reelfaceNS

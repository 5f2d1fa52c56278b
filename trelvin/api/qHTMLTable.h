#pragma once
// Table, section, row and cell nodes of the HTML subset.

#include <vector>

#include "qHTMLNode.h"

namespace qSh {

class QHTMLTableRowNode;
class QHTMLTableDataNode;

// One tag cannot make more than this many columns or rows of cells.
constexpr int kMaxHTMLSpan = 64;

class QHTMLTableNode : public QHTMLNode {
 public:
  QHTMLTableNode() : QHTMLNode("table", kTable) { vAlign_ = vMiddle; }
  void SetAttribute(char const* name, char const* value) override;
  int Border() const { return border_; }
  int CellSpacing() const { return cellspacing_; }
  int CellPadding() const { return cellpadding_; }
  int WidthValue() const { return width_; }
  bool WidthIsPercent() const { return widthIsPercent_; }
  bool BackgroundGiven() const { return backgroundGiven_; }
  qColorSpec Background() const { return background_; }
  int TableWidth() const { return tableWidth_; }
  int Top() const { return top_; }
  // The chosen widths of the columns of the last layout.
  std::vector<int> ColumnWidths() const;

  void Calculate(QHTMLDrawState& state) override;

  // What the measuring pass learned of one cell (or of a slot that a cell
  // spanning down from an earlier row takes).
  struct CellRecord {
    QHTMLTableDataNode* cell = nullptr;  // null for a placeholder
    int colspan = 1, rowspan = 1;
    int minimum = 0, maximum = 0;
    int width = -1;
    bool percent = false;
    int assigned = 0;
    int height = 0;
  };
  struct RowRecord {
    QHTMLTableRowNode* row = nullptr;
    std::vector<CellRecord> cells;
    int height = 0;
  };
  struct Column {
    int minimum = 0, maximum = 0, width = -1, assigned = 0;
    bool percent = false, empty = true, fixed = false, given = false;
  };

 protected:
  void CollectRows(std::vector<QHTMLTableRowNode*>& rows);
  void LayoutRows(QHTMLDrawState& state, std::vector<QHTMLTableRowNode*> const& rows, bool measuring);
  void LayoutRow(QHTMLDrawState& state, RowRecord& record, bool measuring);
  void InsertPlaceholders();
  void ChooseColumns(QHTMLDrawState& state, int free);
  void AlignCells();
  int Gap() const { return border_ > 0 ? 2 : cellspacing_ + 2 * cellpadding_; }
  int Edge() const { return border_ > 0 ? 1 : cellpadding_ + cellspacing_; }

  std::vector<RowRecord> rows_;
  std::vector<Column> columns_;
  int tableWidth_ = 0;
  int top_ = 0;
  int border_ = 0;
  int cellspacing_ = 2;
  int cellpadding_ = 0;
  int width_ = -1;
  bool widthIsPercent_ = false;
  qColorSpec background_;
  bool backgroundGiven_ = false;
};

class QHTMLTableOrgNode : public QHTMLNode {
 public:
  explicit QHTMLTableOrgNode(char const* tag) : QHTMLNode(tag, kTableOrg) {}
  // Sections are laid out by their table.
  void Calculate(QHTMLDrawState&) override {}
};

class QHTMLTableRowNode : public QHTMLNode {
 public:
  QHTMLTableRowNode() : QHTMLNode("tr", kTableRow) { vAlign_ = vMiddle; }
  void SetAttribute(char const* name, char const* value) override;
  bool AlignGiven() const { return alignGiven_; }
  bool VAlignGiven() const { return valignGiven_; }
  bool BackgroundGiven() const { return backgroundGiven_; }
  qColorSpec Background() const { return background_; }
  // A row outside a table lays out nothing; its table lays it out.
  void Calculate(QHTMLDrawState&) override {}
  void InheritBackground(QHTMLTableNode const& table) {
    if (!backgroundGiven_ && table.BackgroundGiven()) inherited_ = table.Background(), hasInherited_ = true;
  }
  bool FillGiven() const { return backgroundGiven_ || hasInherited_; }
  qColorSpec Fill() const { return backgroundGiven_ ? background_ : inherited_; }

 protected:
  qColorSpec background_;
  bool backgroundGiven_ = false;
  qColorSpec inherited_;
  bool hasInherited_ = false;
  bool alignGiven_ = false;
  bool valignGiven_ = false;
};

class QHTMLTableDataNode : public QHTMLNode {
 public:
  explicit QHTMLTableDataNode(char const* tag) : QHTMLNode(tag, kTableData) { vAlign_ = vMiddle; }
  void SetAttribute(char const* name, char const* value) override;
  int ColSpan() const { return colspan_; }
  int RowSpan() const { return rowspan_; }
  int WidthValue() const { return width_; }
  bool WidthIsPercent() const { return widthIsPercent_; }
  int HeightValue() const { return height_; }
  bool AlignGiven() const { return alignGiven_; }
  bool VAlignGiven() const { return valignGiven_; }
  bool BackgroundGiven() const { return backgroundGiven_; }
  qColorSpec Background() const { return background_; }
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
  void AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy) override;
  void OffsetOwn(int dy) override { y_ += dy; }
  int PositionY() const override { return y_; }
  // Lays the content out inside its column; returns its height.
  int LayoutContent(QHTMLDrawState& state, int x, int y, int valign);
  void SetBox(int width, int height) {
    boxWidth_ = width;
    boxHeight_ = height;
  }
  int X() const { return x_; }
  int Y() const { return y_; }
  int BoxWidth() const { return boxWidth_; }
  int BoxHeight() const { return boxHeight_; }
  // The height the content took, before a "height" attribute raised it.
  int ContentHeight() const { return contentHeight_; }
  void Inherit(bool given, qColorSpec fill) {
    hasInherited_ = !backgroundGiven_ && given;
    inherited_ = fill;
  }

 protected:
  int x_ = 0, y_ = 0, boxWidth_ = 0, boxHeight_ = 0, contentHeight_ = 0;
  qColorSpec inherited_;
  bool hasInherited_ = false;
  bool widthIsPercent_ = false;
  int width_ = -1;
  int height_ = -1;
  int colspan_ = 1;
  int rowspan_ = 1;
  bool alignGiven_ = false;
  bool valignGiven_ = false;
  qColorSpec background_;
  bool backgroundGiven_ = false;
};

// The "align" keywords of tables, rows and cells, and their "valign" ones
// (0 for a value that names none).
int HTMLBlockAlign(char const* value);
int HTMLBlockVAlign(char const* value);

}  // namespace qSh

#pragma once
// Table, section, row and cell nodes of the HTML subset.

#include "qHTMLNode.h"

namespace qSh {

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

 protected:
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
};

class QHTMLTableRowNode : public QHTMLNode {
 public:
  QHTMLTableRowNode() : QHTMLNode("tr", kTableRow) { vAlign_ = vMiddle; }
  void SetAttribute(char const* name, char const* value) override;
  bool AlignGiven() const { return alignGiven_; }
  bool VAlignGiven() const { return valignGiven_; }
  bool BackgroundGiven() const { return backgroundGiven_; }
  qColorSpec Background() const { return background_; }

 protected:
  qColorSpec background_;
  bool backgroundGiven_ = false;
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

 protected:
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

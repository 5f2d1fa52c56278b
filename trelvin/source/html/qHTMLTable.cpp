// Attributes of tables, rows and cells.

#include "qHTMLTable.h"

#include <algorithm>
#include <cstring>

#include "qHTMLNodes.h"

namespace qSh {

namespace {

// A width in pixels or percent; 0 means none.
void readWidth(char const* value, int& width, bool& percent) {
  int number = HTMLNumber(value);
  if (number == 0) return;
  width = number;
  size_t n = std::strlen(value);
  percent = n > 0 && value[n - 1] == '%';
}

// Spans are capped: a cell cannot claim more columns or rows than a page
// could show, so one tag cannot make the layout allocate millions of records.
int readSpan(char const* value) { return std::clamp(HTMLNumber(value), 1, kMaxHTMLSpan); }

}  // namespace

int HTMLBlockAlign(char const* value) {
  if (HTMLEquals(value, "right")) return QHTMLNode::alignRight;
  if (HTMLEquals(value, "center")) return QHTMLNode::alignCenter;
  return QHTMLNode::alignLeft;
}

int HTMLBlockVAlign(char const* value) {
  if (HTMLEquals(value, "top")) return QHTMLNode::vTop;
  if (HTMLEquals(value, "bottom")) return QHTMLNode::vBottom;
  if (HTMLEquals(value, "middle")) return QHTMLNode::vMiddle;
  return 0;
}

void QHTMLTableNode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "style")) return ForwardStyle("TableStyle", value);
  if (!value) return QHTMLNode::SetAttribute(name, value);
  if (HTMLEquals(name, "align")) {
    hAlign_ = HTMLBlockAlign(value);
  } else if (HTMLEquals(name, "bgcolor")) {
    backgroundGiven_ = ParseColor(value, background_) || backgroundGiven_;
  } else if (HTMLEquals(name, "border")) {
    border_ = HTMLNumber(value);
  } else if (HTMLEquals(name, "cellpadding")) {
    cellpadding_ = HTMLNumber(value);
  } else if (HTMLEquals(name, "cellspacing")) {
    cellspacing_ = HTMLNumber(value);
  } else if (HTMLEquals(name, "width")) {
    readWidth(value, width_, widthIsPercent_);
  } else if (HTMLEquals(name, "valign")) {
    if (int v = HTMLBlockVAlign(value)) vAlign_ = v;
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLTableRowNode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "style")) return ForwardStyle("RowStyle", value);
  if (!value) return QHTMLNode::SetAttribute(name, value);
  if (HTMLEquals(name, "align")) {
    hAlign_ = HTMLBlockAlign(value);
    alignGiven_ = true;
  } else if (HTMLEquals(name, "bgcolor")) {
    backgroundGiven_ = ParseColor(value, background_) || backgroundGiven_;
  } else if (HTMLEquals(name, "valign")) {
    int v = HTMLBlockVAlign(value);
    valignGiven_ = v != 0;
    if (v) vAlign_ = v;
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

void QHTMLTableDataNode::SetAttribute(char const* name, char const* value) {
  if (HTMLEquals(name, "style")) return ForwardStyle("CellStyle", value);
  if (!value) return QHTMLNode::SetAttribute(name, value);
  if (HTMLEquals(name, "align")) {
    hAlign_ = HTMLBlockAlign(value);
    alignGiven_ = true;
  } else if (HTMLEquals(name, "valign")) {
    int v = HTMLBlockVAlign(value);
    valignGiven_ = v != 0;
    if (v) vAlign_ = v;
  } else if (HTMLEquals(name, "bgcolor")) {
    backgroundGiven_ = ParseColor(value, background_) || backgroundGiven_;
  } else if (HTMLEquals(name, "colspan")) {
    colspan_ = readSpan(value);
  } else if (HTMLEquals(name, "rowspan")) {
    rowspan_ = readSpan(value);
  } else if (HTMLEquals(name, "width")) {
    readWidth(value, width_, widthIsPercent_);
  } else if (HTMLEquals(name, "height")) {
    if (int h = HTMLNumber(value)) height_ = h;
  } else {
    QHTMLNode::SetAttribute(name, value);
  }
}

}  // namespace qSh

// Attributes of tables, rows and cells.

#include "qHTMLTable.h"

#include <algorithm>
#include <cstring>

#include "qBitmap.h"
#include "qHTMLDrawState.h"
#include "qHTMLNodes.h"

namespace qSh {

namespace {

// A width in pixels or percent; 0 means none.
void readWidth(char const* value, int& width, bool& percent) {
  // A number of 0 leaves both outputs as they were, so an earlier width survives. "50%" gives 50
  // with percent set, "50" gives 50 with it cleared. The value must not be null, since strlen
  // reads it; the callers turn null away first.
  int number = HTMLNumber(value);
  if (number == 0) return;
  width = number;
  size_t n = std::strlen(value);
  percent = n > 0 && value[n - 1] == '%';
}

// Spans are capped: a cell cannot claim more columns or rows than a page
// could show, so one tag cannot make the layout allocate millions of records.
int readSpan(char const* value) { return std::clamp(HTMLNumber(value), 1, kMaxHTMLSpan); }
// Borders and cell spacing are distances on the page, kept within its
// coordinates so that sums of them cannot overflow.
int readSpacing(char const* value) { return std::min(HTMLNumber(value), kMaxHTMLCoordinate); }

}  // namespace

int HTMLBlockAlign(char const* value) {
  if (HTMLEquals(value, "right")) return QHTMLNode::alignRight;
  if (HTMLEquals(value, "center")) return QHTMLNode::alignCenter;
  return QHTMLNode::alignLeft;
}

// Returns 0 for an unknown word, which lets callers tell it from a real alignment; HTMLBlockAlign
// has no such result and falls back to left.
int HTMLBlockVAlign(char const* value) {
  if (HTMLEquals(value, "top")) return QHTMLNode::vTop;
  if (HTMLEquals(value, "bottom")) return QHTMLNode::vBottom;
  if (HTMLEquals(value, "middle")) return QHTMLNode::vMiddle;
  return 0;
}

void QHTMLTableNode::SetAttribute(char const* name, char const* value) {
  // The style attribute is handled ahead of the null test, so ForwardStyle can receive a null
  // value; the branches after the test can rely on a non-null one.
  if (HTMLEquals(name, "style")) return ForwardStyle("TableStyle", value);
  if (!value) return QHTMLNode::SetAttribute(name, value);
  if (HTMLEquals(name, "align")) {
    hAlign_ = HTMLBlockAlign(value);
  } else if (HTMLEquals(name, "bgcolor")) {
    // ParseColor stands on the left of the || so that it runs every time. A colour that fails to
    // parse does not clear the flag set by an earlier good one.
    backgroundGiven_ = ParseColor(value, background_) || backgroundGiven_;
  } else if (HTMLEquals(name, "border")) {
    border_ = readSpacing(value);
  } else if (HTMLEquals(name, "cellpadding")) {
    cellpadding_ = readSpacing(value);
  } else if (HTMLEquals(name, "cellspacing")) {
    cellspacing_ = readSpacing(value);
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
    // An unknown word clears the flag but leaves vAlign_ alone; cells without a valign of their
    // own then use the table's alignment.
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

// ---- layout ----

namespace {

// Bound on the records one table may make, spans included.
constexpr size_t kMaxCellRecords = 100000;

}  // namespace

// Reads the result of ChooseColumns, so the list is empty until Calculate has run.
std::vector<int> QHTMLTableNode::ColumnWidths() const {
  std::vector<int> widths;
  for (Column const& c : columns_) widths.push_back(c.assigned);
  return widths;
}

// Gathers the rows in document order and sets their layout parent on the way: the table for direct
// rows, the section for rows inside one. Sections are searched one level deep, and other kinds of
// node are passed over.
void QHTMLTableNode::CollectRows(std::vector<QHTMLTableRowNode*>& rows) {
  // Rows directly in the table (or its style node) and in its sections.
  for (QHTMLNode* node = InsertionTarget()->FirstChild(); node; node = node->Next()) {
    if (node->Kind() == kTableRow) {
      node->SetLayoutParent(this);
      rows.push_back(static_cast<QHTMLTableRowNode*>(node));
    } else if (node->Kind() == kTableOrg) {
      node->SetLayoutParent(this);
      for (QHTMLNode* row = node->InsertionTarget()->FirstChild(); row; row = row->Next())
        if (row->Kind() == kTableRow) {
          row->SetLayoutParent(node);
          rows.push_back(static_cast<QHTMLTableRowNode*>(row));
        }
    }
  }
}

// Lays the table out in two passes over the same rows. The first measures each cell and fills
// rows_, then placeholders and column widths are worked out from those records, and the second
// pass places the cells for good. AlignCells comes last because it needs the final row heights.
// The records are cleared at the start because a table can be laid out more than once, for
// instance inside a cell of another table.
void QHTMLTableNode::Calculate(QHTMLDrawState& state) {
  rows_.clear();
  columns_.clear();
  // Text already on the current line is finished first, so that the table starts below it.
  if (!state.IsStartOfLine() || !state.LineEmpty()) {
    state.StartNewLine(this, 0);
    state.SetY(state.GetY() + state.LastLineHeight());
  }
  top_ = state.GetY();
  int band = state.AddIndent(0, top_, kMaxHTMLPageLength, true);
  int free = state.GetCurrentWidth(true);
  state.SetY(top_ + Edge());
  int outerAlign = state.SetAlign(hAlign_);

  std::vector<QHTMLTableRowNode*> rows;
  CollectRows(rows);
  // Measuring: every cell at the free width, for its minimum and maximum.
  int contentWidth = state.GetWidth();
  for (QHTMLTableRowNode* row : rows) {
    // Stops once more than 25000 rows are recorded; the rows after that are not laid out.
    if (rows_.size() * 4 > kMaxCellRecords) break;
    RowRecord record;
    record.row = row;
    rows_.push_back(std::move(record));
    LayoutRow(state, rows_.back(), true);
  }
  // Measuring moved the position and may have widened the page, so width, x and y go back to their
  // values from before the pass.
  state.SetWidth(contentWidth);
  state.SetX(state.GetLeftEdge(top_));
  state.SetY(top_ + Edge());
  InsertPlaceholders();
  ChooseColumns(state, free);
  SetWidths(minWidth_, maxWidth_);
  GiveWidthsBlock();

  // Final pass inside the chosen columns.
  state.StartNewLine(this, 0);
  for (RowRecord& record : rows_) LayoutRow(state, record, false);
  // LayoutRow adds a gap after every row, the last included; that one is taken back before the
  // table's edge is added.
  if (!rows_.empty()) state.SetY(state.GetY() - Gap());
  state.SetY(state.GetY() + Edge());
  AlignCells();
  state.RemoveIndent(band);
  state.SetWidth(std::max(state.GetWidth(), state.GetLeftEdge(top_) + tableWidth_));
  state.SetAlign(outerAlign);
  state.StartNewLine(this, 1);
  state.SetY(state.GetY() + Edge());
  state.AlignNode(this, tableWidth_, top_);
}

// Lays out one row and leaves the state below it. When measuring, every cell starts at the same x
// with the free width and appends a record. In the final pass, the cells take those records in the
// same order, so both passes must visit the same cells.
void QHTMLTableNode::LayoutRow(QHTMLDrawState& state, RowRecord& record, bool measuring) {
  QHTMLTableRowNode* row = record.row;
  // Has to come before the cells, which take over the row's fill through Inherit below.
  row->InheritBackground(*this);
  int top = state.GetY();
  int left = state.GetLeftEdge(top);
  int saved = row->AlignGiven() ? state.SetAlign(row->HAlignment()) : 0;
  int offset = Edge();
  // Cells past the page's last coordinate stay at it.
  auto advance = [&offset, this](int width) {
    offset = static_cast<int>(std::min<long long>(static_cast<long long>(offset) + width + Gap(), kMaxHTMLCoordinate));
  };
  int height = 0;
  size_t slot = 0;
  auto nextRecord = [&]() -> CellRecord* {
    // Placeholders take their slot and width before the next real cell.
    while (!measuring && slot < record.cells.size() && !record.cells[slot].cell) {
      advance(record.cells[slot].assigned);
      ++slot;
    }
    return !measuring && slot < record.cells.size() ? &record.cells[slot++] : nullptr;
  };
  for (QHTMLNode* node = row->InsertionTarget()->FirstChild(); node; node = node->Next()) {
    if (node->Kind() != kTableData) continue;
    auto* cell = static_cast<QHTMLTableDataNode*>(node);
    cell->SetLayoutParent(row);
    cell->Inherit(row->FillGiven(), row->Fill());
    CellRecord* cellRecord = nextRecord();
    int width = measuring ? state.GetCurrentWidth(true) : cellRecord ? cellRecord->assigned : 0;
    int valign = cell->VAlignGiven() ? cell->VAlignment() : row->VAlignGiven() ? row->VAlignment() : vAlign_;
    // The indent id is taken before the two edges are added, so that after the content is done
    // RemoveAllIndents can go back to this point and nothing from this cell narrows the next one.
    int from = state.GetCurrentIndentID();
    int leftBand = state.AddEdge(left + (measuring ? Edge() : offset), top, kMaxHTMLPageLength, true);
    int rightBand = state.AddEdge(left + (measuring ? Edge() : offset) + width, top, kMaxHTMLPageLength, false);
    int contentHeight = cell->LayoutContent(state, left + (measuring ? Edge() : offset), top, valign);
    state.RemoveIndent(leftBand);
    state.RemoveIndent(rightBand);
    state.RemoveAllIndents(from);
    cell->SetBox(width, contentHeight);
    if (measuring) {
      CellRecord measured;
      measured.cell = cell;
      measured.colspan = cell->ColSpan();
      measured.rowspan = cell->RowSpan();
      measured.width = cell->WidthValue();
      measured.percent = cell->WidthIsPercent();
      measured.minimum = cell->MinWidth();
      measured.maximum = cell->MaxWidth();
      // A percentage caps what the cell asks for: 25 percent of a free width of 600 makes the
      // maximum 150.
      if (measured.percent && measured.width > 0) measured.maximum = width * std::min(measured.width, 100) / 100;
      measured.height = cell->HeightValue();
      record.cells.push_back(measured);
    } else if (cellRecord) {
      advance(width);
    }
    // Cells spanning several rows do not raise this row's height. With cells of 40 and 25 and a
    // spanning one of 90 the row is 40 high; AlignCells later gives the spanning cell the sum of
    // its rows.
    if (cell->RowSpan() == 1) height = std::max(height, contentHeight);
  }
  if (row->AlignGiven()) state.SetAlign(saved);
  record.height = height;
  state.SetY(top + height + Gap());
  state.SetX(state.GetLeftEdge(state.GetY()));
}

// Lays the cell's content between the edges LayoutRow has set and returns the height the cell
// needs. Alignment is put back before returning, so a cell's own setting does not reach its
// neighbours.
int QHTMLTableDataNode::LayoutContent(QHTMLDrawState& state, int x, int y, int valign) {
  x_ = x;
  y_ = y;
  int savedAlign = alignGiven_ ? state.SetAlign(hAlign_) : 0;
  int savedVAlign = state.SetVAlign(valign);
  state.SetY(y);
  state.SetX(x);
  state.SetIgnoreParagraph(true);
  state.StartNewLine(this, 0);
  state.SetX(state.GetLeftEdge(y));
  state.SetUseEmptyText(false);
  // The widths start from zero in each pass, so that the result of the measuring pass does not
  // carry over into the final one.
  SetWidths(0, 0);
  CalculateChain(FirstChild(), this, state);
  if (!state.IsStartOfLine() || !state.LineEmpty()) {
    state.StartNewLine(this, 1);
    state.SetY(state.GetY() + state.LastLineHeight());
  }
  int height = state.GetY() - y;
  // Recorded before the height attribute is applied, because AlignCells needs the true content
  // height to find the spare room. The attribute can only enlarge: 50 with content of 20 gives 50,
  // with content of 80 it gives 80.
  contentHeight_ = height;
  if (height_ > 0 && height_ > height) {
    height = std::min(height_, kMaxHTMLCoordinate);
    state.SetY(y + height);
  }
  if (alignGiven_) state.SetAlign(savedAlign);
  state.SetVAlign(savedVAlign);
  return height;
}

// Gives the rows below a spanning cell empty records, so that their own cells move right to the
// proper columns. A cell in column 0 with colspan 2 and rowspan 2 puts two records without a cell
// at the front of the next row. Rows are handled from top to bottom, so a row's position count
// already includes the placeholders from above.
void QHTMLTableNode::InsertPlaceholders() {
  size_t records = 0;
  for (RowRecord const& row : rows_) records += row.cells.size();
  for (size_t r = 0; r < rows_.size(); ++r) {
    int position = 0;
    for (size_t c = 0; c < rows_[r].cells.size(); ++c) {
      CellRecord const cell = rows_[r].cells[c];
      if (cell.cell && cell.rowspan > 1) {
        for (size_t below = r + 1; below < rows_.size() && below < r + static_cast<size_t>(cell.rowspan); ++below) {
          auto& cells = rows_[below].cells;
          int at = 0;
          size_t index = 0;
          while (index < cells.size() && (at < position || !cells[index].cell)) at += cells[index++].colspan;
          // When no cell follows at this position there is nothing to move and no placeholder is
          // added; the same goes for a span that would exceed the record limit.
          if (index >= cells.size() || records + static_cast<size_t>(cell.colspan) > kMaxCellRecords) continue;
          CellRecord placeholder;
          cells.insert(cells.begin() + static_cast<long>(index), static_cast<size_t>(cell.colspan), placeholder);
          records += static_cast<size_t>(cell.colspan);
        }
      }
      position += rows_[r].cells[c].colspan;
    }
  }
}

// Turns the measured cells into column widths, then into tableWidth_ and each cell's assigned
// width. Sums are kept in long long and clamped to kMaxHTMLCoordinate before they are stored as
// int.
void QHTMLTableNode::ChooseColumns(QHTMLDrawState& state, int free) {
  size_t count = 0;
  for (RowRecord const& row : rows_) {
    size_t spans = 0;
    for (CellRecord const& cell : row.cells) spans += static_cast<size_t>(cell.colspan);
    count = std::max(count, spans);
  }
  columns_.assign(std::min(count, kMaxCellRecords), Column{});
  for (RowRecord const& row : rows_) {
    size_t position = 0;
    for (CellRecord const& cell : row.cells) {
      // Only cells of a single column shape the column, since a spanning cell's width cannot be
      // attributed to one of them.
      if (cell.colspan == 1 && position < columns_.size()) {
        Column& column = columns_[position];
        column.empty = false;
        column.minimum = std::max(column.minimum, cell.minimum);
        column.maximum = std::max(column.maximum, cell.maximum);
        if (cell.width > 0) {
          if (!cell.percent) {
            // A pixel width replaces a percentage, and a later percentage does not replace a pixel
            // width; between two of the same sort the larger wins. So 50 percent, then 120 pixels,
            // then 30 percent ends as 120 pixels.
            column.width = column.width < 0 || column.percent ? cell.width : std::max(column.width, cell.width);
            column.percent = false;
          } else if (column.width < 0) {
            column.width = cell.width;
            column.percent = true;
          } else if (column.percent) {
            column.width = std::max(column.width, cell.width);
          }
        }
      }
      position += static_cast<size_t>(cell.colspan);
    }
  }
  while (!columns_.empty() && columns_.back().empty) columns_.pop_back();
  int n = static_cast<int>(columns_.size());
  long long smin = 0, smax = 0;
  for (Column const& c : columns_) {
    smin += c.minimum;
    smax += std::max(c.width, c.maximum);
  }
  // The part of the width that is not column content. Three columns with border 1 and padding 4
  // give 2 * 3 + 4 * 4 + 2 * 1 = 24.
  long long extra = ((border_ > 0 || cellspacing_ != 0) ? 2LL * n : 0) + (n + 1LL) * cellpadding_ + 2LL * border_;
  long long minimum = extra + smin, maximum = extra + smax;
  // A percentage sets the maximum from the free width, a pixel width sets both limits, and
  // otherwise the free width replaces the maximum if it lies between the limits. With limits 120
  // and 900 and 600 free, the maximum becomes 600.
  if (width_ > 0 && widthIsPercent_) {
    maximum = static_cast<long long>(free) * std::min(width_, 1000) / 100;
  } else if (width_ > 0) {
    minimum = maximum = width_;
  } else if (free > minimum && free < maximum) {
    maximum = free;
  }
  maximum = std::max(maximum, minimum);
  minimum = std::min<long long>(minimum, kMaxHTMLCoordinate);
  maximum = std::min<long long>(maximum, kMaxHTMLCoordinate);
  minWidth_ = static_cast<int>(minimum);
  maxWidth_ = static_cast<int>(maximum);

  long long width = maximum;
  bool settled = false;
  // With more room than the columns ask for, a minimum within their wishes lets the table shrink
  // to its content. If a pixel width demands more, that width stays and the surplus is spread
  // further down.
  if (extra + smax < maximum) {
    if (extra + smax >= minimum) {
      width = extra + smax;
      for (Column& c : columns_) c.width = std::max(c.width, c.maximum), c.percent = false;
      settled = true;
    } else {
      width = minimum;
    }
  } else if (maximum < extra + smin) {
    // Too narrow even for the minimums: each column gets its minimum and the table grows past the
    // requested width.
    width = extra + smin;
    for (Column& c : columns_) c.width = c.minimum, c.percent = false;
    settled = true;
  } else if (maximum >= state.GetWindowWidth()) {
    width = std::max<long long>(state.GetWindowWidth(), minimum);
  }
  int target = static_cast<int>(std::max<long long>(0, width - extra));
  if (!settled) {
    for (Column& c : columns_) {
      // Noted before the widths are filled in, because afterwards a column with its own width can
      // no longer be told from one without; the spreading below depends on it.
      c.given = c.width >= 0;
      if (c.width < 0) c.width = c.maximum;
      else if (c.percent) c.width = std::max(c.minimum, static_cast<int>(static_cast<long long>(c.width) * width / 100));
      else c.width = std::max(c.width, c.minimum);
      c.percent = false;
    }
    long long total = 0;
    for (Column const& c : columns_) total += c.width;
    if (total > target) {
      // Shrink the columns that can give way, never below their widest word.
      for (int round = 0; round <= n && total > target; ++round) {
        long long loose = 0;
        for (Column const& c : columns_) loose += c.fixed ? 0 : c.width;
        long long over = total - target;
        if (loose <= 0) break;
        total = 0;
        for (Column& c : columns_) {
          if (!c.fixed) {
            long long w = (static_cast<long long>(c.width) * (loose - over) + loose / 2) / loose;
            if (w <= c.minimum) w = c.minimum, c.fixed = true;
            c.width = static_cast<int>(w);
          }
          total += c.width;
        }
      }
    } else if (total < target && total > 0 && width_ > 0) {
      // A table with a given width spreads what is left over the columns
      // that have no width of their own (over all when every one has).
      long long loose = 0;
      for (Column const& c : columns_) loose += c.given ? 0 : c.width;
      bool all = loose == 0;
      if (all) loose = total;
      long long grown = 0;
      Column* last = nullptr;
      for (Column& c : columns_) {
        if (all || !c.given) {
          // Columns in the spread share what the others leave, in proportion to their width. With
          // target 400, a given column of 100 and free ones of 60 and 40, the free ones share 300
          // and become 180 and 120.
          c.width = static_cast<int>((static_cast<long long>(c.width) * (target - (total - loose)) + loose / 2) / loose);
          last = &c;
        }
        grown += c.width;
      }
      // Rounding can leave the sum a few pixels off, and the last column changed absorbs the
      // difference.
      if (last) last->width += static_cast<int>(target - grown);
    } else if (total == 0 && n > 0 && width_ > 0) {
      for (Column& c : columns_) c.width = target / n;
    }
  }
  long long used = 0;
  for (Column& c : columns_) {
    c.assigned = std::clamp(c.width, 0, kMaxHTMLCoordinate);
    used += c.assigned;
  }
  // Columns held at their minimum can add up to more than the chosen width, so the larger of the
  // two counts.
  tableWidth_ = static_cast<int>(std::min<long long>(std::max<long long>(width, extra + used), kMaxHTMLCoordinate));
  for (RowRecord& row : rows_) {
    size_t position = 0;
    for (CellRecord& cell : row.cells) {
      long long w = 0;
      // A spanning cell also covers the gaps between its columns: 80 and 60 with a gap of 4 give
      // 144. Columns beyond the last one add nothing.
      for (size_t k = 0; k < static_cast<size_t>(cell.colspan) && position + k < columns_.size(); ++k)
        w += columns_[position + k].assigned + (k > 0 ? Gap() : 0);
      cell.assigned = static_cast<int>(std::min<long long>(w, kMaxHTMLCoordinate));
      position += static_cast<size_t>(cell.colspan);
    }
  }
}

void QHTMLTableNode::AlignCells() {
  // Cells take the height of their row (or rows) and place their content
  // in it by their vertical alignment.
  for (size_t r = 0; r < rows_.size(); ++r) {
    for (CellRecord& record : rows_[r].cells) {
      if (!record.cell) continue;
      long long height = rows_[r].height;
      for (size_t k = 1; k < static_cast<size_t>(record.rowspan) && r + k < rows_.size(); ++k)
        height += Gap() + rows_[r + k].height;
      int h = static_cast<int>(std::min<long long>(height, kMaxHTMLCoordinate));
      QHTMLTableDataNode* cell = record.cell;
      int valign = cell->VAlignGiven() ? cell->VAlignment()
                   : record.cell->LayoutParent() && static_cast<QHTMLTableRowNode*>(cell->LayoutParent())->VAlignGiven()
                       ? cell->LayoutParent()->VAlignment()
                       : vAlign_;
      // For rows of 30 and 50 with a gap of 4, a cell spanning both is 84 high; content of 20 in
      // the middle moves down by 32. A difference of zero or less moves nothing, so tall content
      // keeps its top.
      int difference = h - cell->ContentHeight();
      int move = valign == vTop ? 0 : valign == vBottom ? difference : difference / 2;
      if (move > 0) OffsetY(cell->FirstChild(), move);
      cell->SetBox(record.assigned, h);
    }
  }
}

void QHTMLTableDataNode::AdjustLine(QHTMLDrawState& state, int, int, int dx, int) {
  // x_ must follow a shift of the whole block, because Render paints the background from it.
  if (state.ShiftingBlock()) x_ = QHTMLDrawState::Clamp(x_ + dx);
}

void QHTMLTableDataNode::Render(QHTMLDrawState& state, qPoint<int> origin) {
  qBitmap* target = state.Target();
  // The fill comes before the base Render so that the content is drawn over it. The cell's own
  // colour wins over the inherited one.
  if (target && (backgroundGiven_ || hasInherited_))
    target->fill(backgroundGiven_ ? background_ : inherited_,
                 QHTMLDrawState::Rect(x_ + origin.x(), y_ + origin.y(), boxWidth_, boxHeight_));
  QHTMLNode::Render(state, origin);
}

}  // namespace qSh

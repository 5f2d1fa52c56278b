// Layout and drawing of the node kinds other than text and tables: inline
// styles, links, breaks, rules, pictures, lists, paragraphs and "pre".

#include <algorithm>

#include "qBitmap.h"
#include "qError.h"
#include "qHTMLDrawState.h"
#include "qHTMLNodes.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

// Space a paragraph or list leaves between blocks.
constexpr int kParagraphGap = 16;
constexpr int kListIndent = 20;
// Pictures without a size of their own.
constexpr int kDefaultPictureSize = 20;

// Finishes the current line: moves below it when something is on it.
void finishLine(QHTMLDrawState& state, QHTMLNode* node, int index) {
  // Read before StartNewLine so that it describes the line being finished. An empty line adds no
  // height, so repeated breaks do not pile up.
  bool atStart = state.IsStartOfLine() && state.LineEmpty();
  state.StartNewLine(node, index);
  if (!atStart) state.SetY(state.GetY() + state.LastLineHeight());
}

// The break before and after a paragraph or list.
void paragraphBreak(QHTMLDrawState& state, QHTMLNode* node, int index, bool addSpace) {
  finishLine(state, node, index);
  if (addSpace) state.SetY(state.GetY() + kParagraphGap);
  state.StartNewLine(node, index);
}

// Only the direct layout parent counts. A list standing straight inside one of these gets no
// paragraph breaks of its own.
bool isListContext(QHTMLNode const* parent) {
  if (!parent) return false;
  for (char const* name : {"ol", "ul", "dd", "dt", "dl"})
    if (parent->IsNamed(name)) return true;
  return false;
}

}  // namespace

// ---- styles ----

void QHTMLTextStyleNode::ApplyStyle(QHTMLDrawState& state) {
  // The value each setter returns is kept in saved_, for RemoveStyle to hand back to the same
  // setter. Colours are pushed on a stack instead. Only properties marked in given_ are touched,
  // and RemoveStyle must test the same marks or pushes and pops would not match.
  if (given_.align) saved_.align = state.SetAlign(hAlign_);
  if (given_.face) saved_.monospace = state.SetMonoFont(given_.monospace);
  if (given_.bold) saved_.bold = state.SetFontBold(given_.boldOn);
  if (given_.italic) saved_.italic = state.SetFontItalic(given_.italicOn);
  if (given_.decoration) {
    saved_.underline = state.SetFontUnderline(given_.underlineOn);
    saved_.strike = state.SetFontStrike(given_.strikeOn);
  }
  if (given_.size) {
    // Markup sizes count from 1 and font indices from 0, so size 3 becomes index 2. A relative
    // size is added to the current index: +1 at index 2 gives 3.
    int index = given_.sizeRelative ? state.GetFontIndex() + given_.size3 : given_.size3 - 1;
    saved_.sizeIndex = state.SetFont(index);
  }
  if (given_.color) state.PushColor(given_.textColor);
  if (given_.background) state.PushBackgroundColor(given_.backgroundColor);
  inForce_ = true;
  state.NoteStyleApplied(this);
}

void QHTMLTextStyleNode::RemoveStyle(QHTMLDrawState& state) {
  // An end marker can be reached when its style is no longer in force, for instance after a reset
  // node. Popping colours then would take away those of another style.
  if (!inForce_) return;
  // Undone in the reverse of the order used by ApplyStyle.
  if (given_.background) state.PopBackgroundColor();
  if (given_.color) state.PopColor();
  if (given_.size) state.SetFont(saved_.sizeIndex);
  if (given_.decoration) {
    state.SetFontUnderline(saved_.underline);
    state.SetFontStrike(saved_.strike);
  }
  if (given_.italic) state.SetFontItalic(saved_.italic);
  if (given_.bold) state.SetFontBold(saved_.bold);
  if (given_.face) state.SetMonoFont(saved_.monospace);
  if (given_.align) state.SetAlign(saved_.align);
  inForce_ = false;
  state.NoteStyleRemoved(this);
}

// The style stays in force when this returns. The matching end node removes it, so the style also
// covers siblings that stand between the two nodes.
void QHTMLTextStyleNode::Calculate(QHTMLDrawState& state) {
  ApplyStyle(state);
  QHTMLNode::Calculate(state);
}

void QHTMLTextStyleNode::Render(QHTMLDrawState& state, qPoint<int> origin) {
  ApplyStyle(state);
  QHTMLNode::Render(state, origin);
}

void QHTMLTextStyleEndNode::Calculate(QHTMLDrawState& state) {
  if (start_) start_->RemoveStyle(state);
}

void QHTMLTextStyleEndNode::Render(QHTMLDrawState& state, qPoint<int>) {
  if (start_) start_->RemoveStyle(state);
}

void QHTMLTextStyleResetNode::Calculate(QHTMLDrawState& state) {
  state.ResetText();
  // Styles in force so far restore nothing at their end markers.
  for (QHTMLNode* style : state.TakeAppliedStyles()) style->ClearStyleApplied();
}

// Drawing repeats the reset, so that the text state met while drawing follows the same steps as
// during layout.
void QHTMLTextStyleResetNode::Render(QHTMLDrawState& state, qPoint<int>) { Calculate(state); }

// ---- links and breaks ----

void QHTMLANode::Calculate(QHTMLDrawState& state) {
  // An anchor without a target, such as one that only has a name, sets no link. Otherwise the link
  // is in force exactly while the children are laid out, which is when pictures ask the state for
  // their link record.
  bool linked = !link_.name.empty() || link_.item >= 0;
  if (linked) state.SetLink(link_.name, link_.item);
  QHTMLNode::Calculate(state);
  if (linked) state.ClearLink();
}

void QHTMLBrNode::Calculate(QHTMLDrawState& state) {
  // Taken before the line is ended, so the position is that of the line the break closes.
  y_ = state.GetY();
  state.StartNewLine(this, 0);
  int height = state.LastLineHeight();
  // A break on a line without height still moves down, by kParagraphGap.
  state.SetY(state.GetY() + (height ? height : kParagraphGap));
  state.SetUseEmptyText(false);
}

// ---- rules ----

void QHTMLHrNode::Calculate(QHTMLDrawState& state) {
  finishLine(state, this, 0);
  // Two units are left above the rule, and the size + 4 added below leaves two more under it. A
  // rule of size 2 at y 100 is drawn from 102 and the next line starts at 106.
  top_ = state.GetY() + 2;
  int free = state.GetCurrentWidth(true);
  // With 400 free, "50%" gives 200, and percentages above 100 count as 100. Without a width the
  // rule takes all the free space. The 200 to spare then shift a right-aligned rule by 200 and a
  // centred one by 100.
  pixelWidth_ = !widthGiven_ ? free : widthIsPercent_ ? free * std::min(width_, 100) / 100 : std::min(width_, kMaxHTMLCoordinate);
  int left = state.GetLeftEdge(state.GetY());
  int spare = std::max(0, free - pixelWidth_);
  left_ = hAlign_ == alignRight ? left + spare : hAlign_ == alignCenter ? left + spare / 2 : left;
  state.StartNewLine(this, 1);
  state.SetY(state.GetY() + std::min(size_, kMaxHTMLCoordinate) + 4);
  // A percentage can shrink with the page, so it asks for a minimum of only 1; a fixed width asks
  // for all of it.
  SetWidths(widthIsPercent_ ? 1 : pixelWidth_, pixelWidth_);
  GiveWidthsBlock();
}

void QHTMLHrNode::AdjustLine(QHTMLDrawState& state, int, int, int dx, int) {
  // The rule was aligned by its own attribute in Calculate, so the alignment of a line must not
  // move it again. It follows only when a whole block is shifted.
  if (state.ShiftingBlock()) left_ += dx;
}

void QHTMLHrNode::Render(QHTMLDrawState& state, qPoint<int> origin) {
  qBitmap* target = state.Target();
  if (!target || pixelWidth_ <= 0) return;
  int x = QHTMLDrawState::Clamp(left_ + origin.x()), y = QHTMLDrawState::Clamp(top_ + origin.y());
  int size = std::min(size_, kMaxHTMLCoordinate);
  qColorSpec dark(0xFF808080u), light(0xFFC0C0C0u);
  if (shaded_) {
    // A sunken outline: dark top and left edges, light bottom and right.
    target->fill(dark, QHTMLDrawState::Rect(x, y, pixelWidth_, 1));
    target->fill(dark, QHTMLDrawState::Rect(x, y, 1, size));
    // One wider than the rule, to reach the column at x + pixelWidth_ where the right edge is
    // drawn.
    target->fill(light, QHTMLDrawState::Rect(x, y + size - 1, pixelWidth_ + 1, 1));
    target->fill(light, QHTMLDrawState::Rect(x + pixelWidth_, y, 1, size));
    return;
  }
  // The flat form: a bar with round ends.
  int r = size / 2;
  // Each end is a circle as wide as the bar is high, and the bar runs between their centres. With
  // width 100 and size 6 the circles start at x and x + 94, and the bar covers x + 3 to x + 97.
  target->ellipse(QHTMLDrawState::Rect(x, y, size, size), &dark);
  target->ellipse(QHTMLDrawState::Rect(x + pixelWidth_ - size, y, size, size), &dark);
  if (pixelWidth_ > size) target->fill(dark, QHTMLDrawState::Rect(x + r, y, pixelWidth_ - size, size));
}

// ---- pictures ----

QHTMLImgNode::~QHTMLImgNode() {
  if (picture_) picture_->release();
}

void QHTMLImgNode::SetPicture(qBitmap* picture) {
  // The new picture is taken before the old one is released, so setting the same bitmap again
  // cannot drop its last reference in between.
  if (picture) picture->use();
  if (picture_) picture_->release();
  picture_ = picture;
  // Set for a null picture too, so a failed load is not tried again at each layout.
  loaded_ = true;
  if (widthFromPicture_) width_ = picture ? picture->getSize().width() : kDefaultPictureSize;
  if (heightFromPicture_) height_ = picture ? picture->getSize().height() : kDefaultPictureSize;
}

void QHTMLImgNode::LoadPicture(QHTMLDrawState& state) {
  if (loaded_) return;
  qBitmap* picture = nullptr;
  int width = -1, height = -1;
  // An item number means an archive: the named one, or the page's own when there is no name.
  // Without an item, the name goes to the state's image loader. When no picture is found,
  // SetPicture(nullptr) gives 20 by 20 for the dimensions the markup left open.
  if (source_.item >= 0) {
    // An archive on the search path (by plain name) or the page's own.
    try {
      if (!source_.name.empty()) {
        qSuitCase archive(source_.name.c_str());
        picture = archive.loadBitmap(source_.item, false);
      } else if (state.GetSuitCase()) {
        picture = state.GetSuitCase()->loadBitmap(source_.item, false);
      }
    } catch (qShellError const&) {
      picture = nullptr;
    }
    SetPicture(picture);
    // SetPicture has taken a reference of its own, so the one from loading is given back here.
    if (picture) picture->release();
    return;
  }
  if (!source_.name.empty() && state.LoadHTMLImage(source_.name.c_str(), picture, width, height)) {
    SetPicture(picture);
    // Dimensions reported by the loader replace those of the bitmap, but never those fixed by the
    // markup.
    if (widthFromPicture_ && width > 0) width_ = width;
    if (heightFromPicture_ && height > 0) height_ = height;
    return;
  }
  SetPicture(nullptr);
}

void QHTMLImgNode::Calculate(QHTMLDrawState& state) {
  LoadPicture(state);
  // A floating picture met in the middle of a line is handed to the state rather than placed here;
  // PlaceFloating is the way to place it from there. At the start of a line it is placed at once.
  if (Floating() && !state.IsStartOfLine()) {
    state.InsertAlignedImage(this);
  } else {
    Place(state, Floating());
  }
}

void QHTMLImgNode::PlaceFloating(QHTMLDrawState& state) { Place(state, true); }

void QHTMLImgNode::Place(QHTMLDrawState& state, bool floatingNow) {
  int free = state.GetCurrentWidth(false);
  int width = std::min(width_, kMaxHTMLCoordinate);
  int height = std::min(height_, kMaxHTMLCoordinate);
  pixelWidth_ = widthIsPercent_ ? free * std::min(width, 100) / 100 : width;
  bool atStart = state.IsStartOfLine();
  // At the start of a line hspace_ is left out on the left. With border 1 and hspace 5 the left
  // margin is 6 and hExtra_ 12 in mid-line, but 1 and 7 at the start. The result depends on
  // atStart, so it must be worked out again when that changes.
  auto margins = [&] {
    leftMargin_ = border_ + (atStart ? 0 : hspace_);
    topMargin_ = border_ + (state.GetIgnoreParagraph() ? 0 : vspace_);
    hExtra_ = leftMargin_ + border_ + hspace_;
    vExtra_ = topMargin_ + vspace_ + border_;
  };
  margins();
  link_.reset();
  if (!floatingNow) {
    // A picture wider than the free space goes to a new line, unless it already starts one, where
    // another break would gain nothing.
    if (pixelWidth_ > free && !atStart) {
      finishLine(state, this, 0);
      atStart = true;
      margins();
    }
    x_ = state.GetX() + leftMargin_;
    y_ = state.GetY() + topMargin_;
    link_.reset(state.GetLink(x_, y_, pixelWidth_, height));
    state.SetPictLineHeight(vExtra_ + height, vAlign_);
    state.SetX(state.GetX() + hExtra_ + pixelWidth_);
  } else {
    int y = state.GetY();
    bool left = hAlign_ == alignLeft;
    int band = hExtra_ + pixelWidth_;
    if (left) {
      // On the left the edge is read before the band is added, since the picture stands inside
      // that band; the text position is then moved to the new edge. On the right the band comes
      // first, and the picture is placed from the edge it has moved in.
      x_ = state.GetLeftEdge(y) + leftMargin_;
      state.AddIndent(band, y, y + vExtra_ + height, true);
      state.SetX(state.GetLeftEdge(y));
    } else {
      state.AddIndent(band, y, y + vExtra_ + height, false);
      x_ = state.GetRightEdge(y) + hspace_;
    }
    y_ = y + topMargin_;
    link_.reset(state.GetLink(x_, y_, pixelWidth_, height));
  }
  if (widthIsPercent_)
    SetWidths(1, pixelWidth_);
  else
    SetWidths(hExtra_ + leftMargin_ + pixelWidth_, hExtra_ + leftMargin_ + pixelWidth_);
  GiveWidthsInline();
}

void QHTMLImgNode::AdjustLine(QHTMLDrawState& state, int, int, int dx, int) {
  // A floating picture keeps its place when its line is aligned, but moves with everything else
  // when a whole block is shifted.
  int moveX = Floating() ? 0 : dx;
  int moveY = 0;
  if (!state.ShiftingBlock()) {
    int height = std::min(height_, kMaxHTMLCoordinate);
    int lineHeight = state.GetLineHeight();
    // Only a picture lower than its line needs moving; otherwise its top position already fits.
    if (!Floating() && vExtra_ + height < lineHeight) {
      switch (vAlign_) {
        case vTop:
        case vTextTop:
          break;
        case vMiddle:
        case vAbsMiddle:
        case vCenter:
          // In a line of 40, a picture of 20 without margins moves down 10 for the middle and 20
          // for absbottom.
          moveY = (lineHeight + vExtra_ - height) / 2;
          break;
        case vAbsBottom:
          moveY = lineHeight - height;
          break;
        default: {
          // The picture's foot goes on the baseline when the ascent can hold it, otherwise on the
          // bottom of the line. An ascent of 30 and a height of 20 without margins give 10.
          int a = state.LineAscent() >= height ? state.LineAscent() : lineHeight;
          moveY = a - height - vExtra_;
        }
      }
    }
  } else {
    moveX = dx;
  }
  x_ += moveX;
  y_ += moveY;
  // The link record has coordinates of its own and must move with the picture, or the clickable
  // area would stay behind.
  if (link_) {
    link_->x = QHTMLDrawState::Clamp(link_->x + moveX);
    link_->y = QHTMLDrawState::ClampY(link_->y + moveY);
  }
}

void QHTMLImgNode::OffsetOwn(int dy) {
  y_ += dy;
  if (link_) link_->y = QHTMLDrawState::ClampY(link_->y + dy);
}

void QHTMLImgNode::CollectOwnLinks(std::vector<HTMLLinkRec const*>& links) const {
  if (link_) links.push_back(link_.get());
}

void QHTMLImgNode::Render(QHTMLDrawState& state, qPoint<int> origin) {
  qBitmap* target = state.Target();
  if (!target) return;
  int x = QHTMLDrawState::Clamp(x_ + origin.x()), y = QHTMLDrawState::Clamp(y_ + origin.y());
  int height = std::min(height_, kMaxHTMLCoordinate);
  if (border_ > 0) {
    qColorSpec fill(0x00FFFFFFu);
    // Covers the border and the picture's area, so it has to come before the copy.
    target->fill(fill, QHTMLDrawState::Rect(x - border_, y - border_, pixelWidth_ + 2 * border_, height + 2 * border_));
  }
  if (picture_) {
    // The bitmap is not scaled. The smaller of the box and the bitmap is copied, so a bitmap of 60
    // in a box of 100 fills 60 columns.
    qSize<short> size(short(std::min<int>(pixelWidth_, picture_->getSize().width())),
                      short(std::min<int>(height, picture_->getSize().height())));
    target->copyFrom(*picture_, qPoint<short>(0, 0), qPoint<short>(short(x), short(y)), size);
  }
}

// ---- lists ----

int QHTMLListNode::TakeNumber(int value) {
  // A positive value restarts the count: 5 returns 5 and the next item gets 6. The limit on
  // counting up keeps the counter from overflowing.
  if (value > 0) counter_ = value;
  int number = counter_;
  if (counter_ < 1000000000) ++counter_;
  return number;
}

void QHTMLListNode::Calculate(QHTMLDrawState& state) {
  // Reset at each layout, so that laying the page out again gives the same numbers.
  counter_ = start_;
  SetWidths(0, 0);
  bool breaks = !isListContext(LayoutParent()) && !state.GetIgnoreParagraph();
  if (breaks) paragraphBreak(state, this, 0, true);
  int x = state.GetX(), y = state.GetY();
  int band = -1;
  // The end of the list is not known yet, so the indent reaches to the page's greatest length and
  // is removed after the children. A "dl" has no indent of its own.
  if (!IsNamed("dl")) band = state.AddIndent(kListIndent, state.GetY(), kMaxHTMLPageLength, true);
  CalculateChain(FirstChild(), this, state);
  if (band >= 0) state.RemoveIndent(band);
  // When the children left the position unchanged, no second gap is added.
  if (breaks && (state.GetX() != x || state.GetY() != y)) paragraphBreak(state, this, 1, true);
  SetWidths(minWidth_ + kListIndent, maxWidth_ + kListIndent);
  GiveWidthsBlock();
}

void QHTMLListItemNode::Calculate(QHTMLDrawState& state) {
  SetWidths(0, 0);
  QHTMLNode* content = FirstChild();
  // A bullet made by an earlier layout is still the first child. It is skipped here and reused
  // below, so repeated layouts never add a second one.
  if (content && content->IsNamed("listbullet")) content = content->Next();
  bool inList = LayoutParent() && LayoutParent()->Kind() == kList;
  int band = -1;
  if (!IsNamed("dt")) band = state.AddIndent(kListIndent, state.GetY(), kMaxHTMLPageLength, true);
  if (inList) {
    auto* list = static_cast<QHTMLListNode*>(LayoutParent());
    int type = typeGiven_ ? type_ : list->BulletType();
    // Taken even if the bullet shows no number, so that a later numbered item still counts this
    // one.
    int number = list->TakeNumber(value_);
    std::string text = HTMLBulletText(type, number);
    QHTMLTextNode* bullet = nullptr;
    if (FirstChild() && FirstChild()->IsNamed("listbullet")) {
      bullet = static_cast<QHTMLTextNode*>(FirstChild());
    } else if (!text.empty()) {
      bullet = new QHTMLTextNode("listbullet");
      PrependOwn(bullet);
    }
    if (bullet) {
      bullet->SetText(text.data(), text.data() + text.size());
      // The bullet hangs in the indent, left of the content.
      int contentX = state.GetX();
      // The bullet starts 20 left of the edge, but not below 0. With the edge and the content at
      // 40 it starts at 20: one ending at 32 leaves the content at 40, while one ending at 50
      // pushes it to 54.
      state.SetX(std::max(state.GetLeftEdge(state.GetY()) - kListIndent, 0));
      // The bullet is laid out outside CalculateChain, which would otherwise have set its parent;
      // its widths are passed on through it.
      bullet->SetLayoutParent(this);
      bullet->Calculate(state);
      state.SetX(std::max(contentX, state.GetX() + 4));
    }
    if (bullet) content = bullet->Next();
  }
  CalculateChain(content, this, state);
  if (band >= 0) state.RemoveIndent(band);
  if (!state.IsStartOfLine() || !state.LineEmpty()) finishLine(state, this, 1);
  GiveWidthsBlock();
}

// ---- paragraphs ----

void QHTMLPNode::Calculate(QHTMLDrawState& state) {
  SetWidths(0, 0);
  // The opening break runs before the alignment changes and the closing break before it is
  // restored, so each line is finished under the alignment it was laid out with.
  if (!state.GetIgnoreParagraph()) paragraphBreak(state, this, 0, addSpace_);
  int saved = alignGiven_ ? state.SetAlign(hAlign_) : 0;
  int x = state.GetX(), y = state.GetY();
  CalculateChain(FirstChild(), this, state);
  if (state.GetX() != x || state.GetY() != y) paragraphBreak(state, this, 1, false);
  if (alignGiven_) state.SetAlign(saved);
  // While this stays set, a following paragraph or list leaves out its opening break, so the two
  // gaps do not add up.
  state.SetIgnoreParagraph(addSpace_);
  GiveWidthsBlock();
}

void QHTMLPreNode::Calculate(QHTMLDrawState& state) {
  bool mono = state.SetMonoFont(true);
  // White space is a matter of layout only, so Render sets just the font.
  bool collapse = state.SetStripText(false);
  QHTMLNode::Calculate(state);
  state.SetStripText(collapse);
  state.SetMonoFont(mono);
}

void QHTMLPreNode::Render(QHTMLDrawState& state, qPoint<int> origin) {
  bool mono = state.SetMonoFont(true);
  QHTMLNode::Render(state, origin);
  state.SetMonoFont(mono);
}

}  // namespace qSh

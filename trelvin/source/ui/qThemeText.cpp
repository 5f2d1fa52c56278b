// The standard theme's text controls: the frame and text area of edit
// fields and text displays, the text itself with its colour runs, its
// selection and the caret, and the numeric field's frame and parts.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "qBitmap.h"
#include "qEditCtl.h"
#include "qFont.h"
#include "qNumEdit.h"
#include "qSlider.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

constexpr uint32_t kDisplayStyle = 0x60;  // read-only and multi-line: the text display's thin frame
constexpr uint32_t kReadOnlyLook = 0x10;
constexpr int kMaxLayoutPasses = 5;
constexpr short kArrowSide = 16;

qBitmap::TJustify justificationOf(uint32_t trueAttrib) {
  // Right is tested first, so it wins when both bits are set.
  if (trueAttrib & qEnhEditCtl::attrRight) return qBitmap::justRight;
  if (trueAttrib & qEnhEditCtl::attrCentred) return qBitmap::justCenter;
  return qBitmap::justLeft;
}

qColorSpec inverse(qColorSpec c) {
  // The result is opaque whatever the alpha of the source, so a selected text never shows through.
  return qColorSpec(static_cast<uint8_t>(255 - c.getRed()), static_cast<uint8_t>(255 - c.getGreen()),
                    static_cast<uint8_t>(255 - c.getBlue()), 0xFF);
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Draws the characters of one display line from left to right at the pen:
// a selected stretch inverted, the rest split where the colour runs change.
class lineDrawer {
 public:
  // Target and text are kept as references and must outlive the drawer.
  lineDrawer(qEnhEditCtl* ctl, qBitmap& target, std::string const& text, qFont* font)
      : ctl_(ctl), target_(target), text_(text), font_(font) {}

  // Draws the characters from..end at x on the line at y; returns the x after them.
  int draw(int from, int end, int x, int y, bool selected) {
    while (from < end) {
      int to = end;
      qColorSpec ink = ctl_->getTextColor(), paper(0u);
      // A selected stretch is drawn in one piece, ignoring the colour runs. If the control does
      // not draw its selection, it falls through to the runs like other text.
      if (selected && ctl_->DrawSelection()) {
        paper = ctl_->getTextColor();
        ink = inverse(paper);
      } else {
        qColorSpec runInk, runPaper;
        if (ctl_->GetColor(from, runInk, runPaper)) {
          // A run whose ink has alpha 0 changes only the paper and keeps the control's text
          // colour.
          if (runInk.getAlpha()) ink = runInk;
          paper = runPaper;
        }
        // The lower bound moves every turn on by at least one character. Without it, a next
        // position at or before the current one would keep the loop going for ever.
        to = std::clamp(ctl_->GetNextColorPosition(from), from + 1, end);
      }
      std::string part = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
      target_.setTextColor(ink);
      target_.setTextBGColor(paper);
      target_.setPenPos({static_cast<short>(x), static_cast<short>(y)});
      target_.textOut(part.c_str(), 0);
      x += width(from, to);
      from = to;
    }
    return x;
  }
  int width(int from, int to) const { return font_ ? font_->getWidth(text_.c_str() + from, to - from, 0) : 0; }

 private:
  qEnhEditCtl* ctl_;
  qBitmap& target_;
  std::string const& text_;
  qFont* font_;
};

}  // namespace

// ------------------------------------------------------------ frame and layout

void qStdTheme::layoutEdit(qEnhEditCtl* ctl) {
  uint32_t attrib = ctl->getAttrib();
  qInset<short> frame(5, 5, 3, 5);
  // Both bits of the style must be set, and this test comes first, so a text display gets its thin
  // frame even as part of another control.
  if ((attrib & kDisplayStyle) == kDisplayStyle)
    frame = {2, 2, 2, 2};
  else if (attrib & qCtl::attrPartOfCtl)
    frame = {3, 3, 1, 3};
  layoutEditText(ctl, frame, 1);
}

// Showing or hiding a scroll bar changes the text area, which may change
// whether the bar is needed: a few passes settle it.
bool qStdTheme::layoutEditText(qEnhEditCtl* ctl, qInset<short> const& frame, short margin) {
  // The control's bars follow its size.
  ctl->SetupVScroll();
  ctl->SetupHScroll();
  // The limit stops a bar that keeps switching between shown and hidden. Running out of passes
  // still counts as success; only an area without room for text returns false.
  for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
    qScrollBar* vBar = ctl->internalGetVScroll();
    qScrollBar* hBar = ctl->internalGetHScroll();
    bool vShown = vBar && vBar->isVisible(), hShown = hBar && hBar->isVisible();
    short left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    if (vShown) right = static_cast<short>(right + vBar->getSize().width());
    if (hShown) bottom = static_cast<short>(bottom + hBar->getSize().height());
    // With a right frame of 3, a shown bar 16 wide and a margin of 1, the right inset is 20. It
    // must be set before textAreaSize, which reads it back.
    ctl->setInset({static_cast<short>(left + margin), static_cast<short>(top + margin),
                   static_cast<short>(right + margin), static_cast<short>(bottom + margin)});
    qSize<short> textSize = textAreaSize(ctl);
    if (textSize.width() <= 0 || textSize.height() <= 0) return false;
    layoutTextDispText(ctl, textSize);
    if ((vBar && vBar->isVisible()) == vShown && (hBar && hBar->isVisible()) == hShown) return true;
  }
  return true;
}

// The result can be zero or negative in a small control, so callers check it before laying out
// text.
qSize<short> qStdTheme::textAreaSize(qCtl const* ctl) {
  qSize<short> size = ctl->getSize();
  qInset<short> in = ctl->getInset();
  return {static_cast<short>(size.width() - in.left() - in.right()),
          static_cast<short>(size.height() - in.top() - in.bottom())};
}

void qStdTheme::renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                           qRect<short> const& update) {
  if (!ctl->isVisible()) return;
  uint32_t attrib = ctl->getAttrib();
  // A disabled control is filled with its plain colour; the shade depends on the read-only look
  // only while it is enabled.
  qColorSpec fill = !ctl->isEnabled() ? ctl->getColor() : themeDraw::shade(ctl, (attrib & kReadOnlyLook) ? 20 : 75);
  qRect<short> bounds = themeDraw::boundsAt(ctl, origin);
  qRect<short> rect = bounds;
  if ((attrib & kDisplayStyle) != kDisplayStyle) {
    if (!(attrib & qCtl::attrPartOfCtl)) {
      target.frame3D(rect, ctl->getColor(), qBitmap::bump, qColorSpec(0u));
      rect -= qInset<short>(2, 2, 2, 2);
    }
    rect += qPoint<short>(1, 1);
  }
  target.frame3D(rect, ctl->getColor(), qBitmap::etched, fill);
  renderEditText(ctl, target, origin, update);
  if (!ctl->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

void qStdTheme::renderEditText(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                               qRect<short> const& update) {
  qRect<short> area = themeDraw::boundsAt(ctl, origin);
  area -= ctl->getInset();
  qRect<short> clipped = area;
  clipped &= update;
  if (clipped.isEmpty()) return;
  target.pushClip(clipped);
  // The whole area is passed, not the clipped one, because rows and justification are measured
  // from its edges. The clip alone limits what is drawn, and an empty one returns before the push
  // so that push and pop stay paired.
  renderTDisplayText(ctl, target, area);
  target.popClip();
}

// ------------------------------------------------------------ text

bool qStdTheme::isHTML(qEnhEditCtl* ctl, char const* text) {
  constexpr uint32_t htmlAllowed = qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine;
  if ((ctl->getTrueAttrib() & htmlAllowed) != htmlAllowed || !text) return false;
  // The first tag that does not begin with an exclamation mark decides. "<!DOCTYPE html><HTML>" is
  // HTML, while "<b>x</b><html>" is not. Comparing stops at the first difference, so the
  // terminator of a short text ends it too.
  for (char const* open = std::strchr(text, '<'); open; open = std::strchr(open + 1, '<')) {
    if (open[1] == '!') continue;
    static constexpr char kTag[] = "html";
    for (int i = 0; i < 4; ++i)
      if (std::tolower(static_cast<unsigned char>(open[1 + i])) != kTag[i]) return false;
    return true;
  }
  return false;
}

void qStdTheme::renderTDisplayText(qEnhEditCtl* ctl, qBitmap& target, qRect<short> const& area) {
  if (ctl->IsHTML()) {
    renderTDisplayHTMLText(ctl, target, area);
    return;
  }
  qFont* font = ctl->getFont();
  themeDraw::textPen pen(target, font, ctl->getTextColor(), qColorSpec(0u));
  int lineHeight = font ? font->getHeight() : 0;
  uint32_t attrib = ctl->getTrueAttrib();
  qBitmap::TJustify justify = justificationOf(attrib);
  std::string text = ctl->getText();
  // One asterisk per character keeps the length, so line starts and selection columns still fit
  // the text.
  if (attrib & qEnhEditCtl::attrPassword) text.assign(text.size(), '*');
  int length = static_cast<int>(text.size());
  std::vector<int32_t> const& lines = ctl->internalGetLines();
  int count = static_cast<int>(lines.size());
  int firstColumn = std::max(0, ctl->internalGetFirstCol());
  int startColumn = 0, startLine = 0, endColumn = 0, endLine = 0;
  ctl->getSelect(startColumn, startLine, endColumn, endLine);
  bool collapsed = startColumn == endColumn && startLine == endLine;
  // A caret and a selected stretch are not shown together.
  if (!collapsed) ctl->internalSetCarat(false);
  lineDrawer drawer(ctl, target, text, font);
  // Stays false when no line drawn below holds the caret; the caret is then given a height of 0,
  // which makes it vanish.
  bool caretPlaced = false;

  int row = std::max(0, ctl->internalGetFirstRow());
  int y = area.top();
  // Without a font the line height is 0 and y stands still, so the row count is what ends the
  // loop.
  for (; y < area.bottom() && row < count; ++row, y += lineHeight) {
    // Line starts are offsets into the text. Clamping them keeps substr and the width measuring
    // within it even if they do not match its length.
    int from = std::clamp(static_cast<int>(lines[static_cast<std::size_t>(row)]), 0, length);
    int to = row + 1 < count ? std::clamp(static_cast<int>(lines[static_cast<std::size_t>(row + 1)]), from, length)
                             : length;
    while (to > from && isLineBreak(text[static_cast<std::size_t>(to - 1)])) --to;
    int shown = std::min(to, from + firstColumn);
    // The selection as offsets within this line, none before the first shown character.
    int selFrom = to, selTo = to;
    if (row >= startLine && row <= endLine) {
      selFrom = row == startLine ? std::clamp(from + startColumn, from, to) : from;
      selTo = row == endLine ? std::clamp(from + endColumn, from, to) : to;
    }
    // A selection that begins left of the first shown character is cut to it. For a line of 11
    // characters scrolled by 2 with columns 4 to 7 selected, the three draws cover 2 to 4, 4 to 7
    // and 7 to 11.
    selFrom = std::max(selFrom, shown);
    selTo = std::max(selTo, selFrom);
    int x = area.left();
    if (firstColumn == 0) {
      // Only a line that fits is moved: in an area 100 wide, a text of 60 shifts by 40 to the
      // right or by 20 to the centre. A wider or scrolled line starts at the left edge.
      int textWidth = drawer.width(from, to);
      if (textWidth < area.width()) {
        if (justify == qBitmap::justRight) x += area.width() - textWidth;
        if (justify == qBitmap::justCenter) x += (area.width() - textWidth) / 2;
      }
    }
    x = drawer.draw(shown, selFrom, x, y, false);
    // With an empty selection the first draw ends exactly at the caret's column and the second
    // draws nothing.
    int caretX = x;
    x = drawer.draw(selFrom, selTo, x, y, true);
    drawer.draw(selTo, to, x, y, false);
    if (collapsed && row == startLine) {
      RenderCarat(ctl, area, caretX - 1, y, lineHeight);
      caretPlaced = true;
    }
  }
  // No line to show (an empty text): the caret on an empty line, placed by
  // the justification.
  if (ctl->internalGetFirstRow() >= count && collapsed) {
    int x = justify == qBitmap::justRight    ? area.right() - 3
            : justify == qBitmap::justCenter ? area.left() + area.width() / 2 - 1
                                             : area.left() - 1;
    RenderCarat(ctl, area, x, area.top(), lineHeight);
    caretPlaced = true;
  }
  // The caret's line is scrolled out of view: no caret left where it was.
  if (!caretPlaced) RenderCarat(ctl, area, area.left(), area.top(), 0);
}

// The caret is a layer of the control: the point goes from the target's
// coordinates (where the text area lies) into the control's own.
void qStdTheme::RenderCarat(qEnhEditCtl* ctl, qRect<short> const& area, int x, int y, int lineHeight) {
  QCarat* caret = ctl->getCarat();
  if (!caret) return;
  qInset<short> inset = ctl->getInset();
  auto s = [](int v) { return static_cast<short>(v); };
  // Taking the inset off the area's left and top gives the control's corner in the target. With
  // that area at 56 and an inset of 6, a caret at x 70 lies at 20 within the control.
  qRect<short> bounds(s(x - (area.left() - inset.left())), s(y - (area.top() - inset.top())), s(lineHeight > 0 ? 2 : 0),
                      s(lineHeight));
  // Drawing calls this each time, so the bounds are touched only when the caret has really moved.
  if (caret->getBounds() != bounds) caret->setBounds(bounds);
}

// ------------------------------------------------------------ numeric field

void qStdTheme::layoutNumEdit(qNumEdit* ctl) {
  ctl->setInset({2, 2, 2, 2});
  qSize<short> size = ctl->getSize();
  short innerWidth = static_cast<short>(size.width() - 4), innerHeight = static_cast<short>(size.height() - 4);
  // The parts lie in the field's own coordinates. A size of 100 by 24 leaves 96 by 20 inside: the
  // edit field gets 80 from x 2, and the arrows 16 from x 82.
  placeNumEditParts(ctl, {2, 2, static_cast<short>(innerWidth - kArrowSide), innerHeight},
                    {static_cast<short>(2 + innerWidth - kArrowSide), 2, kArrowSide, innerHeight});
}

void qStdTheme::placeNumEditParts(qNumEdit* ctl, qRect<short> const& field, qRect<short> const& arrows) {
  for (auto [part, bounds] : {std::pair<qCtl*, qRect<short>>{ctl->internalGetEdit(), field},
                               std::pair<qCtl*, qRect<short>>{ctl->internalGetMini(), arrows}}) {
    // A part that is absent or already in place is skipped, so its layout runs again only after
    // its bounds changed.
    if (!part || part->getBounds() == bounds) continue;
    part->setBounds(bounds);
    part->internalCalcLayout();
  }
}

void qStdTheme::renderNumEdit(qNumEdit* ctl, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!ctl->isVisible()) return;
  // Just the frame is drawn here; the edit field and the arrows are controls with their own
  // drawing.
  target.frame3D(themeDraw::boundsAt(ctl, origin), ctl->getColor(), qBitmap::bump, qColorSpec(0u));
}

// ------------------------------------------------------------ image theme

// A text control with a picture takes the picture's size and lays its text
// out inside the inset the program gave; it has no scroll bars.
void qStdImgTheme::layoutEdit(qEnhEditCtl* ctl) {
  qBitmap* image = ctl->getImage();
  if (!image) {
    qStdTheme::layoutEdit(ctl);
    return;
  }
  // The new size must be set before textAreaSize, which subtracts the inset from it.
  if (ctl->getSize() != image->getSize()) ctl->setSize(image->getSize());
  qSize<short> textSize = textAreaSize(ctl);
  if (textSize.width() > 0 && textSize.height() > 0) layoutTextDispText(ctl, textSize);
}

void qStdImgTheme::renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                              qRect<short> const& update) {
  if (!ctl->isVisible()) return;
  qRect<short> bounds = themeDraw::boundsAt(ctl, origin);
  // The picture goes first as the background; the text and then the disabled overlay are laid over
  // it.
  themeDraw::imageOrOutline(ctl, target, bounds);
  renderEditText(ctl, target, origin, update);
  if (!ctl->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

}  // namespace qSh

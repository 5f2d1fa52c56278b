// The composite theme's layout, hit tests and drawing of dialogs, buttons,
// group boxes and static texts. Each control's look is built once per
// state from the archive's pieces into a picture kept in its theme data;
// drawing copies that picture. Kinds the theme does not draw from the
// archive keep the standard look.

#include <algorithm>
#include <cstring>
#include <vector>

#include "compThemeData.h"
#include "compThemePictures.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qCompTheme.h"
#include "qDialog.h"
#include "qFont.h"
#include "qLnStyle.h"
#include "qStaticCtl.h"
#include "qSuitCase.h"

namespace qSh {

namespace compPictures {

// The size is raised to at least 1 by 1, so a control of zero width or height still gets a
// picture. The alpha map is a separate plane with one byte per pixel, which createGroupImage edits
// directly. The release gives up this function's own reference to the map and leaves the picture
// holding it. The caller owns the result, which is null if creation fails.
qBitmap* newPicture(qSize<short> size) {
  size = {std::max<short>(size.width(), 1), std::max<short>(size.height(), 1)};
  auto* alpha = new qAlphaMap(size, nullptr);
  qBitmap* picture = qBitmap::create(size, qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  return picture;
}

// Dialogs use this form, with alpha in the top byte of the pixel. The flag must be set because
// readChannels treats a 32-bit picture without it as fully opaque.
qBitmap* newPicture32(qSize<short> size) {
  size = {std::max<short>(size.width(), 1), std::max<short>(size.height(), 1)};
  qBitmap* picture = qBitmap::create(size, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  if (picture) picture->setAlphaValid(true);
  return picture;
}

// A source pixel's red, green, blue (16-bit channels widened to
// value * 8 + 7) and alpha.
static void readChannels(qBitmap const& picture, int x, int y, double out[4]) {
  uint8_t const* row = picture.getData() + std::size_t(y) * picture.getPitch();
  switch (picture.getFormat()) {
    case qBitmap::pf16Bit: {
      uint16_t v;
      std::memcpy(&v, row + 2 * x, 2);
      // Each channel has five bits, so 31 becomes 255 and 0 becomes 7.
      out[0] = ((v >> 10) & 31) * 8 + 7, out[1] = ((v >> 5) & 31) * 8 + 7, out[2] = (v & 31) * 8 + 7;
      // Without an alpha map the top bit alone decides: set means transparent, clear means opaque.
      // When a map exists it overrides that bit. Its rows are packed by picture width, not by the
      // pitch used for the colour data.
      out[3] = (v & 0x8000) ? 0 : 255;
      if (uint8_t const* alpha = picture.getAlphaData()) out[3] = alpha[std::size_t(y) * picture.getSize().width() + x];
      return;
    }
    case qBitmap::pf32Bit: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      out[0] = (v >> 16) & 0xFF, out[1] = (v >> 8) & 0xFF, out[2] = v & 0xFF;
      // When the picture does not declare its alpha valid, the top byte is ignored and the pixel
      // counts as opaque.
      out[3] = picture.isAlphaValid() ? v >> 24 : 255;
      return;
    }
    default: {
      qColorSpec c = picture.getPixel({short(x), short(y)});
      out[0] = c.getRed(), out[1] = c.getGreen(), out[2] = c.getBlue(), out[3] = c.getAlpha();
    }
  }
}

// Scales in two passes, first across into a floating point buffer and then down into the new
// picture. Colours are multiplied by alpha before averaging and divided by it afterwards, so
// hidden colours in transparent pixels do not bleed into visible edges. The result is a new 32-bit
// picture that the caller must release, or null for an empty size or a source without pixel data.
qBitmap* resampled(qBitmap const& picture, qSize<short> size) {
  int sw = picture.getSize().width(), sh = picture.getSize().height(), w = size.width(), h = size.height();
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !picture.getData()) return nullptr;
  // One axis at a time: the weights of the source cells under each target cell.
  auto spans = [](int from, int to) {
    std::vector<std::vector<std::pair<int, double>>> cells{std::size_t(to)};
    // The step is how many source cells one target cell covers, and the weights of a target cell
    // add up to 1. Shrinking 3 to 2 gives a step of 1.5: target 0 takes source 0 with weight 2/3
    // and source 1 with 1/3. Enlarging 2 to 4 gives 0.5, so each source cell is simply repeated
    // twice.
    double step = double(from) / to;
    for (int i = 0; i < to; ++i)
      for (int s = int(i * step); s < from && s < (i + 1) * step; ++s)
        cells[std::size_t(i)].emplace_back(s, (std::min<double>(s + 1, (i + 1) * step) - std::max<double>(s, i * step)) / step);
    return cells;
  };
  auto columns = spans(sw, w), rows = spans(sh, h);
  // This buffer has the target's width but still the source's height, with four values per pixel:
  // three colours multiplied by alpha, then the plain alpha.
  std::vector<double> wide(std::size_t(w) * sh * 4);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < w; ++x) {
      double* out = &wide[(std::size_t(y) * w + x) * 4];
      for (auto [s, weight] : columns[std::size_t(x)]) {
        double c[4];
        readChannels(picture, s, y, c);
        for (int k = 0; k < 3; ++k) out[k] += c[k] * c[3] * weight;
        out[3] += c[3] * weight;
      }
    }
  qBitmap* result = qBitmap::create(size, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  if (!result) return nullptr;
  result->setAlphaValid(true);
  uint8_t* data = result->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (auto [s, weight] : rows[std::size_t(y)])
        for (int k = 0; k < 4; ++k) sum[k] += wide[(std::size_t(s) * w + x) * 4 + k] * weight;
      // Dividing by the summed alpha undoes the earlier multiplication. Opaque red mixed half and
      // half with a fully transparent pixel sums to alpha 127.5, stored as 128, while red comes
      // back as 255 instead of darkening. A sum of zero skips the colour loop, which avoids a
      // division by zero and leaves the pixel at 0.
      uint32_t alpha = uint32_t(std::clamp(int(sum[3] + 0.5), 0, 255)), v = alpha << 24;
      for (int k = 0; k < 3 && sum[3] > 0; ++k) v |= uint32_t(std::clamp(int(sum[k] / sum[3] + 0.5), 0, 255)) << (16 - 8 * k);
      std::memcpy(data + std::size_t(y) * result->getPitch() + std::size_t(x) * 4, &v, 4);
    }
  result->unlockData();
  return result;
}

// The caller gets a reference to release in both cases: an extra one on the same picture when the
// size already fits, or a new picture otherwise. Releasing the result therefore never takes away
// the caller's original reference.
qBitmap* scaledTo(qBitmap& picture, qSize<short> size) {
  if (size.width() <= 0 || size.height() <= 0) return nullptr;
  if (picture.getSize() == size) {
    picture.use();
    return &picture;
  }
  return resampled(picture, size);
}

void copyScaled(qBitmap& target, qBitmap* picture, qRect<short> const& rect) {
  // A missing piece is skipped, and so is an empty or negative rectangle, because scaledTo then
  // returns null. Callers rely on this when the end pieces leave no room for the middle one.
  if (!picture) return;
  if (qBitmap* scaled = scaledTo(*picture, rect.getSize())) {
    copyWhole(target, *scaled, rect.getPos());
    scaled->release();
  }
}

void tileOrStretch(qBitmap& target, qBitmap* picture, qRect<short> const& rect, bool stretch) {
  // stdFrameRect can pass a negative length when two corners are together longer than the side
  // between them; that edge is then left out.
  if (!picture || rect.width() <= 0 || rect.height() <= 0) return;
  if (stretch)
    copyScaled(target, picture, rect);
  else
    target.tileCopy(*picture, rect, {});
}

void drawText(qBitmap& target, qFont* font, qColorSpec colour, qPoint<short> const& at, char const* text,
              unsigned long flags) {
  // The colours, pen position and font are put back afterwards, so drawing text leaves no trace in
  // the target's state. This matters because the same picture may be drawn on again.
  qColorSpec oldColour = target.setTextColor(colour);
  qColorSpec oldBackground = target.setTextBGColor(qColorSpec(0u));
  qPoint<short> pen = target.getPenPos();
  target.pushFont(font);
  target.setPenPos(at);
  target.textOut(text, flags);
  target.popFont();
  target.setPenPos(pen);
  target.setTextColor(oldColour);
  target.setTextBGColor(oldBackground);
}

void underline(qBitmap& target, qPoint<short> from, qPoint<short> to, qColorSpec colour) {
  qLnStyle* style = qLnStyle::create(qLnStyle::solid, 1, colour, qLnStyle::copyMode);
  if (!style) return;
  // The target keeps the pushed style until the pop, so the reference from create can be dropped
  // straight away.
  target.pushLnStyle(style);
  style->release();
  target.drawLine(from, to);
  target.popLnStyle();
}

int textWidth(qFont* font, char const* text, unsigned long flags) {
  return font && *text ? font->getWidth(text, int(std::strlen(text)), flags) : 0;
}

}  // namespace compPictures

// ------------------------------------------------------------ shared drawing

qColorSpec qCompTheme::stripColour(int strip, int index) {
  // The strip is a picture whose first row serves as a colour table, with the index as the x
  // position. A missing strip or an index outside its width gives the fixed colour 0xFF000000
  // instead of reading past the row.
  qBitmap* colours = piece(strip);
  if (!colours || index < 0 || index >= colours->getSize().width() || colours->getSize().height() < 1)
    return qColorSpec(0xFF000000u);
  return colours->getPixel({short(index), 0});
}

void qCompTheme::stdFrameRect(qBitmap& target, qRect<short> const& rect, int const* pieces, bool stretchTop,
                              bool stretchBottom, bool stretchSides) {
  // A negative entry in the list, or a piece that cannot be found, yields null and a size of zero.
  // Its neighbours then run on into the free space, so a frame without corners still gets edges
  // along its full length.
  auto at = [&](int which) { return pieces[which] >= 0 ? piece(pieces[which]) : nullptr; };
  auto size = [&](int which) { return at(which) ? at(which)->getSize() : qSize<short>(); };
  short left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
  // The centre is tiled over the whole rectangle first, so the corners and edges must come after
  // it or they would be covered.
  if (qBitmap* centre = at(compPictures::pCentre)) target.tileCopy(*centre, rect, {});
  qPoint<short> corners[4] = {{left, top},
                              {left, short(bottom - size(compPictures::pBottomLeft).height())},
                              {short(right - size(compPictures::pBottomRight).width()),
                               short(bottom - size(compPictures::pBottomRight).height())},
                              {short(right - size(compPictures::pTopRight).width()), top}};
  int cornerPieces[4] = {compPictures::pTopLeft, compPictures::pBottomLeft, compPictures::pBottomRight,
                         compPictures::pTopRight};
  for (int i = 0; i < 4; ++i)
    if (qBitmap* corner = at(cornerPieces[i])) compPictures::copyWhole(target, *corner, corners[i]);
  // Each edge is measured from the two corners it touches, since corners may differ in size. In a
  // frame 100 wide with a top left corner of 8 and a top right one of 12, the top edge starts at 8
  // and is 80 long, while the bottom edge may have another length.
  short topStart = short(left + size(compPictures::pTopLeft).width()),
        topEnd = short(right - size(compPictures::pTopRight).width());
  short bottomStart = short(left + size(compPictures::pBottomLeft).width()),
        bottomEnd = short(right - size(compPictures::pBottomRight).width());
  short leftStart = short(top + size(compPictures::pTopLeft).height()),
        leftEnd = short(bottom - size(compPictures::pBottomLeft).height());
  short rightStart = short(top + size(compPictures::pTopRight).height()),
        rightEnd = short(bottom - size(compPictures::pBottomRight).height());
  compPictures::tileOrStretch(target, at(compPictures::pTop),
                              {topStart, top, short(topEnd - topStart), size(compPictures::pTop).height()}, stretchTop);
  compPictures::tileOrStretch(target, at(compPictures::pBottom),
                              {bottomStart, short(bottom - size(compPictures::pBottom).height()),
                               short(bottomEnd - bottomStart), size(compPictures::pBottom).height()},
                              stretchBottom);
  compPictures::tileOrStretch(target, at(compPictures::pLeft),
                              {left, leftStart, size(compPictures::pLeft).width(), short(leftEnd - leftStart)},
                              stretchSides);
  compPictures::tileOrStretch(target, at(compPictures::pRight),
                              {short(right - size(compPictures::pRight).width()), rightStart,
                               size(compPictures::pRight).width(), short(rightEnd - rightStart)},
                              stretchSides);
}

namespace {

// The picture's rows, each resampled to the width by the coverage-weighted
// average of the source pixels under each output pixel, repeated down the
// rectangle and written opaque into the 32-bit target.
void gradientFillRect(qBitmap& target, qRect<short> const& rect, qBitmap const& picture) {
  // The loop writes four bytes per pixel straight into memory, so a target in another format is
  // left untouched.
  if (target.getFormat() != qBitmap::pf32Bit) return;
  qBitmap* rows = compPictures::resampled(picture, {rect.width(), picture.getSize().height()});
  if (!rows) return;
  // Clipping to the target keeps the direct writes inside its memory. The source position is still
  // counted from the unclipped rectangle, so clipping does not shift the pattern.
  qRect<short> area = rect;
  area &= qRect<short>(target.getSize());
  uint8_t* data = area.isEmpty() ? nullptr : target.lockData();
  for (int y = area.top(); data && y < area.bottom(); ++y) {
    uint8_t const* source = rows->getData() + std::size_t((y - rect.top()) % rows->getSize().height()) * rows->getPitch();
    for (int x = area.left(); x < area.right(); ++x) {
      uint32_t v;
      std::memcpy(&v, source + std::size_t(x - rect.left()) * 4, 4);
      v |= 0xFF000000u;
      std::memcpy(data + std::size_t(y) * target.getPitch() + std::size_t(x) * 4, &v, 4);
    }
  }
  if (data) target.unlockData();
  rows->release();
}

}  // namespace

// ------------------------------------------------------------ dispatch

void qCompTheme::internalCalcLayout(qCtl* ctl) {
  // The type value decides the cast, so a new case must name the class that reports that type.
  // Kinds not listed go on to the base class.
  switch (ctl->getCtlType()) {
    case qCtl::ctGroup: layoutGroup(static_cast<qGroupCtl*>(ctl)); break;
    case qCtl::ctStatic: layoutStatic(static_cast<qStaticCtl*>(ctl)); break;
    default: qStdTheme::internalCalcLayout(ctl); break;
  }
}

qCtl::ctlHit qCompTheme::internalHitTest(qCtl* ctl, qPoint<short> const& point) {
  if (ctl->getCtlType() == qCtl::ctCombo) return htestDefault(ctl, point);
  return qStdTheme::internalHitTest(ctl, point);
}

// ------------------------------------------------------------ dialogs

void qCompTheme::setDlgInset(qDialog* dlg, int style) {
  // The top inset must match what createDlgImage paints. For style 0 a separate title bar sits
  // above the frame, so a bar of 20 and a top edge of 4 give 24. With altTitleRow the title pieces
  // replace the top edge, and the height of the middle one is enough.
  short top = 0;
  if (style == 0)
    top = parms_.altTitleRow ? pieceSize(eTitleRowActive + 1).height()
                             : short(pieceSize(eTitleActive).height() + pieceSize(eDlgFrame + 7).height());
  else if (style == 1)
    top = pieceSize(eTitleRowSmallActive + 1).height();
  else
    top = pieceSize(eDlgFrame + 7).height();
  dlg->setInset({pieceSize(eDlgFrame + 1).width(), top, pieceSize(eDlgFrame + 5).width(),
                 pieceSize(eDlgFrame + 3).height()});
}

qRect<short> qCompTheme::closeBoxRect(qDialog* dlg, int style) {
  if (!(dlg->getAttrib() & qDialog::attrCloseBox)) return {};
  // The position depends on the inset, so setDlgInset must have run first. The rectangle is
  // relative to the frame's top left corner, as are the points that htestDlg compares with it.
  qInset<short> in = dlg->getInset();
  short width = dlg->internalFrameBounds().width();
  qSize<short> box = pieceSize(style == 0 ? eCloseBoxSmall : eCloseBox);
  short x = short(width - box.width() - in.right());
  // Style 0 centres the box in the title area, so an inset of 24 and a box of 14 give y = 5. The
  // other styles place it two pixels below the top inset.
  short y = style == 0 ? short((in.top() - box.height()) / 2) : short(in.top() + 2);
  return {x, y, box.width(), box.height()};
}

void qCompTheme::layoutDlg(qDialog* dlg) {
  uint32_t attributes = dlg->getAttrib();
  int style = titleStyle(attributes);
  bool closeBox = attributes & qDialog::attrCloseBox, closeHeld = attributes & qDialog::attrCloseHeld;
  auto* data = compPictures::dataOf<compDlgThemeData>(dlg, suitCase_);
  // The first layout may enlarge the dialog, and later ones only compare and refresh. Keeping the
  // enlargement in this branch stops the dialog from growing again with each layout.
  if (!data) {
    data = compPictures::makeData<compDlgThemeData>(dlg, suitCase_);
    bool framed = dynamic_cast<qDialog2*>(dlg) != nullptr;
    int32_t left = parms_.frameLeft, top = parms_.frameTop[style];
    int32_t growWidth = parms_.frameGrowWidth, growHeight = parms_.frameGrowHeight[style];
    data->titleStyle = style;
    data->closeBox = closeBox;
    data->closeHeld = closeHeld;
    data->title = dlg->getText();
    if (!framed && (left || top || growWidth || growHeight)) {
      qRect<short> b = dlg->getBounds();
      // The dialog gains room for the frame and moves up and left so that its content can keep its
      // place. With frameLeft 10, frameTop 12 and growth of 20 by 30, a 200 by 100 dialog at (50,
      // 50) becomes 220 by 130 at (40, 38).
      data->size = {short(b.width() + growWidth), short(b.height() + growHeight)};
      dlg->setBounds({short(b.left() - left), short(b.top() - top), data->size.width(), data->size.height()});
      // The children still have their old positions at this point. A false value tells renderDlg
      // to shift them; with no offset to the left or top there is nothing to shift.
      data->childrenMoved = !(left || top);
    }
    // This is recorded after setBounds, from the frame's own bounds, because later layouts and
    // renderDlg compare against that measure.
    data->size = dlg->internalFrameBounds().getSize();
    setDlgInset(dlg, style);
  } else if (data->size != dlg->internalFrameBounds().getSize() || data->titleStyle != style || data->closeBox != closeBox ||
             data->closeHeld != closeHeld || data->title != dlg->getText()) {
    // The pressed close box is part of the cached picture, so holding it
    // down must rebuild the picture too.
    data->dropPictures();
    data->size = dlg->internalFrameBounds().getSize();
    data->titleStyle = style;
    data->closeBox = closeBox;
    data->closeHeld = closeHeld;
    data->title = dlg->getText();
    setDlgInset(dlg, style);
  }
  // Worked out on each layout, and last, because it reads the inset set above.
  data->closeRect = closeBoxRect(dlg, style);
}

qCtl::ctlHit qCompTheme::htestDlg(qDialog* dlg, qPoint<short> const& point) {
  // Tests run in order: resize borders, then the visible area, the close box, and finally
  // dragging. An earlier result wins, so a border lying over the close box still resizes. A dialog
  // that has not been laid out is not hit at all.
  auto* data = compPictures::dataOf<compDlgThemeData>(dlg, suitCase_);
  qRect<short> bounds = dlg->internalFrameBounds();
  if (!data || !bounds.hasPoint(point)) return qCtl::hitNone;
  qPoint<short> p = point;
  p -= bounds.getPos();
  uint32_t attributes = dlg->getAttrib();
  qInset<short> in = dlg->getInset();
  int width = bounds.width(), height = bounds.height();
  int measuredTop[3] = {parms_.frameInsetTopTitle, parms_.frameInsetTopSmall, parms_.frameInsetTopNone};
  // The table is indexed by the stored title style, so that value must stay between 0 and 2.
  int T = measuredTop[data->titleStyle];
  qCtl::ctlHit hit = qCtl::hitCtl;
  if (attributes & qDialog::attrResizable) {
    // A resize band starts halfway into the measured margin and reaches to the inset, but is at
    // least 3 pixels wide so it can still be grabbed. With a margin of 10, an inset of 14 gives
    // the band 5 to 14, and an inset of 6 gives 5 to 8.
    int leftX = parms_.frameInsetLeft / 2, leftW = std::max(3, in.left() - leftX);
    int rightEdge = width - parms_.frameInsetRight / 2, rightW = std::max(3, rightEdge - (width - in.right()));
    // The top band ends at the measured margin rather than at the inset, which leaves the title
    // area below it for dragging.
    int topY = T / 2, topH = std::max(3, T - T / 2);
    int bottomEdge = height - parms_.frameInsetBottom / 2, bottomH = std::max(3, bottomEdge - (height - in.bottom()));
    int x = p.x(), y = p.y();
    bool rows = y >= topY && y < bottomEdge, columns = x >= leftX && x < rightEdge;
    bool inLeft = rows && x >= leftX && x < leftX + leftW;
    bool inRight = rows && x >= rightEdge - rightW && x < rightEdge;
    bool inTop = columns && y >= topY && y < topY + topH;
    bool inBottom = columns && y >= bottomEdge - bottomH && y < bottomEdge;
    // A corner is where two bands cross, so the sides look at top and bottom before settling on a
    // plain edge. If a very narrow dialog makes the bands overlap, left wins over right and top
    // over bottom.
    if (inLeft) hit = inTop ? qCtl::hitSizeTopLeft : inBottom ? qCtl::hitSizeBottomLeft : qCtl::hitSizeLeft;
    else if (inRight) hit = inTop ? qCtl::hitSizeTopRight : inBottom ? qCtl::hitSizeBottomRight : qCtl::hitSizeRight;
    else if (inTop) hit = qCtl::hitSizeTop;
    else if (inBottom) hit = qCtl::hitSizeBottom;
  }
  // The shadow around the frame and the transparent corners are not the
  // dialog: a click there goes to what shows through.
  if (hit == qCtl::hitCtl) {
    qRect<short> visible(short(parms_.frameInsetLeft), short(T), short(width - parms_.frameInsetLeft - parms_.frameInsetRight),
                         short(height - T - parms_.frameInsetBottom));
    // Either cached picture serves for the alpha test, the active one first. Before the dialog has
    // been drawn there is none, and only the rectangle decides.
    qBitmap const* shown = data->pictures[0] ? data->pictures[0] : data->pictures[1];
    if (!visible.hasPoint(p) ||
        (shown && qRect<short>(shown->getSize()).hasPoint(p) && shown->getPixel(p).getAlpha() == 0))
      return qCtl::hitNone;
  }
  if ((attributes & qDialog::attrCloseBox) && hit == qCtl::hitCtl && data->closeRect.hasPoint(p)) hit = qCtl::hitClose;
  // A fixed dialog cannot be dragged, but a resize or close result found above is still returned.
  if ((attributes & qDialog::attrFixed) || hit != qCtl::hitCtl) return hit;
  // Without the full title of style 0, what remains of the visible dialog acts as the drag area.
  // With style 0, only the strip between the measured top margin and the top inset does, and
  // points below it return hitCtl.
  if (data->titleStyle != 0) return qCtl::hitDrag;
  int dragLeft = parms_.frameInsetLeft / 2;
  qRect<short> drag(short(dragLeft), short(T), short(width - parms_.frameInsetRight / 2 - dragLeft), short(in.top() - T));
  return drag.hasPoint(p) ? qCtl::hitDrag : hit;
}

qBitmap* qCompTheme::createDlgImage(qDialog* dlg, qSize<short> size, int style, bool active, qRect<short> const& closeBox) {
  qBitmap* picture = compPictures::newPicture32(size);
  if (!picture) return nullptr;
  qRect<short> frame(size);
  compPictures::nineEntries pieces(eDlgFrame);
  // The three title pieces take the places of the top corners and top edge, so stdFrameRect draws
  // them as part of the frame. The inactive set follows three entries after the active one.
  if (parms_.altTitleRow && style < 2) {
    int first = (style == 0 ? eTitleRowActive : eTitleRowSmallActive) + (active ? 0 : 3);
    pieces.index[compPictures::pTopLeft] = first;
    pieces.index[compPictures::pTop] = first + 1;
    pieces.index[compPictures::pTopRight] = first + 2;
  } else if (!parms_.altTitleRow && style == 0) {
    short barHeight = pieceSize(active ? eTitleActive : eTitleActive + 1).height();
    compPictures::copyScaled(*picture, piece(active ? eTitleActive : eTitleActive + 1),
                             {0, 0, size.width(), barHeight});
    // The frame starts under the title bar and gives up the bar's height: with a size of 200 and a
    // bar of 20, it covers 20 to 200.
    frame.setTop(barHeight);
    frame.setHeight(short(size.height() - barHeight));
  }
  // The gradient supplies the inner area, so the centre piece is switched off with a negative
  // index.
  if (parms_.gradientFill) pieces.index[compPictures::pCentre] = -1;
  stdFrameRect(*picture, frame, pieces.index, true, parms_.stretchBottom, parms_.stretchSides);
  if (parms_.gradientFill)
    if (qBitmap* gradient = piece(eGradient)) {
      qRect<short> client = frame;
      client -= dlg->getInset();
      gradientFillRect(*picture, client, *gradient);
    }
  uint32_t attributes = dlg->getAttrib();
  if (parmsValid_ && (attributes & qDialog::attrCloseBox)) {
    int index = (style == 0 ? eCloseBox : eCloseBoxSmall) + (active ? ((attributes & qDialog::attrCloseHeld) ? 1 : 0) : 2);
    if (qBitmap* box = piece(index)) compPictures::copyWhole(*picture, *box, closeBox.getPos());
  }
  if (style == 0 && *dlg->getText()) {
    qFont* titleFont = font(eTitleFont);
    qInset<short> in = dlg->getInset();
    // The text starts at least 5 pixels in, even when the left inset is smaller. Vertically it is
    // centred by the font's ascent: an inset of 24 and an ascent of 10 give 7, to which titleTextY
    // is added.
    qPoint<short> pen(short(parms_.titleTextX + std::max<int>(5, in.left())),
                      short(parms_.titleTextY + (in.top() - compPictures::fontAscent(titleFont)) / 2));
    compPictures::drawText(*picture, titleFont, stripColour(eTitleColours, active ? 0 : 1), pen, dlg->getText(), 0);
  }
  return picture;
}

void qCompTheme::renderDlg(qDialog* dlg, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!dlg->isVisible() || dlg->getColor().getAlpha() == 0) return;
  auto* data = compPictures::dataOf<compDlgThemeData>(dlg, suitCase_);
  // The size check catches a dialog that was resized without a new layout, whose cached picture
  // would no longer fit.
  if (!data || data->size != dlg->internalFrameBounds().getSize()) {
    layoutDlg(dlg);
    data = compPictures::dataOf<compDlgThemeData>(dlg, suitCase_);
  }
  // The children move by the same offset that layoutDlg took off the dialog's position, so they
  // stay where they were on screen. This happens once, at the first visible draw, so a child added
  // after that is not shifted.
  if (!data->childrenMoved) {
    data->childrenMoved = true;
    qPoint<short> by(short(parms_.frameLeft), short(parms_.frameTop[data->titleStyle]));
    for (qLayer* child = dlg->getFirst(); child; child = child->getNext())
      child->setPosition(compPictures::shifted(child->getPosition(), by));
  }
  bool active = dlg->isSelected();
  // This refers to the cache slot itself, so the new picture is stored for later draws. If
  // creation fails the slot stays null and the next draw tries again.
  qBitmap*& picture = data->pictures[active ? 0 : 1];
  if (!picture) picture = createDlgImage(dlg, data->size, data->titleStyle, active, data->closeRect);
  if (!picture) return;
  auto* framed = dynamic_cast<qDialog2*>(dlg);
  qPoint<short> at = framed ? framed->getFramePos(false) : dlg->getPosition();
  compPictures::copyWhole(target, *picture, compPictures::shifted(at, origin));
}

// ------------------------------------------------------------ push buttons

void qCompTheme::layoutPushButton(qPushButton* button) {
  auto* data = compPictures::makeData<compPBData>(button, suitCase_);
  if (data->changed(button)) data->dropPictures();
  // The count is checked before the piece is requested, since an archive may end before the focus
  // pieces. renderPushButton then falls back to an underline.
  qBitmap* focusPiece = suitCase_->getCount() >= eFocusPieces + 1 ? piece(eFocusPieces) : nullptr;
  data->focusAvailable = focusPiece != nullptr;
}

qBitmap* qCompTheme::createPButImage(qPushButton* button, int type) {
  qSize<short> size = button->getSize();
  qBitmap* picture = compPictures::newPicture(size);
  if (!picture) return nullptr;
  // Each look uses three pieces in a row: left, middle and right. Type 2 starts at ePushPieces +
  // 6, while type 4 is the focused look and has its own group.
  int first = type == 4 ? eFocusPieces : ePushPieces + 3 * type;
  qBitmap* left = piece(first);
  qBitmap* middle = piece(first + 1);
  qBitmap* right = piece(first + 2);
  short leftWidth = left ? left->getSize().width() : 0, rightWidth = right ? right->getSize().width() : 0;
  // The end pieces keep their width and are scaled only in height, and the middle fills what
  // remains. When the ends are wider than the button together, the middle is skipped.
  compPictures::copyScaled(*picture, left, {0, 0, leftWidth, size.height()});
  compPictures::copyScaled(*picture, right, {short(size.width() - rightWidth), 0, rightWidth, size.height()});
  compPictures::copyScaled(*picture, middle,
                           {leftWidth, 0, short(size.width() - leftWidth - rightWidth), size.height()});
  char const* text = button->getText();
  if (*text) {
    qFont* buttonFont = font(ePushFont);
    qColorSpec oldColour = picture->setTextColor(stripColour(ePushColours, type));
    picture->pushFont(buttonFont);
    qRect<short> measured(size);
    // The first call only measures and leaves the used area in the rectangle; the second one draws
    // at the position worked out from it.
    picture->textOut(text, measured, qBitmap::justCenter, true, compPictures::kMarkers);
    // Adding the part of the font below the baseline moves the text down by half that amount. A
    // button 24 high, a font height of 14, an ascent of 11 and one measured line of 14 give (24 +
    // 3 - 14) / 2 = 6.
    short top = short((size.height() + compPictures::fontHeight(buttonFont) - compPictures::fontAscent(buttonFont) -
                       measured.height()) /
                      2);
    qRect<short> placed(0, top, size.width(), measured.height());
    picture->textOut(text, placed, qBitmap::justCenter, false, compPictures::kMarkers);
    picture->popFont();
    picture->setTextColor(oldColour);
    if (auto* data = compPictures::dataOf<compPBData>(button, suitCase_)) {
      // These points are relative to the button and exist only once a picture with text has been
      // built. For a width of 80 and a text of 30 the line runs from 25 to 55.
      short x0 = short((size.width() - measured.width()) / 2), y = short(top + measured.height());
      data->underlineStart = {x0, y};
      data->underlineEnd = {short(x0 + measured.width()), y};
    }
  }
  return picture;
}

qCtl::ctlHit qCompTheme::htestPushButton(qPushButton* button, qPoint<short> const& point) {
  if (!button->isVisible() || !button->getBounds().hasPoint(point)) return qCtl::hitNone;
  auto* data = compPictures::freshData<compPBData>(button, suitCase_, [&] { layoutPushButton(button); });
  // Built here when the state has not been drawn yet, so that a press
  // shown a moment later still finds the button under the mouse.
  qBitmap const* picture =
      compPictures::statePicture(button, *data, [&](int state) { return createPButImage(button, state); });
  if (!picture) return qCtl::hitNone;
  qPoint<short> p = point;
  p -= button->getPosition();
  // A transparent pixel, such as one outside a rounded corner, does not count as the button. The
  // point arrives in the parent's coordinates and must be made relative first.
  return picture->getPixel(p).getAlpha() != 0 ? qCtl::hitCtl : qCtl::hitNone;
}

void qCompTheme::renderPushButton(qPushButton* button, qBitmap& target, qPoint<short> const& origin,
                                  qRect<short> const&) {
  if (!button->isVisible()) return;
  auto* data = compPictures::freshData<compPBData>(button, suitCase_, [&] { layoutPushButton(button); });
  int state = compPictures::imageIndex(button);
  qPoint<short> at = compPictures::shifted(button->getPosition(), origin);
  if (qBitmap* picture = compPictures::statePicture(button, *data, [&](int s) { return createPButImage(button, s); }))
    compPictures::copyWhole(target, *picture, at);
  if (!button->hasFocus()) return;
  if (data->focusAvailable) {
    // The focused look is a complete picture with its own text, drawn over the state picture. The
    // underline in the other branch needs the points set by createPButImage, so the state picture
    // has to be requested before this.
    if (!data->focus) data->focus = createPButImage(button, 4);
    if (data->focus) compPictures::copyWhole(target, *data->focus, at);
  } else if (*button->getText()) {
    compPictures::underline(target, compPictures::shifted(data->underlineStart, at),
                            compPictures::shifted(data->underlineEnd, at), stripColour(ePushColours, state));
  }
}

// ------------------------------------------------------------ check boxes and radio buttons

void qCompTheme::layoutCheck(qCtl* button, bool radio) {
  comp2StateTData* data = radio
                              ? static_cast<comp2StateTData*>(compPictures::makeData<compRadioTData>(button, suitCase_))
                              : compPictures::makeData<comp2StateTData>(button, suitCase_);
  // Changing the size below can lead back into this method. The flag ends such a nested call at
  // once, and it must be cleared at the end or the control would never be laid out again.
  if (data->laying) return;
  data->laying = true;
  qSize<short> box = pieceSize(radio ? eRadioBox : eCheckBox);
  // A control lower than its box is raised to the box's height. The bounds are read after this, so
  // the centring uses the new height.
  if (button->getSize().height() < box.height()) button->setSize({button->getSize().width(), box.height()});
  if (data->changed(button)) data->dropPictures();
  qRect<short> bounds = button->getBounds();
  bool boxRight = button->getAttrib() & 0x1;
  // Bounds starting at 10 with width 100 and a box of 13 put a right-hand box at 97.
  short boxX = boxRight ? short(bounds.left() + bounds.width() - box.width()) : bounds.left();
  data->box = {boxX, short(bounds.top() + (bounds.height() - box.height()) / 2), box.width(), box.height()};
  qFont* textFont = font(radio ? eRadioFont : eCheckFont);
  short textX = boxRight ? bounds.left() : short(bounds.left() + box.width() + 2);
  short room = short(bounds.width() - box.width() - 2);
  short textY = short(bounds.top() + (bounds.height() - compPictures::fontAscent(textFont)) / 2);
  char const* text = button->getText();
  if (*text) {
    short measured = short(compPictures::textWidth(textFont, text, compPictures::kMarkers));
    // With the box on the right, the text is pushed against it with a gap of two pixels. In a
    // control at 10 that is 100 wide, with a box of 13 and a text of 40, the room is 85, so the
    // text runs from 55 to 95 and the box starts at 97.
    if (boxRight) textX = short(textX + room - measured);
    data->textRect = {textX, textY, measured, short(compPictures::fontHeight(textFont))};
  } else {
    data->textRect = {textX, textY, 0, 0};
  }
  data->focusRect = data->box;
  // Empty text stays out of the union, so the area is then just the box.
  if (*text) data->focusRect |= data->textRect;
  data->laidAt = bounds.getPos();
  data->laying = false;
}

void qCompTheme::layout2StateButton(q2StateButton* button) { layoutCheck(button, false); }
void qCompTheme::layoutRadioButton(qRadioButton* button) { layoutCheck(button, true); }

qBitmap* qCompTheme::createCheckImage(qCtl* button, int state) {
  bool radio = button->getCtlType() == qCtl::ctRadioButton;
  auto* data = compPictures::dataOf<comp2StateTData>(button, suitCase_);
  qBitmap* picture = data ? compPictures::newPicture(button->getSize()) : nullptr;
  if (!picture) return nullptr;
  // The stored rectangles use the parent's coordinates, while the picture starts at the button's
  // own corner.
  qPoint<short> corner = button->getPosition();
  if (qBitmap* box = piece((radio ? eRadioBox : eCheckBox) + state))
    compPictures::copyWhole(*picture, *box, compPictures::relativeTo(data->box, corner).getPos());
  if (*button->getText())
    compPictures::drawText(*picture, font(radio ? eRadioFont : eCheckFont), stripColour(eCheckColours, state),
                           compPictures::relativeTo(data->textRect, corner).getPos(), button->getText(),
                           compPictures::kMarkers);
  return picture;
}

void qCompTheme::renderCheck(qCtl* button, qBitmap& target, qPoint<short> const& origin) {
  if (!button->isVisible()) return;
  // This comes first because it lays the button out again if it moved, and createCheckImage reads
  // the resulting rectangles.
  comp2StateTData* data = checkData(button);
  int state = compPictures::imageIndex(button);
  if (qBitmap* picture = compPictures::statePicture(button, *data, [&](int s) { return createCheckImage(button, s); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(button->getPosition(), origin));
  // The focus line goes onto the target rather than into the cached picture, so a change of focus
  // needs no rebuild.
  if (*button->getText() && button->hasFocus()) {
    qRect<short> text = data->textRect;
    text += origin;
    compPictures::underline(target, {text.left(), text.bottom()}, {text.right(), text.bottom()},
                            stripColour(eCheckColours, state));
  }
}

// The rectangles are in the parent's coordinates: a button that moved
// since its layout is laid out again.
comp2StateTData* qCompTheme::checkData(qCtl* button) {
  auto* data = compPictures::dataOf<comp2StateTData>(button, suitCase_);
  if (!data || data->size != button->getSize() || data->laidAt != button->getPosition()) {
    layoutCheck(button, button->getCtlType() == qCtl::ctRadioButton);
    data = compPictures::dataOf<comp2StateTData>(button, suitCase_);
  }
  return data;
}

qCtl::ctlHit qCompTheme::htest2StateButton(q2StateButton* button, qPoint<short> const& point) {
  // A check box reacts only on its box; a click on its label is not a hit.
  return button->isVisible() && checkData(button)->box.hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

qCtl::ctlHit qCompTheme::htestRadioButton(qRadioButton* button, qPoint<short> const& point) {
  // A radio button also reacts on its label, because the focus rectangle joins the box and the
  // text.
  return button->isVisible() && checkData(button)->focusRect.hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

void qCompTheme::render2StateButton(q2StateButton* button, qBitmap& target, qPoint<short> const& origin,
                                    qRect<short> const&) {
  renderCheck(button, target, origin);
}

void qCompTheme::renderRadioButton(qRadioButton* button, qBitmap& target, qPoint<short> const& origin,
                                   qRect<short> const&) {
  renderCheck(button, target, origin);
}

// ------------------------------------------------------------ group boxes and static texts

void qCompTheme::layoutGroup(qGroupCtl* group) {
  auto* data = compPictures::makeData<compGrpTData>(group, suitCase_);
  if (data->changed(group)) data->dropPictures();
}

qBitmap* qCompTheme::createGroupImage(qGroupCtl* group, int state) {
  qSize<short> size = group->getSize();
  qBitmap* picture = compPictures::newPicture(size);
  if (!picture) return nullptr;
  qFont* titleFont = font(eGroupFont);
  // The frame starts half a text line down, so its top edge runs behind the middle of the title. A
  // font height of 14 starts it at 7.
  short half = short(compPictures::fontHeight(titleFont) / 2);
  compPictures::nineEntries pieces(eGroupFrame, false);
  stdFrameRect(*picture, {0, half, size.width(), short(size.height() - half)}, pieces.index, false, false, false);
  char const* title = group->getText();
  if (!*title) return picture;
  short left = pieceSize(eGroupFrame).width();
  // The gap leaves 4 pixels on each side of the title. With a corner of 6 and a text of 50, it
  // runs from 6 to 64 and the text from 10 to 60.
  int gapEnd =
      std::min<int>(size.width(), left + compPictures::textWidth(titleFont, title, compPictures::kMarkers) + 8);
  int rows = std::min<int>(size.height(), compPictures::fontHeight(titleFont));
  // The frame is cut out by setting its alpha to 0. This must happen before the title is drawn, or
  // the title would be erased as well.
  if (uint8_t* alpha = picture->getAlphaData())
    for (int y = 0; y < rows; ++y)
      for (int x = std::max<int>(left, 0); x < gapEnd; ++x) alpha[std::size_t(y) * size.width() + x] = 0;
  compPictures::drawText(*picture, titleFont, stripColour(eGroupColours, state), {short(left + 4), 0}, title,
                         compPictures::kMarkers);
  return picture;
}

// The title's colour follows the state, so each state has its picture.
void qCompTheme::renderGroup(qGroupCtl* group, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  // A group box without the framed attribute draws nothing, not even its title.
  if (!group->isVisible() || !(group->getAttrib() & qGroupCtl::attrFramed)) return;
  auto* data = compPictures::freshData<compGrpTData>(group, suitCase_, [&] { layoutGroup(group); });
  if (qBitmap* picture =
          compPictures::statePicture(group, *data, [&](int state) { return createGroupImage(group, state); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(group->getPosition(), origin));
}

void qCompTheme::layoutStatic(qStaticCtl* ctl) {
  auto* data = compPictures::makeData<compStatTData>(ctl, suitCase_);
  if (data->changed(ctl)) data->dropPictures();
}

qBitmap* qCompTheme::createStaticImage(qStaticCtl* ctl, int state) {
  qSize<short> size = ctl->getSize();
  qBitmap* picture = compPictures::newPicture(size);
  if (!picture) return nullptr;
  uint32_t attributes = ctl->getAttrib();
  // If both attributes are set, right alignment wins over centring.
  qBitmap::TJustify justify = (attributes & qStaticCtl::attrRight)    ? qBitmap::justRight
                              : (attributes & qStaticCtl::attrCentre) ? qBitmap::justCenter
                                                                      : qBitmap::justLeft;
  qFont* textFont = font(eStaticFont);
  qRect<short> rect(size);
  if ((attributes & qStaticCtl::attrIndented) && textFont) {
    // The indent is a quarter of the width of an M, but at least 1 pixel, and is taken off both
    // sides. A width of 10 gives 2.
    short indent = short(std::max(1, textFont->getWidth("M", 1, 0) / 4));
    rect -= qInset<short>(indent, 0, indent, 0);
  }
  // The fill covers the whole control, including the indent, and must come before the text.
  // Without this attribute no background is painted, so what lies behind can show through.
  if (attributes & qStaticCtl::attrOpaque) picture->fill(stripColour(eStaticColours, 5), qRect<short>(size));
  qColorSpec oldColour = picture->setTextColor(stripColour(eStaticColours, state));
  picture->pushFont(textFont);
  picture->textOut(ctl->getText(), rect, justify, false, compPictures::kMarkers);
  picture->popFont();
  picture->setTextColor(oldColour);
  return picture;
}

void qCompTheme::renderStatic(qStaticCtl* ctl, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!ctl->isVisible()) return;
  auto* data = compPictures::freshData<compStatTData>(ctl, suitCase_, [&] { layoutStatic(ctl); });
  if (qBitmap* picture =
          compPictures::statePicture(ctl, *data, [&](int state) { return createStaticImage(ctl, state); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(ctl->getPosition(), origin));
}

}  // namespace qSh

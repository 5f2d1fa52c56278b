// The composite theme's controls made of parts: scroll bars, sliders and
// mini scrolls (arrows, track and thumb, each a picture kept until its
// part changes size), list boxes (a nine-piece frame with rows in the
// theme's font and colours) and tab strips (tabs of three pieces that
// overlap, on a bottom bar).

#include <algorithm>
#include <cstring>

#include "compThemeData.h"
#include "compThemePictures.h"
#include "qBitmap.h"
#include "qCompTheme.h"
#include "qFont.h"
#include "qList.h"
#include "qSlider.h"
#include "qTabset.h"

namespace qSh {

namespace {

// Lays out and paints the parts of each control from the theme's pieces. For scroll bars, sliders
// and mini scrolls, layout places the parts and ends in partData, which drops the pictures of
// parts that changed size; drawing runs the layout first, builds what is missing and copies it in
// place. Tab items work alike, with one picture per state, dropped when size or text changes. List
// boxes and the tab strip's bottom bar keep no picture and are drawn straight into the target. A
// null picture is skipped, so a part that can't be built is left out.
bool horizontalOf(qSlider const* s) { return s->getAttrib() & qSlider::attrHorizontal; }

// The arrow (or mini scroll half) at the top or left, and the other one.
qRect<short> firstArrow(qSlider const* s) {
  return s->internalIncrToDownRight() ? s->internalParts().decr : s->internalParts().incr;
}
qRect<short> secondArrow(qSlider const* s) {
  return s->internalIncrToDownRight() ? s->internalParts().incr : s->internalParts().decr;
}

// An arrow's picture state: 2 on a disabled control, 1 while it is the
// pressed part, else 0.
int arrowState(qSlider const* s, bool first) {
  if (!s->isEnabled()) return 2;
  // When the increment arrow is down or right, the first arrow is the decrement part (true == true
  // gives hitDecr). When it is up or left, the first arrow is the increment part (true == false
  // gives hitIncr).
  qCtl::ctlHit part = first == s->internalIncrToDownRight() ? qCtl::hitDecr : qCtl::hitIncr;
  return s->internalSelectedPart() == part ? 1 : 0;
}

// Drops a part's pictures when the part's size is not the one they were
// made for.
template <class Drop>
void keepFor(qSize<short>& madeFor, qSize<short> now, Drop drop) {
  // A part that only moves keeps its picture: a thumb dragged along the track has the same size,
  // so nothing is rebuilt.
  if (madeFor == now) return;
  drop();
  madeFor = now;
}

void copyAt(qBitmap& target, qBitmap const* picture, qRect<short> const& rect, qPoint<short> const& origin) {
  // An empty rectangle stands for a part that has no room; it is skipped just like a picture that
  // could not be made.
  if (picture && !rect.isEmpty())
    compPictures::copyWhole(target, *picture, compPictures::shifted(rect.getPos(), origin));
}

}  // namespace

// ------------------------------------------------------------ picture builders

qBitmap* qCompTheme::ninePicture(int first, qSize<short> size) {
  // The temporary lives until the full expression ends, so its index table stays valid while the
  // other overload reads it.
  return ninePicture(compPictures::nineEntries(first).index, size);
}

// The caller gets a new picture to keep or release, or null when the size is empty or no picture
// could be made.
qBitmap* qCompTheme::ninePicture(int const* pieces, qSize<short> size) {
  if (size.isEmpty()) return nullptr;
  qBitmap* picture = compPictures::newPicture(size);
  if (picture) stdFrameRect(*picture, qRect<short>(size), pieces, false, false, false);
  return picture;
}

// Besides computing the inset, this moves a visible scroll bar, so call it when the control's size
// is settled. In a control 100 wide with a right edge of 3 and a bar of 15, the bar starts at 100
// - 3 - 15 = 82 and the right inset becomes 18. A null or hidden bar leaves the plain frame edges.
qInset<short> qCompTheme::insetInFrame(qCtl* ctl, int frame, qScrollBar* bar) {
  short left = pieceSize(frame + compPictures::pLeft).width(), top = pieceSize(frame + compPictures::pTop).height();
  short right = pieceSize(frame + compPictures::pRight).width(),
        bottom = pieceSize(frame + compPictures::pBottom).height();
  if (bar && bar->isVisible()) {
    qSize<short> size = ctl->getSize();
    short width = bar->getSize().width();
    bar->setBounds({short(size.width() - right - width), top, width, short(size.height() - top - bottom)});
    right = short(right + width);
  }
  return {left, top, right, bottom};
}

// Repeats a piece along the strip instead of stretching it. With fitAcross only the thickness is
// scaled: a 16 by 16 piece for a horizontal strip of 200 by 20 becomes a tile of 16 by 20,
// repeated over the 200. Without it the piece keeps its own size both ways.
qBitmap* qCompTheme::stripPicture(int entry, qSize<short> size, bool horizontal, bool fitAcross) {
  qBitmap* source = piece(entry);
  if (!source || size.isEmpty()) return nullptr;
  qSize<short> tileSize = source->getSize();
  if (fitAcross) {
    if (horizontal)
      tileSize.setHeight(size.height());
    else
      tileSize.setWidth(size.width());
  }
  qBitmap* tile = compPictures::scaledTo(*source, tileSize);
  qBitmap* picture = tile ? compPictures::newPicture(size) : nullptr;
  if (picture) picture->tileCopy(*tile, qRect<short>(size), {});
  // The scaled tile belongs to this method and goes even when the picture could not be made; the
  // source from piece() is not released here.
  if (tile) tile->release();
  return picture;
}

// Null when the theme has no such piece; otherwise the result is the caller's to keep or release,
// as createTabImage does with its middle.
qBitmap* qCompTheme::scaledPiece(int entry, qSize<short> size) {
  qBitmap* source = piece(entry);
  return source ? compPictures::scaledTo(*source, size) : nullptr;
}

// Each part is checked on its own, so a thumb that grows leaves the arrows' pictures alone. The
// arrows are told apart by position, not by direction of change, as renderArrows does when it
// fills them.
compScrollTData* qCompTheme::partData(qSlider* slider) {
  auto* data = compPictures::makeData<compScrollTData>(slider, suitCase_);
  qSlider::parts const& p = slider->internalParts();
  keepFor(data->firstSize, firstArrow(slider).getSize(), [data] { data->dropFirst(); });
  keepFor(data->secondSize, secondArrow(slider).getSize(), [data] { data->dropSecond(); });
  keepFor(data->thumbSize, p.thumb.getSize(), [data] { data->dropThumb(); });
  keepFor(data->trackSize, p.track.getSize(), [data] { data->dropTrack(); });
  data->size = slider->getSize();
  return data;
}

// ------------------------------------------------------------ scroll bars

// The arrows are as long as their pictures; no frame around the bar.
void qCompTheme::layoutScroll(qScrollBar* bar) {
  bool horizontal = horizontalOf(bar);
  int first = horizontal ? pieceSize(eHScrollLeft).width() : pieceSize(eVScrollTop).height();
  int last = horizontal ? pieceSize(eHScrollRight).width() : pieceSize(eVScrollBottom).height();
  placeScrollParts(bar, bar->getBounds(), first, last);
  bar->setInset({});
  // This must come after placeScrollParts, since it compares the sizes of the parts placed there.
  partData(bar);
}

void qCompTheme::renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!bar->isVisible()) return;
  // Layout comes before the data is fetched because it is the step that creates the data and drops
  // outdated pictures. A picture taken earlier could be of the wrong size, or already dropped.
  bar->internalCalcLayout();
  auto* data = compPictures::dataOf<compScrollTData>(bar, suitCase_);
  if (!data) return;
  bool horizontal = horizontalOf(bar);
  qSlider::parts const& p = bar->internalParts();
  if (!data->track)
    data->track = stripPicture(horizontal ? eHScrollTrack : eVScrollTrack, p.track.getSize(), horizontal, true);
  if (!data->thumb) data->thumb = ninePicture(eScrollThumb, p.thumb.getSize());
  copyAt(target, data->track, p.track, origin);
  renderArrows(bar, *data, horizontal ? eHScrollLeft : eVScrollTop, horizontal ? eHScrollRight : eVScrollBottom,
               target, origin);
  // The thumb goes last so that it lies on top of the track.
  copyAt(target, data->thumb, p.thumb, origin);
}

// The pictures for a part's states follow one another from its entry, so a disabled first arrow
// uses firstEntry + 2. Only the state now shown is built; the others wait until they are needed.
void qCompTheme::renderArrows(qSlider* slider, compScrollTData& data, int firstEntry, int secondEntry, qBitmap& target,
                              qPoint<short> const& origin) {
  int firstState = arrowState(slider, true), secondState = arrowState(slider, false);
  // A reference to the kept slot, so that the new picture is stored in the data and found again on
  // the next draw.
  qBitmap*& first = data.pictures[firstState];
  if (!first) first = scaledPiece(firstEntry + firstState, firstArrow(slider).getSize());
  qBitmap*& second = data.second[secondState];
  if (!second) second = scaledPiece(secondEntry + secondState, secondArrow(slider).getSize());
  copyAt(target, first, firstArrow(slider), origin);
  copyAt(target, second, secondArrow(slider), origin);
}

// ------------------------------------------------------------ sliders

void qCompTheme::layoutSlider(qSliderCtl* slider) {
  // The standard layout places the parts; only then can partData compare their sizes.
  qStdTheme::layoutSlider(slider);
  partData(slider);
}

void qCompTheme::renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!slider->isVisible()) return;
  slider->internalCalcLayout();
  auto* data = compPictures::dataOf<compScrollTData>(slider, suitCase_);
  if (!data) return;
  bool horizontal = horizontalOf(slider);
  qSlider::parts const& p = slider->internalParts();
  // The track keeps its picture's thickness and lies centred across the
  // track rectangle.
  int entry = horizontal ? eSliderTrackH : eSliderTrackV;
  // For example, a track rectangle 20 high with a picture 6 high starts (20 - 6) / 2 = 7 below the
  // rectangle's top.
  qSize<short> own = pieceSize(entry);
  qRect<short> track = p.track;
  if (horizontal)
    track = {track.left(), short(track.top() + (track.height() - own.height()) / 2), track.width(), own.height()};
  else
    track = {short(track.left() + (track.width() - own.width()) / 2), track.top(), own.width(), track.height()};
  // No fitting across is asked for, because the rectangle already has the picture's own thickness.
  if (!data->track) data->track = stripPicture(entry, track.getSize(), horizontal, false);
  if (!data->thumb) data->thumb = ninePicture(eSliderThumb, p.thumb.getSize());
  copyAt(target, data->track, track, origin);
  copyAt(target, data->thumb, p.thumb, origin);
}

// ------------------------------------------------------------ mini scrolls

void qCompTheme::layoutMiniScroll(qMiniScroll* mini) {
  qStdTheme::layoutMiniScroll(mini);
  partData(mini);
}

void qCompTheme::renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin,
                                  qRect<short> const&) {
  if (!mini->isVisible()) return;
  mini->internalCalcLayout();
  auto* data = compPictures::dataOf<compScrollTData>(mini, suitCase_);
  if (!data) return;
  // The horizontal set starts 8 entries after the vertical one, and a set's two halves are 4
  // apart. The pressed second half of a horizontal control is thus eMiniScroll + 8 + 4 + 1.
  int base = eMiniScroll + (horizontalOf(mini) ? 8 : 0);
  renderArrows(mini, *data, base, base + 4, target, origin);
}

// ------------------------------------------------------------ list boxes

namespace {

// Colours of the list strip beyond those every theme has.
constexpr int kSelectedText = 1, kSelectionBar = 5;

// Both layoutList and calcListItemHeight take the height from here, so that the rows laid out and
// the height reported agree.
short listRowHeight(qCtl const* list, qFont* font) {
  return short(compPictures::fontHeight(font) + ((list->getAttrib() & 0x1) ? 2 : 0));
}

}  // namespace

// The inset is the frame's edges; a shown scroll bar stands inside the
// right edge.
// The rows fill the inside to the last whole one: what is left goes below
// them, so that no row is cut by the bottom edge.
void qCompTheme::layoutList(qListCtl* list) {
  qInset<short> inset = insetInFrame(list, eListFrame, list->internalGetScroll());
  short rowHeight = listRowHeight(list, font(eListFont));
  int inside = list->getSize().height() - inset.top() - inset.bottom();
  // With 103 pixels inside and rows of 20, five rows fit and 103 % 20 = 3 goes to the bottom
  // inset. The first test also prevents a division by zero; a list lower than one row keeps the
  // frame's inset.
  if (rowHeight > 0 && inside > rowHeight)
    inset = {inset.left(), inset.top(), inset.right(), short(inset.bottom() + inside % rowHeight)};
  list->setInset(inset);
  qSize<short> row(short(list->getSize().width() - inset.left() - inset.right()), rowHeight);
  qItemSequence const& items = list->internalGetItems();
  for (int pos = 0; pos < items.size(); ++pos) {
    qLItem* item = items.at(pos);
    qSize<short> own;
    // An item that reports a size of its own keeps it; the others get the full inner width and the
    // common row height.
    item->size = list->calcItemSize(item, own) ? own : row;
  }
}

short qCompTheme::calcListItemHeight(qList* list, qLItem* item) {
  qSize<short> own;
  // The item's own height wins over the control type. A null item is allowed here and gets the
  // common height in a list box.
  if (item && list->calcItemSize(item, own)) return own.height();
  switch (list->getCtlType()) {
    case qCtl::ctList: case qCtl::ctList2: return listRowHeight(list, font(eListFont));
    case qCtl::ctPopup: case qCtl::ctPopup2: return popupItemHeight(item, font(eMenuFont));
    default: return qStdTheme::calcListItemHeight(list, item);
  }
}

void qCompTheme::renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) {
  qRect<short> bounds = list->getBounds();
  bounds += origin;
  compPictures::nineEntries frame(eListFrame);
  compPictures::clearAlpha(target, bounds);
  stdFrameRect(target, bounds, frame.index, false, false, false);
  qColorSpec text = stripColour(eListColours, list->isEnabled() ? 0 : 3);
  renderListRows(list, target, origin, update, font(eListFont), text, stripColour(eListColours, 2),
                 stripColour(eListColours, 4), false);
}

void qCompTheme::renderListRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool focused, qFont* font,
                               qColorSpec text, qColorSpec background) {
  qBitmap* strip = piece(eListColours);
  // Colour 5 exists only in a strip at least 6 wide. Narrower strips have no bar colour, and their
  // selection is left to the standard theme.
  bool barColour = strip && strip->getSize().width() > kSelectionBar;
  // A dimmed selection (a list without the focus) keeps the standard look.
  if (!barColour || !item || !item->isSelected() || text == stripColour(eListColours, 2)) {
    qStdTheme::renderListRow(target, row, item, focused, font, text, background);
    return;
  }
  // The colours go in crosswise: the bar colour is passed as text and the selected text's colour
  // as background. This relies on the standard row exchanging the two for a selected item, so keep
  // the order.
  qStdTheme::renderListRow(target, row, item, focused, font, stripColour(eListColours, kSelectionBar),
                           stripColour(eListColours, kSelectedText));
}

void qCompTheme::renderListItem(qList* list, qBitmap& target, qRect<short> const& row, qLItem* item, bool focused) {
  // A single row is redrawn without the list's frame, so the frame's centre has to be laid under
  // it first.
  if (qBitmap* centre = piece(eListFrame + compPictures::pCentre)) target.tileCopy(*centre, row, {});
  // Colour 2 is more than a look: renderListRow recognises a dimmed row by its text having this
  // colour. Otherwise 0 serves an enabled list and 3 a disabled one.
  qColorSpec text = stripColour(eListColours, dimmedRow(list, item) ? 2 : list->isEnabled() ? 0 : 3);
  renderListRow(target, row, item, focused, font(eListFont), text, stripColour(eListColours, 4));
}

// ------------------------------------------------------------ tab strips

void qCompTheme::layoutTabset(qTabset* tabset) {
  short bar = pieceSize(eTabBar).height();
  tabset->setInset({0, 0, 0, bar});
  // The tabs find their widths in their own layout, so this must precede placeTabs.
  for (qTabItem* tab : tabset->getItems()) tab->internalCalcLayout();
  placeTabs(tabset, bar, pieceSize(eTabLeft).width());
}

void qCompTheme::renderTabset(qTabset* tabset, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!tabset->isVisible()) return;
  qBitmap* bar = piece(eTabBar);
  if (!bar) return;
  qRect<short> bounds = tabset->getBounds();
  bounds += origin;
  short height = bar->getSize().height();
  // The bar is as high as the bottom inset set in layoutTabset: in a strip 30 high, a bar of 4
  // covers the last 4 rows. The tabs draw themselves.
  target.tileCopy(*bar, {bounds.left(), short(bounds.bottom() - height), bounds.width(), height}, {});
}

void qCompTheme::layoutTabItem(qTabItem* item) {
  auto* data = compPictures::makeData<compTabItmTData>(item, suitCase_);
  // The setSize below may lead back into this layout; the flag ends such a nested run at once. It
  // has to be cleared on the way out, or the tab would not be laid out again.
  if (data->laying) return;
  data->laying = true;
  item->setInset({3, 3, 3, 3});
  short width = 0;
  if (item->isScrollButton())
    width = pieceSize(item->scrollsBack() ? eTabScrollBack : eTabScrollForward).width();
  else
    width = short(pieceSize(eTabLeft).width() + pieceSize(eTabRight).width() +
                  compPictures::textWidth(font(eTabFont), item->getText(), 0));
  // Only the width is decided here; the height stays as it was. End pieces of 6 and 8 with a text
  // of 40 give a tab 54 wide.
  if (width != item->getSize().width()) item->setSize({width, item->getSize().height()});
  // The text is part of the picture, so a new text of the same width must drop it too.
  if (data->size != item->getSize() || data->text != item->getText()) data->dropPictures();
  data->size = item->getSize();
  data->text = item->getText();
  data->laying = false;
}

// The state is added to each entry, so a tab's pieces and a scroll button's picture each need
// their states in consecutive entries. The text colour is picked by the same number.
qBitmap* qCompTheme::createTabImage(qTabItem* item, int state) {
  qSize<short> size = item->getSize();
  if (size.isEmpty()) return nullptr;
  if (item->isScrollButton()) {
    int entry = (item->scrollsBack() ? eTabScrollBack : eTabScrollForward) + state;
    return scaledPiece(entry, {pieceSize(entry).width(), size.height()});
  }
  qBitmap* picture = compPictures::newPicture(size);
  if (!picture) return nullptr;
  short left = pieceSize(eTabLeft + state).width(), right = pieceSize(eTabRight + state).width();
  compPictures::copyScaled(*picture, piece(eTabLeft + state), {0, 0, left, size.height()});
  // The middle is scaled to the tab's height only, then repeated between the end pieces, so its
  // pattern isn't stretched along the tab. In a tab 54 wide with ends of 6 and 8 it fills 40.
  if (qBitmap* middle = scaledPiece(eTabMiddle + state, {pieceSize(eTabMiddle + state).width(), size.height()})) {
    picture->tileCopy(*middle, {left, 0, short(size.width() - left - right), size.height()}, {});
    middle->release();
  }
  compPictures::copyScaled(*picture, piece(eTabRight + state), {short(size.width() - right), 0, right, size.height()});
  qFont* tabFont = font(eTabFont);
  // The text is drawn after the pieces so that it lies over them, starting where the left piece
  // ends. With a height of 20 and an ascent of 12 it is placed at 4 from the top.
  compPictures::drawText(*picture, tabFont, stripColour(eTabColours, state),
                         {left, short((size.height() - compPictures::fontAscent(tabFont)) / 2)}, item->getText(),
                         compPictures::kMarkers);
  return picture;
}

void qCompTheme::renderTabItem(qTabItem* item, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!item->isVisible()) return;
  auto* data = compPictures::freshData<compTabItmTData>(item, suitCase_, [&] { layoutTabItem(item); });
  if (!data) return;
  if (qBitmap* picture =
          compPictures::statePicture(item, *data, [&](int state) { return createTabImage(item, state); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(item->getPosition(), origin));
}

}  // namespace qSh

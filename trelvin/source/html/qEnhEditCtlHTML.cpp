// The rich text edit control showing an HTML page: its link areas, find in
// the laid-out page, jumps to anchors, and the find that goes on through
// the other pages of the archive, one page per idle pass.

#include <algorithm>
#include <cctype>
#include <climits>

#include "qApp.h"
#include "qCursor.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qEnhEditCtl.h"
#include "qHTMLDrawState.h"
#include "qHTMLNode.h"
#include "qHTMLNodes.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One left button at a time: where it went down and whether the pointer
// has since moved far enough to make the press a drag.
qPoint<short> pressPoint;
bool dragging = false;
constexpr int kDragDistance = 4;
constexpr int kLinkCursor = 8;

}  // namespace

HTMLLinkRec const* qEnhEditCtl::IsOverLink(qPoint<short> const& point) const {
  if (!IsHTML() || links_.empty()) return nullptr;
  qPoint<short> local = point;
  displayToLayer(local);
  qRect<short> area = textArea();
  int x = local.x() - area.left() + firstColumn_;
  int y = local.y() - area.top() + firstRow_;
  for (HTMLLinkRec const* link : links_)
    if (link->Hits(x, y)) return link;
  return nullptr;
}

void qEnhEditCtl::FindHTMLID(std::string const& id) {
  if (!IsHTML() || id.empty() || htmlNodes_->empty()) return;
  int y = QHTMLNode::FindIDPosition(htmlNodes_->front(), id.c_str());
  int content = internalGetNumLines();
  if (y < 0 || content <= visibleRows_) return;
  firstRow_ = std::min(y, content - visibleRows_);
  internalSetSBar();
  setDirty();
}

// ------------------------------------------------------------ mouse

// The selected text is collected again when the new selection is drawn:
// an empty selection leaves nothing to copy.
void qEnhEditCtl::setPagePoint(int column, int line, bool extend) {
  selectedHTMLText_.clear();
  caretColumn_ = column, caretLine_ = line;
  if (!extend) anchorColumn_ = column, anchorLine_ = line;
  caretAtEnd_ = anchorLine_ < caretLine_ || (anchorLine_ == caretLine_ && anchorColumn_ <= caretColumn_);
  setDirty();
}

// A press and release without a drag is a click: it clears the selection
// and follows a link under it. A drag selects, and the next draw collects
// the selected text.
bool qEnhEditCtl::handlePageMouse(qMouseEvent const& event, bool inside) {
  int column = 0, line = 0;
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      if (!inside) return false;
      if (event.isDClick()) {
        // Everything, with its text collected as it is drawn.
        setPagePoint(0, 0, false);
        setPagePoint(INT32_MAX, INT32_MAX, true);
        copyHTML_ = true;
        updateNow();
        return true;
      }
      beginTracking();
      pressPoint = event.getPosition();
      dragging = false;
      GetSelectPosition(event, column, line);
      setPagePoint(column, line, false);
      return true;
    case qMouseEvent::mouseMove: {
      if (!tracking_) {
        if (links_.empty()) return false;
        setCursor(qCursor::stdCursor(IsOverLink(event.getPosition()) ? kLinkCursor : 0));
        return true;
      }
      qPoint<short> p = event.getPosition();
      if (!dragging) {
        if (std::abs(p.x() - pressPoint.x()) + std::abs(p.y() - pressPoint.y()) < kDragDistance) return true;
        dragging = true;
        copyHTML_ = true;
      }
      followPointer(inside);
      GetSelectPosition(event, column, line);
      setPagePoint(column, line, true);
      updateNow();
      return true;
    }
    case qMouseEvent::leftUp: {
      if (!tracking_) return !links_.empty();
      endTracking();
      if (dragging) return true;
      setPagePoint(0, 0, false);
      HTMLLinkRec const* link = IsOverLink(event.getPosition());
      if (!link) return true;
      // The record goes with the page the link opens.
      std::string name = link->name;
      OpenHTMLPage(name, link->number, true);
      return true;
    }
    default: return !links_.empty();
  }
}

// The page's selection points are pixel positions; no selection at all
// (four zeros) searches backwards from the end of the page.
bool qEnhEditCtl::findInPage(std::string const& pattern, bool backward) {
  if (htmlNodes_->empty()) return false;
  QHTMLFontCache& fonts = HTMLFonts();
  int startX = 0, startY = 0, endX = 0, endY = 0;
  getSelect(startX, startY, endX, endY);
  if (backward && startX == 0 && startY == 0 && endX == 0 && endY == 0) startX = startY = INT_MAX;
  QHTMLDrawState placing(0, &fonts);
  if (!findHTMLText(endX, pattern.c_str(), startY, htmlNodes_->front(), startX, endY, backward, placing))
    return false;
  anchorColumn_ = startX, anchorLine_ = startY;
  caretColumn_ = endX, caretLine_ = endY;
  caretAtEnd_ = true;
  keepOffsetVisible(startY);
  keepOffsetVisible(endY);
  keepColumnVisible(startX);
  keepColumnVisible(endX);
  copyHTML_ = true;
  setDirty();
  updateNow();
  return true;
}

// ------------------------------------------------------------ page search

void qEnhEditCtl::startPageSearch(std::string const& pattern, bool forward) {
  searchText_ = pattern;
  searchForward_ = forward;
  searchPage_ = currentPage_;
  searchingPages_ = true;
  if (qApp::app) qApp::app->addIdleProc(this);
}

void qEnhEditCtl::stopPageSearch() {
  if (!searchingPages_) return;
  searchingPages_ = false;
  if (qApp::app) qApp::app->removeIdle(this);
}

void qEnhEditCtl::onIdle() {
  if (!searchingPages_) return;
  std::string text;
  int entry = searchPage_;
  if (!(searchForward_ ? GetNextPageText(text, entry) : GetPrevPageText(text, entry))) {
    stopPageSearch();
    FindDone();
    return;
  }
  searchPage_ = entry;
  if (FindString(text, searchText_) < 0) return;
  stopPageSearch();
  std::string pattern = searchText_;
  bool forward = searchForward_;
  deathWatch watch(this);
  OpenHTMLPage("", entry, false);
  if (watch.dead()) return;
  if (forward)
    FindNext(pattern, false);
  else
    FindPrev(pattern, false);
}

bool qEnhEditCtl::GetPageText(std::string& out, int entry) const {
  std::string page;
  if (!loadPage(entry, page)) return false;
  int body = FindString(page, "<body");
  if (body < 0) return false;
  std::size_t at = page.find('>', static_cast<std::size_t>(body));
  if (at == std::string::npos) return true;
  ++at;
  int close = FindString(page.substr(at), "</body");
  std::size_t end = close < 0 ? page.size() : at + static_cast<std::size_t>(close);
  bool atStart = true;
  while (at < end) {
    char c = page[at];
    if (c == '<') {
      std::size_t tagEnd = page.find('>', at);
      if (tagEnd == std::string::npos || tagEnd >= end) break;
      at = tagEnd + 1;
    } else if (isBlank(c)) {
      while (at < end && isBlank(page[at])) ++at;
      if (!atStart) out += ' ';
    } else {
      out += c;
      atStart = false;
      ++at;
    }
  }
  return true;
}

bool qEnhEditCtl::GetNextPageText(std::string& out, int& entry) const {
  if (!pageArchive_) return false;
  for (int next = std::max(entry + 1, 0); next < pageArchive_->getCount(); ++next) {
    out.clear();
    if (GetPageText(out, next)) {
      entry = next;
      return true;
    }
  }
  return false;
}

bool qEnhEditCtl::GetPrevPageText(std::string& out, int& entry) const {
  if (!pageArchive_) return false;
  for (int previous = std::min(entry, pageArchive_->getCount()) - 1; previous >= 0; --previous) {
    out.clear();
    if (GetPageText(out, previous)) {
      entry = previous;
      return true;
    }
  }
  return false;
}

}  // namespace qSh

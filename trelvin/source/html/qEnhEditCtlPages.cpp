// Pages of an archive shown in the rich text edit control, and the
// back/forward history of the pages opened.

#include <algorithm>
#include <memory>

#include "qEnhEditCtl.h"
#include "qError.h"
#include "qFile.h"
#include "qSlider.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

// A page name is archive#anchor?search; each part may be missing.
struct pageName {
  std::string archive, anchor, search;
};

pageName splitPageName(std::string name) {
  pageName parts;
  if (auto question = name.find('?'); question != std::string::npos) {
    parts.search = name.substr(question + 1);
    name.erase(question);
  }
  if (auto hash = name.find('#'); hash != std::string::npos) {
    parts.anchor = name.substr(hash + 1);
    name.erase(hash);
  }
  parts.archive = name;
  return parts;
}

// Page names come from links in pages that other players may have
// written: an archive is only ever opened by plain name from the search path.
bool isPlainName(std::string const& name) {
  return name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

qSuitCase* openArchive(std::string const& name) {
  if (!isPlainName(name)) return nullptr;
  try {
    return new qSuitCase(name.c_str());
  } catch (qError const&) {
    return nullptr;
  }
}

}  // namespace

// The page's bytes: the entry's payload after its length word.
bool qEnhEditCtl::loadPage(int entry, std::string& out) const {
  if (!pageArchive_ || entry < 0 || entry >= pageArchive_->getCount()) return false;
  if (pageArchive_->getType(entry) != qSuitCase::pageText) return false;
  std::unique_ptr<qIMemFile> blob;
  try {
    blob.reset(pageArchive_->loadBlob(entry));
  } catch (qError const&) {
    return false;
  }
  if (!blob || blob->getRemLength() < 4) return false;
  out.assign(reinterpret_cast<char const*>(blob->getDataPtr()) + 4, blob->getRemLength() - 4);
  return true;
}

void qEnhEditCtl::OpenHTMLPage(std::string const& name, int entry, bool newPage) {
  if (newPage && current_ != history_.end()) history_.erase(std::next(current_), history_.end());
  pageName parts = splitPageName(name);
  if (!parts.archive.empty()) {
    delete pageArchive_;
    pageArchive_ = openArchive(parts.archive);
  }
  if (!pageArchive_) return;
  if (recordHistory_) {
    if (current_ != history_.end()) {
      history_.erase(std::next(current_), history_.end());
      current_->firstRow = firstRow_;
    }
    current_ = history_.insert(history_.end(), historyEntry{name, entry, 0});
  }
  uint32_t wanted = attrMultiLine | attrReadOnly;
  if ((getTrueAttrib() & wanted) != wanted) setAttrib(wanted);
  std::string page;
  if (!loadPage(entry, page)) return;
  currentPage_ = entry;
  setText(page.c_str());
  if (!parts.search.empty())
    FindNext(parts.search, false);
  else if (newPage)
    FindHTMLID(parts.anchor);
  internalSetSBar();
  report(evPageOpened);
}

int qEnhEditCtl::GetHTMLentryNum() const { return current_ == history_.end() ? -1 : current_->entry; }

bool qEnhEditCtl::CanGoBack() const { return current_ != history_.end() && current_ != history_.begin(); }

bool qEnhEditCtl::CanGoForward() const {
  return current_ != history_.end() && std::next(current_) != history_.end();
}

void qEnhEditCtl::GoBack() {
  if (CanGoBack()) showHistoryEntry(std::prev(current_));
}

void qEnhEditCtl::GoForward() {
  if (CanGoForward()) showHistoryEntry(std::next(current_));
}

// Opens the page of another history entry without recording it, at the
// scroll position it had when it was left.
void qEnhEditCtl::showHistoryEntry(std::list<historyEntry>::iterator target) {
  current_->firstRow = firstRow_;
  current_ = target;
  recordHistory_ = false;
  deathWatch watch(this);
  OpenHTMLPage(target->name, target->entry, false);
  if (watch.dead()) return;
  recordHistory_ = true;
  int lines = internalGetNumLines();
  firstRow_ = lines <= visibleRows_ ? 0 : std::clamp(current_->firstRow, 0, lines - visibleRows_);
  if (vScroll_) vScroll_->setValue(firstRow_);
  setDirty();
}

}  // namespace qSh

#include "chatPane.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "chatText.h"
#include "lobbyArchives.h"
#include "qBitmap.h"
#include "qError.h"
#include "qSuitCase.h"

namespace lobbyClientNS {

namespace {

// The archive entries of emoticon pictures 0 to 15.
constexpr std::array<int, kEmoticonPictures> kPictureEntries = {50, 58, 59, 60, 61, 62, 63, 64,
                                                                 65, 51, 52, 53, 54, 55, 56, 57};

// The emoticon pictures every live queue shares: loaded by the first,
// released by the last.
struct sharedPictures {
  std::array<qSh::qBitmap*, kEmoticonPictures> pictures{};
  int users = 0;
};
sharedPictures& shared() {
  static sharedPictures state;
  return state;
}

void loadPictures() {
  sharedPictures& s = shared();
  try {
    qSh::qSuitCase archive(kPartsArchive);
    for (int p = 0; p < kEmoticonPictures; ++p)
      if (!s.pictures[p] && kPictureEntries[p] < archive.getCount())
        s.pictures[p] = archive.loadBitmap(kPictureEntries[p], false);
  } catch (qSh::qError const&) {
    // Without the archive the emoticons show as nothing.
  }
}

}  // namespace

cChatQueue::cChatQueue(chatPaneCtl* pane, int lineLimit) : pane_(pane), lineLimit_(lineLimit) {
  if (shared().users++ == 0) loadPictures();
  pane_->setAttrib(pane_->getAttrib() | 0x60);
  pane_->setText(kEmptyPage);
  pane_->AddHTMLCallback(this);
}

cChatQueue::~cChatQueue() {
  pane_->RemoveHTMLCallback(this);
  sharedPictures& s = shared();
  if (--s.users > 0) return;
  for (qSh::qBitmap*& picture : s.pictures)
    if (picture) {
      picture->release();
      picture = nullptr;
    }
}

bool cChatQueue::postLine(std::string const& sender, std::string const& text, uint32_t colour) {
  lines_.push_back({sender, sanitiseChatText(text), colour});
  if (int(lines_.size()) > lineLimit_) lines_.pop_front();
  bool full = int(lines_.size()) == lineLimit_;
  show(lines_.back());
  // A full pane grows by half its limit before it drops the lines it no
  // longer keeps, so it shows between limit and limit + limit / 2 - 1 lines.
  if (full && ++rebuildCounter_ >= lineLimit_ / 2) {
    rebuildCounter_ = 0;
    trimShown();
  }
  return true;
}

void cChatQueue::restoreLines(std::vector<chatLine> const& lines) {
  std::size_t kept = std::min(lines.size(), std::size_t(lineLimit_));
  lines_.assign(lines.end() - std::ptrdiff_t(kept), lines.end());
  rebuildCounter_ = 0;
  showKeptAfresh();
}

void cChatQueue::show(chatLine const& shown) {
  pane_->appendMarkup(chatLineMarkup(shown.sender, shown.text, shown.colour));
  ++shownLines_;
}

void cChatQueue::trimShown() {
  // The pane drops its oldest lines and keeps the rest as they are drawn;
  // when it cannot, it is emptied and shows the kept lines again.
  if (pane_->DropOldestHTML(shownLines_ - lines_.size())) {
    shownLines_ = lines_.size();
    return;
  }
  showKeptAfresh();
}

void cChatQueue::showKeptAfresh() {
  pane_->setText(kEmptyPage);
  shownLines_ = 0;
  for (chatLine const& kept : lines_) show(kept);
}

void cChatQueue::resetText() {
  lines_.clear();
  rebuildCounter_ = 0;
  shownLines_ = 0;
  pane_->setText(kEmptyPage);
}

bool cChatQueue::LoadHTMLImage(char const* name, qSh::qBitmap** picture, int&, int&) {
  if (std::strncmp(name, "smiley", 6) != 0 || !name[6]) return false;
  char* end = nullptr;
  long number = std::strtol(name + 6, &end, 10);
  if (*end || number < 0 || number >= kEmoticonPictures || name[6] == '-' || name[6] == '+') return false;
  qSh::qBitmap* shown = shared().pictures[number];
  if (!shown) return false;
  *picture = shown;
  return true;
}

bool cChatQueue::OpenLink(char const*) { return false; }

}  // namespace lobbyClientNS

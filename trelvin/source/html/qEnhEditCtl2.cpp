// The HTML edit control: appended text and pictures become markup at the
// end of the page body; callbacks supply named pictures and open named
// links.

#include "qEnhEditCtl2.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>

#include "qHTMLNode.h"
#include "qTheme.h"

namespace qSh {

namespace {

void replaceAll(std::string& text, char const* from, char const* to) {
  size_t const fromLength = std::strlen(from), toLength = std::strlen(to);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + toLength))
    text.replace(at, fromLength, to);
}

// "#rrggbb" in lower case.
std::string hexColor(qColorSpec color) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%02x%02x%02x", color.getRed(), color.getGreen(), color.getBlue());
  return digits;
}

}  // namespace

qEnhEditCtl2::qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                           char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme)
    : qEnhEditCtl2(ctEnhEdit2, id, parent, priority, bounds, text, textColor, attributes, theme) {}

qEnhEditCtl2::qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                           char const* text, qColorSpec textColor, unsigned long attributes,
                           qColorSpec background, qFont* font)
    : qEnhEditCtl(ctEnhEdit2, id, parent, priority, bounds, nullptr, textColor, attributes, stdTheme, background,
                  font) {
  setText(text);
}

qEnhEditCtl2::qEnhEditCtl2(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
                           qRect<short> const& bounds, char const* text, qColorSpec textColor,
                           unsigned long attributes, qTheme* theme)
    : qEnhEditCtl(kind, id, parent, priority, bounds, nullptr, textColor, attributes, theme, 0u, nullptr) {
  setText(text);
}

bool qEnhEditCtl2::LooksLikeHTML(char const* text) {
  for (char const* p = text ? std::strchr(text, '<') : nullptr; p; p = std::strchr(p + 1, '<')) {
    if (p[1] == '!') continue;
    return ::strncasecmp(p + 1, "html", 4) == 0 && !std::isalnum(static_cast<unsigned char>(p[5]));
  }
  return false;
}

void qEnhEditCtl2::setText(char const* text) {
  qEnhEditCtl::setText(text);
  if (!LooksLikeHTML(text)) {
    DisposeHTML();
    return;
  }
  auto nodes = std::make_unique<std::list<QHTMLNode*>>();
  QHTMLParse parser;
  if (parseHTML(*nodes, parser, text, true)) SetHTML(nodes.release());
}

// ---- markup from text ----

std::string qEnhEditCtl2::EscapeText(char const* text) {
  std::string out = text ? text : "";
  replaceAll(out, "&", "&amp;");
  replaceAll(out, "<", "&lt;");
  replaceAll(out, ">", "&gt;");
  return out;
}

void qEnhEditCtl2::ReplaceLineEndings(std::string& markup) {
  replaceAll(markup, "\r\n", "<br>");
  replaceAll(markup, "\r", "<br>");
  replaceAll(markup, "\n", "<br>");
}

bool qEnhEditCtl2::AddFontColor(std::string& markup, qColorSpec const* textColor,
                                qColorSpec const* background) const {
  bool opened = false;
  if (textColor && !(*textColor == getTextColor())) {
    markup += "<font color=" + hexColor(*textColor);
    opened = true;
  }
  if (background && background->getRGB() != 0) {
    markup += opened ? " " : "<font ";
    markup += "background-color=" + hexColor(*background);
    opened = true;
  }
  if (opened) markup += ">";
  return opened;
}

size_t qEnhEditCtl2::FindBody(std::string const& page) {
  // Only where "</body>" can still fit.
  if (page.size() < 7) return page.size();
  std::string lower(page);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t at = lower.rfind("</body", page.size() - 7);
  return at == std::string::npos ? page.size() : at;
}

int qEnhEditCtl2::insertText(char const* text, int pos, int replaceCount, qColorSpec const* textColor,
                             qColorSpec const* background, bool notify) {
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  if (!IsHTML()) {
    qEnhEditCtl::insertText(text, pos, replaceCount, textColor ? *textColor : qColorSpec(0u),
                            background ? *background : qColorSpec(0u), notify);
    return length;
  }
  std::string markup;
  bool opened = AddFontColor(markup, textColor, background);
  markup += EscapeText(text);
  if (opened) markup += "</font>";
  ReplaceLineEndings(markup);
  AddMarkup(markup, notify);
  return length;
}

void qEnhEditCtl2::AddMarkup(std::string const& markup, bool notify) {
  if (updateNow_) {
    InsertHTML(markup);
    if (notify) report(evTextChanged);
    return;
  }
  pendingText_ += markup;
  pending_ = true;
  notifyPending_ = notifyPending_ || notify;
}

void qEnhEditCtl2::UpdateHTML(bool on) {
  updateNow_ = on;
  if (on) {
    if (pending_) InsertHTML(pendingText_);
    bool notify = notifyPending_;
    notifyPending_ = false;
    pending_ = false;
    pendingText_.clear();
    if (notify) report(evTextChanged);
    return;
  }
  // What was collected stays until updating resumes: dropping it here would
  // lose lines of a chat that paused twice.
}

void qEnhEditCtl2::InsertHTML(std::string const& markup) {
  pending_ = false;
  ClearColors();
  std::string page = getText();
  page.insert(FindBody(page), markup);
  setText(page.c_str());
}

bool qEnhEditCtl2::ConvertToHTML() {
  std::string text = getText();
  std::string markup = "<html><body>";
  size_t done = 0;
  for (colorRun const& run : colorRuns()) {
    size_t start = std::clamp<size_t>(static_cast<size_t>(std::max(run.start, 0)), done, text.size());
    size_t end = std::clamp<size_t>(static_cast<size_t>(std::max(run.end(), 0)), start, text.size());
    markup += EscapeText(text.substr(done, start - done).c_str());
    bool opened = AddFontColor(markup, &run.text, &run.background);
    markup += EscapeText(text.substr(start, end - start).c_str());
    if (opened) markup += "</font>";
    done = end;
  }
  markup += EscapeText(text.substr(done).c_str()) + "</body></html>";
  ReplaceLineEndings(markup);
  setText(markup.c_str());
  return true;
}

// ---- pictures ----

bool qEnhEditCtl2::AppendImageToHTML(char const* name) {
  // The name ends up inside a quoted attribute: characters that would end
  // it or the tag are left out.
  std::string source;
  for (char const* p = name ? name : ""; *p; ++p)
    if (*p != '"' && *p != '<' && *p != '>' && static_cast<unsigned char>(*p) >= ' ') source += *p;
  AddMarkup("<img valign=\"bottom\" src=\"" + source + "\">", false);
  return true;
}

bool qEnhEditCtl2::AppendImage(char const* name) {
  if (!IsHTML() && !ConvertToHTML()) return false;
  return IsHTML() && AppendImageToHTML(name);
}

// ---- callbacks ----

bool qEnhEditCtl2::AddHTMLCallback(QHTMLCallback* callback) {
  if (!callback || std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end()) return false;
  callbacks_.insert(callbacks_.begin(), callback);
  return true;
}

bool qEnhEditCtl2::RemoveHTMLCallback(QHTMLCallback* callback) {
  auto it = std::find(callbacks_.begin(), callbacks_.end(), callback);
  if (it == callbacks_.end()) return false;
  callbacks_.erase(it);
  return true;
}

void qEnhEditCtl2::HTMLLoadImage(char const* name, qBitmap** picture, int& width, int& height) {
  *picture = nullptr;
  for (QHTMLCallback* callback : callbacks_)
    if (callback->LoadHTMLImage(name, picture, width, height)) return;
}

void qEnhEditCtl2::OpenHTMLPage(std::string const& name, int number, bool newPage) {
  if (number != -1) {
    qEnhEditCtl::OpenHTMLPage(name, number, newPage);
    return;
  }
  for (QHTMLCallback* callback : callbacks_)
    if (callback->OpenLink(name.c_str())) return;
}

}  // namespace qSh

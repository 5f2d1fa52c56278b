// Character data: preparation (whitespace and entities), line breaking,
// drawing and line alignment of text fragments.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "qBitmap.h"
#include "qFont.h"
#include "qHTMLDrawState.h"
#include "qHTMLNodes.h"

namespace qSh {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

int widthOf(qFont const* font, char const* text, int length) {
  if (length <= 0) return 0;
  return font ? font->getWidth(text, length, 0) : 8 * length;
}

// The font's line break, checked against the real width: its fast form
// counts the blanks between words with the bitmap glyph table, which a
// scalable font does not have, so it can promise a line that is too wide.
// Backs off word by word; the first word always stays.
int lineBreak(qFont const* font, char const* text, int length, int available) {
  int count = font ? font->FastGetLineBreak(text, available, false, 0) : length;
  count = std::clamp(count, 1, length);
  for (;;) {
    int piece = count;
    while (piece > 0 && isBlank(text[piece - 1])) --piece;
    if (widthOf(font, text, piece) <= available) return count;
    int wordStart = piece;
    while (wordStart > 0 && !isBlank(text[wordStart - 1])) --wordStart;
    int before = wordStart;
    while (before > 0 && isBlank(text[before - 1])) --before;
    if (before == 0) return count;
    count = wordStart;
  }
}

// Replaces the entities a text node knows; any other "&" stays as written.
std::string replaceEntities(std::string const& text, bool& leadingNbsp) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    QHTMLTextNode::Entity entity = text[i] == '&' ? QHTMLTextNode::EntityAt(text, i) : QHTMLTextNode::Entity{};
    if (entity.length == 0) {
      out += text[i];
      continue;
    }
    if (i == 0 && ::strncasecmp(text.c_str(), "&nbsp;", 6) == 0) leadingNbsp = true;
    out += entity.character;
    i += entity.length - 1;
  }
  return out;
}

// Collapses whitespace runs to one space and drops a space next to "&nbsp;".
std::string collapseWhitespace(std::string const& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isSpace(text[i])) {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && isSpace(text[i + 1])) ++i;
    bool beforeNbsp = text.size() - (i + 1) >= 6 && ::strncasecmp(text.c_str() + i + 1, "&nbsp;", 6) == 0;
    bool afterNbsp = out.size() >= 6 && ::strncasecmp(out.c_str() + out.size() - 6, "&nbsp;", 6) == 0;
    if (!beforeNbsp && !afterNbsp) out += ' ';
  }
  return out;
}

}  // namespace

QHTMLTextNode::Entity QHTMLTextNode::EntityAt(std::string_view text, size_t at) {
  // Names are at most 31 characters: the ";" is looked for no further.
  constexpr size_t kLongestName = 31;
  if (at >= text.size() || text[at] != '&') return {};
  size_t semi = text.substr(0, at + kLongestName + 2).find(';', at + 1);
  if (semi == std::string_view::npos || semi == at + 1) return {};
  std::string_view name = text.substr(at + 1, semi - at - 1);
  size_t length = name.size() + 2;
  if (name[0] == '#' && name.size() > 1 &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int code = 0;  // held at 1000 once past the characters there are
    for (char digit : name.substr(1)) code = std::min(code * 10 + (digit - '0'), 1000);
    if (code < 9 || code > 255) return {};
    return {length, static_cast<char>(code)};
  }
  struct named {
    std::string_view name;
    char character;
  };
  static constexpr named kNamed[] = {{"nbsp", ' '}, {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}};
  for (named const& known : kNamed)
    if (name.size() == known.name.size() && ::strncasecmp(name.data(), known.name.data(), name.size()) == 0)
      return {length, known.character};
  return {};
}

QHTMLTextNode::~QHTMLTextNode() {
  if (font_) font_->release();
}

void QHTMLTextNode::Prepare(bool collapse) {
  if (prepared_ && preparedCollapsed_ == collapse) return;
  leadingNbsp_ = false;
  std::string text = collapse ? collapseWhitespace(text_) : text_;
  whitespaceOnly_ = collapse && text == " ";
  preparedText_ = whitespaceOnly_ ? text : replaceEntities(text, leadingNbsp_);
  prepared_ = true;
  preparedCollapsed_ = collapse;
}

void QHTMLTextNode::MeasureWidths(bool collapse) {
  // The minimum is the widest unbreakable piece: a word, or in "pre" a line.
  int widest = 0, whole = 0;
  std::string const& t = preparedText_;
  size_t start = 0;
  auto isBreak = [collapse](char c) { return collapse ? isBlank(c) : (c == '\n' || c == '\r'); };
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && !isBreak(t[i])) continue;
    int w = widthOf(font_, t.data() + start, static_cast<int>(i - start));
    widest = std::max(widest, w);
    whole = collapse ? whole : std::max(whole, w);
    start = i + 1;
  }
  if (collapse) whole = widthOf(font_, t.data(), static_cast<int>(t.size()));
  SetWidths(std::min(widest, kMaxHTMLCoordinate), std::min(whole, kMaxHTMLCoordinate));
}

void QHTMLTextNode::AddFragment(QHTMLDrawState& state, int start, int length, int width) {
  HTMLTextFragment fragment;
  fragment.x = state.GetX();
  fragment.y = state.GetY();
  fragment.width = width;
  fragment.height = state.FontHeight();
  fragment.ascent = state.FontAscent();
  fragment.start = start;
  fragment.length = length;
  fragment.link.reset(state.GetLink(fragment.x, fragment.y, width, fragment.height));
  fragment.style = (state.GetFontItalic() ? 2 : 0) + (state.GetFontBold() ? 1 : 0) + (state.GetMonoFont() ? 4 : 0);
  fragment.size = state.GetFontIndex();
  fragments_.push_back(std::move(fragment));
  state.DisplayedText();
  state.SetIgnoreParagraph(false);
  state.SetX(state.GetX() + width);
}

void QHTMLTextNode::TakeFont(QHTMLDrawState& state) {
  qFont* font = state.GetFont();
  if (font) font->use();
  if (font_) font_->release();
  font_ = font;
}

void QHTMLTextNode::Calculate(QHTMLDrawState& state) {
  TakeFont(state);
  bool collapse = state.GetStripText();
  Prepare(collapse);
  MeasureWidths(collapse);
  fragments_.clear();
  if (!(whitespaceOnly_ && !state.ShouldUseEmptyText())) LayOutFrom(state, 0);
  GiveWidthsInline();
  // Content adopted by a text node at the end of a page follows its text.
  CalculateChain(FirstChild(), this, state);
}

bool QHTMLTextNode::ResumableAt(int fragment, bool collapse) {
  if (fragment < 1 || fragment > static_cast<int>(fragments_.size())) return false;
  if (prepared_ && preparedCollapsed_ == collapse) return true;
  // Text appended since: whitespace and entities are prepared again, which
  // may change characters near the old end, so the kept part is compared.
  size_t kept = static_cast<size_t>(fragments_[static_cast<size_t>(fragment) - 1].next);
  std::string before = preparedText_.substr(0, kept);
  Prepare(collapse);
  return preparedText_.size() >= kept && preparedText_.compare(0, kept, before) == 0;
}

void QHTMLTextNode::ResumeCalculate(QHTMLDrawState& state, int fragment) {
  TakeFont(state);
  bool collapse = state.GetStripText();
  Prepare(collapse);
  MeasureWidths(collapse);
  fragments_.resize(static_cast<size_t>(fragment));
  LayOutFrom(state, fragments_.back().next);
  GiveWidthsInline();
  CalculateChain(FirstChild(), this, state);
}

void QHTMLTextNode::LineStarted(QHTMLDrawState& state, int pos) {
  if (!fragments_.empty()) fragments_.back().next = pos;
  state.LineStartReached(this, static_cast<int>(fragments_.size()));
}

void QHTMLTextNode::LayOutFrom(QHTMLDrawState& state, int pos) {
  std::string const& t = preparedText_;
  int length = static_cast<int>(t.size());
  bool freshLine = false;  // a line was just started for this piece
  while (pos < length) {
    if (state.IsStartOfLine() && isBlank(t[pos]) && !(pos == 0 && leadingNbsp_)) {
      ++pos;
      continue;
    }
    if (!preparedCollapsed_) {
      // Preformatted: a piece runs to the line end, which ends the line.
      int end = pos;
      while (end < length && t[end] != '\n' && t[end] != '\r') ++end;
      AddFragment(state, pos, end - pos, widthOf(font_, t.data() + pos, end - pos));
      if (end == length) break;
      pos = end + ((t[end] == '\r' && end + 1 < length && t[end + 1] == '\n') ? 2 : 1);
      state.StartNewLine(this, static_cast<int>(fragments_.size()));
      state.SetY(state.GetY() + state.LastLineHeight());
      // One leading space or tab of a new line is dropped.
      if (pos < length && isBlank(t[pos])) ++pos;
      LineStarted(state, pos);
      continue;
    }
    int available = state.GetCurrentWidth(false);
    int count = lineBreak(font_, t.c_str() + pos, length - pos, available);
    bool continues = pos + count == length;
    int pieceLength = count;
    while (pieceLength > 0 && isBlank(t[pos + pieceLength - 1])) --pieceLength;
    int width = widthOf(font_, t.data() + pos, pieceLength);
    if (width > available && !state.IsStartOfLine() && !freshLine) {
      // The first word does not fit after what the line holds already.
      state.StartNewLine(this, static_cast<int>(fragments_.size()));
      state.SetY(state.GetY() + state.LastLineHeight());
      state.ResetX();
      freshLine = true;
      LineStarted(state, pos);
      continue;
    }
    freshLine = false;
    // One space stays at the end of a piece the line goes on after, so
    // the next text is set apart from it.
    if (continues && pieceLength < count && t[pos + pieceLength] == ' ') ++pieceLength;
    AddFragment(state, pos, pieceLength, widthOf(font_, t.data() + pos, pieceLength));
    state.SetUseEmptyText(pieceLength == 0 || !isBlank(t[pos + pieceLength - 1]));
    pos += count;
    if (!continues) {
      state.StartNewLine(this, static_cast<int>(fragments_.size()));
      state.SetY(state.GetY() + state.LastLineHeight());
      LineStarted(state, pos);
    }
  }
}

void QHTMLTextNode::Render(QHTMLDrawState& state, qPoint<int> origin) { RenderFrom(state, origin, 0); }

void QHTMLTextNode::RenderFrom(QHTMLDrawState& state, qPoint<int> origin, int fragment) {
  qBitmap* target = state.Target();
  if (target && fragment < static_cast<int>(fragments_.size())) {
    qColorSpec color(0xFF000000u), background(0u);
    state.GetColor(color);
    bool hasBackground = state.GetBackgroundColor(background);
    qColorSpec oldColor = target->getTextColor(), oldBackground = target->getTextBGColor();
    target->setTextColor(color);
    target->setTextBGColor(hasBackground ? background : qColorSpec(0u));
    target->pushFont(font_);
    for (size_t i = static_cast<size_t>(std::max(fragment, 0)); i < fragments_.size(); ++i) {
      HTMLTextFragment const& f = fragments_[i];
      // A band of a long page draws only the fragments that reach into it.
      if (f.y + origin.y() >= target->getSize().height() || f.y + origin.y() + f.height <= 0) continue;
      int x = QHTMLDrawState::Clamp(f.x + origin.x()), y = QHTMLDrawState::Clamp(f.y + origin.y());
      if (hasBackground) target->fill(background, QHTMLDrawState::Rect(x, y, f.width, f.height));
      target->setPenPos(qPoint<short>(short(x), short(y)));
      std::string piece = FragmentText(f);
      target->textOut(piece.c_str(), 0);
      if (state.GetFontUnderline()) target->fill(color, QHTMLDrawState::Rect(x, y + f.height - 1, f.width, 1));
      if (state.GetFontStrike()) target->fill(color, QHTMLDrawState::Rect(x, y + f.height / 2, f.width, 1));
    }
    target->popFont();
    target->setTextColor(oldColor);
    target->setTextBGColor(oldBackground);
  }
  RenderChain(FirstChild(), state, origin);
}

void QHTMLTextNode::AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy) {
  int end = to < 0 ? static_cast<int>(fragments_.size()) : std::min(to, static_cast<int>(fragments_.size()));
  int lineHeight = state.GetLineHeight();
  for (int i = std::max(from, 0); i < end; ++i) {
    HTMLTextFragment& f = fragments_[static_cast<size_t>(i)];
    int moveY = dy;
    if (!state.ShiftingBlock()) {
      // Baselines line up: smaller text moves down to the line's ascent.
      if (f.ascent < state.LineAscent()) moveY += state.LineAscent() - f.ascent;
      if (lineHeight) {
        f.lineTop = state.GetY();
        f.lineBottom = state.GetY() + lineHeight;
      }
    } else {
      moveY = 0;
    }
    f.x = QHTMLDrawState::Clamp(f.x + dx);
    f.y = QHTMLDrawState::ClampY(f.y + moveY);
    if (f.link) {
      f.link->x = QHTMLDrawState::Clamp(f.link->x + dx);
      f.link->y = QHTMLDrawState::ClampY(f.link->y + moveY);
    }
  }
}

void QHTMLTextNode::OffsetOwn(int dy) {
  for (HTMLTextFragment& f : fragments_) {
    f.y = QHTMLDrawState::ClampY(f.y + dy);
    f.lineTop = QHTMLDrawState::ClampY(f.lineTop + dy);
    f.lineBottom = QHTMLDrawState::ClampY(f.lineBottom + dy);
    if (f.link) f.link->y = QHTMLDrawState::ClampY(f.link->y + dy);
  }
}

void QHTMLTextNode::CollectOwnLinks(std::vector<HTMLLinkRec const*>& links) const {
  for (HTMLTextFragment const& f : fragments_)
    if (f.link) links.push_back(f.link.get());
}

// ---- selection ----

namespace {

int lineTop(HTMLTextFragment const& f) { return f.lineBottom > f.lineTop ? f.lineTop : f.y; }
int lineBottom(HTMLTextFragment const& f) { return f.lineBottom > f.lineTop ? f.lineBottom : f.y + f.height; }

}  // namespace

int QHTMLTextNode::CharacterX(HTMLTextFragment const& f, int count) const {
  return f.x + widthOf(font_, preparedText_.data() + f.start, count);
}

void QHTMLTextNode::SelectedPart(HTMLTextFragment const& f, int const points[4], int& first, int& end) const {
  int x1 = points[0], y1 = points[1], x2 = points[2], y2 = points[3];
  int top = lineTop(f), bottom = lineBottom(f);
  auto onLine = [top, bottom](int y) { return top <= y && y < bottom; };
  // Both points on this line: the left one starts, whichever came first.
  if (onLine(y1) && onLine(y2) && x2 < x1) std::swap(x1, x2);
  // A character is selected when it lies after the start point (a later
  // line, or on its line reaching past it) and before the end point (an
  // earlier line, or on its line beginning before it).
  first = f.length, end = 0;
  for (int i = 0; i < f.length; ++i) {
    int left = CharacterX(f, i), right = CharacterX(f, i + 1);
    bool afterStart = top > y1 || (onLine(y1) && right > x1);
    bool beforeEnd = bottom <= y2 || (onLine(y2) && left < x2);
    if (afterStart && beforeEnd) first = std::min(first, i), end = i + 1;
  }
}

void QHTMLTextNode::LocateSelection(QHTMLDrawState& state) {
  int points[4];
  state.GetSelection(points[0], points[1], points[2], points[3]);
  // The point higher on the page starts the selection.
  if (points[3] < points[1]) std::swap(points[0], points[2]), std::swap(points[1], points[3]);
  for (HTMLTextFragment const& f : fragments_) {
    int first = 0, end = 0;
    SelectedPart(f, points, first, end);
    if (first >= end) continue;
    state.StartSelection(this, f.start + first);
    state.EndSelection(this, f.start + end, true);
  }
}

bool QHTMLTextNode::HighlightSelection(QHTMLDrawState& state) {
  int from = 0, to = static_cast<int>(preparedText_.size());
  if (!state.ShouldStartSelecting(this, from) && !state.Selecting()) return true;
  bool ends = state.ShouldStopSelecting(this, to);
  int previousEnd = -1;
  for (HTMLTextFragment const& f : fragments_) {
    int first = std::max(from, f.start), end = std::min(to, f.start + f.length);
    if (first >= end) continue;
    int left = CharacterX(f, first - f.start), right = CharacterX(f, end - f.start);
    state.HighlightArea(left, lineTop(f), right - left, lineBottom(f) - lineTop(f));
    // Pieces of one node on separate lines were parted by the blanks the
    // line break dropped, or in preformatted text by a line end.
    if (previousEnd >= 0 && !preparedCollapsed_)
      state.AddSelectedText("\n");
    else if (previousEnd >= 0 && previousEnd < first)
      state.AddSelectedText(" ");
    state.AddSelectedText(preparedText_.substr(static_cast<size_t>(first), static_cast<size_t>(end - first)));
    previousEnd = end;
  }
  return !ends;
}

int QHTMLTextNode::PositionY() const {
  int y = -1;
  for (HTMLTextFragment const& f : fragments_) y = std::max(y, f.y);
  return y;
}

}  // namespace qSh

// Bitmap fonts: measuring, line breaking and layout.

#include <algorithm>
#include <cstring>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qError.h"
#include "qFont.h"
#include "qMemory.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Length of a line end at the text's start: 2 for "\r\n", 1 for a lone
// "\r" or "\n", else 0.
int lineEndLength(char const* text) {
  if (text[0] == '\r' && text[1] == '\n') return 2;
  return isLineEnd(text[0]) ? 1 : 0;
}

int lengthToLineEnd(char const* text) {
  int n = 0;
  while (text[n] && !isLineEnd(text[n])) ++n;
  return n;
}

}  // namespace

qFont::qFont(qAlphaMap* strip, uint16_t charCount, uint16_t baseline, uint16_t* edges)
    : strip_(strip), charCount_(charCount), baseline_(baseline), edges_(edges) {
  setInternalType(itFont);
  if (strip_) strip_->use();
}

qFont::qFont(qFont const& other)
    : qThing(), strip_(other.strip_), charCount_(other.charCount_), baseline_(other.baseline_),
      edges_(nullptr) {
  if (other.getInternalType() != itFont)
    throw qShellError("Invalid attempt to clone an extended font!", 0, "source\\qGraphics", 478,
                      true);
  setInternalType(itFont);
  if (other.edges_) {
    std::size_t bytes = (std::size_t(charCount_) + 1) * sizeof(uint16_t);
    edges_ = static_cast<uint16_t*>(qMemory::malloc(bytes));
    if (!edges_) throw std::bad_alloc();
    std::memcpy(edges_, other.edges_, bytes);
  }
  if (strip_) strip_->use();
}

qFont::~qFont() {
  if (strip_) strip_->release();
  qMemory::free(edges_);
}

qFont* qFont::create(stdFont n) {
  try {
    qSuitCase* fonts = qApp::app ? qApp::app->getStdFonts() : nullptr;
    return fonts ? fonts->loadFont(int(n), true) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

int qFont::release() {
  int remaining = --refCount_;
  if (remaining <= 0) delete this;
  return remaining;
}

int qFont::getHeight() const { return strip_ ? strip_->getSize().height() : 0; }

int qFont::glyphWidth(unsigned char c) const {
  if (c < 32 || c >= 32 + charCount_ || !edges_) return 0;
  return std::max(0, edges_[c - 31] - edges_[c - 32]);
}

int qFont::getWidth(char const* text, int length, unsigned long flags) const {
  int width = 0;
  for (int i = 0; i < length; ++i) {
    if ((flags & tildeMarks) && text[i] == '~' && i + 1 < length) {
      // A marker counts nothing; "~~" is one tilde.
      if (text[i + 1] != '~') continue;
      ++i;
    }
    width += glyphWidth(static_cast<unsigned char>(text[i]));
  }
  return (flags & outline) ? width + 2 : width;
}

int qFont::longestFitting(char const* text, int length, int width, unsigned long flags) const {
  // Widths grow with the prefix: doubling finds a prefix too wide, halving
  // the longest that fits, measuring about as much text as fits on a line
  // whatever the length of the paragraph.
  int fits = 0, over = length + 1;
  for (int probe = 1; fits < length; probe = probe > length / 2 ? length : probe * 2) {
    if (getWidth(text, probe, flags) > width) {
      over = probe;
      break;
    }
    fits = probe;
  }
  while (over - fits > 1) {
    int middle = fits + (over - fits) / 2;
    if (getWidth(text, middle, flags) > width)
      over = middle;
    else
      fits = middle;
  }
  return fits;
}

int qFont::getLineBreak(char const* text, int width, bool force, unsigned long flags) const {
  return breakLine(text, lengthToLineEnd(text), width, force, flags);
}

int qFont::breakLine(char const* text, int full, int width, bool force, unsigned long flags) const {
  if (int end = lineEndLength(text)) return end;
  int fits = full <= 1 ? full : longestFitting(text, full, width, flags);
  if (fits == full) return full + lineEndLength(text + full);
  // The line ends before its last blank that leaves it narrow enough (or
  // before a blank among its first two characters). Without one, a forced
  // break cuts the word where it stops fitting; otherwise the first word
  // stays whole however wide.
  int limit = std::max(fits, 1);
  int n = limit;
  while (n >= 0 && !isBlank(text[n])) --n;
  if (n < 0) {
    if (force) {
      n = limit;
    } else {
      n = 0;
      while (n < full && !isBlank(text[n])) ++n;
      if (n == full) return n + lineEndLength(text + n);
    }
  }
  while (isBlank(text[n])) ++n;
  return n;
}

int qFont::FastGetLineBreak(char const* text, int width, bool force, unsigned long flags) const {
  if (!text[0]) return 0;
  if (int end = lineEndLength(text)) return end;
  // The line end is met while walking the words, not looked for first, so
  // that breaking a long paragraph line by line stays linear.
  auto inLine = [text](int i) { return text[i] && !isLineEnd(text[i]); };
  int sum = 0;
  int pos = 0;
  bool wordFitted = false;
  while (inLine(pos)) {
    int wordStart = pos;
    while (inLine(pos) && !isBlank(text[pos])) ++pos;
    int wordWidth = getWidth(text + wordStart, pos - wordStart, flags);
    if (sum + wordWidth > width) {
      if (wordFitted) return wordStart;
      int firstWordEnd = pos;
      while (inLine(firstWordEnd) && isBlank(text[firstWordEnd])) ++firstWordEnd;
      if (!force) return firstWordEnd;
      int k = 0;
      while (inLine(k) && getWidth(text, k + 1, flags) < width) ++k;
      return k;
    }
    sum += wordWidth;
    wordFitted = true;
    while (inLine(pos) && isBlank(text[pos])) sum += glyphWidth(static_cast<unsigned char>(text[pos++]));
  }
  return pos;
}

std::vector<int>* qFont::layoutText(char const* text, int width, unsigned long flags) const {
  auto* lines = new std::vector<int>;
  int length = static_cast<int>(std::strlen(text));
  int paragraphEnd = -1;  // where the line end after offset is, found once a paragraph
  for (int offset = 0; offset < length;) {
    lines->push_back(offset);
    if (paragraphEnd < offset) paragraphEnd = offset + lengthToLineEnd(text + offset);
    // Every line takes at least one character, so layout always ends.
    offset += std::max(1, breakLine(text + offset, paragraphEnd - offset, width, true, flags));
  }
  return lines;
}

}  // namespace qSh

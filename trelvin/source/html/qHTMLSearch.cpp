// Text search in a laid-out page: letters a to z match either case, every
// other character only itself; matches may run across fragments and nodes.

#include <string>
#include <vector>

#include "qFont.h"
#include "qHTMLDrawState.h"
#include "qHTMLNodes.h"

namespace qSh {

namespace {

// One laid-out character with its left and right edges and its fragment's y, so a match can report
// where it begins and ends without going back to the nodes.
struct Placed {
  char c;
  int x, y, right;
};

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The font layout chose for a fragment.
qFont* fontOf(HTMLTextFragment const& f, QHTMLDrawState& fonts) {
  fonts.SetFontBold(f.style & 1);
  fonts.SetFontItalic(f.style & 2);
  fonts.SetMonoFont(f.style & 4);
  fonts.SetFont(f.size);
  return fonts.GetFont();
}

// Every laid-out character under the chain from first on, in document order.
std::vector<Placed> placedText(QHTMLNode* first, QHTMLDrawState& fonts) {
  std::vector<Placed> out;
  std::vector<QHTMLNode*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    QHTMLNode* node = pending.back();
    pending.pop_back();
    // The sibling goes on the stack before the child, so the child's whole subtree comes off first
    // and the output keeps document order.
    if (node->Next()) pending.push_back(node->Next());
    if (node->FirstChild()) pending.push_back(node->FirstChild());
    if (node->Kind() != QHTMLNode::kText) continue;
    auto* text = static_cast<QHTMLTextNode*>(node);
    for (HTMLTextFragment const& f : text->Fragments()) {
      std::string piece = text->FragmentText(f);
      qFont* font = fontOf(f, fonts);
      int left = f.x;
      for (size_t i = 0; i < piece.size(); ++i) {
        // Each right edge is the width of the whole prefix, not a sum of single letters. Without a
        // font every character counts 8: at x 10, "ab" gets right edges 18 and 26.
        int right = f.x + (font ? font->getWidth(piece.data(), static_cast<int>(i + 1), 0) : 8 * static_cast<int>(i + 1));
        out.push_back({piece[i], left, f.y, right});
        left = right;
      }
    }
  }
  return out;
}

}  // namespace

// The four coordinates are both input and output: a forward search resumes at the end of the last
// match, a backward one stays before its start, and success overwrites all four. With empty or
// null text, or no match, they keep their values.
bool findHTMLText(int& endX, char const* text, int& startY, QHTMLNode* top, int& startX, int& endY, bool backward,
                  QHTMLDrawState& fonts) {
  std::string wanted;
  for (char const* p = text; p && *p; ++p) wanted += fold(*p);
  if (wanted.empty()) return false;
  std::vector<Placed> chars = placedText(top, fonts);
  size_t n = wanted.size();
  long found = -1;
  for (size_t i = 0; i + n <= chars.size(); ++i) {
    Placed const& c = chars[i];
    if (!backward && (c.y < endY || (c.y == endY && c.x < endX))) continue;
    if (backward && (c.y > startY || (c.y == startY && c.x >= startX))) break;
    size_t k = 0;
    while (k < n && fold(chars[i + k].c) == wanted[k]) ++k;
    if (k < n) continue;
    // A backward search keeps overwriting this, so the last match before the start position wins.
    found = static_cast<long>(i);
    if (!backward) break;
  }
  if (found < 0) return false;
  Placed const& first = chars[static_cast<size_t>(found)];
  Placed const& last = chars[static_cast<size_t>(found) + n - 1];
  startX = first.x;
  startY = first.y;
  endX = last.right;
  endY = last.y;
  return true;
}

}  // namespace qSh

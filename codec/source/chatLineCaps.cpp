#include "chatLineCaps.h"

#include <strings.h>

#include <algorithm>
#include <vector>

namespace chatCaps {

namespace {

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && strncasecmp(text.data() + at, prefix.data(), prefix.size()) == 0;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The tag at text[at] ('<') changes the open tags: returns where the scan
// goes on.
std::size_t followTag(std::string_view text, std::size_t at, std::vector<tagKind>& open) {
  std::size_t after = at + 1;
  for (std::string_view page : {"html", "body", "/html", "/body"})
    if (startsWithNoCase(text, after, page)) {
      std::size_t end = text.find('>', after);
      return end == std::string_view::npos ? text.size() : end + 1;
    }
  for (simpleTag const& tag : kSimpleTags) {
    if (!startsWithNoCase(text, after, tag.text)) continue;
    if (tag.opens) {
      open.push_back(tag.kind);
    } else {
      auto found = std::find(open.rbegin(), open.rend(), tag.kind);
      if (found == open.rend()) return after;
      open.erase(found.base() - 1, open.end());
    }
    return after + tag.text.size();
  }
  bool font = startsWithNoCase(text, after, "font");
  bool link = startsWithNoCase(text, after, "a href") && std::find(open.begin(), open.end(), tagKind::a) == open.end();
  std::size_t end = text.find_first_of("<>", after);
  if (!(font || link) || end == std::string_view::npos || text[end] != '>') return after;
  open.push_back(font ? tagKind::font : tagKind::a);
  return end + 1;
}

}  // namespace

std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // The byte after the cut is the first one left out: when it continues a
  // character, that character starts at most three bytes before it.
  std::size_t cut = maxBytes;
  while (cut > 0 && maxBytes - cut < 3 && isContinuation(text[cut])) --cut;
  if (isContinuation(text[cut])) cut = maxBytes;  // not UTF-8 there: a plain byte cut
  return text.substr(0, cut);
}

int markupDepth(std::string_view text) {
  std::vector<tagKind> open;
  std::size_t deepest = 0;
  std::size_t at = text.find('<');
  while (at != std::string_view::npos) {
    at = followTag(text, at, open);
    deepest = std::max(deepest, open.size());
    at = text.find('<', at);
  }
  return int(deepest);
}

}  // namespace chatCaps

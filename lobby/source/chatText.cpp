#include "chatText.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "chatLineCaps.h"
#include "qHTMLNodes.h"

namespace lobbyClientNS {

namespace {

// The end of the character entity at `at` ("&", letters, digits or "#",
// ";"), or just past the "&" when none begins there.
std::size_t entityEnd(std::string_view markup, std::size_t at) {
  std::size_t end = at + 1;
  while (end < markup.size() && (std::isalnum(static_cast<unsigned char>(markup[end])) || markup[end] == '#')) ++end;
  return end < markup.size() && markup[end] == ';' && end > at + 1 ? end + 1 : at + 1;
}

// Whether the text at `at` begins with the prefix, ignoring letter case.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && strncasecmp(text.data() + at, prefix.data(), prefix.size()) == 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A tag's attributes, read loosely: names, optional values (quoted or not).
// Only the one that matters to the caller is returned.
std::string_view attributeValue(std::string_view body, std::string_view wanted) {
  std::size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && (isBlank(body[i]) || body[i] == '/')) ++i;
    std::size_t nameStart = i;
    while (i < body.size() && !isBlank(body[i]) && body[i] != '=') ++i;
    std::string_view name = body.substr(nameStart, i - nameStart);
    while (i < body.size() && isBlank(body[i])) ++i;
    std::string_view value;
    if (i < body.size() && body[i] == '=') {
      ++i;
      while (i < body.size() && isBlank(body[i])) ++i;
      if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
        char quote = body[i++];
        std::size_t end = body.find(quote, i);
        if (end == std::string_view::npos) end = body.size();
        value = body.substr(i, end - i);
        i = end + 1;
      } else {
        std::size_t valueStart = i;
        while (i < body.size() && !isBlank(body[i])) ++i;
        value = body.substr(valueStart, i - valueStart);
      }
    }
    if (name.size() == wanted.size() && strncasecmp(name.data(), wanted.data(), wanted.size()) == 0) return value;
    if (name.empty() && i == nameStart) ++i;
  }
  return {};
}

// "#RRGGBB", or a colour name of letters only.
bool isSafeColour(std::string_view value) {
  if (value.size() == 7 && value[0] == '#') {
    for (char c : value.substr(1))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }
  if (value.empty() || value.size() > 20) return false;
  for (char c : value)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// A web address (http or https) of plain URL characters: no quotes, no
// blanks, no angle brackets, no scripts and no file paths.
bool isSafeLink(std::string_view value) {
  std::size_t scheme = startsWithNoCase(value, 0, "http://") ? 7 : startsWithNoCase(value, 0, "https://") ? 8 : 0;
  if (scheme == 0 || value.size() == scheme || value.size() > 512) return false;
  for (char c : value)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("-._~:/?#@!$&+,;=%").find(c) == std::string_view::npos)
      return false;
  return true;
}

// The tag rebuilt from what it may keep.
std::string rebuiltTag(std::string_view name, std::string_view attribute, std::string_view value, bool keep) {
  std::string tag = "<";
  tag += name;
  if (keep) {
    tag += ' ';
    tag += attribute;
    tag += "=\"";
    tag += value;
    tag += '"';
  }
  return tag + ">";
}

using chatCaps::tagKind;

// The tags that may stay open, innermost last; every one is closed, in
// order, before the line ends.
std::string_view closingTag(tagKind kind) {
  constexpr std::string_view closings[] = {"</b>", "</i>", "</font>", "</a>"};
  return closings[static_cast<int>(kind)];
}

// A closing tag passes only while its kind is open; the tags opened inside
// it are closed first, so the markup always nests.
bool closeTag(std::vector<tagKind>& open, tagKind kind, std::string& out) {
  auto found = std::find(open.rbegin(), open.rend(), kind);
  if (found == open.rend()) return false;
  std::size_t keep = open.size() - 1 - (found - open.rbegin());
  while (open.size() > keep) {
    out += closingTag(open.back());
    open.pop_back();
  }
  return true;
}

}  // namespace

std::string sanitiseChatText(std::string_view typed) {
  std::string_view text = chatCaps::cutAtCharacter(typed, chatCaps::kLineBytes);
  std::string out;
  out.reserve(text.size() + 16);
  std::vector<tagKind> open;
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '>') {
      if (at + 2 < text.size() && text[at + 1] == ':' && (text[at + 2] == 'o' || text[at + 2] == 'O')) {
        out += ">:o";
        at += 3;
      } else {
        out += "&gt;";
        ++at;
      }
      continue;
    }
    if (c != '<') {
      out += c;
      ++at;
      continue;
    }
    std::size_t after = at + 1;
    if (startsWithNoCase(text, after, "html") || startsWithNoCase(text, after, "body") ||
        startsWithNoCase(text, after, "/html") || startsWithNoCase(text, after, "/body")) {
      std::size_t end = text.find('>', after);
      at = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    // Past the deepest nesting allowed an opening tag is shown as text.
    bool mayOpen = open.size() < std::size_t(chatCaps::kMarkupDepth);
    bool done = false;
    for (chatCaps::simpleTag const& tag : chatCaps::kSimpleTags) {
      if (!startsWithNoCase(text, after, tag.text)) continue;
      if (tag.opens && !mayOpen) break;
      if (tag.opens) {
        out += '<';
        out += text.substr(after, tag.text.size());
        open.push_back(tag.kind);
      } else if (!closeTag(open, tag.kind, out)) {
        break;
      }
      at = after + tag.text.size();
      done = true;
      break;
    }
    if (done) continue;
    // A font or link tag counts only when it ends before the next '<' and
    // before the line does; it keeps only a safe colour or address.
    bool font = startsWithNoCase(text, after, "font"), link = startsWithNoCase(text, after, "a href");
    std::size_t end = text.find_first_of("<>", after);
    // Links do not nest: one inside another would end the outer one early.
    if (link && std::find(open.begin(), open.end(), tagKind::a) != open.end()) link = false;
    if ((font || link) && mayOpen && end != std::string_view::npos && text[end] == '>') {
      std::size_t name = font ? 4 : 1;
      std::string_view body = text.substr(after + name, end - after - name);
      std::string_view attribute = font ? "color" : "href";
      std::string_view value = attributeValue(body, attribute);
      out += rebuiltTag(font ? "font" : "a", attribute, value, font ? isSafeColour(value) : isSafeLink(value));
      open.push_back(font ? tagKind::font : tagKind::a);
      at = end + 1;
      continue;
    }
    out += "&lt;";
    ++at;
  }
  while (!open.empty()) {
    out += closingTag(open.back());
    open.pop_back();
  }
  return out;
}

std::string withEmoticonPictures(std::string_view markup) {
  std::string out;
  out.reserve(markup.size() + 32);
  std::size_t at = 0;
  while (at < markup.size()) {
    char c = markup[at];
    // Tags and character entities are passed whole: an emoticon is never
    // looked for inside them.
    if (c == '<') {
      std::size_t end = markup.find('>', at);
      end = end == std::string_view::npos ? markup.size() : end + 1;
      out += markup.substr(at, end - at);
      at = end;
      continue;
    }
    if (c == '&') {
      std::size_t end = entityEnd(markup, at);
      if (end > at + 1) {
        out += markup.substr(at, end - at);
        at = end;
        continue;
      }
    }
    emoticon const* found = nullptr;
    for (emoticon const& e : kEmoticons)
      if (markup.compare(at, e.text.size(), e.text) == 0) {
        found = &e;
        break;
      }
    if (!found) {
      out += c;
      ++at;
      continue;
    }
    out += "<img src=\"smiley" + std::to_string(found->picture) + "\">";
    at += found->text.size();
  }
  return out;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

namespace {

// The most characters a line shows without a blank. The pane never splits
// a word, so one longer than the pane is wide would widen the whole page,
// and every line after it would cost as much to draw as the widened page.
constexpr std::size_t kLongestRun = 32;

// The framework's text is Latin-1, one byte to a character and a glyph.
// Bytes 0x80 to 0x9F stand for no character there: the fonts draw three of
// them as signs of the framework's own (one of them the word "Ctrl") and
// the others as nothing. A chat line shows each as '?', as the framework
// shows a character it has no byte for.
bool isControlByte(char c) { return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F; }

// The markup as the pane draws it: each control byte shown as '?', and a
// blank put into every run of more than kLongestRun visible characters, so
// that the pane can break it. Tags are passed whole (a picture counts as
// one character), an entity the pane knows counts as the one character it
// draws, and every other byte as one: an "&" the pane does not take for an
// entity is drawn as written, and so is the name after it; a UTF-8
// sequence, well-formed or not, is as many characters as it has bytes.
std::string asDrawn(std::string_view markup) {
  std::string out;
  out.reserve(markup.size() + markup.size() / kLongestRun);
  std::size_t run = 0;  // visible characters since the last blank
  for (std::size_t at = 0; at < markup.size();) {
    char c = markup[at];
    std::size_t end = at + 1;
    if (c == '<') end = std::min(markup.find('>', at), markup.size() - 1) + 1;
    if (c == '&') end = at + std::max<std::size_t>(1, qSh::QHTMLTextNode::EntityAt(markup, at).length);
    std::string_view piece = isControlByte(c) ? "?" : markup.substr(at, end - at);
    bool counts = !isBlank(c) && (c != '<' || startsWithNoCase(piece, 1, "img"));
    if (counts && run == kLongestRun) {
      out += ' ';
      run = 0;
    }
    out += piece;
    run = isBlank(c) ? 0 : run + (counts ? 1 : 0);
    at = end;
  }
  return out;
}

std::string colourTag(uint32_t colour) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "<FONT COLOR=\"#%06X\">", colour & 0xFFFFFFu);
  return tag;
}

}  // namespace

std::string chatLineMarkup(std::string_view sender, std::string_view text, uint32_t colour) {
  std::string line;
  // A sender's name is a player's choice too: it is shown as text.
  if (!sender.empty()) line = colourTag(colour ? colour : 0x0000FF) + escapeHtml(sender) + ": </FONT>";
  std::string message = colour ? colourTag(colour) + std::string(text) + "</FONT>" : std::string(text);
  message += "<resetText>";
  return asDrawn(line + withEmoticonPictures(message)) + "<br>";
}

}  // namespace lobbyClientNS

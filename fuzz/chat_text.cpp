// Arbitrary bytes as a chat line from another player. What the pane is
// given must parse with the framework's HTML parser into the chat's own
// elements only, and its tags must nest and all be closed by the line's
// end, so that nothing a player types reaches into the markup after it.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "chatText.h"
#include "qHTMLNode.h"

namespace {

bool allowed(std::string_view name) {
  for (char const* tag : {"b", "i", "font", "a", "img", "br", "resettext"})
    if (name == tag) return true;
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// Walks the markup's tags: each opening tag of a container is closed, in
// order, before the end; pictures, breaks and the style reset stand alone.
void checkNesting(std::string const& markup) {
  std::vector<std::string> open;
  std::size_t at = 0;
  while ((at = markup.find('<', at)) != std::string::npos) {
    std::size_t end = markup.find('>', at);
    if (end == std::string::npos) std::abort();
    std::string tag = markup.substr(at + 1, end - at - 1);
    if (tag.find('<') != std::string::npos) std::abort();
    bool closing = !tag.empty() && tag[0] == '/';
    std::string name = lower(tag.substr(closing, tag.find_first_of(" \t\n", closing) - closing));
    if (!allowed(name)) std::abort();
    if (closing) {
      if (open.empty() || open.back() != name) std::abort();
      open.pop_back();
    } else if (name != "img" && name != "br" && name != "resettext") {
      open.push_back(name);
    }
    at = end + 1;
  }
  if (!open.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 4096) return 0;
  std::string typed(reinterpret_cast<char const*>(data), size);
  // The codec's texts end at their first NUL.
  typed = typed.c_str();
  std::string markup = lobbyClientNS::chatLineMarkup("ann", lobbyClientNS::sanitiseChatText(typed), 0xFF0000);
  checkNesting(markup);
  std::list<qSh::QHTMLNode*> nodes;
  qSh::QHTMLParse parser;
  if (!qSh::parseHTML(nodes, parser, markup.c_str(), false)) std::abort();
  // The parser may add nodes of its own (a link's style), never elements
  // that the chat's tags do not make.
  if (!nodes.empty())
    qSh::QHTMLNode::ForEachNode(nodes.front(), [](qSh::QHTMLNode* n) {
      std::string name = lower(n->TagName());
      for (char const* foreign : {"script", "style", "iframe", "object", "embed", "form", "input", "table", "p", "div",
                                  "meta", "link", "body", "html", "title", "pre"})
        if (name == foreign) std::abort();
    });
  qSh::DisposeHTML(nodes);
  return 0;
}

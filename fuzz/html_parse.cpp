// Arbitrary text as HTML markup, parsed both with and without adopting at
// the end: the parse must succeed or fail cleanly, and every tree it makes
// must stay within the depth bound.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "qHTMLNode.h"

namespace {

int depthOf(qSh::QHTMLNode* first) {
  int deepest = 0;
  std::vector<std::pair<qSh::QHTMLNode*, int>> pending{{first, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    for (; node; node = node->Next()) {
      deepest = std::max(deepest, depth);
      if (node->FirstChild()) pending.push_back({node->FirstChild(), depth + 1});
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<char const*>(data), size);
  text = text.c_str();  // the parser reads up to the first NUL
  for (bool adopt : {true, false}) {
    std::list<qSh::QHTMLNode*> nodes;
    qSh::QHTMLParse parser;
    if (!qSh::parseHTML(nodes, parser, text.c_str(), adopt)) continue;
    if (!nodes.empty() && depthOf(nodes.front()) > qSh::QHTMLNode::kMaxDepth) __builtin_trap();
    qSh::DisposeHTML(nodes);
  }
  return 0;
}

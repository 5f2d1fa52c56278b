// The standard theme's HTML text: a text control whose text is an HTML page
// (the theme's rule, isHTML) has it parsed, laid out for its text area and
// drawn scrolled, with the selection over it. The HTML edit control keeps
// a drawn page of its own and lays itself out.

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "qBitmap.h"
#include "qEnhEditCtl2.h"
#include "qHTMLDrawState.h"
#include "qHTMLNode.h"
#include "qHTMLPage.h"
#include "qTheme.h"

namespace qSh {

void qStdTheme::layoutTextDispText(qEnhEditCtl* ctl, qSize<short> const& textSize) {
  // The HTML edit control keeps its page parsed as its text grows: a long
  // chat is not parsed again for every layout.
  auto* edit = dynamic_cast<qEnhEditCtl2*>(ctl);
  if (!edit || !edit->PageMatchesText()) {
    std::string text = ctl->getText();
    ctl->DisposeHTML();
    if (!isHTML(ctl, text.c_str())) {
      ctl->CalculateLines();
      return;
    }
    auto nodes = std::make_unique<std::list<QHTMLNode*>>();
    QHTMLParse parser;
    if (!parseHTML(*nodes, parser, text.c_str(), true)) {
      ctl->CalculateLines();
      return;
    }
    ctl->SetHTML(nodes.release());
  }
  std::vector<int32_t> lines;
  layoutTextCalculateHTML(ctl, ctl->textArea(), lines);
  ctl->internalSetLines(std::move(lines), textSize.width(), textSize.height());
}

void qStdTheme::layoutTextCalculateHTML(qEnhEditCtl* ctl, qRect<short> const& area, std::vector<int32_t>& lines) {
  // Lines run to the text area's width at least.
  int width = std::min<int>(area.width(), ctl->getSize().width() - 10);
  if (auto* edit = dynamic_cast<qEnhEditCtl2*>(ctl)) {
    edit->CalculateHTML(width, area, lines);
    return;
  }
  QHTMLNode* first = ctl->getHTML()->empty() ? nullptr : ctl->getHTML()->front();
  QHTMLDrawState state(area.width(), &ctl->HTMLFonts());
  state.SetWidth(width);
  state.SetControl(ctl);
  state.SetSuitCase(ctl->GetHTMLSuitCase());
  QHTMLPage::LayoutNodes(first, state);
  std::vector<HTMLLinkRec const*> links;
  QHTMLNode::CollectLinks(first, links);
  ctl->internalSetLinks(std::move(links));
  lines.insert(lines.begin(), state.DetermineWidth());
  lines.insert(lines.begin(), state.GetY());
}

void qStdTheme::renderTDisplayHTMLText(qEnhEditCtl* ctl, qBitmap& target, qRect<short> const& area) {
  if (auto* edit = dynamic_cast<qEnhEditCtl2*>(ctl)) {
    edit->RenderHTML(target, area);
    return;
  }
  if (ctl->getHTML()->empty()) return;
  QHTMLNode* first = ctl->getHTML()->front();
  qPoint<int> origin(area.left() - ctl->internalGetFirstCol(), area.top() - ctl->internalGetFirstRow());
  QHTMLDrawState state(&target, &ctl->HTMLFonts());
  state.SetControl(ctl);
  state.SetSuitCase(ctl->GetHTMLSuitCase());
  QHTMLNode::RenderChain(first, state, origin);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ctl->getSelect(x1, y1, x2, y2);
  if (x1 == x2 && y1 == y2) return;
  QHTMLDrawState measure(area.width(), &ctl->HTMLFonts());
  measure.SetSuitCase(ctl->GetHTMLSuitCase());
  QHTMLPage::Selection selection = QHTMLPage::SelectNodes(first, measure, x1, y1, x2, y2, ctl->ShouldCopyHTML());
  QHTMLPage::FillSelection(target, selection.areas, origin, area);
  if (ctl->ShouldCopyHTML()) ctl->SetSelectedHTMLText(selection.text);
}

}  // namespace qSh

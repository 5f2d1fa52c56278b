/*
 * Lets the base control apply the key, then checks the markup depth of the result; text nested too
 * deep is put back together with its selection.
 */
#include "messageLine.h"

#include <string>

#include "chatLineCaps.h"
#include "qApp.h"

namespace lobbyClientNS {

bool messageLineCtl::handleKbd(qSh::qKbdEvent const& event) {
  // Copied, as the key may change the control's own text.
  std::string before = getText() ? getText() : "";
  int start = 0, length = 0;
  getSelect(start, length);
  bool handled = qEditCtl::handleKbd(event);
  if (chatCaps::markupDepth(getText() ? getText() : "") <= chatCaps::kMarkupDepth) return handled;
  setText(before.c_str());
  setSelect(start, length);
  if (qSh::qApp::app) qSh::qApp::app->beep();
  return true;
}

}  // namespace lobbyClientNS

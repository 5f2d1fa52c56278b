#pragma once
// The lobby's message lines, where the player types chat. A line keeps to
// the chat line caps (chatLineCaps.h) as it is typed: its text limit of 128
// characters keeps it far below the length cap, and a key or a paste that
// would nest its markup deeper than the panes show is refused.

#include "qEditCtl.h"

namespace lobbyClientNS {

class messageLineCtl : public qSh::qEditCtl {
 public:
  using qEditCtl::qEditCtl;
  bool handleKbd(qSh::qKbdEvent const& event) override;
};

}  // namespace lobbyClientNS

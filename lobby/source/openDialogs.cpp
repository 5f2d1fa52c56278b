/*
 * Closes the registered dialogs and the system message, calling forgetOwner on each before
 * deleting it.
 */
#include "openDialogs.h"

#include <utility>

#include "lobbyDialogs.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

openDialogs::~openDialogs() {
  closeSystemMessage();
  closeAll();
}

void openDialogs::closeAll() {
  std::vector<lobbyDlg*> open;
  // The loop runs over a private list, so a change to dialogs_ during a delete can't disturb it.
  open.swap(dialogs_);
  for (lobbyDlg* dialog : open) {
    dialog->forgetOwner();
    delete dialog;
  }
}

void openDialogs::showSystemMessage(bool registering, systemMessage* message) {
  if (!registering) {
    // A message that was already replaced doesn't clear its successor's entry.
    if (systemMessage_ == message) systemMessage_ = nullptr;
    return;
  }
  systemMessage* older = std::exchange(systemMessage_, message);
  if (older && older != message) {
    older->forgetOwner();
    delete older;
  }
}

void openDialogs::closeSystemMessage() {
  if (systemMessage* open = std::exchange(systemMessage_, nullptr)) {
    open->forgetOwner();
    delete open;
  }
}

}  // namespace lobbyClientNS

#pragma once
// The lobby dialogs open for one lobby connection object: each registers
// itself when made and unregisters when deleted; what is still open when
// the object ends is closed with it. Beside them the one open system
// message. Every event of these dialogs counts as the player's activity.

#include <functional>
#include <utility>
#include <vector>

namespace lobbyClientNS {

class lobbyDlg;
class systemMessage;

class openDialogs {
 public:
  explicit openDialogs(std::function<void()> noteActivity) : noteActivity_(std::move(noteActivity)) {}
  ~openDialogs();
  openDialogs(openDialogs const&) = delete;
  openDialogs& operator=(openDialogs const&) = delete;

  // The player did something in one of the dialogs.
  void noteActivity() const { noteActivity_(); }

  void add(lobbyDlg* dialog) { dialogs_.push_back(dialog); }
  void remove(lobbyDlg* dialog) { std::erase(dialogs_, dialog); }
  // Closes every dialog, each told first that its owner is going.
  void closeAll();
  std::vector<lobbyDlg*> const& all() const { return dialogs_; }

  // Registering a system message closes the one open before it.
  void showSystemMessage(bool registering, systemMessage* message);
  bool systemMessageOpen() const { return systemMessage_ != nullptr; }
  void closeSystemMessage();

  // The open dialog of that class, or null.
  template <typename Dialog>
  Dialog* find() const {
    for (lobbyDlg* d : dialogs_)
      if (auto* found = dynamic_cast<Dialog*>(d)) return found;
    return nullptr;
  }
  // Closes the open dialog of that class, if any.
  template <typename Dialog>
  void close() {
    delete find<Dialog>();
  }

 private:
  std::function<void()> noteActivity_;
  std::vector<lobbyDlg*> dialogs_;
  systemMessage* systemMessage_ = nullptr;
};

}  // namespace lobbyClientNS

#pragma once
// Play with other people: the chat pane docked at the display's right edge
// (online play only) and the top-ten standings list. The session hands
// them the server's chat, group and standings messages; the texts in them
// come from other players and are shown as plain text, never formatted.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qDialog.h"

struct GameTopTen;

namespace qSh {
class qSuitCase;
}

namespace reelfaceNS {

class slotsChatDialog : public qSh::qDialog2 {
 public:
  explicit slotsChatDialog(qSh::qSuitCase& suitcase);
  ~slotsChatDialog() override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;
  bool validateResize(qSh::qSize<short> const& size) override;
  // Docks the pane at the display's right edge, its text area width wide.
  void layOut(int width);
  // The input line goes out as a chat line when it holds 1 to 255 characters.
  void sendInput();

 private:
  int frameWidth() const;
  // Measured once from the definition.
  int textBottomMargin_ = 0, textRightMargin_ = 0, inputBottomDistance_ = 0, inputRightMargin_ = 0,
      inputHeight_ = 0;
};

class slotsTopTenDialog : public qSh::qDialog2 {
 public:
  explicit slotsTopTenDialog(qSh::qSuitCase& suitcase);
  ~slotsTopTenDialog() override;
  bool handleCtlEvent(qSh::qCtl*, int) override { return false; }
  bool handleKbd(qSh::qKbdEvent const& event) override;
};

// The chat pane's operations; each does nothing without a pane unless said.
// Shows the pane (making it at the first show) or hides it; online only.
void showChatPane(bool show);
// Whether the pane exists and shows, and its frame's width then (0 when not):
// the machine screen stands in the rest of the display.
bool isChatVisible();
int visibleChatWidth();
void appendChatLine(std::string const& text, bool newline);
// "<winner> hit Jackpot!" in the pane: another player won this machine's jackpot.
void announceJackpotHit(char const* winner);
void addChatPerson(char const* name);
// Adds a group entry; null removes every entry that is not a group's.
void addChatGroup(char const* text);
void removeChatPerson(char const* name);
// The pane's title becomes "Chat - <group>".
void setChatTitle(char const* group);

// The standings the top-ten list shows, kept for the whole session.
struct StandingEntry {
  std::string userName;
  uint16_t round = 0;
  uint16_t second = 0;
  int32_t credit = 0;
  uint32_t rank = 0;
  bool flag = false;
};
class Standings {
 public:
  using Key = std::pair<uint16_t, std::string>;  // by round, then name
  void update(GameTopTen const& message);
  void clear();
  // The first entry of the name in map order, or null.
  StandingEntry const* findByName(std::string const& name) const;
  StandingEntry const* find(uint16_t round, std::string const& name) const;
  // The entries of a rank (0 to 9) in the order they reached it.
  std::vector<StandingEntry*> const& rank(int r) const { return ranks_[size_t(r)]; }

 private:
  void moveToRank(StandingEntry* entry, uint32_t rank);
  std::map<Key, StandingEntry> entries_;
  std::array<std::vector<StandingEntry*>, 10> ranks_;
};
Standings& standings();

// Message 703: the standings are updated and the top-ten list shows them,
// opening only when no other client dialog is open.
void refreshTopTen(GameTopTen const& message);

// The chat and group messages of the session (8002, 8005-8008, 8010, 8011,
// 8013-8015); true when the id was one of them.
bool handleChatMessage(int id, void* record);

}  // namespace reelfaceNS

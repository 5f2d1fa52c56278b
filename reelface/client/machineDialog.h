#pragma once
// The machine dialog: the player picks a machine from the list (with
// favourite marks, type-ahead and double-click), the coin value, the coins
// to bring to the machine and, playing alone, the bankroll; PLAY checks
// them, tells the server the changed player state and asks for the
// machine. Its failures are message boxes and the dialog stays open.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "clientState.h"
#include "qDialog.h"
#include "qList.h"
#include "qTimer.h"

namespace qSh {
class qAnimStream2;
class qBitmap;
class qSprite;
class qSuitCase;
}  // namespace qSh

namespace reelfaceNS {

class CMachineDlg;

// Money as the bankroll field shows it: cents in two halves, the high
// half counting whole billions of cents.
struct MoneyHalves {
  uint32_t low = 0, high = 0;
  bool operator==(MoneyHalves const&) const = default;
};

// The characters the bankroll field keeps of a typed text: a leading "$",
// digits, "," and "." (the first 120 characters considered).
std::string filterBankrollText(std::string_view text);
MoneyHalves parseBankrollText(std::string_view text);
// Positive when b is the larger amount, negative when a is, 0 when equal,
// judged by the digits alone.
int compareAmountTexts(std::string_view a, std::string_view b);

struct CoinValueRow {
  char const* label;
  uint32_t cents;
  unsigned long itemId;
  uint16_t flag;
};
inline constexpr CoinValueRow kCoinValueTable[] = {
    {"1c", 1, 1001, 0x400},    {"5c", 5, 1005, 0x1},      {"25c", 25, 1025, 0x2},     {"50c", 50, 1050, 0x200},
    {"$1", 100, 1100, 0x4},    {"$5", 500, 1500, 0x8},    {"$10", 1000, 1501, 0x800}, {"$20", 2000, 1502, 0x1000},
    {"$50", 5000, 1503, 0x2000}, {"$100", 10000, 1504, 0x4000},
};

// The machine list: catalogue rows by title, a favourite mark in the left
// column (a click there toggles it), letters jump, double-click plays.
class CMachineListbox : public qSh::qListCtl {
 public:
  explicit CMachineListbox(CMachineDlg& dialog);
  ~CMachineListbox() override;

  bool renderItem(qSh::qBitmap& target, qSh::qRect<short> const& row, qSh::qLItem* item, bool focusMark) override;
  bool calcItemSize(qSh::qLItem* item, qSh::qSize<short>& size) override;
  bool handleMouse(qSh::qMouseEvent const& event) override;
  bool handleKbd(qSh::qKbdEvent const& event) override;
  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;

  // The catalogue row of the selected item, or null.
  CatalogRow* selectedRow() const;
  // Lists the machines by family (catalogue group), each family under a
  // heading row, the families in the order the catalogue first names them.
  // Selects the machine at `position` (the loaded machine's, or the first,
  // when negative).
  void fill(int position = -1);
  void toggleFavourite();

 private:
  bool isHeading(int pos) const;
  // The machine row nearest pos, stepping over headings in the direction
  // of step first.
  int machinePosition(int pos, int step) const;
  void selectPosition(int pos, int step = 1);
  void startClickTimer();

  CMachineDlg& dialog_;
  bool steppedOffHeading_ = false;
  int clickState_ = 0;
  // Whether the press that began the click's second half came marked as a
  // double click by the platform.
  bool secondPressMarked_ = false;
  unsigned long rememberedId_ = 0;
  uint32_t clickDue_ = 0;
  std::unique_ptr<qSh::qSuitCase> pictures_;
  qSh::qBitmap* selectedWide_ = nullptr;
  qSh::qBitmap* selectedNarrow_ = nullptr;
  qSh::qBitmap* markOn_ = nullptr;
  qSh::qBitmap* markOff_ = nullptr;
};

class MachineArtTimer : public qSh::qTimer {
 public:
  MachineArtTimer(CMachineDlg& dialog, uint32_t period, int segment);
  void timerPopped(uint32_t now) override;

 private:
  CMachineDlg& dialog_;
  int segment_;
};

class CMachineDlg : public qSh::qDialog2 {
 public:
  CMachineDlg(qSh::qSuitCase& suitcase, bool favourites);
  ~CMachineDlg() override;

  bool handleCtlEvent(qSh::qCtl* ctl, int event) override;

  CMachineListbox* list() const { return list_; }
  // Tells the dialog that the selection changed.
  void selectionChanged();
  void updateFavouriteButtons();
  void playMachine();
  int artShown() const { return artShown_; }
  // The machine whose own art the preview screen shows (0: none).
  uint32_t pictureMachine() const { return pictureMachine_; }

 private:
  friend class MachineArtTimer;
  uint32_t coinValue() const;
  void adjustCoinsIn();
  void clampCoinsIn();
  void fillCoinValues(uint16_t denominations);
  void showArt(int art);
  // The machine's own art in the preview screen; false when none is installed.
  bool showMachinePicture(CatalogRow const* row);
  void setBankrollText(std::string const& text);
  MoneyHalves fieldBankroll() const;
  void invalidCredits(int32_t entered, MoneyHalves const& bankroll, uint32_t coin);

  bool adjusting_ = false;
  PlayerState snapshot_;
  uint32_t snapCoinValue_ = 0, snapCredits_ = 0;
  MoneyHalves snapBankroll_;
  std::string bankrollText_;
  uint16_t denominations_ = 0;
  MachineArtTimer* artTimer_ = nullptr;
  qSh::qAnimStream2* preview_ = nullptr;
  qSh::qSprite* machinePicture_ = nullptr;  // the chosen machine's own art, when installed
  uint32_t pictureMachine_ = 0;
  int artShown_ = -1;
  bool machineChanged_ = false;
  CMachineListbox* list_ = nullptr;
  std::unique_ptr<qSh::qSuitCase> statics_;
};

// Opens the machine dialog from archive 54 (one at a time).
void openMachineDialog(bool favourites);

}  // namespace reelfaceNS

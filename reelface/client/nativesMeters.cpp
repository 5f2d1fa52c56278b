/*
 * Carries out a script's requests about money, pay lines, text and number meters on the machine
 * screen. Credits, coin value, bankroll and line wins live in the machine variables; natives read
 * and change them there, and then refresh the meters, pay lines or message box that show them.
 * Screen objects are found by id at each call and cast to the type needed, so an id of the wrong
 * type is usually ignored. Arrays and strings come through checked reads, and a native stops when
 * such a read fails. The jackpot line and display settings outlast a call until resetMoneyNatives
 * clears them.
 */
#include "nativesMeters.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "bigAmt.h"
#include "clientDialogs.h"
#include "clientFormat.h"
#include "clientState.h"
#include "machineScreen.h"
#include "messageDialogs.h"
#include "navigation.h"
#include "nativeArgs.h"
#include "numSprite.h"
#include "payLines.h"
#include "progressiveBar.h"
#include "qBitmap.h"
#include "qError.h"
#include "qSuitCase.h"
#include "qTimer.h"
#include "screenClient.h"
#include "scriptRuntime.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "slotSprite.h"
#include "textSprite.h"

namespace reelfaceNS {

namespace {

// The highest count left alone: 99999 stays, 100000 is replaced by kCreditsAfterCeiling.
constexpr uint32_t kCreditCeiling = 99999;
constexpr uint32_t kCreditsAfterCeiling = 400;
// Together with the three leading words this limits stepCoinValue to reading 3 + 2 * 25 = 53
// words.
constexpr uint32_t kMaxCoinPairs = 25;
constexpr uint16_t kHideDenomination = 0x100;
// Divides the lines inside a text sprite's format; formattedText picks one of them.
constexpr char kLineSeparator = 0x1A;
constexpr int kCellRows = 3, kRecordReels = 5;
constexpr unsigned long kPaymentControl = 4;  // the payment box's button

// State of this family that machine set-up puts back.
struct MoneyState {
  int jackpotLine = 0;  // 1-based; 0 none
};
MoneyState& money() {
  static MoneyState state;
  return state;
}

MachineVariables& vars() { return clientModule().vars; }

// The clamp keeps loops and indexes over the lines inside arrays of kMaxPayLines entries, whatever
// the variable holds.
int payLineCount() { return std::clamp(vars().getSigned(mvPayLineCount), 0, kMaxPayLines); }
int32_t lineWin(int line) { return vars().getSigned(mvLineWins + 4 * uint32_t(line)); }

// Null when the id names no object or one that is not a number meter; the natives then leave the
// screen alone.
CNumSprite* meter(ScriptRuntime& runtime, uint32_t word = 1) {
  return dynamic_cast<CNumSprite*>(findSlotSprite(int16_t(arg(runtime, word))));
}
CProgressiveBar* progressiveBar(ScriptRuntime& runtime) {
  return dynamic_cast<CProgressiveBar*>(findSlotSprite(int16_t(arg(runtime, 1))));
}

// The message box with a title and up to three lines; without its archive
// the lines stay in the client's log.
void tellPlayer(std::string const& title, std::initializer_list<std::string> lines) {
  std::vector<std::string> text(lines);
  // Pads the list to three entries, since all three are read below even when the caller gave one
  // line.
  text.resize(3);
  try {
    showMessageBox(title.c_str(), text[0].c_str(), text[1].c_str(), text[2].c_str());
  } catch (qSh::qError const&) {
    clientLog("message box missing: " + title + ": " + text[0] + " " + text[1] + " " + text[2]);
  }
}

// The credit ceiling: a machine never shows more than 99999 credits.
void creditCeiling() {
  // The comparison is unsigned, so a count below zero reads as a very large one and is reset as
  // well.
  if (vars().get(mvCredits) <= kCreditCeiling) return;
  vars().set(mvCredits, kCreditsAfterCeiling);
  sendPlayerState(psHasValues | psCredits);
  tellPlayer("Maximum Credits",
             {"This machine has paid out its maximum credits.",
              safeFormat("The coins in the machine have been reset to %u%s",
                         {kCreditsAfterCeiling, FormatValue::clientText(kCreditsAfterCeiling == 1 ? " credit." : " credits.")}),
              "Click Select Machine to change coins in to another value"});
}

void showLines(std::array<uint8_t, kMaxPayLines> const& flags) {
  if (PayLineState* state = payLineState()) state->showPayLines(flags.data());
}

// The words of a reference array, the array's count clamped to what the native reads.
std::optional<std::vector<int32_t>> arrayWords(ScriptRuntime& runtime, uint32_t countWord, uint32_t most, char const* native) {
  // The count is in one argument word and the reference in the next. A count of 20 with a limit of
  // 6 reads six words; a negative count reads as a huge unsigned number and is cut to the limit
  // too.
  return readScriptWords(runtime, arg(runtime, countWord + 1), std::min(arg(runtime, countWord), most), native);
}

void makeMeter(NumberMeterLayout const& layout) {
  // One object per id: a meter made again replaces the old one.
  delete findSlotSprite(layout.head.elementId);
  // The pointer is not kept here, because later natives look the meter up by its id.
  new CNumSprite(layout);
}

}  // namespace

// Puts back the state that outlasts a single call, so that one machine's jackpot line, line
// settings and zero display do not carry over to the next.
void resetMoneyNatives() {
  money() = MoneyState{};
  payLineDisplay() = PayLineDisplay{};
  CNumSprite::showZero() = false;
}

namespace meterNatives {

// Credits and coin value --------------------------------------------------------------

void addCredits(ScriptRuntime& runtime) {
  int32_t credits = sarg(runtime, 1);
  // The addition wraps in 32 bits, which makes negative amounts work: 10 plus -3 stored as
  // unsigned gives 7.
  vars().set(mvCredits, vars().get(mvCredits) + uint32_t(credits));
  try {
    qSh::bigAmt bankroll(vars().getSigned(mvBankrollLow), vars().getSigned(mvBankrollHigh));
    // The bankroll changes by coin value times credits, multiplied in 64 bits: 4 credits at a coin
    // value of 25 add 100. The two halves are stored only after the sum succeeded, so they stay a
    // matching pair.
    bankroll += int64_t(vars().getSigned(mvCoinValue)) * credits;
    vars().set(mvBankrollLow, uint32_t(bankroll.getLow()));
    vars().set(mvBankrollHigh, uint32_t(bankroll.getHigh()));
  } catch (qSh::qError const&) {
    runtime.trace("Client native 16: the bankroll would leave its range; it stays as it was");
  }
  // The result is the new credit count, returned even when the bankroll could not change.
  runtime.setResult(vars().get(mvCredits));
  refreshNavBankroll();
}

void refreshBankroll(ScriptRuntime&) { refreshNavBankroll(); }

void checkMaximumCredits(ScriptRuntime&) { creditCeiling(); }

// Moves the machine to the next coin value in the script's list and converts the credits to it.
// The array holds the picture archive, the button's id and the credit meter's id, followed by
// pairs of coin value and picture.
void stepCoinValue(ScriptRuntime& runtime) {
  uint32_t count = std::min(arg(runtime, 1), 3 + 2 * kMaxCoinPairs);
  std::optional<std::vector<int32_t>> words = readScriptWords(runtime, arg(runtime, 2), count, "61");
  if (!words || count < 5) return;
  std::vector<int32_t> const& w = *words;
  // Five words make one pair, the least that is accepted. A leftover word is ignored, so 8 words
  // give 2 pairs.
  size_t pairs = (count - 3) / 2;
  auto coinValue = [&](size_t i) { return w[3 + 2 * i]; };
  auto picture = [&](size_t i) { return w[4 + 2 * i]; };
  int64_t current = vars().getSigned(mvCoinValue), credits = vars().getSigned(mvCredits);
  // The search starts from the first pair when the current coin value is not in the list.
  size_t at = 0;
  for (size_t i = 0; i < pairs; ++i)
    if (coinValue(i) == current) at = i;
  CatalogRow const* row = currentMachineRow();
  CSlotSprite* button = findSlotSprite(int16_t(w[1]));
  if (row && (row->flags & kHideDenomination) && button) button->setVisible(false);
  // Goes round the list once, starting after the current pair and ending on it: with three pairs
  // and at 1 the order is 2, 0, 1. The first usable pair wins.
  for (size_t step = 1; step <= pairs; ++step) {
    size_t i = (at + step) % pairs;
    // A coin value of 0 or below cannot divide the credits.
    if (picture(i) == -1 || coinValue(i) <= 0) continue;
    // Whole-number division drops the rest: 10 credits at 25 become 250 / 100 = 2 at 100. Had
    // there been 3 credits, 75 / 100 would give 0 and the next pair would be tried.
    int64_t converted = credits * current / coinValue(i);
    if (converted <= 0 || converted > INT32_MAX) continue;
    // Both variables are set before the state is sent, so the message goes out with credits and
    // coin value that belong together.
    vars().set(mvCredits, uint32_t(converted));
    vars().set(mvCoinValue, uint32_t(coinValue(i)));
    sendPlayerState(psHasValues | psCoinValue | psCredits);
    if (button) button->setSource(uint16_t(w[0]), int16_t(picture(i)), nullptr, false);
    // This may lower the credits again, which is why the meter below reads the variable and not
    // the converted number.
    creditCeiling();
    if (CNumSprite* credit = dynamic_cast<CNumSprite*>(findSlotSprite(int16_t(w[2]))))
      credit->setNumber(vars().getSigned(mvCredits));
    return;
  }
}

void betIncorrect(ScriptRuntime&) { tellPlayer("Bet incorrect", {"Please adjust your bet."}); }

void bankrollPayment(ScriptRuntime& runtime) {
  // A reference to the shared slot, not a copy of the pointer, so the last step below looks at the
  // box that tellPlayer has just opened.
  CMsgDialog*& open = dialogSlots().message;
  // Word 1 of 0 only hides the box. Otherwise the old box is deleted, and word 2 decides whether a
  // new one follows: anything but 0 stops there.
  if (arg(runtime, 1) == 0) {
    if (open) open->setVisible(false);
    return;
  }
  delete open;
  if (arg(runtime, 2) != 0) return;
  tellPlayer("Bankroll updated",
             {safeFormat("Winner paid %s.", {FormatValue::clientText(formatMoney(0, arg(runtime, 4)))}),
              "Added to player bankroll."});
  // Word 3 decides whether the player can press the button yet.
  if (qSh::qCtl* ok = open ? open->getCtl(kPaymentControl) : nullptr) ok->setEnabled(arg(runtime, 3) != 0);
}

// Gives the worth of a number of coins, plus the progressive meter's present value when the
// machine has one. The meter's value is scaled by 100: 12.5 on the meter and 3 coins at 25 give
// 1250 + 75 = 1325.
void coinsInCents(ScriptRuntime& runtime) {
  int64_t coins = int64_t(vars().getSigned(mvCoinValue)) * sarg(runtime, 1);
  if (CProgressiveBar* bar = machineProgressiveMeter())
    runtime.setResult(uint32_t(int64_t(bar->currentValue(qSh::qTimer::getCurTime()) * 100 + double(coins))));
  else
    runtime.setResult(uint32_t(coins));
}

// Pay lines and wins --------------------------------------------------------------------

void lineWins(ScriptRuntime& runtime) {
  int n = payLineCount();
  // Anything above the line count is cut to the count itself, which stands for no line. So -1 asks
  // for all lines, 0 to n - 1 for a single one, and n or more clears the display.
  int32_t line = std::min(sarg(runtime, 1), n);
  CTextSprite* text = sarg(runtime, 2) > 0 ? dynamic_cast<CTextSprite*>(findSlotSprite(int16_t(arg(runtime, 2)))) : nullptr;
  if (!payLineState() || line < -1) {
    runtime.setResult(0);
    return;
  }
  std::array<uint8_t, kMaxPayLines> flags{};
  // For -1 the winning lines are shown and their sum is returned. For n the flags stay empty and
  // the sum stays 0. Both remove the text.
  if (line == -1 || line == n) {
    int64_t sum = 0;
    if (line == -1)
      for (int i = 0; i < n; ++i) {
        flags[size_t(i)] = lineWin(i) != 0;
        sum += lineWin(i);
      }
    showLines(flags);
    if (text) text->setText(nullptr);
    runtime.setResult(uint32_t(sum));
    return;
  }
  bool jackpot = money().jackpotLine == line + 1;
  flags[size_t(line)] = lineWin(line) != 0 || jackpot;
  showLines(flags);
  if (text && jackpot) text->setText(safeFormat("Payline %i wins jackpot!", {line + 1}).c_str());
  else if (text && flags[size_t(line)])
    text->setText(safeFormat("Payline %i wins %i coins", {line + 1, lineWin(line)}).c_str());
  // A jackpot line reports 1 whatever its stored win, so the script sees a win even when that
  // value is 0.
  runtime.setResult(jackpot ? 1 : uint32_t(lineWin(line)));
}

void winningLineCount(ScriptRuntime& runtime) {
  uint32_t count = 0;
  // A line that both wins and holds the jackpot counts once; a jackpot line with no win of its own
  // still counts.
  for (int i = 0; i < payLineCount(); ++i) count += lineWin(i) != 0 || money().jackpotLine == i + 1;
  runtime.setResult(count);
}

void setJackpotLine(ScriptRuntime& runtime) {
  int32_t line = sarg(runtime, 1);
  // The script counts lines from 0 and the stored value from 1, which leaves 0 for none. Passing
  // -1 or a line the machine does not have clears the jackpot.
  money().jackpotLine = line >= 0 && line < vars().getSigned(mvPayLineCount) ? line + 1 : 0;
}

void showListedLines(ScriptRuntime& runtime) {
  std::optional<std::vector<int32_t>> lines = arrayWords(runtime, 1, ScriptRuntime::kArgumentWords * 4, "65");
  if (!lines) return;
  std::array<uint8_t, kMaxPayLines> flags{};
  // Numbers outside the machine's lines are skipped, and a line listed twice is simply marked
  // again.
  for (int32_t line : *lines)
    if (line >= 0 && line < payLineCount()) flags[size_t(line)] = 1;
  showLines(flags);
}

void showOneLine(ScriptRuntime& runtime) {
  int32_t line = sarg(runtime, 1);
  // The limit is the size of the flag array, not the machine's own line count.
  if (line < 0 || line >= int32_t(kMaxPayLines)) return;
  std::array<uint8_t, kMaxPayLines> flags{};
  flags[size_t(line)] = 1;
  showLines(flags);
}

void showNoLine(ScriptRuntime&) {
  if (PayLineState* state = payLineState()) state->showPayLines(nullptr);
}

void lineCellsOff(ScriptRuntime& runtime) {
  int32_t line = sarg(runtime, 1);
  // A line above the count is ignored here, whereas lineCellsOn cuts it to the count.
  if (PayLineState* state = payLineState(); state && line >= -1 && line <= payLineCount())
    state->showLineCells(false, line, nullptr);
}

void lineCellsOn(ScriptRuntime& runtime) {
  int32_t line = std::min(sarg(runtime, 1), payLineCount());
  PayLineState* state = payLineState();
  if (!state || line < -1) return;
  std::optional<std::vector<int32_t>> words = readScriptWords(runtime, arg(runtime, 2), kRecordReels, "19");
  if (!words) return;
  int markers[kRecordReels];
  // There is one word per reel, and -1 leaves that reel unmarked; any other value marks it.
  for (int i = 0; i < kRecordReels; ++i) markers[i] = (*words)[size_t(i)] != -1;
  state->showLineCells(true, line, markers);
}

void cellGrid(ScriptRuntime& runtime) {
  PayLineState* state = payLineState();
  if (!state) return;
  std::optional<std::vector<int32_t>> rows = readScriptWords(runtime, arg(runtime, 1), kRecordReels, "20");
  if (!rows) return;
  // One marker per cell, stored reel by reel: row 1 of reel 2 is entry 2 * 3 + 1 = 7. A row
  // outside 0 to 2 leaves the whole reel unmarked.
  int markers[kRecordReels * kCellRows] = {};
  for (int reel = 0; reel < kRecordReels; ++reel)
    if (int32_t row = (*rows)[size_t(reel)]; row >= 0 && row < kCellRows) markers[reel * kCellRows + row] = 1;
  state->showCellGrid(markers);
}

void lineValues(ScriptRuntime& runtime) {
  PayLineState* state = payLineState();
  if (!state) return;
  int32_t values[kMaxPayLines] = {};
  // The first lines get the same value and the rest stay 0: count 3 and value 5 give 5, 5, 5, 0
  // and so on.
  int32_t count = std::clamp(sarg(runtime, 1), 0, int32_t(kMaxPayLines));
  std::fill(values, values + count, sarg(runtime, 2));
  state->showLineValues(values);
}

void payLineSettings(ScriptRuntime& runtime) {
  auto w = [&](uint32_t word) { return sarg(runtime, word); };
  // The settings are stored even when no pay lines exist yet. Existing pay lines are rebuilt to
  // take them up, keeping the kind of labels they had.
  payLineDisplay() = PayLineDisplay{w(1), w(2), w(3), w(4), w(5), w(6), w(7)};
  if (PayLineState* state = payLineState()) rebuildPayLines(state->alternativeLabels());
}

void alternativeLabels(ScriptRuntime&) { rebuildPayLines(true); }

// Text sprites -----------------------------------------------------------------------------

void formattedText(ScriptRuntime& runtime) {
  // The words are: 0 to clear the text, the sprite's id, the number of the template line counted
  // from 0, two values, and a flag for money.
  std::optional<std::vector<int32_t>> given = arrayWords(runtime, 1, 6, "72");
  if (!given) return;
  std::vector<int32_t> w = *given;
  // Words the script left out count as 0, so the indexes below are valid for a short array.
  w.resize(6, 0);
  auto* text = dynamic_cast<CTextSprite*>(findSlotSprite(int16_t(w[1])));
  if (!text) return;
  if (w[0] == 0) {
    text->setText(nullptr);
    return;
  }
  std::string_view lines = text->format();
  // Each turn cuts one line off the front, so 2 leaves the third line first. A number of 0 or
  // below takes the first line.
  for (int32_t skip = 0; skip < w[2]; ++skip) {
    size_t end = lines.find(kLineSeparator);
    if (end == std::string_view::npos) return;  // the template has fewer lines
    lines.remove_prefix(end + 1);
  }
  // This is a copy because the money case rewrites a character in it, and the sprite's own format
  // must stay as it is.
  std::string line(lines.substr(0, lines.find(kLineSeparator)));
  size_t percent = line.find('%');
  std::string result;
  if (w[5] == 0 || percent == std::string::npos) {
    result = safeFormat(line, {w[3], w[4]}, 255);
  } else {
    // A money line: its first conversion shows A as dollars and cents.
    if (percent + 1 < line.size()) line[percent + 1] = 's';
    qSh::bigAmt amount;
    std::string dollars;
    // The first character of the formatted amount is dropped. When the number cannot be parsed,
    // the text for it stays empty.
    if (qSh::bigAmt::parseString(std::to_string(w[3]).c_str(), amount)) dollars = amount.format(true).substr(1);
    result = safeFormat(line, {FormatValue::clientText(dollars), w[4]}, 255);
  }
  text->setText(result.c_str());
}

// Number meters -------------------------------------------------------------------------------

void meterNumber(ScriptRuntime& runtime) {
  if (CNumSprite* m = meter(runtime)) m->setNumber(sarg(runtime, 2));
}

void meterNumberAligned(ScriptRuntime& runtime) {
  // The second setting comes from word 4; word 3 is not read.
  if (CNumSprite* m = meter(runtime)) m->setNumber(sarg(runtime, 2), sarg(runtime, 4));
}

void meterText(ScriptRuntime& runtime) {
  CNumSprite* m = meter(runtime);
  // The meter is looked up first, so without one the string reference is not read and cannot end
  // the run.
  if (!m) return;
  if (std::optional<std::string> text = readScriptString(runtime, arg(runtime, 2), "201")) m->setText(text->c_str());
}

void meterGlyphRange(ScriptRuntime& runtime) {
  if (CNumSprite* m = meter(runtime)) m->setGlyphRange(uint8_t(arg(runtime, 2)), uint8_t(arg(runtime, 3)), uint16_t(arg(runtime, 4)));
}

void meterGlyphs(ScriptRuntime& runtime) {
  CNumSprite* m = meter(runtime);
  if (!m) return;
  std::optional<std::string> characters = readScriptString(runtime, arg(runtime, 2), "200");
  if (!characters) return;
  // One 16-bit picture index per character, wholly inside the script's memory.
  std::span<uint8_t> bytes = runtime.rtResolveRef(arg(runtime, 3));
  // Twelve characters need 24 bytes of picture indexes. The check comes before the copy because
  // the span covers only what the reference can reach in script memory.
  if (bytes.size() < characters->size() * 2) {
    runtime.rtFailRun("Client native 200: a reference outside the script's memory");
    return;
  }
  std::vector<uint16_t> pictures(characters->size());
  // Copied as bytes, since a script reference need not be aligned for 16-bit reads.
  if (!pictures.empty()) std::memcpy(pictures.data(), bytes.data(), pictures.size() * 2);
  m->setGlyphs(characters->c_str(), pictures.data());
}

void meterSeparator(ScriptRuntime& runtime) {
  // The script passes the picture in word 2 and the character in word 3, the reverse of the call's
  // order.
  if (CNumSprite* m = meter(runtime)) m->setSeparator(char(arg(runtime, 3) & 0xFF), uint16_t(arg(runtime, 2)));
}

void meterSpacing(ScriptRuntime& runtime) {
  // The low byte is taken as signed, so 0xFE moves the letters closer by 2.
  if (CNumSprite* m = meter(runtime)) m->setLetterSpacing(int8_t(arg(runtime, 2) & 0xFF));
}

void meterStripCells(ScriptRuntime& runtime) {
  // Counts below 10 are ignored, and large ones are cut to fit 16 bits: 70000 becomes 65535.
  if (CNumSprite* m = meter(runtime); m && sarg(runtime, 2) > 9) m->setStripCells(uint16_t(std::min(sarg(runtime, 2), 0xFFFF)));
}

// The setting is shared by all number meters and holds until it is set again or resetMoneyNatives
// clears it.
void showZeroMeters(ScriptRuntime& runtime) { CNumSprite::showZero() = arg(runtime, 1) != 0; }

void meterFromArray(ScriptRuntime& runtime) {
  std::optional<std::vector<int32_t>> given = arrayWords(runtime, 1, 16, "46");
  if (!given || given->size() < 8) return;
  std::vector<int32_t> const& w = *given;
  NumberMeterLayout layout{};
  layout.head = {int16_t(w[0]), int16_t(w[1]), int16_t(w[2]), int16_t(w[3]), 0, 0, 0, 0, 0, 0, stNumberMeter};
  // The two pointers step through the x, y and width, height fields of the three columns, starting
  // at the small one. Those fields must therefore stay next to each other in this order.
  int16_t* positions = &layout.head.xSmall;
  int16_t* boxes = &layout.widthSmall;
  for (size_t column = 0; column < 3; ++column) {
    // With exactly 16 words the columns read their boxes from words 4, 8 and 12. With 8 to 15
    // words all three share words 4 to 7.
    size_t from = w.size() == 16 ? 4 + 4 * column : 4;
    positions[2 * column] = int16_t(w[from]);
    positions[2 * column + 1] = int16_t(w[from + 1]);
    boxes[2 * column] = int16_t(w[from + 2]);
    boxes[2 * column + 1] = int16_t(w[from + 3]);
  }
  layout.alignment = 4;
  layout.backColor = 0xFFFFFFFF;
  makeMeter(layout);
}

void meterForText(ScriptRuntime& runtime) {
  std::optional<std::string> given = readScriptString(runtime, arg(runtime, 4), "126");
  if (!given) return;
  // One leading minus sign is dropped, so -125 is shown as 125.
  std::string text = !given->empty() && given->front() == '-' ? given->substr(1) : *given;
  // Word 3 chooses between two picture sets, one starting at 0 and the other at 11, each with
  // eleven pictures.
  int16_t digits = arg(runtime, 3) == 11 ? 11 : 0;
  int height = 0;
  for (int i = 0; i <= 10; ++i)
    if (qSh::qBitmap* picture = loadScreenPicture(41, digits + i, 0, true)) {
      // The tallest picture of the set gives the meter's height; pictures that do not load are
      // passed over.
      height = std::max<int>(height, picture->getSize().height());
      picture->release();
    }
  // Packs a picture index above a character code, so that X shows the set's eleventh picture: 10 *
  // 256 + 88 = 2648 for the first set and 21 * 256 + 88 = 5464 for the second.
  int16_t extraGlyph = int16_t(((digits + 10) << 8) | 'X');
  NumberMeterLayout layout{};
  layout.head = {41, digits, int16_t(arg(runtime, 1)), int16_t(arg(runtime, 2)), 0, 0, 0, 0, 0, 0, stNumberMeter};
  // Allows 40 for each character and limits the product before the cast: 1000 characters give
  // 32767, not a wrapped 40000.
  int16_t width = int16_t(std::min<size_t>(40 * text.size(), INT16_MAX));
  layout.widthSmall = layout.widthMiddle = layout.widthLarge = width;
  layout.heightSmall = layout.heightMiddle = layout.heightLarge = int16_t(height);
  layout.alignment = 4;
  layout.backColor = 0xFFFFFFFF;
  layout.digitCount = 1;
  layout.glyphs = &extraGlyph;
  delete findSlotSprite(layout.head.elementId);
  auto* made = new CNumSprite(layout);
  made->setText(text.c_str());
}

// Progressive meters ------------------------------------------------------------------------------

void progressiveValue(ScriptRuntime& runtime) {
  CProgressiveBar* bar = progressiveBar(runtime);
  // The value is scaled by 100 and its fraction cut off, the reverse of setProgressive, where 1250
  // becomes 12.5.
  runtime.setResult(bar ? uint32_t(int64_t(bar->currentValue(qSh::qTimer::getCurTime()) * 100)) : 0);
}

void setProgressive(ScriptRuntime& runtime) {
  if (CProgressiveBar* bar = progressiveBar(runtime)) bar->setValue(sarg(runtime, 2) / 100.0);
}

void runProgressive(ScriptRuntime& runtime) {
  CProgressiveBar* bar = progressiveBar(runtime);
  if (!bar) return;
  // Word 2 of 0 does not start the bar but has it count to 1. Otherwise it starts, and a word 3
  // other than 0 then gives it a count.
  if (arg(runtime, 2) == 0) {
    bar->countTo(1);
    return;
  }
  bar->start();
  if (arg(runtime, 3) != 0) bar->countTo(sarg(runtime, 3));
}

void progressiveRunning(ScriptRuntime& runtime) {
  CProgressiveBar* bar = progressiveBar(runtime);
  runtime.setResult(bar && bar->isRunning() ? 1 : 0);
}

void resumeProgressive(ScriptRuntime&) {
  // Works on the machine's own progressive meter, so the script passes no id.
  if (CProgressiveBar* bar = machineProgressiveMeter()) bar->resume();
}

}  // namespace meterNatives

}  // namespace reelfaceNS

#pragma once
// The credit, meter and pay-line natives: credits won and their money in the
// bankroll, the coin value stepped, the credit ceiling, wins shown on the
// pay lines with their texts, number meters and progressive meters.

#include <array>
#include <string>

#include "clientNatives.h"

namespace reelfaceNS {

// What machine set-up puts back: no jackpot line, the own pay-line labels,
// blank zero meters.
void resetMoneyNatives();

namespace meterNatives {
void addCredits(ScriptRuntime&);         // 16
void refreshBankroll(ScriptRuntime&);    // 60
void checkMaximumCredits(ScriptRuntime&);// 59
void stepCoinValue(ScriptRuntime&);      // 61
void betIncorrect(ScriptRuntime&);       // 64
void bankrollPayment(ScriptRuntime&);    // 70
void coinsInCents(ScriptRuntime&);       // 76
void lineWins(ScriptRuntime&);           // 17
void winningLineCount(ScriptRuntime&);   // 24
void setJackpotLine(ScriptRuntime&);     // 130
void showListedLines(ScriptRuntime&);    // 65
void showOneLine(ScriptRuntime&);        // 173
void showNoLine(ScriptRuntime&);         // 174
void lineCellsOff(ScriptRuntime&);       // 18
void lineCellsOn(ScriptRuntime&);        // 19
void cellGrid(ScriptRuntime&);           // 20
void lineValues(ScriptRuntime&);         // 66
void payLineSettings(ScriptRuntime&);    // 161
void alternativeLabels(ScriptRuntime&);  // 138
void formattedText(ScriptRuntime&);      // 72
void meterNumber(ScriptRuntime&);        // 34
void meterNumberAligned(ScriptRuntime&); // 222
void meterText(ScriptRuntime&);          // 201
void meterGlyphRange(ScriptRuntime&);    // 199
void meterGlyphs(ScriptRuntime&);        // 200
void meterSeparator(ScriptRuntime&);     // 237
void meterSpacing(ScriptRuntime&);       // 223
void meterStripCells(ScriptRuntime&);    // 189
void showZeroMeters(ScriptRuntime&);     // 212
void meterFromArray(ScriptRuntime&);     // 46
void meterForText(ScriptRuntime&);       // 126
void progressiveValue(ScriptRuntime&);   // 162
void setProgressive(ScriptRuntime&);     // 163
void runProgressive(ScriptRuntime&);     // 164
void progressiveRunning(ScriptRuntime&); // 165
void resumeProgressive(ScriptRuntime&);  // 71
}  // namespace meterNatives

// Puts the natives of this family into their slots of the table.
constexpr void addMeterNatives(std::array<ClientNativeFn, kClientNativeSlots>& table) {
  using namespace meterNatives;
  table[16] = addCredits;
  table[60] = refreshBankroll;
  table[17] = lineWins;
  table[18] = lineCellsOff;
  table[19] = lineCellsOn;
  table[20] = cellGrid;
  table[24] = winningLineCount;
  table[34] = meterNumber;
  table[46] = meterFromArray;
  table[59] = checkMaximumCredits;
  table[61] = stepCoinValue;
  table[64] = betIncorrect;
  table[65] = showListedLines;
  table[66] = lineValues;
  table[70] = bankrollPayment;
  table[71] = resumeProgressive;
  table[72] = formattedText;
  table[76] = coinsInCents;
  table[126] = meterForText;
  table[130] = setJackpotLine;
  table[138] = alternativeLabels;
  table[161] = payLineSettings;
  table[162] = progressiveValue;
  table[163] = setProgressive;
  table[164] = runProgressive;
  table[165] = progressiveRunning;
  table[173] = showOneLine;
  table[174] = showNoLine;
  table[189] = meterStripCells;
  table[199] = meterGlyphRange;
  table[200] = meterGlyphs;
  table[201] = meterText;
  table[212] = showZeroMeters;
  table[222] = meterNumberAligned;
  table[223] = meterSpacing;
  table[237] = meterSeparator;
}

}  // namespace reelfaceNS

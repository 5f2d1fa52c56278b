/*
 * Appends one function's code to a byte vector, low byte first: an opcode, then each operand as a
 * mode byte and its value. Words and counts that may change later hand their offset back to the
 * caller for patchWord or patchCount, while string references are listed as fixups.
 */
#include "codeBuilder.h"

using namespace reelfaceNS;

namespace scriptc {

// -1 is stored as the single byte 0xFF. 200 takes four bytes, since as a signed byte it would read
// back as -56.
Operand Operand::immediate(int32_t value) {
  // Small numbers take one byte, sign-extended when read.
  if (value >= -128 && value <= 127) return {kMode8 | kModeSigned, static_cast<uint32_t>(value) & 0xFF};
  return {kMode32 | kModeSigned, static_cast<uint32_t>(value)};
}

void CodeBuilder::put(uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) code_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void CodeBuilder::operand(Operand const& value) {
  code_.push_back(value.mode);
  // Noted after the mode byte and before the value, so the offset points at the value itself.
  if (value.stringIndex >= 0) fixups_.push_back({here(), value.stringIndex});
  put(value.value, static_cast<int>(modeValueBytes(value.mode)));
}

void CodeBuilder::emit(Op op) { code_.push_back(static_cast<uint8_t>(op)); }

void CodeBuilder::emit(Op op, Operand const& first) {
  emit(op);
  operand(first);
}

void CodeBuilder::emit(Op op, Operand const& first, Operand const& second) {
  emit(op);
  operand(first);
  operand(second);
}

uint32_t CodeBuilder::emitWord(Op op, uint32_t word) {
  emit(op);
  uint32_t at = here();
  put(word, 4);
  return at;
}

uint32_t CodeBuilder::emitFillWords(int16_t count) {
  emit(Op::PushFill);
  uint32_t at = here();
  put(static_cast<uint16_t>(count), 2);
  code_.push_back(kMode32);
  put(0, 4);
  return at;
}

void CodeBuilder::emitData(std::vector<uint8_t> const& bytes, uint8_t layout) {
  emit(Op::PushData);
  put(static_cast<uint16_t>(bytes.size()), 2);
  code_.push_back(layout);
  code_.insert(code_.end(), bytes.begin(), bytes.end());
}

// Overwrites four bytes that must already exist; the code does not grow.
void CodeBuilder::patchWord(uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) code_[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void CodeBuilder::patchCount(uint32_t at, int16_t count) {
  code_[at] = static_cast<uint8_t>(count);
  code_[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(count) >> 8);
}

}  // namespace scriptc

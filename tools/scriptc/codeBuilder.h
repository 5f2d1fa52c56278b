#pragma once
// Writes one function's instructions in the machine script encoding and
// keeps the places that are filled in later: jump targets, the frame size
// and the references to strings whose place among the globals is settled
// only when the whole script is known.

#include <cstdint>
#include <vector>

#include "scriptCode.h"

namespace scriptc {

// An instruction operand: an immediate, a memory cell (a reference) or a
// cell reached through a reference held in memory (a locator).
struct Operand {
  uint8_t mode = 0;
  uint32_t value = 0;
  int stringIndex = -1;  // an immediate that is the reference of this pooled string

  static Operand immediate(int32_t value);
  static Operand word(uint32_t ref) { return {reelfaceNS::kMode32 | reelfaceNS::kModeSigned | reelfaceNS::kModeMemory, ref}; }
  static Operand byte(uint32_t ref) { return {reelfaceNS::kMode8 | reelfaceNS::kModeMemory, ref}; }
  static Operand indirectWord(uint32_t locator) {
    return {reelfaceNS::kMode32 | reelfaceNS::kModeSigned | reelfaceNS::kModeMemory | reelfaceNS::kModeIndirect, locator};
  }
  static Operand indirectByte(uint32_t locator) {
    return {reelfaceNS::kMode8 | reelfaceNS::kModeMemory | reelfaceNS::kModeIndirect, locator};
  }
  static Operand string(int index) { return {reelfaceNS::kMode32 | reelfaceNS::kModeSigned, 0, index}; }
  bool isImmediate() const { return !(mode & reelfaceNS::kModeMemory); }
};

// A string reference to fill in: the code offset of its 32-bit value.
struct StringFixup {
  uint32_t at;
  int stringIndex;
};

class CodeBuilder {
 public:
  uint32_t here() const { return static_cast<uint32_t>(code_.size()); }
  std::vector<uint8_t> const& code() const { return code_; }
  std::vector<StringFixup> const& stringFixups() const { return fixups_; }

  void emit(reelfaceNS::Op op);
  void emit(reelfaceNS::Op op, Operand const& first);
  void emit(reelfaceNS::Op op, Operand const& first, Operand const& second);
  // POP, CALL, SPAWN and the jumps; returns where the word lies.
  uint32_t emitWord(reelfaceNS::Op op, uint32_t word);
  // PUSHFILL of 32-bit zeros; returns where its 16-bit count lies.
  uint32_t emitFillWords(int16_t count);
  void emitData(std::vector<uint8_t> const& bytes, uint8_t layout);
  void patchWord(uint32_t at, uint32_t value);
  void patchCount(uint32_t at, int16_t count);

 private:
  void operand(Operand const& value);
  void put(uint32_t value, int bytes);

  std::vector<uint8_t> code_;
  std::vector<StringFixup> fixups_;
};

}  // namespace scriptc

#include "machineVariables.h"

#include "scriptRuntime.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace {

// The values whose client copy the script's value replaces when it unbinds.
// The coins in are among them: the machine dialog sets them for the next
// machine while the last one is still bound, and they are that machine's
// refill.
constexpr uint32_t kCopiedBack[] = {mvArtLetter,  mvCoinValue,    mvCoinsIn, mvLinesBet,
                                    mvBetPerLine, mvBankrollLow, mvBankrollHigh, mvCredits};
// Bound with their client value copied in; the others are only pointed at.
constexpr uint32_t kCopiedIn[] = {mvArtLetter,   mvCoinValue,    mvLinesBet,       mvBetPerLine,
                                  mvBankrollLow, mvBankrollHigh, mvCredits,        mvCoinsIn,
                                  mvLayoutValueA, mvPayLineCount, mvReelCount};

}  // namespace

uint32_t const* MachineVariables::home(uint32_t offset) const {
  if (offset % 4 != 0 || offset >= kMachineVariableBytes) return nullptr;
  if (runtime_) {
    DataBlock const* globals = runtime_->globalBlock();
    if (globals && kArgumentAreaBytes + offset + 4 <= globals->size)
      return reinterpret_cast<uint32_t const*>(globals->bytes.get() + kArgumentAreaBytes + offset);
  }
  return &local_[offset / 4];
}

uint32_t* MachineVariables::home(uint32_t offset) {
  return const_cast<uint32_t*>(static_cast<MachineVariables const*>(this)->home(offset));
}

uint32_t MachineVariables::get(uint32_t offset) const {
  uint32_t const* place = home(offset);
  return place ? *place : 0;
}

void MachineVariables::set(uint32_t offset, uint32_t value) {
  if (uint32_t* place = home(offset)) *place = value;
}

bool MachineVariables::bind(ScriptRuntime& runtime) {
  DataBlock const* globals = runtime.globalBlock();
  if (!globals || globals->size < kArgumentAreaBytes + kMachineVariableBytes) return false;
  std::array<uint32_t, kMachineVariableBytes / 4> before = local_;
  runtime_ = &runtime;
  for (uint32_t offset : kCopiedIn) set(offset, before[offset / 4]);
  return true;
}

void MachineVariables::unbind() {
  if (!runtime_) return;
  std::array<uint32_t, kMachineVariableBytes / 4> scriptValues{};
  for (uint32_t offset : kCopiedBack) scriptValues[offset / 4] = get(offset);
  runtime_ = nullptr;
  for (uint32_t offset : kCopiedBack) local_[offset / 4] = scriptValues[offset / 4];
}

void MachineVariables::reset() {
  runtime_ = nullptr;
  local_.fill(0);
}

}  // namespace reelfaceNS

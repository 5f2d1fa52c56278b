/*
 * Gives each sleeping run's ticket a timer of its own, so that a wait can be ended by ticket
 * alone.
 */
#pragma once
// Sleeping runs woken by the framework's one-shot timers.

#include <unordered_map>

#include "scriptRuntime.h"

namespace reelfaceNS {

class CRTTimer;

class FrameworkScriptTimers : public ScriptTimerHost {
 public:
  FrameworkScriptTimers() = default;
  FrameworkScriptTimers(FrameworkScriptTimers const&) = delete;
  FrameworkScriptTimers& operator=(FrameworkScriptTimers const&) = delete;
  ~FrameworkScriptTimers() override;
  bool start(uint32_t ticket, uint32_t delayMs) override;
  void cancel(uint32_t ticket) override;

 private:
  friend class CRTTimer;
  void popped(uint32_t ticket);

  // Not owned: timers delete themselves, so an entry must not be used after its timer is gone.
  std::unordered_map<uint32_t, CRTTimer*> pending_;
};

}  // namespace reelfaceNS

/*
 * Keeps one framework timer per waiting ticket and hands the ticket to the runtime through fire
 * when it pops. Both cancel and popped unlink the entry before they act.
 */
#include "scriptTimers.h"

#include "qError.h"
#include "qTimer.h"

namespace reelfaceNS {

// A one-shot framework timer: it deletes itself after popping, and cancel
// deletes it.
class CRTTimer : public qSh::qTimer {
 public:
  CRTTimer(FrameworkScriptTimers& owner, uint32_t ticket, uint32_t delayMs)
      : qTimer(delayMs, false, nullptr), owner_(owner), ticket_(ticket) {}
  void timerPopped(uint32_t) override { owner_.popped(ticket_); }

 private:
  FrameworkScriptTimers& owner_;
  uint32_t ticket_;
};

// A timer holds a reference to this owner, so none may outlive it.
FrameworkScriptTimers::~FrameworkScriptTimers() {
  for (auto& [ticket, timer] : pending_) timer->cancel();
}

bool FrameworkScriptTimers::start(uint32_t ticket, uint32_t delayMs) {
  try {
    pending_[ticket] = new CRTTimer(*this, ticket, delayMs);
    return true;
  } catch (qSh::qError const&) {  // no platform to time it
    pending_.erase(ticket);
    return false;
  }
}

void FrameworkScriptTimers::cancel(uint32_t ticket) {
  auto found = pending_.find(ticket);
  if (found == pending_.end()) return;
  CRTTimer* timer = found->second;
  pending_.erase(found);
  timer->cancel();
}

void FrameworkScriptTimers::popped(uint32_t ticket) {
  // Erased first, because fire resumes a run that may call start or cancel here again.
  if (pending_.erase(ticket) == 0) return;
  fire(ticket);
}

}  // namespace reelfaceNS

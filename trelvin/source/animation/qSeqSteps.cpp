/*
 * Supplies the steps a sequence runs: layer changes, jumps, variables, timed moves, sprite
 * transforms, bitmap cycles and waits. startStep returns true to let the sequence go on to the
 * next step and false to hold it there. Short steps finish inside startStep through done(); longer
 * ones stay active and get ticks, pause, resume, hurry and stop through service() until they call
 * stepComplete. Steps can share data through the sequence's named variables. Several timed steps
 * rewrite their stored times on pause and again on resume, so these two must arrive in turn.
 */
#include "qSeqSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qEvent.h"
#include "qLayer.h"
#include "qSprite.h"
#include "sysIFace.h"

namespace qSh {

namespace {

uint32_t now() { return qApp::requireSys().getCurTime(); }

bool hurried(qSequence* sequence) { return sequence->isHurried(); }

// Completes the step and lets the sequence go on.
bool done(qSequence* sequence, qSeqStep* step) {
  sequence->stepComplete(step);
  return true;
}

// Lets callers pass null, from which a std::string must not be built. The result is empty, and an
// empty variable_ makes a step use its fixed values.
std::string text(char const* s) { return s ? s : ""; }

}  // namespace

// ---------------------------------------------------------------- simple steps

qStepVisible::qStepVisible(qLayer* layer, bool shown, char const* name)
    : qSeqStep(name), layer_(layer), shown_(shown) {}

bool qStepVisible::startStep(qSequence* sequence) {
  layer_->setVisible(shown_);
  sequence->displayUpdate();
  return done(sequence, this);
}

qStepPriority::qStepPriority(qLayer* layer, short priority, char const* name)
    : qSeqStep(name), layer_(layer), priority_(priority) {}

bool qStepPriority::startStep(qSequence* sequence) {
  layer_->setPriority(priority_);
  sequence->displayUpdate();
  return done(sequence, this);
}

bool qStepLabel::startStep(qSequence* sequence) { return done(sequence, this); }

qStepGoto::qStepGoto(char const* label, char const* name) : qSeqStep(name), label_(text(label)) {}

bool qStepGoto::startStep(qSequence* sequence) {
  // This moves the sequence's current index; startSteps advances by one only if that index is
  // unchanged, so the jump holds.
  sequence->setNextStep(label_.c_str());
  return done(sequence, this);
}

qStepSetVar::qStepSetVar(char const* variable, uintptr_t value, char const* name)
    : qSeqStep(name), variable_(text(variable)), value_(value) {}

bool qStepSetVar::startStep(qSequence* sequence) {
  sequence->setVar(variable_.c_str(), value_);
  return done(sequence, this);
}

qStepAppEvent::qStepAppEvent(unsigned long code, void* data, char const* name)
    : qSeqStep(name), code_(code), data_(data) {}

bool qStepAppEvent::startStep(qSequence* sequence) {
  // On a null event nothing is posted, and the step still completes.
  if (qAppEvent* event = qEvent::createAppEvent(code_, data_)) qEvent::postEvent(event);
  return done(sequence, this);
}

qStepStopStep::qStepStopStep(char const* stepName, char const* name) : qSeqStep(name), stepName_(text(stepName)) {}

bool qStepStopStep::startStep(qSequence* sequence) {
  // The named step handles the stop in its own service(). If it completes there, it leaves the
  // active list at once, because no cycle is walking that list while steps are being started. An
  // unknown name is ignored.
  if (qSeqStep* step = sequence->getStep(stepName_.c_str())) step->service(sequence, stop);
  return done(sequence, this);
}

bool qStepDebugBreak::startStep(qSequence* sequence) {
  qApp::debugBreak();
  return done(sequence, this);
}

// ---------------------------------------------------------------- counted branch

qStepBranchCount::qStepBranchCount(char const* label, int count, char const* name)
    : qSeqStep(name), label_(text(label)), initial_(count), current_(count) {}

qStepBranchCount::qStepBranchCount(char const* label, char const* variable, char const* name)
    : qSeqStep(name), variable_(text(variable)), label_(text(label)), initial_(0), current_(0) {}

// Refills the counter when the sequence starts. Within one run a used-up count stays at zero and
// the step falls through.
void qStepBranchCount::preProcess(qSequence*) { current_ = initial_; }

// A count of 3 with a label earlier in the sequence jumps back three times, so the steps between
// run four times in all. With a variable the count lives in the sequence, where other steps can
// change it, and preProcess does not refill it.
bool qStepBranchCount::startStep(qSequence* sequence) {
  if (!variable_.empty()) {
    // Read as signed so that a stored negative number does not branch; an unset variable reads as
    // 0 and does not either.
    auto value = intptr_t(sequence->getVar(variable_.c_str()));
    if (value >= 1) {
      sequence->setVar(variable_.c_str(), uintptr_t(value - 1));
      sequence->setNextStep(label_.c_str());
    }
  } else if (current_ >= 1) {
    --current_;
    sequence->setNextStep(label_.c_str());
  }
  return done(sequence, this);
}

// ---------------------------------------------------------------- moving

qStepMove::qStepMove(qLayer* layer, int dx, int dy, int c, int d, int duration, char const* name)
    : qSeqStep(name), layer_(layer), immediate_(duration <= 0), relative_(true), dx_(dx), dy_(dy), c_(c), d_(d),
      duration_(duration) {}

qStepMove::qStepMove(qLayer* layer, qPoint<short> destination, int c, int d, int duration, char const* name)
    : qSeqStep(name), layer_(layer), immediate_(duration <= 0), relative_(false), destination_(destination), c_(c),
      d_(d), duration_(duration) {}

qPoint<short> qStepMove::target() const { return {short(start_.x() + dx_), short(start_.y() + dy_)}; }

// Turns both kinds of move into deltas from start_, which must be set first. d_ and c_ are tick
// counts: the d steps give the least distance covered after n ticks, the c steps the most. Steps
// are kept in thousandths: a delta of 100 with d_ at 3 gives 33333.
void qStepMove::computePath() {
  if (!relative_) {
    dx_ = destination_.x() - start_.x();
    dy_ = destination_.y() - start_.y();
  }
  int32_t dist = std::max(std::abs(dx_), std::abs(dy_));
  // Cutting the counts to the longer axis keeps each step on that axis at one whole unit or more.
  // A zero distance makes them 0, which switches both bounds off.
  d_ = std::min(d_, dist);
  c_ = std::min(c_, dist);
  // In 64 bits: a long move's delta times 1000 leaves 32 bits.
  dStepX_ = d_ > 0 ? int64_t(dx_) * 1000 / d_ : 0;
  dStepY_ = d_ > 0 ? int64_t(dy_) * 1000 / d_ : 0;
  cStepX_ = c_ > 0 ? int64_t(dx_) * 1000 / c_ : 0;
  cStepY_ = c_ > 0 ? int64_t(dy_) * 1000 / c_ : 0;
}

void qStepMove::adjustDeltas(int dx, int dy) {
  start_ = layer_->getPosition();
  relative_ = true;
  dx_ = dx;
  dy_ = dy;
}

// Rebuilds the path from where the layer now stands. startTime_ and ticks_ are left alone, so a
// running move enters the new path at the fraction already elapsed.
void qStepMove::adjustDestination(qPoint<short> destination) {
  start_ = layer_->getPosition();
  relative_ = false;
  destination_ = destination;
  computePath();
}

bool qStepMove::startStep(qSequence* sequence) {
  if (immediate_ || hurried(sequence)) {
    if (relative_)
      layer_->move(short(dx_), short(dy_));
    else
      layer_->setPosition(destination_);
    sequence->displayUpdate();
    return done(sequence, this);
  }
  start_ = layer_->getPosition();
  computePath();
  ticks_ = 0;
  startTime_ = now();
  return true;
}

// Elapsed time sets the offset, the d bound raises it and the c bound then cuts it. With dx_ 100,
// duration_ 1000, d_ 10 and c_ 20, a count of 3 at 100 ms gives 10, raised to 30, cut to 15.
void qStepMove::tickMove(qSequence* sequence) {
  uint32_t elapsed = now() - startTime_;
  bool timeUp = elapsed >= uint32_t(duration_);
  if (timeUp) elapsed = uint32_t(duration_);
  // The division relies on startStep having finished moves with a duration of zero or less by
  // itself.
  int64_t ex = int64_t(dx_) * elapsed / duration_, ey = int64_t(dy_) * elapsed / duration_;
  int64_t n = ticks_;
  auto larger = [](int64_t candidate, int64_t value) { return std::llabs(candidate) > std::llabs(value); };
  // At n = 0 the c bound would hold the offset at 0, and ticks_ grows only on a nonzero offset, so
  // the move would never get going.
  if (n > 0) {
    if (dStepX_ || dStepY_) {
      if (larger(n * dStepX_ / 1000, ex)) ex = n * dStepX_ / 1000;
      if (larger(n * dStepY_ / 1000, ey)) ey = n * dStepY_ / 1000;
      timeUp = timeUp || n >= d_;
    }
    if (n <= c_ && (cStepX_ || cStepY_)) {
      if (larger(ex, n * cStepX_ / 1000)) ex = n * cStepX_ / 1000;
      if (larger(ey, n * cStepY_ / 1000)) ey = n * cStepY_ / 1000;
    }
  }
  if (ex || ey) {
    ++ticks_;
    // Never past the target, whichever bound set the distance.
    if (std::llabs(ex) >= std::abs(dx_)) ex = dx_;
    if (std::llabs(ey) >= std::abs(dy_)) ey = dy_;
    qPoint<short> position(short(start_.x() + ex), short(start_.y() + ey));
    if (!(position == layer_->getPosition())) layer_->setPosition(position);
  }
  // Running out of time or ticks is not enough, since the c bound or rounding may leave the layer
  // short. With dx_ 100 and d_ 3, a count of 3 gives 99; the next gives 133, cut to 100, and the
  // step can end.
  if (timeUp && layer_->getPosition() == target()) sequence->stepComplete(this);
}

void qStepMove::service(qSequence* sequence, svcType kind) {
  switch (kind) {
    case tick:
      tickMove(sequence);
      break;
    case hurry:
    case stop:
      layer_->setPosition(target());
      sequence->displayUpdate();
      sequence->stepComplete(this);
      break;
    case pause:
    case resume:
      // One formula serves both: pause turns the start time into elapsed time, and resume turns it
      // back. Started at 1000 and paused at 1400 it holds 400; resumed at 5000 it becomes 4600, so
      // 400 have elapsed again. A second pause in a row would undo the first, but qSequence::pause
      // and resume ignore repeats.
      startTime_ = now() - startTime_;
      break;
  }
}

// ---------------------------------------------------------------- scaling and turning

qStepTransform::qStepTransform(qSprite* sprite, qPoint<double> scaleDelta, double rotationDelta,
                               qSprite::transformType type, int c, int d, int duration, char const* name)
    : qSeqStep(name), sprite_(sprite), immediate_(duration <= 0), type_(type), c_(c), d_(d), deltaX_(scaleDelta.x()),
      deltaY_(scaleDelta.y()), deltaAngle_(rotationDelta), duration_(duration) {}

// The immediate path hands the deltas to scaleRotate. The timed path records the starting values
// instead and later sets start plus amount, so rounding does not pile up from tick to tick.
bool qStepTransform::startStep(qSequence* sequence) {
  if (immediate_ || hurried(sequence)) {
    sprite_->scaleRotate({deltaX_, deltaY_}, deltaAngle_, type_);
    sequence->displayUpdate();
    return done(sequence, this);
  }
  qPoint<double> scale = sprite_->getScale();
  startX_ = scale.x(), startY_ = scale.y();
  startAngle_ = sprite_->getRotation();
  double const deltas[3] = {deltaX_, deltaY_, deltaAngle_};
  for (int i = 0; i < 3; ++i) {
    dAmount_[i] = d_ > 0 ? deltas[i] / d_ : 0;
    cAmount_[i] = c_ > 0 ? deltas[i] / c_ : 0;
  }
  ticks_ = 0;
  startTime_ = now();
  return true;
}

void qStepTransform::apply(qSequence* sequence, double sx, double sy, double angle) {
  sprite_->setScaleRotation({sx, sy}, angle, type_);
  sequence->displayUpdate();
}

// Bounds three amounts the way qStepMove bounds its offset, but in floating point. With a delta of
// 1.0 over 1000 ms, d_ 4 and c_ 10, a count of 2 at 100 ms gives 0.1, raised to 0.5, cut to 0.2.
void qStepTransform::tickTransform(qSequence* sequence) {
  double elapsed = std::min<uint32_t>(now() - startTime_, uint32_t(duration_));
  double const deltas[3] = {deltaX_, deltaY_, deltaAngle_};
  double t[3];
  bool any = false, full = true;
  for (int i = 0; i < 3; ++i) {
    t[i] = deltas[i] * elapsed / duration_;
    if (ticks_ > 0 && d_ > 0 && std::abs(ticks_ * dAmount_[i]) > std::abs(t[i])) t[i] = ticks_ * dAmount_[i];
    if (ticks_ > 0 && c_ > 0 && std::abs(ticks_ * cAmount_[i]) < std::abs(t[i])) t[i] = ticks_ * cAmount_[i];
    // Never past the delta, whichever bound set the amount.
    if (std::abs(t[i]) >= std::abs(deltas[i])) t[i] = deltas[i];
    any = any || t[i] != 0;
    // The step ends only when all three amounts have reached their deltas, so the c bound can
    // carry it past duration_.
    full = full && std::abs(deltas[i]) <= std::abs(t[i]);
  }
  if (any) {
    ++ticks_;
    qPoint<double> scale = sprite_->getScale();
    if (scale.x() != startX_ + t[0] || scale.y() != startY_ + t[1] || sprite_->getRotation() != startAngle_ + t[2])
      apply(sequence, startX_ + t[0], startY_ + t[1], startAngle_ + t[2]);
  }
  // Zero deltas are applied in full at once.
  if (full) sequence->stepComplete(this);
}

void qStepTransform::service(qSequence* sequence, svcType kind) {
  switch (kind) {
    case tick:
      tickTransform(sequence);
      break;
    case hurry:
    case stop:
      apply(sequence, startX_ + deltaX_, startY_ + deltaY_, startAngle_ + deltaAngle_);
      sequence->stepComplete(this);
      break;
    case pause:
    case resume:
      startTime_ = now() - startTime_;
      break;
  }
}

// ---------------------------------------------------------------- cycling

qStepCycle::qStepCycle(qSprite* sprite, int count, qBitmap* const* bitmaps, bool loop, int interval, char const* name)
    : qSeqStep(name), sprite_(sprite), loop_(loop), interval_(interval) {
  for (int i = 0; i < count; ++i) bitmaps_.push_back(bitmaps[i]);
  // These references last until the destructor gives them back. Null entries stay in the list, so
  // indexes match the caller's array.
  for (qBitmap* b : bitmaps_)
    if (b) b->use();
}

qStepCycle::qStepCycle(qSprite* sprite, int count, qBitmap* const* bitmaps, char const* variable, char const* name)
    : qStepCycle(sprite, count, bitmaps, false, 0, name) {
  variable_ = text(variable);
}

qStepCycle::~qStepCycle() {
  for (qBitmap* b : bitmaps_)
    if (b) b->release();
}

void qStepCycle::show(qSequence* sequence, int index) {
  index_ = index;
  sprite_->setBitmap(bitmaps_[size_t(index)]);
  sequence->displayUpdate();
}

int qStepCycle::variableIndex(qSequence* sequence) const {
  uintptr_t value = sequence->getVar(variable_.c_str());
  // The unsigned comparison also turns away negative values, which wrap to huge ones, so this one
  // test guards the index.
  return value < bitmaps_.size() ? int(value) : -1;
}

bool qStepCycle::startStep(qSequence* sequence) {
  int last = int(bitmaps_.size()) - 1;
  if (!variable_.empty()) {
    // A variable that names no bitmap ends the cycle before it shows one.
    int index = variableIndex(sequence);
    if (index < 0) return done(sequence, this);
    show(sequence, index);
    return true;
  }
  if (last < 0) return done(sequence, this);
  lastChange_ = now();
  show(sequence, 0);
  // A single bitmap without looping has nothing to change to, so the step ends with it shown.
  if (last == 0 && !loop_) sequence->stepComplete(this);
  return true;
}

void qStepCycle::service(qSequence* sequence, svcType kind) {
  int last = int(bitmaps_.size()) - 1;
  switch (kind) {
    case tick:
      if (!variable_.empty()) {
        uintptr_t value = sequence->getVar(variable_.c_str());
        // index_ is what show() last set, so an unchanged variable causes no redraw.
        if (value == uintptr_t(index_)) return;
        if (value >= bitmaps_.size()) return sequence->stepComplete(this);
        show(sequence, int(value));
      } else if (now() - lastChange_ >= uint32_t(interval_)) {
        int next = index_ + 1;
        // The last bitmap stays up for a full interval before the step ends: three bitmaps at 100
        // ms appear at 0, 100 and 200, and the step completes at 300.
        if (next > last && !loop_) return sequence->stepComplete(this);
        lastChange_ = now();
        show(sequence, next > last ? 0 : next);
      }
      break;
    case hurry:
    case stop: {
      // Ends on the last bitmap, even when looping, or on the one the variable names; -1 leaves
      // the sprite as it is.
      int index = variable_.empty() ? last : variableIndex(sequence);
      if (index >= 0 && index != index_) show(sequence, index);
      sequence->stepComplete(this);
      break;
    }
    case pause:
    case resume:
      // Holds elapsed time while paused and a clock time otherwise, as startTime_ does in
      // qStepMove.
      lastChange_ = now() - lastChange_;
      break;
  }
}

// ---------------------------------------------------------------- waiting

qStepWait::qStepWait(char const* stepName, char const* name) : qSeqStep(name), stepName_(text(stepName)) {}

bool qStepWait::startStep(qSequence*) { return false; }

// Checks on any kind of call. If the named step was started earlier, it sits before this one in
// the active list and has already handled a hurry or stop, so the wait can end in the same pass. A
// name that no step has counts as complete.
void qStepWait::service(qSequence* sequence, svcType) {
  if (sequence->isStepComplete(stepName_.c_str())) sequence->stepComplete(this);
}

qStepDelay::qStepDelay(int milliseconds, char const* name) : qSeqStep(name), delay_(milliseconds) {}

qStepDelay::qStepDelay(char const* variable, char const* name) : qSeqStep(name), variable_(text(variable)) {}

bool qStepDelay::startStep(qSequence* sequence) {
  // The variable is read once, here; later changes do not alter a running delay.
  int delay = variable_.empty() ? delay_ : int(intptr_t(sequence->getVar(variable_.c_str())));
  if (hurried(sequence) || delay == 0) return done(sequence, this);
  end_ = now() + uint32_t(delay);
  return false;
}

void qStepDelay::service(qSequence* sequence, svcType kind) {
  switch (kind) {
    case tick:
      // The signed difference survives a wrap of the 32-bit clock: now 0xFFFFFFF0 against end_ 5
      // gives -21, so the delay is not yet due.
      if (int32_t(now() - end_) >= 0) sequence->stepComplete(this);
      break;
    case hurry:
    case stop:
      sequence->stepComplete(this);
      break;
    case pause:
      // While paused end_ holds the time left, and resume makes it a clock time again.
      end_ -= now();
      break;
    case resume:
      end_ += now();
      break;
  }
}

// The timeout counts from construction rather than from startStep; 0 means no timeout.
qStepWaitAll::qStepWaitAll(int timeout, char const* name)
    : qSeqStep(name), deadline_(now() + uint32_t(timeout)), hasTimeout_(timeout != 0) {}

bool qStepWaitAll::startStep(qSequence* sequence) {
  if (hurried(sequence) || qSequence::isFirst(sequence)) return done(sequence, this);
  return false;
}

void qStepWaitAll::service(qSequence* sequence, svcType kind) {
  switch (kind) {
    case tick:
      // While paused deadline_ holds a remaining span instead of a clock time, so paused_ has to
      // bar the comparison.
      if (!paused_ && (qSequence::isFirst(sequence) || (hasTimeout_ && int32_t(now() - deadline_) >= 0)))
        sequence->stepComplete(this);
      break;
    case hurry:
    case stop:
      sequence->stepComplete(this);
      break;
    case pause:
      if (!paused_) deadline_ -= now();
      paused_ = true;
      break;
    case resume:
      if (paused_) deadline_ += now();
      paused_ = false;
      break;
  }
}

}  // namespace qSh

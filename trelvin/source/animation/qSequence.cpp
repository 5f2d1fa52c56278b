/*
 * Runs a list of steps by index and deletes itself once finished. startSteps starts steps one
 * after another until one asks to wait; cycle passes a tick, pause, resume, hurry or stop to the
 * active steps and then moves on. Passes come from an idle procedure after run(), or from calls to
 * service() after start(). A sequence must therefore live on the heap, and callers must not assume
 * it still exists after a call that cycles it.
 */
#include "qSequence.h"

#include <algorithm>

#include "qApp.h"

namespace qSh {

std::vector<qSequence*> qSequence::curSeqs;

// ---------------------------------------------------------------- steps

qSeqStep::qSeqStep(char const* name) : name_(name ? name : "") { setInternalType(itSeqStep); }

qSeqStep::~qSeqStep() = default;

// ---------------------------------------------------------------- idle procedure

qSequence::seqIdle::seqIdle(qSequence* sequence) : sequence_(sequence) { qApp::app->addIdleProc(this); }

void qSequence::seqIdle::onIdle() {
  // The cycle may delete the sequence, and this procedure with it.
  if (sequence_->stepTick()) sequence_->cycle(sequence_->serviceMode_);
}

// ---------------------------------------------------------------- the sequence

qSequence::qSequence() {
  setInternalType(itSequence);
  curSeqs.push_back(this);
}

qSequence::~qSequence() {
  auto at = std::find(curSeqs.begin(), curSeqs.end(), this);
  if (at != curSeqs.end()) curSeqs.erase(at);
  for (qSeqStep* step : steps_) delete step;
  delete idle_;
}

// Takes ownership only of steps it accepts. A null step, a label already in use or a sequence
// under way makes it return with nothing added.
void qSequence::append(qSeqStep* step) {
  if (current_ != -1 || !step) return;
  if (step->hasLabel() && !labels_.try_emplace(step->getLabel(), int(steps_.size())).second) return;
  step->setIndex(int(steps_.size()));
  steps_.push_back(step);
}

void qSequence::append(int count, qSeqStep* const* steps) {
  for (int i = 0; i < count; ++i) append(steps[i]);
}

int qSequence::indexOf(char const* label) const {
  auto at = label ? labels_.find(label) : labels_.end();
  return at == labels_.end() ? -1 : at->second;
}

qSeqStep* qSequence::getStep(char const* label) const {
  int index = indexOf(label);
  return index < 0 ? nullptr : steps_[size_t(index)];
}

// An unknown label counts as complete, so waiting for it cannot hang.
bool qSequence::isStepComplete(char const* label) const {
  qSeqStep* step = getStep(label);
  return !step || step->completed_;
}

void qSequence::run(char const* label) {
  if (idle_) return;
  idle_ = new seqIdle(this);
  idleDriven_ = true;
  serviceMode_ = qSeqSvc::tick;
  start(label);
}

void qSequence::start(char const* label) {
  if (current_ != -1) return;
  if (!beginAt(label)) return;
  for (qSeqStep* step : steps_) {
    step->preProcess(this);
    // Steps not yet started count as complete, so a wait for one that a jump skipped ends at once.
    step->completed_ = true;
  }
  startSteps();
}

// A label that names no step starts nothing: the sequence ends on its next pass.
bool qSequence::beginAt(char const* label) {
  int index = label ? indexOf(label) : 0;
  if (index < 0) {
    qApp::qTrace(0, "Sequence started at unknown entry *%s*!", label);
    return false;
  }
  current_ = index;
  return true;
}

void qSequence::startSteps() {
  while (current_ != -1) {
    if (current_ >= int(steps_.size())) {
      current_ = -1;
      return;
    }
    int index = current_;
    qSeqStep* step = steps_[size_t(index)];
    step->completed_ = false;
    bool goOn = step->startStep(this);
    // A step started again while still active keeps its one place.
    if (!step->completed_ && std::find(active_.begin(), active_.end(), index) == active_.end())
      active_.push_back(index);
    // current_ stays on the holding step; cycle moves past it once it completes.
    if (!goOn) return;
    // A changed current_ means the step called setNextStep, and that target must stand.
    if (current_ == index) ++current_;
  }
}

// Returns true if it deleted the sequence, after which no member may be touched. Deletion comes on
// the pass after the last active step completes, not in the same one.
bool qSequence::cycle(svcType kind) {
  if (current_ == -1 && active_.empty()) {
    deleted_ = true;
    delete this;
    return true;
  }
  // Makes stepComplete only mark steps, since erasing from active_ there would invalidate the
  // iterator of this loop.
  inCycle_ = true;
  int remembered = current_;
  for (auto at = active_.begin(); at != active_.end();) {
    qSeqStep* step = steps_[size_t(*at)];
    step->service(this, kind);
    at = step->completed_ ? active_.erase(at) : std::next(at);
  }
  inCycle_ = false;
  // Keeps the code below from starting further steps after a stop.
  if (kind == qSeqSvc::stop) current_ = -1;
  // A jump past the last step made between passes ends the sequence once
  // its active steps complete; no step past the last is looked at.
  if (current_ >= int(steps_.size())) current_ = -1;
  if (current_ == remembered && current_ != -1 && steps_[size_t(current_)]->completed_) ++current_;
  if (current_ != remembered) startSteps();
  return false;
}

bool qSequence::service() {
  if (idle_ || paused_) return false;
  return cycle(serviceMode_);
}

void qSequence::stop() {
  // True means cycle has already deleted the sequence, so a second delete must not follow.
  if (cycle(qSeqSvc::stop)) return;
  deleted_ = true;
  delete this;
}

void qSequence::hurry() {
  // The mode stays, so later passes send hurry as well.
  serviceMode_ = qSeqSvc::hurry;
  cycle(qSeqSvc::hurry);
}

void qSequence::pause() {
  if (paused_) return;
  paused_ = true;
  delete idle_;
  idle_ = nullptr;
  cycle(qSeqSvc::pause);
}

void qSequence::resume() {
  if (!paused_) return;
  // Only a sequence begun with run() gets its idle procedure back; others go on waiting for
  // service().
  if (idleDriven_) idle_ = new seqIdle(this);
  paused_ = false;
  cycle(qSeqSvc::resume);
}

void qSequence::setNextStep(char const* label) {
  int index = indexOf(label);
  if (index < 0) {
    qApp::qTrace(0, "Sequence next step set to unknown entry *%s*!", label ? label : "");
    // One past the end makes startSteps finish the sequence.
    index = int(steps_.size());
  }
  current_ = index;
}

void qSequence::setVar(char const* name, uintptr_t value) { variables_[name ? name : ""] = value; }

uintptr_t qSequence::getVar(char const* name) const {
  auto at = variables_.find(name ? name : "");
  return at == variables_.end() ? 0 : at->second;
}

void qSequence::stepComplete(qSeqStep* step) {
  step->completed_ = true;
  if (inCycle_) return;
  auto at = std::find(active_.begin(), active_.end(), step->index_);
  if (at != active_.end()) active_.erase(at);
}

// Each stop() deletes its sequence, whose destructor takes it out of curSeqs, so the loop ends.
void qSequence::stopAll() {
  while (!curSeqs.empty()) curSeqs.front()->stop();
}

void qSequence::hurryAll() {
  // A cycle may delete its sequence: walk a copy and skip the ones gone.
  std::vector<qSequence*> all = curSeqs;
  for (qSequence* sequence : all)
    if (std::find(curSeqs.begin(), curSeqs.end(), sequence) != curSeqs.end()) sequence->hurry();
}

}  // namespace qSh

#pragma once
// The ready-made steps of sequences: showing, ordering, moving, scaling and
// turning layers and sprites, cycling a sprite's pictures (the sound steps
// are in qSeqSoundSteps.h), waiting for time, for another step or for older
// sequences, jumping, counting loops, setting
// variables, posting application events and stopping another step.
//
// A step completes by calling stepComplete on itself; its startStep returns
// true to let the sequence start the following step at once ("go on") and
// false to hold the sequence at this step until it completes. A step is
// hurried when its sequence is hurried as it starts. The last constructor
// argument of every step is its label (null for none).

#include <cstdint>
#include <string>
#include <vector>

#include "qGeometry.h"
#include "qSequence.h"
#include "qSprite.h"

namespace qSh {

class qBitmap;
class qLayer;
class qSprite;

class qStepVisible : public qSeqStep {
 public:
  qStepVisible(qLayer* layer, bool shown, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  qLayer* layer_;
  bool shown_;
};

class qStepPriority : public qSeqStep {
 public:
  qStepPriority(qLayer* layer, short priority, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  qLayer* layer_;
  short priority_;
};

// Moves a layer by (dx, dy), or to a destination, over the duration in
// milliseconds: c is the fewest ticks the move may take and d the most
// (0: no bound). A duration of 0 moves at once.
class qStepMove : public qSeqStep {
 public:
  qStepMove(qLayer* layer, int dx, int dy, int c, int d, int duration, char const* name);
  qStepMove(qLayer* layer, qPoint<short> destination, int c, int d, int duration, char const* name);
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

  void setLayer(qLayer* layer) { layer_ = layer; }
  // A relative move from the layer's current position; the step sizes stay.
  void adjustDeltas(int dx, int dy);
  // A move to the point; the step sizes are computed again.
  void adjustDestination(qPoint<short> destination);

 private:
  void computePath();
  void tickMove(qSequence* sequence);
  qPoint<short> target() const;

  qLayer* layer_;
  bool immediate_;
  bool relative_;
  qPoint<short> start_, destination_;
  int32_t dx_ = 0, dy_ = 0;
  int32_t c_, d_;
  // Per-mille step sizes for d and for c.
  int64_t dStepX_ = 0, dStepY_ = 0, cStepX_ = 0, cStepY_ = 0;
  int32_t ticks_ = 0;
  int32_t duration_;
  uint32_t startTime_ = 0;  // the elapsed time while paused
};

// Scales and turns a sprite by the deltas over the duration in
// milliseconds, with c and d bounding the ticks as for a move.
class qStepTransform : public qSeqStep {
 public:
  qStepTransform(qSprite* sprite, qPoint<double> scaleDelta, double rotationDelta, qSprite::transformType type, int c,
                 int d, int duration, char const* name);
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  void tickTransform(qSequence* sequence);
  void apply(qSequence* sequence, double sx, double sy, double angle);

  qSprite* sprite_;
  bool immediate_;
  qSprite::transformType type_;
  int32_t c_, d_;
  double startX_ = 1, startY_ = 1, deltaX_, deltaY_;
  double startAngle_ = 0, deltaAngle_;
  // Per-tick amounts for d and for c: scale x, scale y, rotation.
  double dAmount_[3] = {}, cAmount_[3] = {};
  int32_t ticks_ = 0;
  int32_t duration_;
  uint32_t startTime_ = 0;  // the elapsed time while paused
};

class qStepLabel : public qSeqStep {
 public:
  explicit qStepLabel(char const* name) : qSeqStep(name) {}
  bool startStep(qSequence* sequence) override;
};

// Jumps to the label count times, then falls through; with a variable, as
// long as the variable is at least 1 (it is counted down).
class qStepBranchCount : public qSeqStep {
 public:
  qStepBranchCount(char const* label, int count, char const* name);
  qStepBranchCount(char const* label, char const* variable, char const* name);
  void preProcess(qSequence* sequence) override;
  bool startStep(qSequence* sequence) override;

 private:
  std::string variable_;
  std::string label_;
  int initial_;
  int current_;
};

class qStepGoto : public qSeqStep {
 public:
  qStepGoto(char const* label, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  std::string label_;
};

class qStepSetVar : public qSeqStep {
 public:
  qStepSetVar(char const* variable, uintptr_t value, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  std::string variable_;
  uintptr_t value_;
};

class qStepAppEvent : public qSeqStep {
 public:
  qStepAppEvent(unsigned long code, void* data, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  unsigned long code_;
  void* data_;
};

// Shows the bitmaps one after the other, each for the interval; or the one
// a variable names, for as long as the variable names one.
class qStepCycle : public qSeqStep {
 public:
  qStepCycle(qSprite* sprite, int count, qBitmap* const* bitmaps, bool loop, int interval, char const* name);
  qStepCycle(qSprite* sprite, int count, qBitmap* const* bitmaps, char const* variable, char const* name);
  ~qStepCycle() override;
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  void show(qSequence* sequence, int index);
  // The variable's value when it names a bitmap, else -1.
  int variableIndex(qSequence* sequence) const;

  qSprite* sprite_;
  bool loop_ = false;
  std::vector<qBitmap*> bitmaps_;
  int interval_ = 0;
  uint32_t lastChange_ = 0;  // an offset while paused
  int index_ = -1;
  std::string variable_;
};

class qStepWait : public qSeqStep {
 public:
  qStepWait(char const* stepName, char const* name);
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  std::string stepName_;
};

class qStepDelay : public qSeqStep {
 public:
  qStepDelay(int milliseconds, char const* name);
  qStepDelay(char const* variable, char const* name);
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  std::string variable_;
  int delay_ = 0;
  uint32_t end_ = 0;  // the remaining time while paused
};

// Waits until its sequence is the oldest one, or for the time-out (0: none),
// counted from the step's construction.
class qStepWaitAll : public qSeqStep {
 public:
  explicit qStepWaitAll(int timeout = 0, char const* name = nullptr);
  bool startStep(qSequence* sequence) override;
  void service(qSequence* sequence, svcType kind) override;

 private:
  uint32_t deadline_;  // the remaining time while paused
  bool hasTimeout_;
  bool paused_ = false;
};

class qStepStopStep : public qSeqStep {
 public:
  qStepStopStep(char const* stepName, char const* name);
  bool startStep(qSequence* sequence) override;

 private:
  std::string stepName_;
};

class qStepDebugBreak : public qSeqStep {
 public:
  explicit qStepDebugBreak(char const* name = nullptr) : qSeqStep(name) {}
  bool startStep(qSequence* sequence) override;
};

}  // namespace qSh

#pragma once
// Sequences: scripted lists of timed steps (show a layer, move it, cycle a
// sprite's pictures, play a sound, wait, jump to a label ...) that run by
// themselves from the main loop. Steps start in list order; a step may
// finish at once or stay active and be serviced on every pass until it
// completes, and a step that lets the sequence go on while still active
// runs side by side with the following ones. Labels name steps as jump
// targets; named variables hold pointer-sized values for the steps.
//
// Every sequence stands in one list in order of creation; the whole set can
// be hurried or stopped at once. A sequence deletes itself once it has run
// out of steps, and owns its steps from append on. Sequences and steps are
// made with new and are never copied.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "qThing.h"
#include "qTimer.h"

namespace qSh {

class qSeqStep;

class qSeqSvc {
 public:
  // The kind of a service call.
  enum svcType : int32_t { tick = 0, hurry = 1, pause = 2, resume = 3, stop = 4 };
};

class qSequence : public qThing, public qSeqSvc {
 public:
  qSequence();
  ~qSequence() override;

  // Steps are added only while the sequence is not running; a named step
  // whose name is taken is not added (it stays the caller's).
  void append(qSeqStep* step);
  void append(int count, qSeqStep* const* steps);

  // Starts at the labelled step (null: the first) and is serviced on every
  // main-loop pass; ignored when it already runs so.
  void run(char const* label);
  // Starts without the main loop: the program calls service itself.
  void start(char const* label);
  // One pass of a sequence started without the main loop; true when the
  // sequence deleted itself (it must not be used any more).
  bool service();
  // Stops every active step and deletes the sequence.
  void stop();
  void internalSaferDelete() override { stop(); }
  void hurry();
  void pause();
  void resume();

  void setNextStep(char const* label);
  void setVar(char const* name, uintptr_t value);
  // 0 when there is no such variable.
  uintptr_t getVar(char const* name) const;
  qSeqStep* getStep(char const* label) const;
  // True when no step has the label.
  bool isStepComplete(char const* label) const;
  void stepComplete(qSeqStep* step);
  void setLogging(bool) {}
  void displayUpdate() { displayUpdate_ = true; }
  bool isHurried() const { return serviceMode_ == qSeqSvc::hurry; }
  bool isPaused() const { return paused_; }
  bool displayUpdated() const { return displayUpdate_; }
  // The index of the next step to start; -1 when not running.
  int currentIndex() const { return current_; }

  static void stopAll();
  static void hurryAll();
  static int numSequences() { return int(curSeqs.size()); }
  static bool isFirst(qSequence const* sequence) { return !curSeqs.empty() && curSeqs.front() == sequence; }

  static std::vector<qSequence*> curSeqs;

  class seqIdle : public qCycleKiller {
   public:
    explicit seqIdle(qSequence* sequence);
    void onIdle() override;

   private:
    qSequence* sequence_;
  };

 protected:
  // False skips one main-loop pass.
  virtual bool stepTick() { return true; }

 private:
  // One pass with the service kind; true when the sequence deleted itself.
  bool cycle(svcType kind);
  void startSteps();
  bool beginAt(char const* label);
  int indexOf(char const* label) const;

  std::vector<qSeqStep*> steps_;
  std::map<std::string, int> labels_;
  std::map<std::string, uintptr_t> variables_;
  std::list<int> active_;
  seqIdle* idle_ = nullptr;
  int current_ = -1;
  svcType serviceMode_ = qSeqSvc::tick;
  bool inCycle_ = false;
  bool paused_ = false;
  bool idleDriven_ = false;
  bool displayUpdate_ = false;
  bool deleted_ = false;
};

class qSeqStep : public qThing, public qSeqSvc {
 public:
  ~qSeqStep() override;

  // Called for every step when the sequence starts.
  virtual void preProcess(qSequence*) {}
  // True lets the sequence start the following step at once.
  virtual bool startStep(qSequence* sequence) = 0;
  // Called on every pass while the step is active.
  virtual void service(qSequence*, svcType) {}

  char const* getLabel() const { return name_.c_str(); }
  bool hasLabel() const { return !name_.empty(); }
  int getIndex() const { return index_; }
  bool isCompleted() const { return completed_; }

 protected:
  explicit qSeqStep(char const* name);

 private:
  friend class qSequence;
  void setIndex(int index) { index_ = index; }

  std::string name_;
  int index_ = -1;
  bool completed_ = false;
};

}  // namespace qSh

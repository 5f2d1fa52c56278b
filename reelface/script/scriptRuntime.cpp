/*
 * Loads a machine script, keeps its functions, event bindings and symbols, and runs the functions
 * under limits on time and instructions. A load parses and verifies the image, fills the tables
 * and starts function 0, which lays out the globals; fired events and due timers then start or
 * wake runs. The runs share one global block, whose first words carry arguments, and have a stack
 * block each. The outermost start or resume opens a slice, and runs nested in it draw on the same
 * budget. A run that sleeps stays in the tables until its ticket fires, while one that ends is
 * destroyed at once.
 */
#include "scriptRuntime.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "qApp.h"
#include "qFile.h"
#include "qTimer.h"
#include "scriptCode.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace {

// Decoding reads at most this far past an instruction's first byte; the
// zeroed tail of every code copy keeps those reads inside it.
constexpr uint32_t kCodeTailBytes = 16;

// The processor time the calling thread has run, in nanoseconds.
uint64_t threadRunNanoseconds() {
  // This clock stands still while the thread sleeps or waits, so a slice is charged only for work
  // done on its own thread.
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

}  // namespace

void ScriptTimerHost::fire(uint32_t ticket) {
  if (runtime_) runtime_->timerFired(ticket);
}

ScriptRuntime::ScriptRuntime(ScriptTimerHost* timers) : timerHost_(timers), clientNatives_(kClientNativeCount) {
  if (timerHost_) timerHost_->bind(this);
  traceSink_ = [](std::string const& text) {
    // The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
    if (qSh::qApp::app) qSh::qApp::app->writeLog("%s", text.c_str());
  };
}

ScriptRuntime::~ScriptRuntime() {
  // Unloading comes before unbinding because it cancels the pending timers through timerHost_.
  rtUnloadAll();
  if (timerHost_) timerHost_->bind(nullptr);
}

void ScriptRuntime::trace(std::string const& text) {
  if (traceSink_) traceSink_(text);
}

// Loading

bool ScriptRuntime::rtLoadScriptFile(char const* path) {
  qSh::qInputFile file(path);  // raises the framework's error when it cannot open
  uint32_t size = file.getFileSize();
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxScriptFileBytes) {
    lastError_ = std::string("the script file ") + path + " is larger than " + std::to_string(kMaxScriptFileBytes) + " bytes";
    trace(lastError_);
    return false;
  }
  std::vector<uint8_t> bytes(size);
  int got = size ? file.readBytes(bytes.data(), static_cast<int>(size)) : 0;
  // A short read shrinks the buffer to what arrived, and a failed one leaves it empty; loadScript
  // then judges those bytes like any others.
  bytes.resize(got > 0 ? static_cast<uint32_t>(got) : 0);
  return loadScript(bytes);
}

// Nothing is unloaded here: entries join what the tables already hold and replace those with the
// same key. Once a global block exists, rtStartFunction turns function 0 away, so call rtUnloadAll
// before loading another script. True means that the script was accepted; the result of function 0
// is not reported.
bool ScriptRuntime::loadScript(std::span<uint8_t const> bytes) {
  lastError_.clear();
  ScriptImage image;
  std::string problem;
  auto enterTables = [&] {
    debug_ = image.debugFlag != 0;
    for (auto& symbol : image.symbols) symbols_[symbol.number] = std::move(symbol.name);
    for (auto const& binding : image.bindings)
      bindings_[{static_cast<int32_t>(binding.eventClass), static_cast<int32_t>(binding.eventCode)}] = binding.functionId;
  };
  if (!parseScriptImage(bytes, image, problem)) {
    // A file cut short before its functions: what was read before stays in
    // the tables until the next unload; nothing is started.
    enterTables();
    lastError_ = "The machine script cannot be read: " + problem + ".";
  } else if (auto fault = verifyScript(image)) {
    // Unlike a file cut short, a refused script leaves the tables as they were, since enterTables
    // has not run.
    lastError_ = "The machine script was refused: " + *fault + ".";
  }
  if (!lastError_.empty()) {
    trace(lastError_);
    return false;
  }
  enterTables();
  for (auto const& function : image.functions)
    if (!function.code.empty()) rtDefineFunction(function.id, function.code);
  // ensureGlobalBlock adds the argument area back when it makes the block. The size must be set
  // before function 0 starts, because that start creates the block.
  globalDataSize_ = *globalBlockBytes(image) - kArgumentAreaBytes;
  rtStartFunction(0);
  return true;
}

// length leaves out the zeroed tail: 10 bytes of code are stored as 26 with a length of 10. Frames
// hold plain pointers to the RTFunction and a second definition of an id destroys the first, so do
// not redefine a function while a run still has a frame of it.
void ScriptRuntime::rtDefineFunction(uint32_t id, std::span<uint8_t const> code) {
  auto function = std::make_unique<RTFunction>();
  function->id = id;
  function->length = static_cast<uint32_t>(code.size());
  function->code.assign(code.begin(), code.end());
  function->code.resize(code.size() + kCodeTailBytes, 0);
  functions_[id] = std::move(function);
  ++functionsVersion_;
}

RTFunction const* ScriptRuntime::rtFindFunction(uint32_t id) const {
  auto found = functions_.find(id);
  return found == functions_.end() ? nullptr : found->second.get();
}

void ScriptRuntime::rtUnloadAll() {
  rtCancelAllTimers();
  functions_.clear();
  ++functionsVersion_;
  bindings_.clear();
  // Zero tells ensureGlobalBlock that the next start needs a new global block.
  runCounter_ = 0;
  blocks_.clear();
  global_ = nullptr;
  runs_.clear();
  symbols_.clear();
  nativeFrame_.reset();
  suspendRequest_ = false;
  // rtStartFunction and rtResumeRun may be waiting on runLoop further up the call stack. The
  // changed number tells them that their run is gone and must not be touched. The instruction
  // share is not reset, so a reload does not refill it.
  ++generation_;
}

// Memory

DataBlock* ScriptRuntime::makeBlock(uint32_t key, uint32_t size) {
  auto& slot = blocks_[key];
  // A block that exists is returned as it is and the size asked for is ignored. A new one starts
  // zeroed, because make_unique value-initialises the array.
  if (!slot) {
    slot = std::make_unique<DataBlock>();
    slot->bytes = std::make_unique<uint8_t[]>(size);
    slot->size = size;
  }
  return slot.get();
}

DataBlock* ScriptRuntime::findBlock(uint32_t key) {
  auto found = blocks_.find(key);
  return found == blocks_.end() ? nullptr : found->second.get();
}

uint32_t ScriptRuntime::arg(uint32_t word) const {
  // Without a global block, or past the last argument word, the result is 0, the same as for an
  // argument that holds 0. Word 3 occupies bytes 12 to 15 of the block.
  if (!global_ || word >= kArgumentWords) return 0;
  uint32_t value;
  std::memcpy(&value, global_->bytes.get() + 4 * word, 4);
  return value;
}

void ScriptRuntime::setArg(uint32_t word, uint32_t value) {
  if (global_ && word < kArgumentWords) std::memcpy(global_->bytes.get() + 4 * word, &value, 4);
}

// The frame is looked up afresh from run id and index, since a kept pointer could dangle once the
// run ends or its frames change. Treat the returned pointer as short-lived for the same reason.
RTFrame* ScriptRuntime::currentNativeFrame() {
  if (!nativeFrame_) return nullptr;
  auto run = runs_.find(nativeFrame_->runId);
  if (run == runs_.end() || nativeFrame_->frameIndex >= run->second->frames.size()) return nullptr;
  return &run->second->frames[nativeFrame_->frameIndex];
}

uint32_t ScriptRuntime::nativeRunKey() const {
  auto* self = const_cast<ScriptRuntime*>(this);
  RTFrame* frame = self->currentNativeFrame();
  // Zero means either that no native is being served or that the native was called from function
  // 0, whose frame has run key 0.
  return frame ? frame->runKey : 0;
}

// Function 0 in a reference means the global block, with the offset counted from its start. For
// another function the offset counts from the data base of a frame in the current run. The span
// reaches to the end of the block, not of the variable: base 40 and offset 10 in a block of 100
// bytes give 50 bytes from position 50. An empty span means the reference does not resolve.
std::span<uint8_t> ScriptRuntime::rtResolveRef(uint32_t ref) {
  if (ref == 0 || !global_) return {};
  int32_t function = refFunction(ref);
  int64_t offset = refOffset(ref);
  DataBlock* block = global_;
  if (function != 0) {
    RTFrame* frame = currentNativeFrame();
    if (!frame) return {};
    RTFrame const* owner = nullptr;
    // The current frame wins, so a recursive function sees its own data. Otherwise the search goes
    // from the oldest frame on and takes the first match.
    if (frame->function->id == static_cast<uint32_t>(function)) {
      owner = frame;
    } else {
      for (auto const& candidate : runs_.at(nativeFrame_->runId)->frames)
        if (candidate.function->id == static_cast<uint32_t>(function)) {
          owner = &candidate;
          break;
        }
    }
    if (!owner) return {};
    block = owner->baseBlock;
    offset += owner->dataBase;
  }
  // The test follows the addition of the base, so a negative offset is accepted as long as it
  // lands inside the block: base 24 and offset -8 give 16.
  if (offset < 0 || offset >= block->size) return {};
  return {block->bytes.get() + offset, static_cast<size_t>(block->size - offset)};
}

std::optional<std::string_view> ScriptRuntime::stringAt(uint32_t ref) {
  auto bytes = rtResolveRef(ref);
  auto zero = std::find(bytes.begin(), bytes.end(), 0);
  // No zero byte before the end of the block gives nullopt, as does an unresolved reference; an
  // empty string gives an empty view. The view points into the block and must not outlive it.
  if (zero == bytes.end()) return std::nullopt;
  return std::string_view(reinterpret_cast<char const*>(bytes.data()), static_cast<size_t>(zero - bytes.begin()));
}

// Runs

void ScriptRuntime::ensureGlobalBlock() {
  // Key 0 belongs to the global block, so the counter moves to 1 and run ids never collide with it
  // in blocks_ on a fresh load.
  if (runCounter_ != 0) return;
  global_ = makeBlock(0, kArgumentAreaBytes + globalDataSize_);
  global_->top = kArgumentAreaBytes;
  runCounter_ = 1;
}

int ScriptRuntime::rtStartFunction(uint32_t id) {
  auto found = functions_.find(id);
  if (found == functions_.end() || found->second->length == 0) return kExecNotFound;
  if (id == 0 && runCounter_ != 0) {
    trace("Script function 0 lays out the globals and runs only when the script loads");
    return kExecNotFound;
  }
  std::string const function = "Script function " + std::to_string(id);
  if (activeRuns_ >= kMaxNestedRuns) {
    refuse(function + " not started: runs nest deeper than " + std::to_string(kMaxNestedRuns));
    return kExecFailed;
  }
  if (runs_.size() >= kMaxLiveRuns) {
    refuse(function + " not started: " + std::to_string(kMaxLiveRuns) + " runs are alive, the most a script may keep");
    return kExecFailed;
  }
  // A run started inside another (SPAWN, an event fired by a native) makes
  // and clears a stack: it costs the slice as many instructions would.
  if (activeRuns_ > 0) {
    if (auto reason = spend(kRunStartCost)) {
      refuse(function + " not started: the run that starts it " + *reason);
      return kExecFailed;
    }
  }
  ensureGlobalBlock();
  uint32_t runId = runCounter_++;
  DataBlock* stack = makeBlock(runId, kRunStackBytes);
  auto& run = runs_[runId];
  run = std::make_unique<RTRun>();
  run->id = runId;
  RTFrame frame;
  frame.function = found->second.get();
  frame.runKey = runId;
  frame.block = stack;
  frame.baseBlock = stack;
  frame.dataBase = stack->top;
  frame.serial = nextFrameSerial_++;
  // Function 0 works directly in the global block, from just past the argument area. What it lays
  // out there remains after its run and stack are destroyed.
  if (id == 0) {
    frame.runKey = 0;
    frame.block = global_;
    frame.baseBlock = global_;
    frame.dataBase = global_->top;
    frame.initialiser = true;
  }
  run->frames.push_back(frame);

  uint64_t generation = generation_;
  enterSlice();
  run->executing = true;
  // The run is held by a unique_ptr, so this reference stays good while nested starts add entries
  // to runs_.
  RTRun& running = *run;
  int result = runLoop(running);
  leaveSlice();
  // leaveSlice comes first because activeRuns_ must balance even after an unload. Past this test
  // the run is known to exist still.
  if (generation != generation_) return kExecFailed;
  running.executing = false;
  if (result != kExecSuspended) destroyRun(runId);
  return result;
}

void ScriptRuntime::rtResumeRun(uint32_t runId) {
  auto found = runs_.find(runId);
  if (found == runs_.end()) return;
  RTRun& run = *found->second;
  if (run.executing) {
    trace("Script run " + std::to_string(runId) + " woke while it was running; it stays where it is");
    return;
  }
  // Looking at the innermost frame is enough, since rtKillFunction marks all frames of a run
  // together.
  if (run.frames.empty() || run.frames.back().cancelled) {
    destroyRun(runId);
    return;
  }
  uint64_t generation = generation_;
  enterSlice();
  run.executing = true;
  int result = runLoop(run);
  leaveSlice();
  if (generation != generation_) return;
  run.executing = false;
  if (result != kExecSuspended) destroyRun(runId);
}

// Only the outermost entry sets the deadline and limits, so nesting cannot win a run more time.
// The share is refilled before renewBudget draws on it. A refusal here can go unread: the budget
// stays 0 and the next spend asks again.
void ScriptRuntime::enterSlice() {
  if (activeRuns_++ > 0) return;
  sliceRefused_ = false;
  deadlineNs_ = threadRunNanoseconds() + uint64_t(timeLimitMs_) * 1'000'000u;
  refillShare();
  budget_ = 0;
  instructionsLeft_ = instructionLimit_;
  renewBudget(budget_);
}

void ScriptRuntime::leaveSlice() {
  if (--activeRuns_ > 0) return;
  sliceRefused_ = false;
  // What the slice took from the share and did not run goes back.
  shareLeft_ = std::min(shareBurst_, shareLeft_ + budget_);
  budget_ = 0;
}

void ScriptRuntime::refillShare() {
  uint32_t now = qSh::qApp::sys ? qSh::qTimer::getCurTime()
                                : static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now().time_since_epoch())
                                                            .count());
  if (shareTime_) {
    // The unsigned 32-bit difference survives a wrap of the clock: from 4294967290 to 5 is 11 ms.
    // The wide type keeps the product from overflowing. At 2,000,000 a second, 250 ms add 500,000.
    unsigned __int128 grown = static_cast<unsigned __int128>(sharePerSecond_) * uint32_t(now - *shareTime_) / 1000;
    // Comparing with the room left avoids an overflow in the sum and relies on shareLeft_ not
    // exceeding shareBurst_. The first call only notes the time.
    shareLeft_ = grown >= shareBurst_ - shareLeft_ ? shareBurst_ : shareLeft_ + static_cast<uint64_t>(grown);
  }
  shareTime_ = now;
}

std::optional<std::string> ScriptRuntime::renewBudget(uint64_t& budget) {
  if (instructionsLeft_ == 0) return "ran too many instructions without sleeping or returning";
  if (threadRunNanoseconds() >= deadlineNs_)
    return "ran longer than " + std::to_string(timeLimitMs_) + " ms of processor time without sleeping or returning";
  if (shareLeft_ == 0)
    return "the scripts used up their share of the client's time (" + std::to_string(shareBurst_) +
           " instructions at once, " + std::to_string(sharePerSecond_) + " a second)";
  // The smallest limit decides: with portions of 1000, 300 left in the slice and 5000 in the
  // share, 300 are granted. Granting by portions means the thread clock is read once per portion,
  // not per instruction.
  uint64_t more = std::min({kClockCheckInstructions, instructionsLeft_, shareLeft_});
  instructionsLeft_ -= more;
  shareLeft_ -= more;
  budget += more;
  return std::nullopt;
}

std::optional<std::string> ScriptRuntime::spend(uint64_t cost) {
  // One portion may not cover the cost. With 100 in hand, portions of 100 and a cost of 250, two
  // renewals make 300 and 50 remain.
  while (budget_ < cost)
    if (auto reason = renewBudget(budget_)) return reason;
  budget_ -= cost;
  return std::nullopt;
}

void ScriptRuntime::refuse(std::string const& text) {
  trace(text + (activeRuns_ > 0 ? "; the runs that led to it end" : ""));
  if (activeRuns_ > 0) sliceRefused_ = true;
}

void ScriptRuntime::destroyRun(uint32_t runId) {
  // Timers go first, so that no ticket is left naming a run that has been erased.
  cancelTimersWhere([runId](PendingTimer const& timer) { return timer.runId == runId; });
  runs_.erase(runId);
  blocks_.erase(runId);
}

RTRun const* ScriptRuntime::findRun(uint32_t runId) const {
  auto found = runs_.find(runId);
  return found == runs_.end() ? nullptr : found->second.get();
}

void ScriptRuntime::rtKillFunction(uint32_t functionId, uint32_t spareRunKey) {
  for (auto& [id, run] : runs_) {
    for (auto const& frame : run->frames) {
      if (frame.function->id == functionId && frame.runKey != spareRunKey) {
        // Runs are marked, not erased, because one of them may be executing further up the call
        // stack. One matching frame condemns its whole run; a sleeping run is destroyed when it is
        // next resumed.
        for (auto& marked : run->frames) marked.cancelled = true;
        break;
      }
    }
  }
}

// Events

bool ScriptRuntime::rtFireEvent(uint32_t eventClass, uint32_t eventCode) {
  auto function = boundFunction(eventClass, eventCode);
  if (!function) return false;
  // setArg ignores writes while there is no global block, so the block must exist first. The
  // argument words are shared by all runs, hence they are filled just before the start. True means
  // the event is bound, whatever became of the run.
  ensureGlobalBlock();
  setArg(1, eventClass);
  setArg(2, eventCode);
  for (uint32_t word = 3; word <= 5; ++word) setArg(word, 0);
  rtStartFunction(*function);
  return true;
}

std::optional<uint32_t> ScriptRuntime::boundFunction(uint32_t eventClass, uint32_t eventCode) const {
  auto found = bindings_.find({static_cast<int32_t>(eventClass), static_cast<int32_t>(eventCode)});
  if (found == bindings_.end()) return std::nullopt;
  return found->second;
}

std::string const* ScriptRuntime::symbolName(int32_t number) const {
  auto found = symbols_.find(number);
  return found == symbols_.end() ? nullptr : &found->second;
}

// Sleeping and timers

void ScriptRuntime::rtSuspendRun(uint32_t delayMs) {
  RTFrame* frame = currentNativeFrame();
  if (!frame) return;
  if (timers_.size() >= kMaxPendingTimers) {
    refuse("Script run " + std::to_string(nativeFrame_->runId) + " cannot sleep: " + std::to_string(kMaxPendingTimers) +
           " timers are pending, the most a script may keep");
    return;
  }
  suspendRequest_ = true;
  // Tickets do not restart at an unload, so a late firing from before it is not taken for a new
  // timer.
  uint32_t ticket = nextTicket_++;
  timers_.push_back({ticket, nativeFrame_->runId, frame->serial});
  // Without a timer the run sleeps until the scripts are unloaded.
  if (timerHost_ && !timerHost_->start(ticket, delayMs)) timers_.pop_back();
}

void ScriptRuntime::rtFailRun(std::string const& reason) {
  if (!currentNativeFrame()) {
    trace(reason);
    return;
  }
  // The first reason is kept, and later ones in the same native are dropped.
  if (!failRequest_) failRequest_ = reason;
}

void ScriptRuntime::timerFired(uint32_t ticket) {
  auto found = std::find_if(timers_.begin(), timers_.end(), [ticket](auto const& t) { return t.ticket == ticket; });
  if (found == timers_.end()) return;
  uint32_t runId = found->runId;
  // The entry is removed before the run resumes, because the run may sleep again or end, and both
  // change timers_. The run id is copied first, as erasing invalidates the iterator.
  timers_.erase(found);
  rtResumeRun(runId);
}

void ScriptRuntime::cancelTimersWhere(std::function<bool(PendingTimer const&)> const& match) {
  for (auto timer = timers_.begin(); timer != timers_.end();) {
    if (!match(*timer)) {
      ++timer;
      continue;
    }
    // The ticket is copied and the entry erased before the host is told, so timers_ no longer
    // lists it during the cancel call.
    uint32_t ticket = timer->ticket;
    timer = timers_.erase(timer);
    if (timerHost_) timerHost_->cancel(ticket);
  }
}

void ScriptRuntime::rtCancelFrameTimers(uint32_t frameSerial) {
  if (timers_.empty()) return;
  cancelTimersWhere([frameSerial](PendingTimer const& timer) { return timer.frameSerial == frameSerial; });
}

void ScriptRuntime::rtCancelAllTimers() {
  cancelTimersWhere([](PendingTimer const&) { return true; });
}

// Client natives

void ScriptRuntime::setClientNative(uint32_t index, Native native) {
  if (index < clientNatives_.size()) clientNatives_[index] = std::move(native);
}

ScriptRuntime::Native const& ScriptRuntime::findClientNative(uint32_t index) const {
  // An index out of range or an unset slot yields a native that does nothing, so callers need no
  // test. It is static because a reference to it is returned.
  static Native const nullNative = [](ScriptRuntime&) {};
  if (index >= clientNatives_.size() || !clientNatives_[index]) return nullNative;
  return clientNatives_[index];
}

}  // namespace reelfaceNS

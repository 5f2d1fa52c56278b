#pragma once
// The machine script virtual machine: the loaded script's tables, its data
// blocks, the runs that execute its functions as coroutines, the runtime
// natives and the one-shot timers that resume sleeping runs.
//
// Scripts are untrusted. Every memory access is checked against the block it
// falls in, a run's calls nest at most kMaxFramesPerRun deep, runs started
// inside runs at most kMaxNestedRuns deep, at most kMaxLiveRuns runs (each
// with its stack) and as many sleep timers exist at once, and a slice of
// execution (a start or a wake-up and every run started inside it) that runs
// for longer than the time limit of processor time without sleeping or
// returning is stopped, and
// all runs together take no more than their share of the user-interface
// thread (see kShareBurst). A run that breaks one of these rules fails
// (result 4) and is traced; a start refused by a limit ends every run of the
// slice that led to it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fastCode.h"
#include "nativeIndex.h"
#include "scriptFile.h"

namespace reelfaceNS {

class ScriptRuntime;

// Starts the one-shot timers of sleeping runs; when a timer is due the host
// calls fire with its ticket, which resumes the run that slept.
class ScriptTimerHost {
 public:
  virtual ~ScriptTimerHost() = default;
  virtual bool start(uint32_t ticket, uint32_t delayMs) = 0;
  virtual void cancel(uint32_t ticket) = 0;
  void bind(ScriptRuntime* runtime) { runtime_ = runtime; }

 protected:
  void fire(uint32_t ticket);

 private:
  ScriptRuntime* runtime_ = nullptr;
};

struct RTFunction {
  uint32_t id = 0;
  std::vector<uint8_t> code;  // the code and a zeroed tail, so decoding never reads past it
  uint32_t length = 0;
  mutable std::unique_ptr<FastCode> fast;  // decoded on the first run
};

struct DataBlock {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  uint32_t top = 0;  // offset of the next free byte
};

struct RTFrame {
  RTFunction const* function = nullptr;
  uint32_t runKey = 0;
  DataBlock* block = nullptr;      // where its pushes go
  DataBlock* baseBlock = nullptr;  // where its data base lies
  uint32_t dataBase = 0;
  uint32_t position = 0;           // offset of the next instruction
  uint32_t serial = 0;             // names the frame for its timers
  void const* fastResume = nullptr;  // the decoded record to go on with after a call, if any
  void const* fastCode = nullptr;    // the decoded code that record belongs to
  bool initialiser = false;        // function 0 started at load
  bool cancelled = false;
};

struct RTRun {
  uint32_t id = 0;
  std::vector<RTFrame> frames;  // oldest first
  bool executing = false;
};

// Results of a start or an execution.
enum ExecResult : int {
  kExecNotFound = -1,
  kExecNothing = 0,
  kExecCompleted = 2,
  kExecSuspended = 3,
  kExecFailed = 4,
};

class ScriptRuntime {
 public:
  using Native = std::function<void(ScriptRuntime&)>;

  static constexpr uint32_t kArgumentWords = 64;
  static constexpr uint32_t kCountWord = 63;
  static constexpr uint32_t kMaxFramesPerRun = 1024;
  static constexpr uint32_t kMaxNestedRuns = 32;
  // A machine keeps a few runs asleep (reels, meters, animations); each
  // live run holds a 16 KB stack and its frames.
  static constexpr uint32_t kMaxLiveRuns = 256;
  static constexpr uint32_t kMaxPendingTimers = kMaxLiveRuns;
  // Far above what a machine's script does between two sleeps, and short
  // enough to give the client back within about a second. Counted in the
  // processor time the thread runs, so that a legitimate script paused by
  // a busy machine is not stopped for the time other work took.
  static constexpr uint32_t kDefaultTimeLimitMs = 1000;
  // The share of the user-interface thread that all runs together may take,
  // counted in instructions so that it is the same in every build: at most
  // kShareBurst at once (what runs between two frames), refilled at
  // kSharePerSecond as the framework's clock moves on. A run that finds the
  // share spent ends. A machine's script spends a few thousand instructions
  // on an event, far below the burst.
  static constexpr uint64_t kShareBurst = 8u << 20;
  static constexpr uint64_t kSharePerSecond = 64u << 20;
  // Instructions between two looks at the clock.
  static constexpr uint64_t kClockCheckInstructions = 1u << 15;
  // What starting a run inside another counts against the budget.
  static constexpr uint64_t kRunStartCost = 4096;
  // What a native call counts, for the work it does outside the script.
  static constexpr uint64_t kNativeCallCost = 256;

  // The host is kept, not owned; without one, sleeping runs stay asleep.
  explicit ScriptRuntime(ScriptTimerHost* timers = nullptr);
  ~ScriptRuntime();
  ScriptRuntime(ScriptRuntime const&) = delete;
  ScriptRuntime& operator=(ScriptRuntime const&) = delete;

  // Loading. The file is read through the framework (its search path); an
  // open failure raises the framework's error. False when the file is
  // malformed (what was read before its fault stays in the tables, and
  // nothing runs) or fails the verifier (nothing is kept); lastError() says why.
  bool rtLoadScriptFile(char const* path);
  bool loadScript(std::span<uint8_t const> bytes);
  std::string const& lastError() const { return lastError_; }
  void rtDefineFunction(uint32_t id, std::span<uint8_t const> code);
  RTFunction const* rtFindFunction(uint32_t id) const;
  void rtUnloadAll();

  // Runs.
  int rtStartFunction(uint32_t id);
  void rtResumeRun(uint32_t runId);
  bool rtFireEvent(uint32_t eventClass, uint32_t eventCode);
  void timerFired(uint32_t ticket);

  // For natives: argument words, references against the calling frame.
  uint32_t arg(uint32_t word) const;
  void setArg(uint32_t word, uint32_t value);
  void setResult(uint32_t value) { setArg(kCountWord, value); }
  // The bytes from the referenced place to the end of its block; empty for
  // the null reference or a place outside every block.
  std::span<uint8_t> rtResolveRef(uint32_t ref);
  // The zero-terminated string at the reference; none when it does not end inside its block.
  std::optional<std::string_view> stringAt(uint32_t ref);
  void rtSuspendRun(uint32_t delayMs);
  // One step of the script's random generator (runtime native 12): 15 bits.
  uint32_t nextRandom15() {
    randomState_ = randomState_ * 214013u + 2531011u;
    return (randomState_ >> 16) & 0x7FFF;
  }
  // Ends the calling run with the error result once the native returns, with
  // the reason in the trace: what a native does with a bad reference or handle
  // from the script. Outside a run only the trace line is written.
  void rtFailRun(std::string const& reason);
  void rtKillFunction(uint32_t functionId, uint32_t spareRunKey);
  uint32_t nativeRunKey() const;
  void trace(std::string const& text);
  // The formatter of natives 10, 15 and 16: the format at the reference in
  // word k, the values from word k + 1 on.
  std::string formatScriptString(uint32_t formatWord);

  // The client's natives; an empty slot does nothing.
  void setClientNative(uint32_t index, Native native);
  Native const& findClientNative(uint32_t index) const;

  // Files. A script reaches its own machine's files only, in its machine's
  // folder: these folders (the machine's folder in each data root, whether
  // or not it exists yet), searched in order; without any, every name is
  // refused. The first is the player's own, the only one whose files a
  // script may change; the others (the installation's) it may only read. The machines of a group share their folder, and each one's
  // files are named after its code (the machine's file name): its script
  // "<code>.qcb", the one the server sends as "<code>.tmp" while it is
  // written, its art "<code><letter>.sui". A script names a file of that
  // folder only, one that begins with its machine's code; without a code,
  // every name is refused.
  void setFileFolders(std::vector<std::string> folders) { fileFolders_ = std::move(folders); }
  void setFileOwner(std::string machineCode) { fileOwner_ = std::move(machineCode); }
  // The file a native is given by name: the path of the first folder's
  // regular file of that name (in any case). None when no folder holds one,
  // and, with a trace naming the native, when the name is absolute, climbs
  // with "..", names a folder, holds a character other than letters,
  // digits, '.', '_' and '-', is not the machine's own, or leads out of
  // its folder once every link is followed. A file to change is looked
  // for in the player's own folder only.
  enum class FileAccess { Read, Change };
  std::optional<std::string> scriptFilePath(std::string_view name, std::string const& native, FileAccess access);

  void setTraceSink(std::function<void(std::string const&)> sink) { traceSink_ = std::move(sink); }
  // A slice stops after this many instructions as well (none by default),
  // which makes where it stops exact, for tests.
  void setInstructionLimit(uint64_t limit) { instructionLimit_ = limit; }
  void setTimeLimit(uint32_t milliseconds) { timeLimitMs_ = milliseconds; }
  // Another share (benchmarks and tests); the share starts full.
  void setTimeShare(uint64_t burst, uint64_t perSecond) {
    shareBurst_ = shareLeft_ = burst;
    sharePerSecond_ = perSecond;
  }
  void setDebugMode(bool debug) { debug_ = debug; }
  // Whether word arithmetic runs from decoded records (the default) or, like
  // everything else, from the code in place; both give the same results.
  void setDecodedPath(bool on) { decodedPath_ = on; }

  // Inspection, for tests and tools.
  DataBlock const* globalBlock() const { return global_; }
  uint32_t globalDataSize() const { return globalDataSize_; }
  RTRun const* findRun(uint32_t runId) const;
  size_t runCount() const { return runs_.size(); }
  size_t pendingTimerCount() const { return timers_.size(); }
  std::optional<uint32_t> boundFunction(uint32_t eventClass, uint32_t eventCode) const;
  std::string const* symbolName(int32_t number) const;
  uint32_t flags() const { return flags_; }
  uint32_t saveDepth() const { return saveDepth_; }

 private:
  friend class Interpreter;

  struct PendingTimer {
    uint32_t ticket;
    uint32_t runId;
    uint32_t frameSerial;
  };
  struct NativeFrame {
    uint32_t runId = 0;
    uint32_t frameIndex = 0;
  };

  void ensureGlobalBlock();
  // Opens a slice when no run is executing; closes it when none is left.
  void enterSlice();
  void leaveSlice();
  // More instructions for the slice; the reason to stop it when it has run too long.
  std::optional<std::string> renewBudget(uint64_t& budget);
  // Takes the cost from the slice's budget; the reason when it cannot.
  std::optional<std::string> spend(uint64_t cost);
  // The share grows with the time since it last grew, up to its burst.
  void refillShare();
  // Traces a start or sleep a limit refuses and ends the runs of the slice.
  void refuse(std::string const& text);
  DataBlock* makeBlock(uint32_t key, uint32_t size);
  DataBlock* findBlock(uint32_t key);
  int runLoop(RTRun& run);
  // The function's decoded records, made on its first run (and again when the debug mode or the global block changed).
  FastCode const& fastCodeFor(RTFunction const& function) {
    if (!function.fast || function.fast->debug != debug_ || function.fast->globals != global_->bytes.get()) [[unlikely]]
      decodeFunction(function);
    return *function.fast;
  }
  void decodeFunction(RTFunction const& function);
  int runFast(RTRun& run, uint64_t& budget);
  void destroyRun(uint32_t runId);
  void cancelTimersWhere(std::function<bool(PendingTimer const&)> const& match);
  void rtCancelFrameTimers(uint32_t frameSerial);
  void rtCancelAllTimers();
  RTFrame* currentNativeFrame();
  void callRuntimeNative(uint32_t index);
  // A CALL of a native from the run's newest frame; a run that cannot pay
  // for it is asked to fail.
  void callNative(RTRun const& run, uint32_t callWord);

  ScriptTimerHost* timerHost_;
  std::function<void(std::string const&)> traceSink_;
  std::string lastError_;

  // The load.
  bool debug_ = false;
  std::map<int32_t, std::string> symbols_;
  std::map<std::pair<int32_t, int32_t>, uint32_t> bindings_;
  std::unordered_map<uint32_t, std::unique_ptr<RTFunction>> functions_;
  uint32_t globalDataSize_ = 0;
  uint64_t functionsVersion_ = 1;
  bool decodedPath_ = true;  // grows whenever the function table changes

  // Memory and runs.
  std::unordered_map<uint32_t, std::unique_ptr<DataBlock>> blocks_;
  DataBlock* global_ = nullptr;
  std::map<uint32_t, std::unique_ptr<RTRun>> runs_;
  uint32_t runCounter_ = 0;
  uint32_t nextFrameSerial_ = 1;
  uint64_t generation_ = 0;  // grows at every unload, which invalidates everything running

  // Registers every run shares.
  std::array<std::array<uint32_t, 62>, 32> saveSlots_{};
  uint32_t saveDepth_ = 0;
  uint32_t flags_ = 0;
  uint8_t cacheMode_ = 0;
  uint32_t cacheValue_ = 0;
  std::optional<NativeFrame> nativeFrame_;
  bool suspendRequest_ = false;
  std::optional<std::string> failRequest_;

  // Execution limits.
  uint64_t instructionLimit_ = UINT64_MAX;
  uint32_t timeLimitMs_ = kDefaultTimeLimitMs;
  uint64_t budget_ = 0;             // instructions before the next look at the clock
  uint64_t instructionsLeft_ = 0;   // of the instruction limit, beyond the budget
  uint64_t deadlineNs_ = 0;         // of the thread's processor time
  uint32_t activeRuns_ = 0;
  bool sliceRefused_ = false;       // a limit refused a start or a sleep: the slice's runs end
  uint64_t shareBurst_ = kShareBurst;
  uint64_t sharePerSecond_ = kSharePerSecond;
  uint64_t shareLeft_ = kShareBurst;
  std::optional<uint32_t> shareTime_;  // the framework's clock when the share last grew

  std::vector<std::string> fileFolders_;
  std::string fileOwner_;

  // Timers and natives.
  std::vector<PendingTimer> timers_;
  uint32_t nextTicket_ = 1;
  uint32_t randomState_ = 1;
  std::vector<Native> clientNatives_;
};

}  // namespace reelfaceNS

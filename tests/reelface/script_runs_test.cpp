// Frames, runs and what joins them: calls and returns, local data and
// references, argument saves, spawns, events, sleeping runs woken by the
// headless clock, cancelled runs, client natives, and the limits that stop a
// hostile script.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "../trelvin/app_fixture.h"
#include "scriptTestSupport.h"
#include "qTimer.h"
#include "scriptTimers.h"
#include "testPaths.h"

namespace script_runs_test {

using namespace reelfaceNS;

namespace {

std::string withGlobals(std::string const& functions) { return std::string(kZeroedGlobals) + functions; }

// The processor time the calling thread has run.
std::chrono::nanoseconds threadRunTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(ScriptRuns, CallsReturnIntoTheCaller) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    call 2
    add u32 [g:256], u8 10
    call 99                     ; no such function: nothing happens
    ret
.end
.function 2
    mov u32 [g:256], u8 1
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.global(256), 11u);
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
  EXPECT_EQ(fixture.runtime.rtStartFunction(99), kExecNotFound);
}

TEST(ScriptRuns, InitialiserLaysOutTheGlobalsAsRunOne) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(R"(
.function 0
    pushdata 1 "ab\0"
    pushfill 2 2 0x1234
    pushdata* 1 "c\0"
    push u32 [arg:63]
    ret
.end
)"));
  // 3 + 4 + 2 bytes of data and 4 for the PUSH: the block ends right after them.
  EXPECT_EQ(fixture.runtime.globalDataSize(), 13u);
  auto const* block = fixture.runtime.globalBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->size, 256u + 13u);
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(block->bytes.get() + 256), 9), std::string("ab\0\x34\x12\x34\x12" "c\0", 9));
}

TEST(ScriptRuns, ReferencesFindTheInnermostOwnFrameAndTheOldestOther) {
  ScriptFixture fixture;
  // Function 3 recurses once; each activation keeps its depth as its first
  // local. The inner one reads its own local; function 4, called from the
  // inner one, reaches function 3's data through its oldest activation.
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    mov u32 [arg:1], u8 1
    call 3
    ret
.end
.function 3
    push u32 [arg:1]
    cmp u32 [f3:0], u8 2
    jeq inner
    mov u32 [arg:1], u8 2
    call 3
    pop 4
    ret
inner:
    mov u32 [g:256], u32 [f3:0]
    call 4
    pop 4
    ret
.end
.function 4
    mov u32 [g:260], u32 [f3:0]
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.global(256), 2u);
  EXPECT_EQ(fixture.global(260), 1u);
}

// A frame's offsets are signed: below its data lies what its caller pushed.
TEST(ScriptRuns, ACalleeReadsWhatItsCallerPushed) {
  for (bool decoded : {true, false}) {
    ScriptFixture fixture;
    fixture.runtime.setDecodedPath(decoded);
    ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    push u32 [arg:1]
    push u32 0x104                      ; a reference to g:260
    call 2
    pop 8
    ret
.end
.function 2
    mov u32 [g:256], u32 [f2:-8]        ; the caller's first word
    mov u32 [[f2:-4]], u32 [f2:-8]      ; through the caller's reference
    mov s16 [g:264], s8 [f2:-7]         ; narrow cells below the frame too
    ret
.end
)"))) << fixture.runtime.lastError();
    fixture.runtime.setArg(1, 0x8142);
    EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted) << fixture.allTraces();
    EXPECT_EQ(fixture.global(256), 0x8142u);
    EXPECT_EQ(fixture.global(260), 0x8142u);
    EXPECT_EQ(fixture.global(264), 0xFF81u);
  }
}

// Opcodes 45 to 127 do nothing, runtime natives above the table do
// nothing, and a function whose id has its top bit set is started by the
// events and spawns that name its full id.
TEST(ScriptRuns, HarmlessCodesKeepTheirMeaning) {
  for (bool decoded : {true, false}) {
    ScriptFixture fixture;
    fixture.runtime.setDecodedPath(decoded);
    ASSERT_TRUE(fixture.load(withGlobals(R"(
.bind 14 2 0x80000005
.function 0x80000005
    inc u32 [g:256]
    ret
.end
.function 1
    mov u32 [arg:63], u8 3
    db 45
    db 0xFF                             ; opcode 127 with the repeat bit
    call rt.19
    call rt.0x3FFFFFFF
    mov u32 [g:260], u32 [arg:63]
    spawn 0x80000005
    ret
.end
)"))) << fixture.runtime.lastError();
    EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted) << fixture.allTraces();
    EXPECT_EQ(fixture.global(260), 3u);
    EXPECT_EQ(fixture.global(256), 1u);
    EXPECT_TRUE(fixture.runtime.rtFireEvent(14, 2));
    EXPECT_EQ(fixture.global(256), 2u);
  }
}

TEST(ScriptRuns, PushTakesTheModesWidthAndEnterCopiesTheArguments) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 2
    push u8 [arg:3]             ; the whole word is read, its low byte pushed
    push u32 [arg:3]
    mov u32 [g:256], u32 [f2:0]
    mov u32 [g:260], u32 [f2:1]
    pop 5
    pushfill 63 4 0
    enter
    mov u32 [g:264], u32 [f2:8]  ; argument word 3
    pop 252
    ret
.end
)")));
  fixture.runtime.setArg(3, 0x11223344);
  EXPECT_EQ(fixture.runtime.rtStartFunction(2), kExecCompleted);
  EXPECT_EQ(fixture.global(256), 0x22334444u);
  EXPECT_EQ(fixture.global(260), 0x11223344u);
  EXPECT_EQ(fixture.global(264), 0x11223344u);
}

TEST(ScriptRuns, SavedArgumentsComeBackAfterACall) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    mov u32 [arg:1], u8 1
    mov u32 [arg:2], u8 2
    mov u32 [arg:3], u8 3
    mov u32 [arg:4], u8 4
    saveargs 3
    call 2
    restargs 3
    ret
.end
.function 2
    mov u32 [arg:1], u8 9
    mov u32 [arg:2], u8 9
    mov u32 [arg:3], u8 9
    mov u32 [arg:4], u8 9
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.runtime.arg(1), 1u);
  EXPECT_EQ(fixture.runtime.arg(2), 2u);
  EXPECT_EQ(fixture.runtime.arg(3), 3u);
  EXPECT_EQ(fixture.runtime.arg(4), 9u);  // beyond the count
  EXPECT_EQ(fixture.runtime.saveDepth(), 0u);
}

TEST(ScriptRuns, EventsStartTheirBoundFunctionAsNewRuns) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.bind 14 2 5
.bind 14 3 6
.bind 14 3 7                    ; the later binding wins
.function 5
    mov u32 [g:256], u32 [arg:1]
    mov u32 [g:260], u32 [arg:2]
    mov u32 [g:264], u32 [arg:3]
    ret
.end
.function 7
    spawn 5                     ; a run of its own, inside this one
    mov u32 [g:268], u8 7
    ret
.end
)")));
  fixture.runtime.setArg(3, 77);
  EXPECT_TRUE(fixture.runtime.rtFireEvent(14, 2));
  EXPECT_EQ(fixture.global(256), 14u);
  EXPECT_EQ(fixture.global(260), 2u);
  EXPECT_EQ(fixture.global(264), 0u);
  EXPECT_TRUE(fixture.runtime.rtFireEvent(14, 3));
  EXPECT_EQ(fixture.global(268), 7u);
  EXPECT_FALSE(fixture.runtime.rtFireEvent(14, 4));
  EXPECT_EQ(fixture.runtime.boundFunction(14, 3), 7u);
}

// Records the run id of every start of function 3.
TEST(ScriptRuns, RunIdsCountUpFromTheInitialiser) {
  ScriptFixture fixture;
  std::vector<uint32_t> keys;
  fixture.runtime.setClientNative(9, [&keys](ScriptRuntime& vm) { keys.push_back(vm.nativeRunKey()); });
  ASSERT_TRUE(fixture.load(R"(
.function 0
    call client.9
    ret
.end
.function 3
    call client.9
    ret
.end
)"));
  fixture.runtime.rtStartFunction(3);
  fixture.runtime.rtStartFunction(3);
  EXPECT_EQ(keys, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ScriptRuns, ClientNativesReadArgumentsAndLeaveTheirResult) {
  ScriptFixture fixture;
  std::string seen;
  fixture.runtime.setClientNative(40, [&seen](ScriptRuntime& vm) {
    auto text = vm.stringAt(vm.arg(1));
    seen = text ? std::string(*text) : "?";
    vm.setResult(vm.arg(2) * 2);
  });
  ASSERT_TRUE(fixture.load(R"(
.function 0
    pushdata 1 "reel\0"
    ret
.end
.function 1
    pushdata 1 "local\0"
    mov u32 [arg:1], u32 0x10000        ; a reference to this frame's data
    mov u32 [arg:2], u8 21
    mov u32 [arg:63], u8 2
    call client.40
    mov u32 [arg:4], u32 [arg:63]
    mov u32 [arg:63], u8 3
    call client.63                      ; an empty slot leaves the count
    pop 6
    ret
.end
)"));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(seen, "local");
  EXPECT_EQ(fixture.runtime.arg(4), 42u);
  EXPECT_EQ(fixture.runtime.arg(63), 3u);
}

TEST(ScriptRuns, UnloadingInsideANativeEndsTheRunSafely) {
  ScriptFixture fixture;
  fixture.runtime.setClientNative(1, [](ScriptRuntime& vm) { vm.rtUnloadAll(); });
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    call client.1
    mov u32 [g:256], u8 1
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
  EXPECT_EQ(fixture.runtime.globalBlock(), nullptr);
}

// A native that refuses the script's words ends the run that called it
// (also when it asked to sleep first), and the runtime goes on serving others.
TEST(ScriptRuns, ANativeThatFailsTheRunEndsItWithTheErrorResult) {
  ScriptFixture fixture;
  fixture.runtime.setClientNative(12, [](ScriptRuntime& vm) {
    vm.rtSuspendRun(10);
    vm.rtFailRun("a reference outside the script's memory");
  });
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    call client.12
    mov u32 [g:256], u8 1
    ret
.end
.function 2
    mov u32 [g:260], u8 2
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  EXPECT_EQ(fixture.global(256), 0u);
  EXPECT_TRUE(fixture.traced("stopped in function 1 near offset")) << fixture.allTraces();
  EXPECT_TRUE(fixture.traced("a reference outside the script's memory")) << fixture.allTraces();
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
  EXPECT_EQ(fixture.runtime.rtStartFunction(2), kExecCompleted);
  EXPECT_EQ(fixture.global(260), 2u);
}

// A hostile script is stopped, traced, and leaves the runtime usable.
struct LimitCase {
  char const* name;
  char const* code;  // function 1
  char const* trace;
};
void PrintTo(LimitCase const& c, std::ostream* out) { *out << c.name; }

class ScriptLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ScriptLimits, StopTheRun) {
  ScriptFixture fixture;
  fixture.runtime.setInstructionLimit(100'000);
  ASSERT_TRUE(fixture.load(withGlobals(std::string(".function 1\n") + GetParam().code + "\n.end\n"))) << fixture.runtime.lastError();
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  EXPECT_TRUE(fixture.traced(GetParam().trace)) << fixture.allTraces();
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
  EXPECT_EQ(fixture.runtime.saveDepth() <= 32, true);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ScriptLimits, ::testing::Values(
    LimitCase{"endless_loop", "top:\n jmp top", "too many instructions"},
    LimitCase{"endless_recursion", " call 1\n ret", "nest too deep"},
    LimitCase{"stack_overflow", "top:\n pushfill 1000 4 0\n jmp top", "overflows its data stack"},
    LimitCase{"pop_below_start", " pop 4\n ret", "pops below"},
    LimitCase{"save_stack_overflow", "top:\n saveargs 1\n jmp top", "deeper than 32"},
    LimitCase{"restore_without_save", " restargs 1\n ret", "never saved"},
    LimitCase{"falls_off_the_end", " nop", "past the end"},
    LimitCase{"below_its_stack", " inc u32 [f1:-4]\n ret", "outside the script's memory"},
    LimitCase{"indirect_below_its_stack", " inc u32 [[f1:-4]]\n ret", "outside the script's memory"},
    LimitCase{"enter_past_the_stack", " pushfill 4050 4 0\n call 2\n ret\n.end\n.function 2\n enter\n ret", "do not fit"},
    LimitCase{"cached_immediate_destination", " test u8 1\n inc*\n ret", "immediate"}),
    [](auto const& info) { return std::string(info.param.name); });

// Recursion through spawns or through events that natives fire: the start
// that nests too deep is refused and every run of the nest ends.
TEST(ScriptLimitsNested, SpawnsAndEventsNestOnlySoDeep) {
  for (char const* recurse : {"spawn 1", "call client.80"}) {
    ScriptFixture fixture;
    fixture.runtime.setClientNative(80, [](ScriptRuntime& vm) { vm.rtFireEvent(16, 1); });
    ASSERT_TRUE(fixture.load(withGlobals(std::string(R"(
.bind 16 1 1
.function 1
    inc u32 [g:256]
    )") + recurse + R"(
    inc u32 [g:260]             ; never reached: the nest ends
    ret
.end
)")));
    EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed) << recurse;
    EXPECT_EQ(fixture.global(256), ScriptRuntime::kMaxNestedRuns);
    EXPECT_EQ(fixture.global(260), 0u);
    EXPECT_TRUE(fixture.traced("runs nest deeper")) << fixture.allTraces();
    EXPECT_EQ(fixture.runtime.runCount(), 0u);
  }
}

// A loop that spawns sleeping runs stops at the limit of live runs; the
// runs already asleep stay, and the runtime takes new runs once they end.
TEST(ScriptLimitsNested, LiveRunsAreCapped) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
top:
    spawn 2
    jmp top
.end
.function 2
    inc u32 [g:256]
    mov u32 [arg:1], u32 100000
    call rtSleep                ; without a timer host: until the scripts are unloaded
    ret
.end
.function 3
    ret
.end
)")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  uint32_t const asleep = ScriptRuntime::kMaxLiveRuns - 1;  // the spawning run was alive too
  EXPECT_EQ(fixture.global(256), asleep);
  EXPECT_EQ(fixture.runtime.runCount(), asleep);
  EXPECT_TRUE(fixture.traced("256 runs are alive")) << fixture.allTraces();
  EXPECT_EQ(fixture.runtime.rtStartFunction(3), kExecCompleted);
}

// A native that asks for more sleeps than a script may keep timers ends its run.
TEST(ScriptLimitsNested, PendingTimersAreCapped) {
  ScriptFixture fixture;
  fixture.runtime.setClientNative(7, [](ScriptRuntime& vm) {
    for (uint32_t i = 0; i <= ScriptRuntime::kMaxPendingTimers; ++i) vm.rtSuspendRun(10);
  });
  ASSERT_TRUE(fixture.load(withGlobals(".function 1\n call client.7\n ret\n.end\n")));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
  EXPECT_TRUE(fixture.traced("timers are pending")) << fixture.allTraces();
  EXPECT_EQ(fixture.runtime.pendingTimerCount(), 0u);
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
}

// Work that never sleeps nor returns is stopped by the clock, on either
// path, whether it loops, calls or starts other runs.
TEST(ScriptLimitsNested, TheClockStopsEndlessWork) {
  char const* const endless[] = {"top:\n inc u32 [g:256]\n jmp top",
                                 "top:\n inc u8 [g:256]\n call 2\n jmp top\n.end\n.function 2\n ret",
                                 "top:\n spawn 2\n jmp top\n.end\n.function 2\n inc u32 [g:256]\n ret"};
  for (char const* code : endless) {
    for (bool decoded : {true, false}) {
      SCOPED_TRACE(std::string(code) + (decoded ? "" : " in place"));
      ScriptFixture fixture;
      fixture.runtime.setDecodedPath(decoded);
      fixture.runtime.setTimeLimit(50);
      fixture.runtime.setTimeShare(UINT64_MAX, UINT64_MAX);
      ASSERT_TRUE(fixture.load(withGlobals(std::string(".function 1\n") + code + "\n.end\n")));
      auto start = threadRunTime();
      EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
      EXPECT_LT(threadRunTime() - start, std::chrono::seconds(2));
      EXPECT_TRUE(fixture.traced("ran longer than 50 ms of processor time")) << fixture.allTraces();
      EXPECT_EQ(fixture.runtime.runCount(), 0u);
    }
  }
}

// The clock counts the processor time the script runs, not the time the
// thread waits: a script held off the processor (a native that sleeps
// here, as a busy machine would hold it) for longer than its limit still
// runs to its end.
TEST(ScriptLimitsNested, TimeTheThreadWaitsIsNotCountedAgainstTheScript) {
  for (bool decoded : {true, false}) {
    SCOPED_TRACE(decoded ? "decoded" : "in place");
    ScriptFixture fixture;
    fixture.runtime.setDecodedPath(decoded);
    fixture.runtime.setTimeLimit(50);
    fixture.runtime.setTimeShare(UINT64_MAX, UINT64_MAX);
    fixture.runtime.setClientNative(7, [](ScriptRuntime&) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    // Past the sleep, enough instructions that the clock is looked at
    // again several times before the end.
    ASSERT_TRUE(fixture.load(withGlobals(R"(
.function 1
    call client.7
top:
    add u32 [g:256], u8 1
    cmp u32 [g:256], u32 100000
    jlt top
    ret
.end
)")));
    EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted) << fixture.allTraces();
    EXPECT_EQ(fixture.global(256), 100000u);
  }
}

// docs/game-client.md promises the client back within about a second of an endless
// global initialiser's processor time, whatever the build: the clock or
// the scripts' share of the time stops it, whichever comes first.
TEST(ScriptLimitsNested, AnEndlessInitialiserGivesTheClientBack) {
  ScriptFixture fixture;
  auto start = threadRunTime();
  EXPECT_TRUE(fixture.load(".function 0\ntop:\n jmp top\n.end\n"));
  auto took = threadRunTime() - start;
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  EXPECT_TRUE(fixture.traced("stopped in function 0")) << fixture.allTraces();
}

// Code that skipped the verifier still cannot leave its memory.
TEST(ScriptLimitsNested, UnverifiedCodeStaysInsideItsMemory) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(kZeroedGlobals));
  uint8_t const farAway[] = {0x01, 0x14, 0x00, 0x7F, 0x00, 0x00, 0x04, 1, 0, 0, 0};  // mov u32 [g:0x7F00], u32 1
  uint8_t const nullRef[] = {0x06, 0x14, 0, 0, 0, 0};                                // inc u32 [null]
  uint8_t const badMode[] = {0x06, 0x03, 0, 0};                                      // inc with mode 3
  uint8_t const badNative[] = {0x29, 0x13, 0, 0, 0x80, 0x2A};                        // call rt.19; ret
  for (auto code : {std::span<uint8_t const>(farAway), std::span<uint8_t const>(nullRef), std::span<uint8_t const>(badMode)}) {
    fixture.runtime.rtDefineFunction(8, code);
    EXPECT_EQ(fixture.runtime.rtStartFunction(8), kExecFailed);
  }
  fixture.runtime.rtDefineFunction(8, badNative);
  EXPECT_EQ(fixture.runtime.rtStartFunction(8), kExecCompleted);
}

// Sleeping runs and the framework's timers, on the headless clock.
// Keeps the main loop polling, so a pass never waits for the clock.
class NoOpIdle : public qSh::qCycleKiller {
 public:
  void onIdle() override {}
};

class ScriptSleep : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app().addIdleProc(&busy);
    platform().setCurTime(1000);
    fixture = std::make_unique<ScriptFixture>(&timers);
  }
  void TearDown() override {
    fixture.reset();
    app().removeIdle(&busy);
    AppTest::TearDown();
  }
  void advanceTo(uint32_t now) {
    platform().setCurTime(now);
    app().handleEvent();
  }
  NoOpIdle busy;
  FrameworkScriptTimers timers;
  std::unique_ptr<ScriptFixture> fixture;
};

TEST_F(ScriptSleep, ASleepingRunContinuesWhenItsTimerFires) {
  ASSERT_TRUE(fixture->load(withGlobals(R"(
.bind 2 168 1
.function 1
    call 2
    mov u32 [g:264], u8 1       ; the caller goes on once the callee returns
    ret
.end
.function 2
    mov u32 [arg:1], u32 500
    call rtSleep
    mov u32 [g:260], u8 1
    ret
.end
)")));
  EXPECT_TRUE(fixture->runtime.rtFireEvent(2, 168));
  EXPECT_EQ(fixture->global(260), 0u);
  EXPECT_EQ(fixture->runtime.runCount(), 1u);
  advanceTo(1400);
  EXPECT_EQ(fixture->global(260), 0u);
  advanceTo(1510);
  EXPECT_EQ(fixture->global(260), 1u);
  EXPECT_EQ(fixture->global(264), 1u);
  EXPECT_EQ(fixture->runtime.runCount(), 0u);
  EXPECT_EQ(fixture->runtime.pendingTimerCount(), 0u);
}

// All runs together get a burst of instructions at once and a rate as the
// framework's clock moves; a run that finds the share spent ends, whoever
// spent it, and the share comes back with the clock. Counted in
// instructions, where a slice stops is the same in every build.
TEST_F(ScriptSleep, RunsShareABoundedPartOfTheTime) {
  ASSERT_TRUE(fixture->load(withGlobals(R"(
.function 1
    mov u32 [g:256], u32 [arg:1]   ; loops of four instructions
top:
    dec u32 [g:256]
    inc u32 [g:260]
    test u32 [g:256]
    jnz top
    ret
.end
)")));
  fixture->runtime.setTimeShare(200'000, 1'000'000);
  auto work = [&](uint32_t loops) {
    fixture->runtime.setArg(1, loops);
    return fixture->runtime.rtStartFunction(1);
  };
  EXPECT_EQ(work(40'000), kExecCompleted);
  EXPECT_EQ(work(40'000), kExecFailed) << "the burst is spent at the same moment";
  EXPECT_TRUE(fixture->traced("used up their share of the client's time")) << fixture->allTraces();
  advanceTo(1100);  // a tenth of a second: 100,000 instructions
  EXPECT_EQ(work(20'000), kExecCompleted);
  EXPECT_EQ(work(20'000), kExecFailed);
  advanceTo(2200);  // never more than the burst
  EXPECT_EQ(work(45'000), kExecCompleted);
  EXPECT_EQ(work(25'000), kExecFailed);
}

TEST_F(ScriptSleep, StartReportsTheSuspensionAndSpawnGoesOn) {
  ASSERT_TRUE(fixture->load(withGlobals(R"(
.function 1
    spawn 2
    mov u32 [g:256], u8 1       ; runs while function 2 sleeps
    ret
.end
.function 2
    mov u32 [arg:1], u32 100
    call rtSleep
    mov u32 [g:260], u8 1
    ret
.end
)")));
  EXPECT_EQ(fixture->runtime.rtStartFunction(2), kExecSuspended);
  EXPECT_EQ(fixture->runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture->global(256), 1u);
  EXPECT_EQ(fixture->runtime.runCount(), 2u);
  advanceTo(1200);
  EXPECT_EQ(fixture->global(260), 1u);
  EXPECT_EQ(fixture->runtime.runCount(), 0u);
}

TEST_F(ScriptSleep, KillOthersCancelsRunsInsideTheFunction) {
  ASSERT_TRUE(fixture->load(withGlobals(R"(
.function 1                     ; sleeps inside function 5
    call 5
    inc u32 [g:256]
    ret
.end
.function 2                     ; called function 5 once, sleeps elsewhere
    call 5
    mov u32 [arg:1], u32 100
    call rtSleep
    inc u32 [g:260]
    ret
.end
.function 3
    mov u32 [arg:1], u8 5
    call rtKillOthers
    ret
.end
.function 5
    mov u32 [arg:1], u32 100
    call rtSleep
    ret
.end
)")));
  EXPECT_EQ(fixture->runtime.rtStartFunction(2), kExecSuspended);
  advanceTo(1150);  // function 2 is back from 5 and asleep again
  EXPECT_EQ(fixture->runtime.rtStartFunction(1), kExecSuspended);
  EXPECT_EQ(fixture->runtime.rtStartFunction(3), kExecCompleted);
  advanceTo(1300);
  advanceTo(1400);
  EXPECT_EQ(fixture->global(256), 0u);
  EXPECT_EQ(fixture->global(260), 1u);
  EXPECT_EQ(fixture->runtime.runCount(), 0u);
}

TEST_F(ScriptSleep, UnloadCancelsEveryTimer) {
  ASSERT_TRUE(fixture->load(withGlobals(R"(
.function 1
    mov u32 [arg:1], u32 100
    call rtSleep
    ret
.end
)")));
  fixture->runtime.rtStartFunction(1);
  fixture->runtime.rtStartFunction(1);
  EXPECT_EQ(fixture->runtime.pendingTimerCount(), 2u);
  fixture->runtime.rtUnloadAll();
  EXPECT_EQ(fixture->runtime.pendingTimerCount(), 0u);
  advanceTo(1500);
  EXPECT_EQ(fixture->runtime.runCount(), 0u);
}

}  // namespace

namespace {

std::string benchScript(char const* name) {
  std::ifstream in(std::string(BENCH_SCRIPT_DIR) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The benchmark's programs, by both paths of the interpreter.
TEST(ScriptPaths, RecursionAndLoopsAgree) {
  for (bool decoded : {true, false}) {
    ScriptFixture fib, sum, array;
    // Results are checked here, not speed: a loaded machine must not stop
    // the sanitizer build's slow path at the time limit.
    for (ScriptFixture* f : {&fib, &sum, &array}) {
      f->runtime.setTimeLimit(60000);
      f->runtime.setTimeShare(UINT64_MAX, UINT64_MAX);
    }
    fib.runtime.setDecodedPath(decoded);
    sum.runtime.setDecodedPath(decoded);
    array.runtime.setDecodedPath(decoded);
    ASSERT_TRUE(fib.load(benchScript("fib.qasm")));
    ASSERT_TRUE(sum.load(benchScript("sum.qasm")));
    ASSERT_TRUE(array.load(benchScript("array.qasm")));
    fib.runtime.setArg(1, 15);
    EXPECT_EQ(fib.runtime.rtStartFunction(2), kExecCompleted);
    EXPECT_EQ(fib.runtime.arg(63), 610u);
    sum.runtime.setArg(1, 100000);
    EXPECT_EQ(sum.runtime.rtStartFunction(1), kExecCompleted);
    EXPECT_EQ(sum.runtime.arg(63), static_cast<uint32_t>(5000050000ull));
    // Each element climbs by 7 while below 1000 and then falls by 1000; in
    // 600 passes it lands on 500 once, and ends at 172.
    array.runtime.setArg(1, 600);
    EXPECT_EQ(array.runtime.rtStartFunction(1), kExecCompleted) << array.allTraces();
    EXPECT_EQ(array.runtime.arg(63), 1024u);
    EXPECT_EQ(array.global(256), 172u | (172u << 16));
  }
}

// A call remembers its callee only while the function table stays as it was.
TEST(ScriptPaths, ARedefinedFunctionIsCalledAfresh) {
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + R"(
.function 1
    call 2
    ret
.end
.function 2
    mov u32 [g:256], u8 1
    ret
.end
)"));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.global(256), 1u);
  fixture.runtime.rtDefineFunction(2, assembleFunctionForTest("mov u32 [g:256], u8 2\n ret"));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.global(256), 2u);
}

// The instruction bound holds inside decoded loops and decoded recursion.
TEST(ScriptPaths, TheBoundStopsDecodedLoopsAndCalls) {
  for (char const* code : {"top:\n inc u32 [g:256]\n jmp top", " inc u32 [g:256]\n call 1\n ret"}) {
    ScriptFixture fixture;
    fixture.runtime.setInstructionLimit(100'000);
    ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + ".function 1\n" + code + "\n.end\n"));
    EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
    EXPECT_TRUE(fixture.traced("too many instructions") || fixture.traced("nest too deep")) << fixture.allTraces();
    EXPECT_LE(fixture.global(256), 100'000u);
  }
}

// A function too long to decode runs in place, and calls into it and out of it work.
TEST(ScriptPaths, ALongFunctionRunsInPlace) {
  std::string nops;
  for (uint32_t i = 0; i <= kMaxDecodedCodeBytes; ++i) nops += " nop\n";
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + ".function 1\n call 2\n add u32 [g:256], u8 1\n ret\n.end\n" +
                           ".function 2\n" + nops + " mov u32 [g:256], u8 2\n ret\n.end\n"));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted) << fixture.allTraces();
  EXPECT_EQ(fixture.global(256), 3u);
}

// A loop stopped by the bound stops between whole instructions: the word
// counted down has gone down as often as the word counted up went up, or
// once less when the run stopped between the two.
TEST(ScriptPaths, TheBoundStopsALoopBetweenInstructions) {
  for (uint64_t limit : {1000, 1001, 1002, 1003}) {
    for (bool decoded : {true, false}) {
      ScriptFixture fixture;
      fixture.runtime.setDecodedPath(decoded);
      fixture.runtime.setInstructionLimit(limit);
      ASSERT_TRUE(fixture.load(std::string(kZeroedGlobals) + R"(
.function 1
    mov u32 [g:260], u32 1000000
top:
    inc u32 [g:256]
    dec u32 [g:260]
    test*
    jnz top
    ret
.end
)"));
      EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecFailed);
      uint32_t up = fixture.global(256), down = 1000000u - fixture.global(260);
      EXPECT_TRUE(up == down || up == down + 1) << up << " up, " << down << " down, limit " << limit << (decoded ? "" : " in place");
    }
  }
}

}  // namespace

}  // namespace script_runs_test

#include "qApp.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <new>

#include "qDisplay.h"
#include "qError.h"
#include "qEvent.h"
#include "qFileSystem.h"
#include "qFont.h"
#include "qFont2.h"
#include "qIniFile.h"
#include "qMemory.h"
#include "qModule.h"
#include "qPal8.h"
#include "qRandom.h"
#include "qSuitCase.h"
#include "qSound.h"
#include "qTimer.h"
#include "sysIFace.h"

namespace qSh {

qApp* qApp::app = nullptr;
sysIFace* qApp::sys = nullptr;
qDisplay* qApp::display = nullptr;
qSoundMgr* qApp::sound = nullptr;
int qApp::exValue = 0;
bool qApp::created = false;

namespace {

// The main loop's own state, which has no accessor.
int nestingDepth = 0;
bool sirqPending = false;

enum class sirqState { free, allocated, pending };
struct softInterrupt {
  sirqState state = sirqState::free;
  void (*callback)() = nullptr;
};
std::array<softInterrupt, 16> sirqTable;

bool validSIRQ(int index) { return index >= 0 && index < static_cast<int>(sirqTable.size()); }

// Restores the depth also when an exception leaves the pass.
struct nestingGuard {
  nestingGuard() { ++nestingDepth; }
  ~nestingGuard() { --nestingDepth; }
};

}  // namespace

void* qApp::operator new(std::size_t size) {
  if (void* block = qMemory::malloc(size)) return block;
  throw std::bad_alloc();
}

void qApp::operator delete(void* block) { qMemory::free(block); }

qApp::qApp() {
  setInternalType(itApp);
  if (created)
    throw qShellError("Attempt to create a process, not allowed!", 0, "source\\qApp", 97, true);
  args_ = std::make_unique<std::vector<std::unique_ptr<std::string>>>();
  openFileSystem();
  created = true;
}

qApp::~qApp() {
  internalTerminate();
  closeFileSystem();
  delete sys;
  sys = nullptr;
  idleList_.clear();
  releaseFrameworkModule();
}

void qApp::internalInitQShell() {
  app = new qApp;
  qEvent::internalInit();
}

void qApp::internalTermQShell() {
  delete app;
  app = nullptr;
}

void qApp::internalSetAppModule(qModule* module, bool consoleApp) {
  consoleApp_ = consoleApp;
  appModule_ = module;
  setUpDirectories(module);
  if (!sys) sys = sysIFace::create();
  if (!display) display = sys->createDisplay();
  if (!sound) sound = qSoundMgr::create();
  qRandom::nextValue(0);  // seeds the shared generator from the clock
  defaultFontPending_ = !defaultFont_;
  speedPending_ = true;
}

void qApp::internalTerminate() {
  if (display) display->internalPreShutdown();
  delete appPalette_;
  appPalette_ = nullptr;
  delete sound;
  sound = nullptr;
  delete display;
  display = nullptr;
  if (defaultFont_) defaultFont_->release();
  defaultFont_ = nullptr;
  defaultFontPending_ = false;
  closePreferencesAndSearchPath();
  delete stdFonts_;
  stdFonts_ = nullptr;
  qFont2::internalTerminate();
  args_.reset();
  qEvent::internalTerm();
}

qFont* qApp::getDefaultFont() const {
  if (defaultFontPending_) {
    defaultFont_ = qFont::create(qFont::defaultFont);
    defaultFontPending_ = false;
  }
  return defaultFont_;
}

qSuitCase* qApp::getStdFonts() {
  if (stdFonts_) return stdFonts_;
  qIMemFile* resource = frameworkModule_ ? frameworkModule_->loadResource(qModule::resSuitcase, 31) : nullptr;
  if (!resource) throw qShellError("qShell Resource missing!", 0, "source\\qApp", 528, true);
  try {
    stdFonts_ = new qSuitCase(resource);
  } catch (...) {
    delete resource;
    throw;
  }
  return stdFonts_;
}

qPal8* qApp::setAppPalette(qPal8* palette) {
  qPal8* previous = appPalette_;
  appPalette_ = palette;
  return previous;
}

sysIFace& qApp::requireSys() {
  if (!sys) throw qShellError("No system interface!", 0, "api\\qApp", 938, true);
  return *sys;
}

bool qApp::handleEvent() {
  nestingGuard nesting;
  runSoftInterrupts();
  int waitMode = sysIFace::mayBlock;
  if (nestingDepth > 1)
    waitMode = sysIFace::neverBlock;
  else if (!idleList_.empty() || qEvent::eventsQueued())
    waitMode = sysIFace::idleWorkPending;
  requireSys().pumpStep(waitMode);
  weAreIdle();
  updateDisplay();
  return !quitRequested_;
}

// The display's update pass, which redraws and presents what changed since
// the last pass.
void qApp::updateDisplay() {
  if (display && display->updateNeeded()) display->update();
}

void qApp::shutdown(int exitValue) {
  exValue = exitValue;
  quitRequested_ = true;
}

// A callback that triggers a slot sets the pending flag again, so the walk
// repeats until a whole walk triggers nothing.
void qApp::runSoftInterrupts() {
  while (sirqPending) {
    sirqPending = false;
    for (softInterrupt& slot : sirqTable) {
      if (slot.state != sirqState::pending) continue;
      slot.state = sirqState::allocated;
      slot.callback();
    }
  }
}

int qApp::allocSIRQ(void (*callback)()) {
  for (std::size_t i = 0; i < sirqTable.size(); ++i) {
    if (sirqTable[i].state != sirqState::free) continue;
    sirqTable[i] = {sirqState::allocated, callback};
    return static_cast<int>(i);
  }
  return -1;
}

// A free slot has no callback to run, so triggering it does nothing.
void qApp::triggerSIRQ(int index) {
  if (!validSIRQ(index) || sirqTable[index].state == sirqState::free) return;
  sirqTable[index].state = sirqState::pending;
  sirqPending = true;
  if (sys) sys->wake();
}

void qApp::freeSIRQ(int index) {
  if (validSIRQ(index)) sirqTable[index] = {};
}

void qApp::addIdleProc(qCycleKiller* proc) {
  if (std::find(idleList_.begin(), idleList_.end(), proc) == idleList_.end())
    idleList_.push_back(proc);
}

void qApp::removeIdle(qCycleKiller* proc) {
  if (proc->running_) {
    idleChanged_ = true;
    proc->running_ = false;
  }
  std::erase(idleList_, proc);
}

// A procedure added during the pass runs later in the same pass; one that
// removes (or deletes) itself ends the pass.
void qApp::weAreIdle() {
  idleChanged_ = false;
  for (std::size_t i = 0; i < idleList_.size();) {
    qCycleKiller* proc = idleList_[i];
    proc->running_ = true;
    proc->onIdle();
    if (idleChanged_) return;
    proc->running_ = false;
    // Procedures before it may have gone meanwhile: go on after its place now.
    auto at = std::find(idleList_.begin(), idleList_.end(), proc);
    i = static_cast<std::size_t>(at - idleList_.begin()) + 1;
  }
}

std::string const* qApp::addArgString(char const* arg) {
  if (!args_ || !arg) return nullptr;
  args_->push_back(std::make_unique<std::string>(arg));
  return args_->back().get();
}

std::string const* qApp::getArg(int index) const {
  if (!args_ || index < 0 || index >= getArgCount()) return nullptr;
  return (*args_)[static_cast<std::size_t>(index)].get();
}

int qApp::getArgCount() const { return args_ ? static_cast<int>(args_->size()) : 0; }

unsigned long qApp::speedFromRate(uint64_t roundsPerMillisecond) {
  constexpr uint64_t kSlowMachine = 50'000;
  if (roundsPerMillisecond <= kSlowMachine) return 100;
  return static_cast<unsigned long>(roundsPerMillisecond / 50);
}

namespace {

// The processor time the calling thread has run, in nanoseconds.
uint64_t threadRunNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

// A fixed work loop, timed by the processor time it ran. Raising the
// priority for the loop is meant to keep other work from stretching it,
// and an unprivileged process cannot raise its own here: counting only
// the loop's own time keeps the figure (and the fonts chosen by it) the
// same however busy the machine is with other work.
unsigned long measureSysSpeed() {
  constexpr uint64_t kRounds = 2'000'000;
  uint64_t start = threadRunNanoseconds();
  volatile uint32_t counter = 7;
  for (uint64_t i = 0; i < kRounds; ++i) counter = counter * 2;
  uint64_t milliseconds = std::max<uint64_t>(1, (threadRunNanoseconds() - start) / 1'000'000);
  return qApp::speedFromRate(kRounds / milliseconds);
}

}  // namespace

void qApp::calcSysSpeed() {
  relSpeed_ = measureSysSpeed();
  speedPending_ = false;
}

unsigned long qApp::relSpeed() const {
  if (speedPending_) {
    relSpeed_ = measureSysSpeed();
    speedPending_ = false;
  }
  return relSpeed_;
}

void qApp::SetClipboard(std::string const& text) { requireSys().setClipboard(text); }

bool qApp::GetClipboard(std::string& text) { return requireSys().getClipboard(text); }

unsigned long qApp::getDoubleClickTime() { return sys ? sys->getDoubleClickTime() : 0; }

void qApp::beep() {
  if (sys) sys->beep();
}

void qApp::forceAppActive() {
  if (sys) sys->forceAppActive();
}

bool qApp::isAppActive() { return sys && sys->isAppActive(); }

bool qApp::checkPriorInstance(bool activate) { return sys && sys->findPriorInstance(activate); }

char const* qApp::stdEOL() { return sys ? sys->stdEOL() : "\n"; }

void qApp::intelSwapWords(uint16_t* words, int count) {
  requireSys();
  sysIFace::intelSwapWords(words, count);
}

void qApp::intelSwapLongs(uint32_t* longs, int count) {
  requireSys();
  sysIFace::intelSwapLongs(longs, count);
}

void qApp::fatalDialog(char const* text) const {
  if (sys) sys->showFatal(text);
}

}  // namespace qSh

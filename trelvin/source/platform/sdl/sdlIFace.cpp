#include "sdlIFace.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>

#include "qApp.h"
#include "sdlDisplay.h"
#include "qError.h"
#include "qEvent.h"
#include "qFile.h"
#include "qFileSystem.h"

namespace qSh {

namespace {

// The SDL scancode for each framework key number; SDL_SCANCODE_UNKNOWN
// where there is none.
std::array<SDL_Scancode, 99> const& keyTable() {
  static std::array<SDL_Scancode, 99> const table = [] {
    std::array<SDL_Scancode, 99> t{};
    t.fill(SDL_SCANCODE_UNKNOWN);
    t[1] = SDL_SCANCODE_BACKSPACE;  t[2] = SDL_SCANCODE_TAB;      t[3] = SDL_SCANCODE_RETURN;
    t[4] = SDL_SCANCODE_LSHIFT;     t[5] = SDL_SCANCODE_LCTRL;    t[6] = SDL_SCANCODE_LALT;
    t[7] = SDL_SCANCODE_PAUSE;      t[8] = SDL_SCANCODE_CAPSLOCK; t[9] = SDL_SCANCODE_ESCAPE;
    t[10] = SDL_SCANCODE_SPACE;     t[11] = SDL_SCANCODE_PAGEUP;  t[12] = SDL_SCANCODE_PAGEDOWN;
    t[13] = SDL_SCANCODE_END;       t[14] = SDL_SCANCODE_HOME;    t[15] = SDL_SCANCODE_LEFT;
    t[16] = SDL_SCANCODE_UP;        t[17] = SDL_SCANCODE_RIGHT;   t[18] = SDL_SCANCODE_DOWN;
    t[19] = SDL_SCANCODE_INSERT;    t[20] = SDL_SCANCODE_DELETE;  t[21] = SDL_SCANCODE_LGUI;
    t[22] = SDL_SCANCODE_RGUI;
    t[23] = SDL_SCANCODE_KP_0;
    for (int i = 1; i <= 9; ++i) t[23 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1);
    t[33] = SDL_SCANCODE_KP_MULTIPLY; t[34] = SDL_SCANCODE_KP_PLUS; t[35] = SDL_SCANCODE_KP_MINUS;
    t[36] = SDL_SCANCODE_KP_PERIOD;   t[37] = SDL_SCANCODE_KP_DIVIDE;
    for (int i = 0; i < 12; ++i) t[38 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
    t[50] = SDL_SCANCODE_NUMLOCKCLEAR; t[51] = SDL_SCANCODE_SCROLLLOCK;
    t[52] = SDL_SCANCODE_0;
    for (int i = 1; i <= 9; ++i) t[52 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1);
    for (int i = 0; i < 26; ++i) t[62 + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    t[88] = SDL_SCANCODE_SEMICOLON;  t[89] = SDL_SCANCODE_APOSTROPHE; t[90] = SDL_SCANCODE_COMMA;
    t[91] = SDL_SCANCODE_PERIOD;     t[92] = SDL_SCANCODE_SLASH;  t[93] = SDL_SCANCODE_LEFTBRACKET;
    t[94] = SDL_SCANCODE_NONUSBACKSLASH; t[95] = SDL_SCANCODE_BACKSLASH; t[96] = SDL_SCANCODE_GRAVE;
    t[97] = SDL_SCANCODE_MINUS;      t[98] = SDL_SCANCODE_EQUALS;
    return t;
  }();
  return table;
}

// SDL wakes a main loop that waits for events by sending an event to the
// window over a connection of its own. When the window closes meanwhile, as
// the program ends, the server can read that request after the window is
// gone, and Xlib's default handler would end the program over an event that
// nobody needs. Those errors are dropped; every other goes to the handler
// that was in place (Xlib's, which ends the program).
XErrorHandler previousXErrorHandler = nullptr;

int dropLateWakeUps(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

void dropLateWakeUpErrors() {
  XErrorHandler previous = XSetErrorHandler(dropLateWakeUps);
  if (previous != dropLateWakeUps) previousXErrorHandler = previous;
}

// SDL tries every window system it knows until one opens. One that the
// environment names no display for can only fail, and its library may say
// so on the terminal first (Wayland's, when it finds no runtime folder),
// ahead of the program's own explanation. When only one of the two is
// named, only that one is tried; SDL_VIDEODRIVER, when set, still decides.
void tryOnlyTheNamedWindowSystem() {
  auto named = [](char const* variable) {
    char const* value = std::getenv(variable);
    return value && *value;
  };
  bool x11 = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
  if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
}

// An X server ends every connection while it resets, which it does each
// time its last client leaves: a program that starts just as another ends,
// or one that was the server's only client a moment before, finds the
// display refusing it for a moment. The start is tried again for a while
// before the display counts as unreachable.
constexpr auto kDisplayPatience = std::chrono::seconds(3);
constexpr Uint32 kRetryPauseMs = 50;

bool startVideo() {
  auto giveUp = std::chrono::steady_clock::now() + kDisplayPatience;
  while (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_VIDEO) != 0) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    SDL_Delay(kRetryPauseMs);
  }
  return true;
}

// SDL makes SIGTERM and SIGINT a quit event, which reaches the program as
// its window's close request: a program that takes it ends in order and
// keeps what it saves. One that does not (it takes no close request, or it
// is stuck away from its main loop) would outlive the signal for ever; it
// ends as the signal would have ended it, kCloseGraceSeconds later.
constexpr unsigned kCloseGraceSeconds = 10;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT};
struct sigaction sdlHandlers[std::size(kEndingSignals)];
volatile sig_atomic_t endingSignal = 0;

void endAsTheSignalWould(int) {
  ::signal(endingSignal, SIG_DFL);
  ::raise(endingSignal);
}

void askToCloseThenEnd(int signal) {
  endingSignal = signal;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (kEndingSignals[i] == signal) sdlHandlers[i].sa_handler(signal);
  ::alarm(kCloseGraceSeconds);
}

// Wraps the handlers SDL installed (it installs none where the program has
// its own); SIGALRM is taken only while no one else uses it.
void endSignalledProgramsThatDoNotClose() {
  struct sigaction alarmNow {};
  if (::sigaction(SIGALRM, nullptr, &alarmNow) != 0 || alarmNow.sa_handler != SIG_DFL) return;
  struct sigaction ending {};
  ending.sa_handler = endAsTheSignalWould;
  sigemptyset(&ending.sa_mask);
  ::sigaction(SIGALRM, &ending, nullptr);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction current {};
    if (::sigaction(kEndingSignals[i], nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN || current.sa_handler == askToCloseThenEnd)
      continue;
    sdlHandlers[i] = current;
    struct sigaction wrapper = current;
    wrapper.sa_handler = askToCloseThenEnd;
    ::sigaction(kEndingSignals[i], &wrapper, nullptr);
  }
}

// SDL puts the default handlers back as it stops only where it finds its
// own. A signal already taken still ends the program when its grace is over.
void giveSdlItsSignalHandlersBack() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction current {};
    if (::sigaction(kEndingSignals[i], nullptr, &current) == 0 && current.sa_handler == askToCloseThenEnd)
      ::sigaction(kEndingSignals[i], &sdlHandlers[i], nullptr);
  }
  struct sigaction alarmNow {};
  if (!endingSignal && ::sigaction(SIGALRM, nullptr, &alarmNow) == 0 && alarmNow.sa_handler == endAsTheSignalWould)
    ::signal(SIGALRM, SIG_DFL);
}

// Why no window can open on the display the environment names.
std::string unreachable(char const* why) {
  char const* display = std::getenv("DISPLAY");
  if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
  return std::string("cannot open the display \"") + (display ? display : "") + "\": " + why;
}

}  // namespace

sdlIFace::sdlIFace() {
  // The window shows a frame drawn in memory: SDL puts it on the window
  // system directly rather than through a GL texture, which would load a
  // GL driver (and its compiler) for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click acts whether or not it also gives the window the focus. SDL's
  // X11 driver otherwise drops a click that it reads within 10 ms of the
  // window gaining the focus: the click that a click-to-focus window manager
  // focuses the window with, or any click that follows a focus change that
  // closely (SDL itself gives a window the focus when there is no window
  // manager to, each time the window is shown).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Set first: SDL keeps the handler it finds and puts it back when it
  // closes its connections, which is when such a late error is read.
  dropLateWakeUpErrors();
  tryOnlyTheNamedWindowSystem();
  if (!startVideo())
    throw qShellError(unreachable(SDL_GetError()).c_str(), 0, "source\\platform\\sdl\\sdlIFace", __LINE__, true);
  // SDL may settle for a driver that draws nowhere; no one would see the
  // program's window there.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
    throw qShellError(unreachable(("SDL's video driver \"" + driver + "\" shows nothing").c_str()).c_str(), 0,
                      "source\\platform\\sdl\\sdlIFace", __LINE__, true);
  }
  endSignalledProgramsThatDoNotClose();
  wakeEvent_ = SDL_RegisterEvents(1);
  // The window system's own events come too, ahead of what SDL makes of
  // them: the display takes the time the X server stamped on each press.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

sdlIFace::~sdlIFace() {
  if (instanceLock_ >= 0) ::close(instanceLock_);
  giveSdlItsSignalHandlersBack();
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
}

uint32_t sdlIFace::getCurTime() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Truncated to 32 bits: the millisecond clock wraps like the original's.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

void sdlIFace::wake() {
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

qDisplay* sdlIFace::createDisplay() { return new sdlDisplay; }

qKbdEvent::qVirtkey keyFromScancode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_RSHIFT: return qKbdEvent::vkShift;
    case SDL_SCANCODE_RCTRL: return qKbdEvent::vkControl;
    case SDL_SCANCODE_RALT: return qKbdEvent::vkAlt;
    case SDL_SCANCODE_KP_ENTER: return qKbdEvent::vkReturn;
    default: break;
  }
  auto const& table = keyTable();
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i] == code) return static_cast<qKbdEvent::qVirtkey>(i);
  return qKbdEvent::vkNone;
}

bool sdlIFace::windowOpen() const { return !(qApp::app && qApp::app->isConsoleApp()); }

bool sdlIFace::handleOneMessage() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  // A wake-up only ends the wait; window events are the display's.
  if (event.type != wakeEvent_)
    if (auto* display = dynamic_cast<sdlDisplay*>(qApp::display)) display->handleEvent(event);
  return true;
}

void sdlIFace::waitForMessage() {
  int timeout = -1;
  if (sysTimerArmed()) timeout = std::max<int32_t>(0, static_cast<int32_t>(sysTimerDue() - getCurTime()));
  // With no event structure SDL leaves the event queued for the next step.
  SDL_WaitEventTimeout(nullptr, timeout);
}

void sdlIFace::setClipboard(std::string const& text) {
  SDL_SetClipboardText(toClipboardText(text).c_str());
}

bool sdlIFace::getClipboard(std::string& text) {
  if (!SDL_HasClipboardText()) return false;
  char* clip = SDL_GetClipboardText();
  if (!clip) return false;
  text = fromClipboardText(clip);
  SDL_free(clip);
  return true;
}

// The box belongs to the program's window, with the mouse pointer shown
// so that the player can close it.
void sdlIFace::showFatal(char const* text) {
  prepareFatalBox();
  auto* display = dynamic_cast<sdlDisplay*>(qApp::display);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "We're sorry...", toPlatformText(text ? text : "").c_str(),
                           display ? display->window() : nullptr);
}

bool sdlIFace::isKeyDown(qKbdEvent::qVirtkey key) {
  auto const& table = keyTable();
  auto index = static_cast<std::size_t>(key);
  if (index >= table.size() || table[index] == SDL_SCANCODE_UNKNOWN) return false;
  int count = 0;
  Uint8 const* state = SDL_GetKeyboardState(&count);
  auto held = [&](SDL_Scancode code) { return state && code < count && state[code]; };
  // Shift, Control and Alt are down when either of their two keys is.
  switch (key) {
    case qKbdEvent::vkShift: return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    case qKbdEvent::vkControl: return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    case qKbdEvent::vkAlt: return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    default: return held(table[index]);
  }
}

bool sdlIFace::findPriorInstance(bool) {
  if (instanceLock_ >= 0) return false;
  if (!qApp::app) return false;
  std::string path;
  try {
    qFile lock((qApp::app->getAppName() + ".instance").c_str());
    path = qApp::fileSystem->toNativePath(lock.getFullPath());
  } catch (qError const&) {
    return false;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    instanceLock_ = fd;  // held until the end: later instances find this one
    return false;
  }
  int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK;
}

}  // namespace qSh

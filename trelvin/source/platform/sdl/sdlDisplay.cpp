/*
 * Shows the framework's back buffer in an SDL window and turns SDL's events into the base
 * display's input calls. Events enter through handleEvent, which sorts them by type and passes
 * them on as onMouseMove, onKey, onResize and the like; frames go the other way, from the back
 * buffer through one streaming texture to the renderer. Two things depend on the order of events:
 * a press time noted from a window system message serves the button event behind it, and text is
 * taken from the queue while its key press is being handled. In a console program there is no
 * window, renderer or texture.
 */
#include "sdlDisplay.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qApp.h"
#include "qError.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\platform\\sdl\\sdlDisplay";

// The modifiers are those held when the event is handled, since SDL's mouse events carry none.
// Only Shift and Control are reported here, while keyboardKeys also reports Alt and the two GUI
// keys.
qEvent::keyQualState mouseKeys() {
  SDL_Keymod mod = SDL_GetModState();
  int keys = 0;
  if (mod & KMOD_SHIFT) keys |= qEvent::kqShift;
  if (mod & KMOD_CTRL) keys |= qEvent::kqControl | qEvent::kqControlBase;
  return qEvent::keyQualState(keys);
}

// These modifiers come from the key event itself, so they stay right even when it is read late.
// The left and right GUI keys keep separate bits: Shift with the left one gives kqShift | 8.
qEvent::keyQualState keyboardKeys(Uint16 mod) {
  int keys = 0;
  if (mod & KMOD_SHIFT) keys |= qEvent::kqShift;
  if (mod & KMOD_CTRL) keys |= qEvent::kqControl | qEvent::kqControlBase;
  if (mod & KMOD_ALT) keys |= qEvent::kqAlt;
  if (mod & KMOD_LGUI) keys |= 8;
  if (mod & KMOD_RGUI) keys |= 16;
  return qEvent::keyQualState(keys);
}

// The middle button counts as the right one in the held state: left and middle together give
// mbLeft | mbRight.
qEvent::mouseButtonState buttonsOf(Uint32 state) {
  int buttons = 0;
  if (state & SDL_BUTTON_LMASK) buttons |= qEvent::mbLeft;
  if (state & (SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)) buttons |= qEvent::mbRight;
  return qEvent::mouseButtonState(buttons);
}

// Text the window queued right behind a key press rides on its event, in
// the framework's bytes; text behind a later key (Shift, then the letter)
// belongs to that key.
std::string queuedText() {
  std::string text;
  SDL_Event event;
  // The first call only looks at the head of the queue, and the second removes that event once it
  // is known to be text. Asking for the next text event directly would skip over a later key press
  // and take its text.
  while (text.size() < 256 && SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         event.type == SDL_TEXTINPUT && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
    text += event.text.text;
  // The length test runs before each piece is added, so the last piece can pass 256 bytes and the
  // result is cut here. The cut follows the conversion, when each character is a single byte, so
  // it cannot split one.
  return sysIFace::fromPlatformText(text).substr(0, 256);
}

}  // namespace

sdlDisplay::sdlDisplay() {
  // Returning here leaves the window and renderer null, which is why the methods below test for
  // them.
  if (qApp::app && qApp::app->isConsoleApp()) return;
  std::string title = sysIFace::toPlatformText(qApp::app ? qApp::app->getAppName() : "");
  // The window starts hidden; placeWindow shows it once its size and style are set.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                             SDL_WINDOW_HIDDEN);
  if (!window_) throw qShellError("Unable to create my window", 0, kSource, __LINE__, true);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // A constructor that throws gets no destructor call, so the window has to be released here.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    throw qShellError("Unable to create my window", 0, kSource, __LINE__, true);
  }
  initDesktop();
  watchWorkArea();
}

// SDL reports no change of the work area: on X the desktop publishes it as
// a property of the root window, whose changes the window then asks for.
void sdlDisplay::watchWorkArea() {
  SDL_SysWMinfo info;
  // SDL reads this version to decide how to fill the structure, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* x = info.info.x11.display;
  Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, root, &attributes)) return;
  // XSelectInput replaces this connection's whole mask for the root window, so the events already
  // selected are included again; otherwise they would stop arriving.
  XSelectInput(x, root, attributes.your_event_mask | PropertyChangeMask);
  workAreaAtom_ = XInternAtom(x, "_NET_WORKAREA", False);
}

bool sdlDisplay::isWorkAreaChange(SDL_SysWMmsg const* message) const {
  if (!message || message->subsystem != SDL_SYSWM_X11 || !workAreaAtom_) return false;
  // The window is compared as well as the atom, because a property of the same name can change on
  // a window other than the root.
  XEvent const& event = message->msg.x11.event;
  return event.type == PropertyNotify && event.xproperty.atom == workAreaAtom_ &&
         event.xproperty.window == DefaultRootWindow(event.xproperty.display);
}

// Only a resizable window takes the sizes the window manager gives it; any
// other keeps its own.
void sdlDisplay::sizeChanged(qSize<short> const& size) {
  // The maximized state is read from the window rather than from the event, so size, maximize and
  // restore events can all come through here. A window of fixed size still learns that it is no
  // longer minimized.
  if (getAppCaps() & capResizable)
    onResize(size, (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0);
  else
    onMinimize(false);
}

qSize<short> sdlDisplay::windowSize() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return {static_cast<short>(width), static_cast<short>(height)};
}

sdlDisplay::~sdlDisplay() {
  // The order matters: the renderer frees its remaining textures, so the texture must go before
  // it, and both go before the window.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // Pointer visibility belongs to SDL as a whole, not to the window, so it would stay hidden after
  // the window is gone.
  SDL_ShowCursor(SDL_ENABLE);
}

bufferDisplay::desktopInfo sdlDisplay::readDesktop() {
  desktopInfo info;
  // These bounds stand when SDL cannot tell the usable area.
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  info.workArea = {static_cast<short>(usable.x), static_cast<short>(usable.y), static_cast<short>(usable.w),
                   static_cast<short>(usable.h)};
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    info.screenWidth = static_cast<short>(desktop.w);
    info.screenHeight = static_cast<short>(desktop.h);
  }
  // The window is fed from a 16-bit back buffer whatever the desktop's depth.
  info.bpp = 16;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    qSize<short> size(static_cast<short>(mode.w), static_cast<short>(mode.h));
    // SDL lists a size once for each refresh rate and pixel format, so 1920x1080 at 60 and at 144
    // Hz becomes one entry here.
    if (std::find(info.modes.begin(), info.modes.end(), size) == info.modes.end()) info.modes.push_back(size);
  }
  return info;
}

bool sdlDisplay::placeWindow(placement const& where) {
  if (!window_) return false;
  qRect<short> c = where.client;
  if (where.how == placement::fullScreen) {
    SDL_DisplayMode mode{};
    SDL_DisplayMode wanted{0, c.width(), c.height(), 0, nullptr};
    // SDL may offer a larger mode than the one asked for, such as 1024x768 for 1000x700. Only an
    // exact match is taken, and a refusal comes before the window is changed.
    if (!SDL_GetClosestDisplayMode(0, &wanted, &mode) || mode.w != c.width() || mode.h != c.height())
      return false;
    SDL_SetWindowDisplayMode(window_, &mode);
    SDL_SetWindowSize(window_, c.width(), c.height());
    SDL_ShowWindow(window_);
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
  }
  // Full screen is left first, because SDL does not change the border or resizability of a
  // full-screen window.
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, where.how == placement::framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window_, where.resizable ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(window_, where.topmost ? SDL_TRUE : SDL_FALSE);
  if (where.resizable) SDL_SetWindowMinimumSize(window_, 800, 600);
  SDL_SetWindowSize(window_, c.width(), c.height());
  SDL_SetWindowPosition(window_, c.left(), c.top());
  SDL_ShowWindow(window_);
  return true;
}

void sdlDisplay::hideWindow() {
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, 0);
  SDL_HideWindow(window_);
}

void sdlDisplay::minimizeWindow(bool minimize) {
  if (!window_) return;
  if (minimize)
    SDL_MinimizeWindow(window_);
  else
    SDL_RestoreWindow(window_);
}

bool sdlDisplay::ensureTexture() {
  qSize<short> size = getSize();
  // A failed creation leaves the texture null, so the next call tries again even though the stored
  // size matches.
  if (texture_ && textureWidth_ == size.width() && textureHeight_ == size.height()) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STREAMING, size.width(),
                               size.height());
  textureWidth_ = size.width();
  textureHeight_ = size.height();
  return texture_ != nullptr;
}

// The back buffer's rows go into the texture as they are (its bit 15 is
// not shown); a buffer of another depth is converted pixel by pixel.
void sdlDisplay::presentToWindow(qBitmap const& backBuffer, qRect<short> const& rect) {
  if (!renderer_ || !ensureTexture()) return;
  SDL_Rect r{rect.left(), rect.top(), rect.width(), rect.height()};
  if (backBuffer.getFormat() == qBitmap::pf16Bit) {
    // Finds the rectangle's first pixel at two bytes each: with left 10, top 5 and a pitch of 1280
    // it is 5 * 1280 + 20 = 6420 bytes in. The rectangle must lie inside the buffer, as nothing
    // clips it here.
    uint8_t const* first = backBuffer.getData() + std::size_t(rect.top()) * backBuffer.getPitch() + 2 * rect.left();
    SDL_UpdateTexture(texture_, &r, first, backBuffer.getPitch());
  } else {
    std::vector<uint16_t> row(std::size_t(rect.width()) * rect.height());
    for (short y = 0; y < rect.height(); ++y)
      for (short x = 0; x < rect.width(); ++x)
        row[std::size_t(y) * rect.width() + x] =
            backBuffer.getPixel({static_cast<short>(rect.left() + x), static_cast<short>(rect.top() + y)})
                .getRGB555() & 0x7FFF;
    // The converted pixels are packed without gaps, so the pitch is that of the rectangle, 200
    // bytes for a width of 100, and not the back buffer's.
    SDL_UpdateTexture(texture_, &r, row.data(), 2 * rect.width());
  }
  // The whole texture is drawn even for a small change, because the renderer's own buffer is not
  // dependable after a present; the texture still holds the rest of the frame.
  SDL_Rect whole{0, 0, textureWidth_, textureHeight_};
  SDL_RenderCopy(renderer_, texture_, &whole, &whole);
  SDL_RenderPresent(renderer_);
}

qPoint<short> sdlDisplay::mouseInWindow() {
  if (!window_) return {};
  int x = 0, y = 0, wx = 0, wy = 0;
  // Screen coordinates also work while the pointer is outside the window, where the result can be
  // negative: a pointer at x 300 and a window at x 400 give -100.
  SDL_GetGlobalMouseState(&x, &y);
  SDL_GetWindowPosition(window_, &wx, &wy);
  return {static_cast<short>(x - wx), static_cast<short>(y - wy)};
}

void sdlDisplay::warpMouse(qPoint<short> const& point) {
  if (window_) SDL_WarpMouseInWindow(window_, point.x(), point.y());
}

void sdlDisplay::showWindowTitle(char const* title) {
  if (window_) SDL_SetWindowTitle(window_, sysIFace::toPlatformText(title).c_str());
}

void sdlDisplay::showSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// ------------------------------------------------------------ events

void sdlDisplay::handleEvent(SDL_Event const& event) {
  switch (event.type) {
    case SDL_QUIT:
      onCloseRequest();
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      onMouseMove({static_cast<short>(event.motion.x), static_cast<short>(event.motion.y)}, true,
                  buttonsOf(event.motion.state), mouseKeys());
      break;
    case SDL_SYSWMEVENT:
      notePressTime(event.syswm.msg);
      if (isWorkAreaChange(event.syswm.msg)) onWorkAreaChange();
      break;
    case SDL_DISPLAYEVENT:
      onDesktopChange();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handleButton(event.button);
      break;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports its steps with the opposite sign, so they are negated to keep one
      // meaning for a direction.
      int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      // X keeps no setting for the lines a notch scrolls.
      onMouseWheel(mouseInWindow(), notches, std::nullopt);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key);
      break;
    default:
      break;
  }
}

// A press is a double click by the times the presses were made: the X
// server's, which SDL passes on in the window system's event just ahead of
// its own; SDL's time of queueing it where there is none.
void sdlDisplay::notePressTime(SDL_SysWMmsg const* message) {
  if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == ButtonPress)
    pressTime_ = uint32_t(message->msg.x11.event.xbutton.time);
}

void sdlDisplay::handleButton(SDL_MouseButtonEvent const& event) {
  bool down = event.type == SDL_MOUSEBUTTONDOWN;
  uint32_t time = pressTime_.value_or(event.timestamp);
  // The time serves one button event. It is cleared before an unhandled button returns, so that a
  // later press without a server time uses SDL's timestamp and not an old value.
  pressTime_.reset();
  qMouseEvent::mouseEvType kind;
  switch (event.button) {
    case SDL_BUTTON_LEFT: kind = down ? qMouseEvent::leftDown : qMouseEvent::leftUp; break;
    case SDL_BUTTON_RIGHT: kind = down ? qMouseEvent::rightDown : qMouseEvent::rightUp; break;
    case SDL_BUTTON_MIDDLE: kind = down ? qMouseEvent::middleDown : qMouseEvent::middleUp; break;
    default: return;
  }
  // Releases never reach the click detector, which would otherwise count them as presses.
  bool doubleClick = down && clicks_.press(event.button, event.x, event.y, time);
  onMouseButton(kind, {static_cast<short>(event.x), static_cast<short>(event.y)},
                buttonsOf(SDL_GetMouseState(nullptr, nullptr)), mouseKeys(), doubleClick);
}

void sdlDisplay::handleWindowEvent(SDL_WindowEvent const& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: onCloseRequest(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: onActivate(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: onActivate(false); break;
    case SDL_WINDOWEVENT_MINIMIZED: onMinimize(true); break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    // These two events carry no size, so it is asked of the window.
    case SDL_WINDOWEVENT_RESTORED: sizeChanged(windowSize()); break;
    case SDL_WINDOWEVENT_MOVED:
      onMove({static_cast<short>(event.data1), static_cast<short>(event.data2)});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presentRect(qRect<short>(getSize()));
      update();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      sizeChanged({static_cast<short>(event.data1), static_cast<short>(event.data2)});
      break;
    case SDL_WINDOWEVENT_LEAVE:
      onMouseMove(mouseInWindow(), false, buttonsOf(SDL_GetMouseState(nullptr, nullptr)), mouseKeys());
      break;
    default:
      break;
  }
}

// Alt+Enter acts when it is released; every other key becomes a key event
// carrying the text typed with it.
void sdlDisplay::handleKey(SDL_KeyboardEvent const& event) {
  bool down = event.type == SDL_KEYDOWN;
  bool enter = event.keysym.scancode == SDL_SCANCODE_RETURN || event.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (event.keysym.mod & KMOD_ALT)) {
    if (!down) onAltEnter();
    return;
  }
  // The text must be collected now: a text event left in the queue would later reach handleEvent
  // by itself and be ignored there.
  std::string text = down ? queuedText() : std::string();
  onKey(down, event.repeat != 0, keyFromScancode(event.keysym.scancode), keyboardKeys(event.keysym.mod), text);
}

}  // namespace qSh

// The window system's libraries that SDL2 loads keep a few blocks for the
// life of the process (D-Bus, Xlib, the input method); they are not ours.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n";
}

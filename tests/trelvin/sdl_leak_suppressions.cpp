// Some tests load the SDL2 platform module into the test process, and with
// it some fifty libraries of the window system.

// LeakSanitizer's walk of the thread-local storage of dynamically loaded
// libraries reads a range that does not exist once those libraries are in
// (which one depends on the heap's layout) and crashes at exit, failing a
// test that passed. Thread-local storage is therefore not searched for
// pointers: that can only report more leaks, never hide one, and the two
// blocks that the loader and PulseAudio keep only there are suppressed below.
extern "C" char const* __lsan_default_options() { return "use_tls=0"; }

// The window system's libraries that SDL2 loads keep a few blocks for the
// life of the process (D-Bus, Xlib, the input method, the loader's list of a
// library's dependencies, PulseAudio); they are not ours.
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n"
         "leak:libpulse.so\n"
         "leak:_dl_map_object_deps\n";
}

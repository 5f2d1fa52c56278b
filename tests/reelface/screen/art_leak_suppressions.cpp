// The machine art of the golden pictures is drawn with cairo, whose text
// goes through fontconfig; fontconfig keeps its configuration and caches
// for the life of the process. They are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// A module that is not a server: it lacks serverEntryPoint.

extern "C" __attribute__((visibility("default"))) int notAServer() { return 0; }

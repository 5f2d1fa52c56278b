// The SDL2 backend module's one entry point. A backend that cannot start
// throws its reason (a qShellError) to the framework, which reports it.

#include "platform/platformModule.h"
#include "sdlIFace.h"

extern "C" __attribute__((visibility("default"))) qSh::sysIFace* platformEntryPoint() { return new qSh::sdlIFace; }

#pragma once
// Log lines of the server library and the servers built on it: one line per
// call into the application's log, trailing line feeds dropped. Nothing is
// written while no application exists.

namespace VurozirIvo {

void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace VurozirIvo

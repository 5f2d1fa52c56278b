#pragma once
// Log lines of the server library and the servers built on it: one line per
// call into the application's log, trailing line feeds dropped; a line that
// starts with "ERROR: " goes to the standard error stream as well. Nothing is
// written while no application exists. A server runs without a display of
// its own, so its console lines go to the log as well.

#include <string>
#include <string_view>

namespace VurozirIvo {

// Every line a server logs may hold what clients sent (names, chat), so its
// control characters are written as escapes (\n, \r, \t, \xHH, and a
// backslash doubled): a client cannot break a log line or forge one.
std::string escapeControls(std::string_view text);

void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void serverConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace VurozirIvo

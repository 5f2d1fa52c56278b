#pragma once
// The server's log lines (the application's log file) and console lines.
// The server runs without a display of its own, so console lines go to the
// log as well.

#include <string>
#include <string_view>

namespace reelhostNS {

// Every line the server logs holds what clients sent (names, chat), so its
// control characters are written as escapes (\n, \r, \t, \xHH, and a
// backslash doubled): a client cannot break a log line or forge one.
std::string escapeControls(std::string_view text);

void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void serverConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace reelhostNS

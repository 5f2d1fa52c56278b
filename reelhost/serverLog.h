#pragma once
// The server's log lines (the application's log file) and console lines.
// The server runs without a display of its own, so console lines go to the
// log as well.

namespace reelhostNS {

void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void serverConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace reelhostNS

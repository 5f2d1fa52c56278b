/*
 * Formats printf-style calls into single lines for the application's log, with both public
 * functions handing their arguments to one shared helper.
 */
#include "serverLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "qApp.h"

namespace reelhostNS {

namespace {

void writeFormatted(const char* format, va_list args) {
  if (!qSh::qApp::app) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Output beyond 1023 characters has been cut by now; passing it through "%s" keeps percent signs
  // in it from being formatted again.
  qSh::qApp::app->writeLog("%s", text.c_str());
}

}  // namespace

void serverLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeFormatted(format, args);
  va_end(args);
}

void serverConsole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeFormatted(format, args);
  va_end(args);
}

}  // namespace reelhostNS

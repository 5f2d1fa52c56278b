#include "serverLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "qApp.h"

namespace VurozirIvo {

void serverLog(const char* format, ...) {
  if (!qSh::qApp::app) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  qSh::qApp::app->writeLog("%s", text.c_str());
}

}  // namespace VurozirIvo

#include "serverLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "qApp.h"

namespace VurozirIvo {

namespace {

void writeFormatted(const char* format, va_list args) {
  if (!qSh::qApp::app) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::string escaped = escapeControls(text);
  qSh::qApp::app->writeLog("%s", escaped.c_str());
  // The log is written only when it is switched on; an error (a save that
  // failed, a file that cannot be read) must reach the person running the
  // program even when it is off.
  if (text.rfind("ERROR: ", 0) == 0) std::fprintf(stderr, "%s\n", escaped.c_str());
}

}  // namespace

std::string escapeControls(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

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

}  // namespace VurozirIvo

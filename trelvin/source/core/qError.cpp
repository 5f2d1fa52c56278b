/*
 * Stores an error's text, code and source position when it is made, and later joins them into one
 * string, each cut to a fixed buffer.
 */
#include "qError.h"

#include <cstdio>
#include <algorithm>

namespace qSh {

qError::qError(char const* message, long code, char const* file, unsigned long line,
               errType type, bool fatal)
    : code_(code), file_(file), line_(line), fatal_(fatal), type_(type) {
  // Messages built from file names can be longer than the field: keep the start.
  std::snprintf(message_, sizeof message_, "%s", message ? message : "");
}

std::string qError::errorText(char const* prefix, bool withSource, bool alwaysValue) const {
  constexpr char const* eol = "\n";
  char buffer[1024];
  int used = 0;
  auto append = [&](char const* format, auto... args) {
    if (used >= static_cast<int>(sizeof buffer)) return;
    int n = std::snprintf(buffer + used, sizeof buffer - used, format, args...);
    // snprintf reports the length it wanted, so after a cut used reaches 1024 or more, later
    // appends return at once, and the final min limits the length to 1023.
    if (n > 0) used += n;
  };
  buffer[0] = '\0';
  if (prefix) append("%s%s", prefix, eol);
  if (withSource && file_) append("%s(%lu): %s", file_, line_, eol);
  append("%s", message_);
  if (code_ != 0 || alwaysValue) append(", value %ld", code_);
  return std::string(buffer, std::min<std::size_t>(used, sizeof buffer - 1));
}

}  // namespace qSh

#pragma once
// The exceptions of the whole system: framework code throws qShellError,
// program code throws qAppError, and a program's top level catches qError.

#include <string>

namespace qSh {

class qError {
 public:
  enum errType { shellError = 1, appError = 2 };

  qError(char const* message, long code, char const* file, unsigned long line,
         errType type, bool fatal);
  virtual ~qError() = default;

  bool fatalError() const { return fatal_; }
  errType getType() const { return type_; }
  char const* getMessage() const { return message_; }
  long getCode() const { return code_; }
  char const* getSourceFile() const { return file_; }
  unsigned long getLine() const { return line_; }

  // The error as display text: an optional prefix line, an optional
  // "file(line): " line, then the message with ", value N" when the code is
  // not 0 or alwaysValue is set.
  std::string errorText(char const* prefix, bool withSource, bool alwaysValue) const;

 private:
  char message_[128];
  long code_;
  char const* file_;
  unsigned long line_;
  bool fatal_;
  errType type_;
};

class qShellError : public qError {
 public:
  qShellError(char const* message, long code, char const* file, unsigned long line, bool fatal)
      : qError(message, code, file, line, shellError, fatal) {}
};

class qAppError : public qError {
 public:
  qAppError(char const* message, long code, char const* file, unsigned long line, bool fatal)
      : qError(message, code, file, line, appError, fatal) {}
};

}  // namespace qSh

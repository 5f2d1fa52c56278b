// A theme plug-in the framework's tests load by name: its createTheme
// makes a standard theme that remembers the argument it was given.

#include <string>

#include "qTheme.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class argumentTheme : public qSh::qStdTheme {
 public:
  explicit argumentTheme(char const* argument) : argument_(argument) {}
  void* getMethod(unsigned long) override { return &argument_; }

 private:
  std::string argument_;
};

}  // namespace

// No theme for the argument "none".
TEST_EXPORT qSh::qTheme* createTheme(char const* argument) {
  if (std::string(argument) == "none") return nullptr;
  return new argumentTheme(argument);
}

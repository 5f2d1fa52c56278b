#pragma once
// Keystrokes typed at a terminal, for a program without a window. On first
// use the terminal goes into raw mode (no line editing, no echo, reads that
// never wait; the keys that send signals still do), and its settings come
// back when the reader is restored or destroyed, when the program exits,
// and when a signal that ends the program arrives.

#include <termios.h>

#include <functional>

namespace qSh {

class consoleKeys {
 public:
  // Reads the terminal open on the descriptor, which stays the caller's.
  explicit consoleKeys(int fd);
  consoleKeys(consoleKeys const&) = delete;
  consoleKeys& operator=(consoleKeys const&) = delete;
  ~consoleKeys();

  // Hands every byte waiting at the terminal to the function, oldest
  // first, without waiting; returns how many. Nothing is read from a
  // descriptor that is not a terminal, or from a terminal whose foreground
  // is another process group (reading would stop this program).
  int readWaiting(std::function<void(char)> const& key);
  // Posts one keyboard event per waiting byte: key down, no repeat, key 0,
  // no qualifiers, the byte as its one character.
  int postWaiting();
  // Gives the terminal its settings back; a later read makes it raw again.
  void restore();
  bool isRaw() const { return raw_; }

  // The reader of standard input, made on first use.
  static consoleKeys& standardInput();

 private:
  bool makeRaw();

  int fd_;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace qSh

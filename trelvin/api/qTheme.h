#pragma once
// Themes give controls their look. The standard theme and the standard image
// theme exist from the moment the framework library is loaded, each holding
// one reference, so that controls given no theme always find one.

#include "qThing.h"

namespace qSh {

class qTheme : public qThing {
 public:
  void use() { ++refs_; }
  // Deletes the theme when the last reference goes; returns the new count.
  int release();

 protected:
  explicit qTheme(internalType type) { setInternalType(type); }

 private:
  int refs_ = 1;
};

class qStdTheme : public qTheme {
 public:
  qStdTheme() : qTheme(itStdTheme) {}
};

class qStdImgTheme : public qTheme {
 public:
  qStdImgTheme() : qTheme(itStdImgTheme) {}
};

}  // namespace qSh

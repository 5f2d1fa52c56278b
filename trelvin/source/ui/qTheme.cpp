#include "qTheme.h"

#include "qCtl.h"

namespace qSh {

// Made while the library loads, before any application exists.
qStdTheme* qCtl::stdTheme = new qStdTheme;
qStdImgTheme* qCtl::stdImgTheme = new qStdImgTheme;

int qTheme::release() {
  int left = --refs_;
  if (left == 0) delete this;
  return left;
}

}  // namespace qSh

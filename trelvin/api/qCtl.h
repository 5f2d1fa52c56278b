#pragma once
// Controls. For now only the standard themes that controls fall back on.

#include "qTheme.h"

namespace qSh {

class qCtl {
 public:
  static qStdTheme* stdTheme;
  static qStdImgTheme* stdImgTheme;
};

}  // namespace qSh

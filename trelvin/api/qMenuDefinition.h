#pragma once
// A menu definition: an item of a resource archive (stored type 11) that
// describes a pop-up menu: its id, colour, font, theme and items. The data
// is untrusted: every read is checked, and a definition that cannot be
// used is refused with a qShellError.

#include <memory>
#include <string>
#include <vector>

#include "qColor.h"

namespace qSh {

class qFont;
class qSuitCase;
class qTheme;

class qMenuDefinition {
 public:
  struct item {
    unsigned long id;
    std::string text;  // empty: a separator
  };

  // Reads the menu at the archive entry.
  static std::unique_ptr<qMenuDefinition> read(qSuitCase& archive, int index);
  ~qMenuDefinition();
  qMenuDefinition(qMenuDefinition const&) = delete;
  qMenuDefinition& operator=(qMenuDefinition const&) = delete;

  unsigned long id = 0;
  qColorSpec colour;
  // One reference each; a null font is the application's standard font,
  // a null theme no theme.
  qFont* font = nullptr;
  qTheme* theme = nullptr;
  std::vector<item> items;

 private:
  qMenuDefinition() = default;
};

}  // namespace qSh

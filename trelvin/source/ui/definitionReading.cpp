// Where the theme archives that dialog and menu definitions name are read
// from.

#include "definitionReading.h"

#include <vector>

#include "qApp.h"
#include "qFile.h"

namespace qSh::definitionReading {

// The file of that name beside the definition's own archive, else the
// first one along the application's search path. Only the name counts:
// any folder part is dropped, so that a definition reaches no file outside
// those folders.
std::string themeArchivePath(std::string const& name, qSuitCase const& own) {
  std::string plain = name.substr(name.find_last_of("/\\") + 1);
  if (plain.empty() || plain == "." || plain == "..") refuse("Bad theme archive name", 0);
  std::vector<qDir const*> folders;
  if (qDir const* beside = own.getBasePath()) folders.push_back(beside);
  if (qApp::app)
    for (qDir const* dir : qApp::app->getAppSearchPath()) folders.push_back(dir);
  for (qDir const* folder : folders) {
    qFile candidate(*folder, plain.c_str());
    if (candidate.exists()) return candidate.getFullPath();
  }
  refuse("Theme archive not found", 0);
}

}  // namespace qSh::definitionReading

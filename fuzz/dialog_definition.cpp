// Arbitrary bytes read as a dialog definition: the only entry of an archive
// made in memory around them. The reader builds a dialog or refuses with
// its error, and a refused dialog leaves nothing on the display.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "headlessIFace.h"
#include "memoryArchive.h"
#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qError.h"
#include "qSuitCase.h"

using namespace qSh;

namespace {

class fuzzDialog : public qDialog {
 public:
  explicit fuzzDialog(qSuitCase& archive) : qDialog(archive, 0, false) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qSh::headlessIFace::choose();
  static char folder[] = "/tmp/fuzz-dialog-XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  ::setenv("KESTOVAR_USER_ROOT", folder, 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1 << 16) return 0;
  qSuitCase* archive = memoryArchive::open(data, size, 10);
  if (!archive) return 0;
  try {
    delete new fuzzDialog(*archive);
  } catch (qShellError const&) {
    if (qDialog::getActive()) std::abort();
  }
  // Only the placeholders of removed layers stay; no update pass runs here
  // to retire them.
  while (qLayer* l = qApp::display->getFirst()) {
    if (l->getType() != qLayer::ltPlaceHolder) std::abort();
    l->setParent(nullptr);
    delete l;
  }
  delete archive;
  return 0;
}

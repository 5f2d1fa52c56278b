// Arbitrary bytes read as a dialog definition: the only entry of an archive
// made in memory around them. The reader builds a dialog or refuses with
// its error, and a refused dialog leaves nothing on the display.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFile.h"
#include "qMemory.h"
#include "qSuitCase.h"

using namespace qSh;

namespace {

class fuzzDialog : public qDialog {
 public:
  explicit fuzzDialog(qSuitCase& archive) : qDialog(archive, 0, false) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// "SuIt", the format word, one table entry of type 10 and its stored item:
// lengths, method 0 and the payload (its length word, then the bytes).
std::vector<uint8_t> archiveAround(uint8_t const* data, size_t size) {
  std::vector<uint8_t> out = {'S', 'u', 'I', 't'};
  put32(out, 0x00010001);
  put16(out, 1);
  uint32_t itemOffset = uint32_t(out.size()) + 12;
  put32(out, itemOffset);
  put16(out, 10);
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  uint32_t payload = uint32_t(size) + 4;
  put32(out, payload);
  put32(out, payload);
  put32(out, 0);
  put32(out, uint32_t(size));
  out.insert(out.end(), data, data + size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("KESTOVAR_BACKEND", "headless", 1);
  static char folder[] = "/tmp/fuzz-dialog-XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  ::setenv("KESTOVAR_USER_ROOT", folder, 1);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<uint8_t> bytes = archiveAround(data, size);
  auto* copy = static_cast<uint8_t*>(qMemory::malloc(unsigned(bytes.size())));
  std::memcpy(copy, bytes.data(), bytes.size());
  auto* stream = new qIMemFile(copy, bytes.size(), true);
  qSuitCase* archive = nullptr;
  try {
    archive = new qSuitCase(stream);
  } catch (qError const&) {
    delete stream;
    return 0;
  }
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

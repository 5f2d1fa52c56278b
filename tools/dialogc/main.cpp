// Compiles a dialog or menu definition from its text form, or packs an
// archive of definitions and data items (dialogCompiler.h):
//   dialogc INPUT.txt OUTPUT.dlg
//   dialogc --archive OUTPUT.sui TYPE=FILE...     TYPE: dialog, menu, identifiers, data
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "dialogCompiler.h"
#include "toolUsage.h"

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: dialogc INPUT OUTPUT | dialogc --archive OUTPUT TYPE=FILE...\n";
  static char const* const kOptions[] = {"--archive", nullptr};
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  bool archive = argc >= 3 && std::strcmp(argv[1], "--archive") == 0;
  if ((!archive && argc != 3) || toolUsage::hasUnknownOption(argc, argv, kOptions)) return toolUsage::refuse(kUsage);
  try {
    if (archive)
      dialogc::packFiles(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    else
      dialogc::compileFile(argv[1], argv[2]);
  } catch (std::exception const& e) {
    if (archive)
      std::fprintf(stderr, "dialogc: %s\n", e.what());
    else
      std::fprintf(stderr, "dialogc: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}

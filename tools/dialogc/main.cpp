// Compiles a dialog definition from its text form (dialogCompiler.h):
//   dialogc INPUT.txt OUTPUT.dlg
#include <cstdio>
#include <exception>

#include "dialogCompiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dialogc INPUT OUTPUT\n");
    return 2;
  }
  try {
    dialogc::compileFile(argv[1], argv[2]);
  } catch (std::exception const& e) {
    std::fprintf(stderr, "dialogc: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}

// themegen: draws a composite theme archive from its description.
//
//   themegen DESCRIPTION STANDARD_FONTS OUTPUT
//
// STANDARD_FONTS is the standard bitmap font archive the fonts are copied
// from; the description's format is in themeGenerator.h.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "qApp.h"
#include "qError.h"
#include "themeGenerator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: themegen DESCRIPTION STANDARD_FONTS OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "themegen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    setenv("KESTOVAR_BACKEND", "headless", 0);
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, true);
    themegen::generate(text.str(), argv[2], argv[3]);
    qSh::qApp::app->internalTerminate();
    qSh::qApp::internalTermQShell();
  } catch (std::exception const& e) {
    std::cerr << "themegen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  } catch (qSh::qError const& e) {
    std::cerr << "themegen: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}

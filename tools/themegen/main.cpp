// themegen: draws a composite theme archive from its description.
//
//   themegen DESCRIPTION STANDARD_FONTS OUTPUT
//
// STANDARD_FONTS is the standard bitmap font archive the fonts are copied
// from (the build writes it to <build>/resources/stdFonts.sui); the description's format is in themeGenerator.h.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "qApp.h"
#include "qError.h"
#include "qSuitCase.h"
#include "themeGenerator.h"
#include "toolUsage.h"

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: themegen DESCRIPTION STANDARD_FONTS OUTPUT\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 4 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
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
    // The framework resolves a relative archive name against the program's
    // own folder; a tool's arguments are relative to where it was started.
    std::string fonts = std::filesystem::absolute(argv[2]).string();
    bool fontsOpen = true;
    try {
      qSh::qSuitCase check(fonts.c_str());
    } catch (qSh::qError const& e) {
      std::cerr << "themegen: " << argv[2] << ": " << e.getMessage() << "\n";
      fontsOpen = false;
    }
    if (fontsOpen) themegen::generate(text.str(), fonts, std::filesystem::absolute(argv[3]).string());
    qSh::qApp::app->internalTerminate();
    qSh::qApp::internalTermQShell();
    if (!fontsOpen) return 1;
  } catch (themegen::fontArchiveError const& e) {
    std::cerr << "themegen: " << argv[2] << ": " << e.what() << "\n";
    return 1;
  } catch (std::exception const& e) {
    std::cerr << "themegen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  } catch (qSh::qError const& e) {
    // The font archive's and the description's faults are raised above:
    // what is left is the archive being written.
    std::cerr << "themegen: " << argv[3] << ": " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
